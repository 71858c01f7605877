#pragma once
// The bitmap-drawn range controls: the time line's scroll bar, the players' position bar with an
// optional cut range, the fire-colour cut bar and the round knob. Their value-to-pixel arithmetic
// is public so that it can be checked without a window. User-interface thread only.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

// --- scroll bar
enum TScrollBarDragMode { sbdmNone, sbdmThumb, sbdmLeft, sbdmRight };

class TImageScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit TImageScrollBar(QWidget *parent = nullptr);

    QImage BackgroundL, BackgroundC, BackgroundR;
    QImage ThumbL[3], ThumbC[3], ThumbR[3], ThumbCenter[3]; // normal, hover, pressed

    int Max() const { return FMax; }
    int PageSize() const { return FPageSize; }
    int LargeChange() const { return FLargeChange; }
    int SmallChange() const { return FSmallChange; }
    int Position() const { return FPosition; }
    void SetMax(int value);
    void SetPageSize(int value);
    void SetLargeChange(int value);
    void SetSmallChange(int value);
    void SetPosition(int value);
    TScrollBarDragMode DragMode() const { return FDragMode; }

    // Thumb width and place for a bar of the given width; a zero divisor places it at 0.
    static int ThumbWidth(int pageSize, int max, int width, int minimumWidth);
    static int ThumbLeft(int position, int max, int pageSize, int width, int thumbWidth);
    static int DragPosition(int x, int grab, int width, int thumbWidth, int max, int pageSize);
    int ThumbX() const { return mThumbX; }
    int ThumbW() const { return mThumbW; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Layout();
    void RepeatPaging();

    int FDx = 0;
    int mThumbX = 0, mThumbW = 0;
    TScrollBarDragMode FDragMode = sbdmNone;
    QTimer FTimerHelper;
    int FMax = 100, FPosition = 0, FPageSize = 10, FLargeChange = 10, FSmallChange = 4;
};

// --- position bar
enum TMovingState { msNone, msProgress, msLeftCut, msRightCut };
enum TPosBarStyle { pbsGauge, pbsTrackBar };

class TPosbar : public QWidget {
    Q_OBJECT
public:
    explicit TPosbar(QWidget *parent = nullptr);

    using TPositionEvent = std::function<void(TPosbar *, TMovingState, int64_t)>;
    TPositionEvent OnChangePosBegin, OnChangePosMoving, OnChangePosEnd;

    int64_t Min() const { return FMin; }
    int64_t Max() const { return FMax; }
    int64_t Position() const { return FPosition; }
    int64_t CutBegin() const { return FCutBegin; }
    int64_t CutEnd() const { return FCutEnd; }
    int64_t MinCutSize() const { return FMinCutSize; }
    void SetMin(int64_t value);
    void SetMax(int64_t value);
    void SetPosition(int64_t value);
    void SetCutBegin(int64_t value);
    void SetCutEnd(int64_t value);
    void SetMinCutSize(int64_t value);
    void SetCutMode(bool value);
    void SetColors(QColor back, QColor fore, QColor border);
    QColor BackColor() const { return FBackColor; }
    QColor ForeColor() const { return FForeColor; }
    QColor BorderColor() const { return FBorderColor; }
    void SetSize(int value);
    void SetThumbImage(const QImage &picture);
    void SetCutImages(const QImage &left, const QImage &right);
    void SetBgImage(const QImage &picture);
    bool BarVisible = true;
    bool VerticalOrientation = false;
    TPosBarStyle Style = pbsGauge;

    int TrackOffset() const;
    int TrackLength() const;
    int64_t ValueToPixel(int64_t value) const;
    int64_t PixelToValue(int64_t pixel) const;
    TMovingState Moving() const { return FMoving; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

signals:
    void doubleClicked();

private:
    int PictureExtent(const QImage &picture) const; // along the track
    void PaintVertical(QPainter &painter);
    int64_t PointerOffset(QPoint point) const;
    bool Hit(const QPoint &corner, const QImage &picture, QPoint point, bool left);
    void WriteDrag(QPoint point);
    void Fire(const TPositionEvent &event, TMovingState state);

    int64_t FMin = 0, FMax = 100, FPosition = 0;
    int FCutDx = 0; // grab offset along the track (x, or y when vertical)
    bool FCutMode = false;
    int64_t FCutBegin = 0, FCutEnd = 100, FMinCutSize = 0;
    QImage FCutLeftImage, FCutRightImage, FBgImage, FThumbImage;
    QPoint FLastCutLeft, FLastCutRight;
    QColor FBackColor = Qt::white, FForeColor = QColor(128, 128, 128), FBorderColor = Qt::black;
    int FSize = 10;
    QPoint OldMousePos;
    TMovingState FMoving = msNone;
};

// The look of the players' position bars (the main window's and the slide editor's): a thin
// silver groove, the played part in the accent colour and the round thumb where the time is.
void StylePlayerPositionBar(TPosbar &bar);

// --- cut bar
class TCutBar : public QWidget {
    Q_OBJECT
public:
    explicit TCutBar(QWidget *parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int CutBegin() const { return FCutBegin; }
    int CutEnd() const { return FCutEnd; }
    int MinCutSize() const { return FMinCutSize; }
    void SetMin(int value);
    void SetMax(int value);
    void SetCutBegin(int value);
    void SetCutEnd(int value);
    void SetMinCutSize(int value);
    void SetColors(QColor back, QColor border);
    QColor BackColor() const { return FBackColor; }
    QColor BorderColor() const { return FBorderColor; }
    void SetCutImages(const QImage &left, const QImage &right);
    void SetBgImage(const QImage &picture);
    std::function<void(TCutBar *)> OnCutChange;

    int TrackOffset() const { return FCutLeftImage.width() / 2; }
    int TrackLength() const;
    QPoint LeftHandleCorner() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Normalise();
    int PixelOf(int value) const;
    void WriteDrag(int x);
    bool Dragging() const { return FMoving != msNone; }

    int FMin = 0, FMax = 100, FCutBegin = 0, FCutEnd = 100, FMinCutSize = 0;
    int FCutDx = 0;
    QImage FCutLeftImage, FCutRightImage, FBgImage;
    QColor FBackColor = Qt::white, FBorderColor = QColor(127, 127, 127);
    int FSize = 3;
    QPoint OldMousePos;
    TMovingState FMoving = msNone; // msLeftCut or msRightCut while a handle is dragged
};

// --- knob
class TZelKnob : public QWidget {
    Q_OBJECT
public:
    explicit TZelKnob(QWidget *parent = nullptr);

    QImage BitmapBackground, BitmapKnob, BitmapTop;
    QColor Color = QColor(0xE8, 0xE8, 0xE8);
    int Angle() const { return FAngle; }
    void SetAngle(int value);
    std::function<void(TZelKnob *)> OnChangeAngle;

    // Degrees clockwise from straight up of a pointer at (x, y) on a knob of that size.
    static int AngleFromPointer(int x, int y, int width, int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int FAngle = 90;
    bool FIsMouseDown = false;
};
