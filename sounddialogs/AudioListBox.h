#pragma once
// The owner-drawn track list of the music page and the sound dialogs, the row background they
// share and the play, stop and cut pictures drawn into the rows.
//
// Threads: the user-interface thread.

#include <QImage>
#include <QListWidget>

#include <functional>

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
    // The list's ground: its palette's base, which the looks recolour.
    QColor Color() const { return palette().color(QPalette::Base); }
    bool HandCursorAtRight = true; // the cut zone; the left play zone always shows the hand
    void SetColor(QColor Color);

    std::function<void(TAudioListBox *, QPainter &, int, const QRect &, bool)> OnDrawItem;
    // A user's click, with its point in the list's area.
    std::function<void(TAudioListBox *, QPoint)> OnClickItem;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// A row's background: the selection gradient (blue on a white list, orange otherwise) or the
// list's colour; the text colour to draw with is set on the painter.
void PaintAudioRow(QPainter &Painter, const QRect &Rect, bool Selected, const QWidget &List,
                   QColor ListColor);

// The row pictures of the track lists, drawn here: play, stop and cut.
QImage DrawPlayPicture();
QImage DrawStopPicture();
QImage DrawCutPicture();
