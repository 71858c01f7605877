#pragma once
// The music page of the main window: the owner-drawn music and voice track lists, their
// buttons, time labels and the track popup menu. The main window places the page and fills the
// menu; the soundtrack actions draw the lists and set the states.
//
// Threads: the user-interface thread.

#include "sounddialogs/AudioListBox.h"

#include <QImage>
#include <QWidget>

#include <optional>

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

    // The track pop-up over the page's lists and the strip's lanes; the window fills it with its
    // commands. Where it last opened: its lane (music, else voice comments; none before it first
    // opens) and whether on the page's list rather than on the strip.
    QMenu *PopupTracksMenu;
    std::optional<bool> TrackMenuForMusic;
    bool TrackMenuFromList = false;

    // Brings the music (LabelMusicPage) or voice (LabelRecordsPage) sub-page forward.
    void LabelMusicPageClick(QLabel *Label);
    bool RecordsPageShown() const { return FRecordsShown; }

private:
    QWidget *BuildLane(bool IsMusic);

    bool FRecordsShown = false;
};
