#pragma once
// The music page of the main window: the owner-drawn music and voice track lists, their
// buttons, time labels and the track popup menu. The main window places the page; the
// soundtrack actions draw the lists and set the states.
//
// Threads: the user-interface thread.

#include <QImage>
#include <QListWidget>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TPageSelectBar;

// A track list drawn by its owner: one row per track, the owner paints each row.
class TAudioListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TAudioListBox(QWidget *parent = nullptr);

    int ItemIndex() const { return currentRow(); }
    // -1 clears the selection.
    void SetItemIndex(int Index);
    // The row under a point of the list's area, or -1.
    int ItemAt(QPoint At) const;
    QColor Color() const { return FColor; }
    bool HandCursorAtRight = true; // the cut zone; the left play zone always shows the hand
    void SetColor(QColor Color);

    std::function<void(TAudioListBox *, QPainter &, int, const QRect &, bool)> OnDrawItem;
    // A user's click, with its point in the list's area.
    std::function<void(TAudioListBox *, QPoint)> OnClickItem;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QColor FColor = Qt::white;
};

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

// A row's background: the selection gradient (blue on a white list, orange otherwise) or the
// list's colour; the text colour to draw with is set on the painter.
void PaintAudioRow(QPainter &Painter, const QRect &Rect, bool Selected, const QWidget &List,
                   QColor ListColor);

// The row pictures of the track lists, drawn here: play, stop and cut.
QImage DrawPlayPicture();
QImage DrawStopPicture();
QImage DrawCutPicture();
