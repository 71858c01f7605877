#pragma once
// The key-frame strip of the slide editor: a time ruler over a slider track with the key frames
// of the selected layer drawn as numbered markers, which the user drags to change their times.
// User-interface thread only. Key-frame times are read by the render thread, so the strip changes
// them only under the lock of SlideShow (and reads them under it while painting).

#include "slideeditor/KeyFrameRuler.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class TKeyFrames;
class TSlideContainer;

class TKeyFrameBrowser : public QWidget {
    Q_OBJECT
    // By name, for the looks.
    Q_PROPERTY(QColor ColorLines MEMBER ColorLines)
    Q_PROPERTY(QColor BgColor MEMBER BgColor)
    Q_PROPERTY(QColor BgBorderColor MEMBER BgBorderColor)
    Q_PROPERTY(QColor BgColorGradient MEMBER BgColorGradient)
public:
    explicit TKeyFrameBrowser(QWidget *parent = nullptr);

    int StartTime() const { return FStartTime; }
    void SetStartTime(int Ms);
    int EndTime() const { return FEndTime; }
    void SetEndTime(int Ms);
    // Lengths in ms of the shaded transition zones at the two ends.
    int OffsetLeftTime() const { return FOffsetLeftTime; }
    void SetOffsetLeftTime(int Ms);
    int OffsetRightTime() const { return FOffsetRightTime; }
    void SetOffsetRightTime(int Ms);
    TKeyFrames *KeyFrames() const { return FKeyFrames; }
    void SetKeyFrames(TKeyFrames *Value);
    TSlideContainer *SlideShow() const { return FSlideShow; }
    void SetSlideShow(TSlideContainer *Value) { FSlideShow = Value; }
    bool ShowKeyFrames() const { return FShowKeyFrames; }
    void SetShowKeyFrames(bool Value);
    const QImage &ImageKeyFrame() const { return FImageKeyFrame; }
    void SetImageKeyFrame(const QImage &Picture);
    // The marker being dragged, -1 for none.
    int ActiveKeyFrame() const { return FActiveKeyFrame; }
    void SetActiveKeyFrame(int Value) { FActiveKeyFrame = Value; }
    // Last mouse position on the track as a fraction 0 ... 1.
    float MousePosition() const { return FMousePosition; }
    // The hit rectangles of the markers of the last paint.
    const std::vector<QRect> &KeyFrameRects() const { return FKeyFrameRects; }
    TKeyFrameTrack SliderRect() const { return KeyFrameTrack(width(), height()); }

    QColor ColorLines{0x44, 0x44, 0x44};
    QColor BgColor{0xFF, 0xFF, 0xDD};
    QColor BgBorderColor{0xDD, 0xDD, 0x88};
    QColor BgColorGradient{0x44, 0x44, 0x44};

signals:
    void ChangeKeyFrame(TKeyFrameBrowser *Strip);      // every mouse move while the button is down
    void BeginChangeKeyFrame(TKeyFrameBrowser *Strip); // once per drag, before the first change
                                                       // of a time (under the show lock)
    void DblClick(TKeyFrameBrowser *Strip);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void paintZones(QPainter &painter, const TKeyFrameTrack &track);
    void paintRuler(QPainter &painter, const TKeyFrameTrack &track);
    void paintMarkers(QPainter &painter, const TKeyFrameTrack &track);
    void handleDrag(int x);
    void moveActiveKeyFrame(int x, const TKeyFrameTrack &track);

    int FStartTime = 0;
    int FEndTime = 1000;
    int FOffsetLeftTime = 0;
    int FOffsetRightTime = 0;
    TKeyFrames *FKeyFrames = nullptr;      // not owned
    TSlideContainer *FSlideShow = nullptr; // not owned
    bool FShowKeyFrames = true;
    QImage FImageKeyFrame;
    int FActiveKeyFrame = -1;
    std::vector<QRect> FKeyFrameRects{QRect()};
    float FMousePosition = 0;
    bool FMouseDown = false;
    int FMouseDx = 0; // from the marker's left edge to the mouse at the press
    bool FBeginChangeCalling = false;
};
