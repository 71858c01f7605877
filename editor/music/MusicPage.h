#pragma once
// The music page of the main window: the owner-drawn music and voice track lists, their
// buttons, time labels and the track popup menu. The main window places the page; the
// soundtrack actions draw the lists and set the states.
//
// Threads: the user-interface thread.

#include "sounddialogs/AudioListBox.h"

#include <QImage>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TPageSelectBar;

class TMusicPage : public QWidget {
    Q_OBJECT
public:
    explicit TMusicPage(QWidget *parent = nullptr);

    TAudioListBox *ListBoxMusic, *ListBoxRecords;
    QLabel *LabelMusicTime, *LabelRecordsTime, *LabelMusicPage, *LabelRecordsPage;
    // The selection bar under the header of the shown sub-page.
    TPageSelectBar *ImageSelectPageAudio;
    QPushButton *ButtonAddMusicBig, *ButtonAddRecordBig, *ButtonDelMusic, *ButtonDelRecord,
        *ButtonClearMusic, *ButtonClearRecords, *ButtonMoveMusic1, *ButtonMoveMusic2,
        *ButtonMoveRecord1, *ButtonMoveRecord2, *ButtonMusicSync, *ButtonMusicFaders;
    QWidget *PanelMusic, *PanelRecords, *PanelMoveMusic, *PanelMoveRecords;
    QImage ImgPlay, ImgStop, ImgCut; // drawn into the rows

    QMenu *PopupTracksMenu;
    QAction *ItemAddMusic, *ItemMusicCollection2, *ItemAddRecord2, *ItemAddRecordFromFile2,
        *ItemClearAudio, *ItemCutAudio, *ItemDeleteAudio, *ItemCopyAudio, *ItemReplaceAudio,
        *ItemMoveAudio1, *ItemMoveAudio2;
    // Along the time line: the selected track to the start or the end of its lane.
    QAction *ItemMoveAudioBegin, *ItemMoveAudioEnd;
    QMenu *MusicVolumeMenu;
    QAction *ItemMusicVolumeMax1, *ItemMusicVolumeMidle1, *ItemMusicVolumeMin1,
        *ItemMusicVolumeMax2, *ItemMusicVolumeMidle2, *ItemMusicVolumeMin2;

    // Brings the music (LabelMusicPage) or voice (LabelRecordsPage) sub-page forward.
    void LabelMusicPageClick(QLabel *Label);
    bool RecordsPageShown() const { return FRecordsShown; }

private:
    QWidget *BuildLane(bool IsMusic);

    bool FRecordsShown = false;
};
