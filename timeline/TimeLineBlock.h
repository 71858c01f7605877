/*
 * Splits one control's view into layers, each drawing its own part and handling the mouse there if
 * it takes input. TTimeLineBlock owns the layers and holds the scale and the time, while the
 * scroll position lives in the control's scroll bar; the layers reach all three through their
 * parent pointer. The slide and track layers keep lists of the items in view, which Resize
 * updates. An item therefore has two numbers, its index in the full list and its place in the
 * visible list, and mixing them picks the wrong item once the view is scrolled.
 */
#pragma once
// The time-line mode of the strip: a stack of bands on a scaled time axis (one second is
// 32 x Scale pixels, a 46-pixel panel at the left of each band): the ruler with its play-head,
// the slides, the music and the voice tracks, and the strip under the scroll bar.
// User-interface thread only.

#include "StretchDrawer.h"
#include "TimeLineModel.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class TTimeLine;
class TTimeLineBlock;

// Time zero sits at this x when the view is not scrolled; it is added when strip pixels are turned
// into screen pixels.
constexpr int TimeLinePanelWidth = 46;

// The defaults describe a layer with no size that ignores the mouse. Since HitTest depends on
// GetHeight, a subclass that takes input has to override one of the two.
class TTimeLineLayer {
public:
    TTimeLineLayer(TTimeLineBlock *parent, int top) : FParent(parent), FTop(top) {}
    virtual ~TTimeLineLayer() = default;
    virtual void Paint(TBitmap32 &buffer);
    virtual int GetHeight() { return 0; }
    virtual int GetWidth() { return 0; }
    virtual void MouseDown(Qt::MouseButton, TShiftState, int, int) {}
    virtual void MouseMove(TShiftState, int, int) {}
    virtual void MouseUp(Qt::MouseButton, TShiftState, int, int) {}
    virtual bool HitTest(int x, int y);

    int Top() const { return FTop; }
    // Not owned: whoever sets it keeps the bitmap alive. With null or an empty bitmap the panel is
    // drawn plain.
    const TBitmap32 *Icon = nullptr;
    TColor32 ColorBg = 0xFF686868, ColorBorder = 0xFF282828, ColorLeftPanel = 0xFF454545;
    void PaintPanel(TBitmap32 &buffer);

protected:
    TTimeLineBlock *FParent;
    int FTop;
};

class TTimeLineLayerTime : public TTimeLineLayer {
public:
    using TTimeLineLayer::TTimeLineLayer;
    void Paint(TBitmap32 &buffer) override;
    int GetHeight() override { return 37; }
    void UpdateRange();
    TColor32 ColorLines = 0xFFCECECE, ColorMiniLines = 0xFFAAAAAA;
    // The two counts are dividing ticks, not parts, so there is one part more than the count: 1
    // and 4 cut the interval into two halves of five parts each.
    int RangeInMs = 1000, RangeCountMaxDiv = 0, RangeCountMinDiv = 0;
};

class TTimeLineLayerScroll : public TTimeLineLayer {
public:
    using TTimeLineLayer::TTimeLineLayer;
    void Paint(TBitmap32 &buffer) override;
    int GetHeight() override { return 33; }
};

// Handles the mouse on the ruler and draws the play-head. It leaves GetHeight at 0, so it needs
// its own HitTest, which takes the whole ruler: a press beside the play-head brings it there.
class TTimeLineLayerThumb : public TTimeLineLayer {
public:
    using TTimeLineLayer::TTimeLineLayer;
    void Paint(TBitmap32 &buffer) override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    bool HitTest(int x, int y) override;
    QRect GetThumbRect();
    TStretchDrawerEx ThumbDrawer;
    bool IsMoving() const { return FIsMoving; }

private:
    bool FIsMoving = false;
    // Distance from the play-head's middle to the pointer, fixed at the press and subtracted from
    // each move until the release.
    int FMovingDx = 0;
};

// Draws the hint bubble and takes no mouse input. Set Text and Align before ShowHint, which shows
// nothing for an empty Text; HideHint resets both.
class TTimeLineLayerMessages : public TTimeLineLayer {
public:
    using TTimeLineLayer::TTimeLineLayer;
    void Paint(TBitmap32 &buffer) override;
    bool HitTest(int, int) override { return false; }
    void ShowHint(int x, int y);
    void HideHint();
    QString Text;
    Qt::Alignment Align = Qt::AlignRight;
    bool Showing() const { return FShowing; }

private:
    bool FShowing = false;
    QPoint FStartPos{-1, -1};
};

// A slide bar and the transition icon at its right joint, in control pixels.
struct TSlideDrawInfo {
    int Index = -1;
    QRect Rect, TransitionRect;
};

// A default result means a miss: no flag is set and both indices are -1.
struct THitTestInfoSlide {
    bool IsSlide = false, IsTransition = false, IsSeparator = false;
    int SlideIndex = -1, VisibleIndex = -1;
    QPoint DxDy;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    bool HasCursor = false;
};

class TTimeLineLayerSlides : public TTimeLineLayer {
public:
    using TTimeLineLayer::TTimeLineLayer;
    void Paint(TBitmap32 &buffer) override;
    int GetHeight() override { return 98; }
    int GetWidth() override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;

    // Time of cell i on the band, ms: the joints lie in the middle of each overlap.
    double BarTime(int index);
    double BarWidth(int index);
    void UpdateVisibleSlides();
    // The scroll offset is not included: MoveToFrame compares the left edge with ScrollPos
    // directly.
    QRect GetSlideRect(int index); // strip coordinates
    THitTestInfoSlide HitTestSlides(int x, int y, int visibleIndex = -1);
    // Negative when there is no target; a value at or past the end of VisibleSlides means the
    // place after the last visible slide. GetMovingFrameIndex turns the result into a slide index.
    int GetMovingVisibleIndex();
    void PrepareMovingPicture(TBitmap32 &picture);
    void ShowEditor(int indexSlide);
    // In time-line mode TTimeLine::HideDurationEditor stores the typed length in this slide, not
    // in the one that FEditFrame names.
    int EditorIndexSlide = -1;
    // Refers to the live list, so copy an item before calling anything that may rebuild it.
    const std::vector<TSlideDrawInfo> &VisibleSlides() const { return FVisibleSlides; }

    TColor32 ColorBorderFrame = 0xFF161616;
    TStretchDrawerEx FrameDrawer, TransitionDrawer, ArrowFrameDrawer;
    const TBitmap32 *SeparatorBitmap = nullptr, *SeparatorMoveBitmap = nullptr;
    const TBitmap32 *MaskForMovingPreview = nullptr, *MultiForMovingPreview = nullptr;
    bool SingleImagePreview = true;
    int LastShiftIndex = -1;

private:
    void DrawSlide(TBitmap32 &buffer, const TSlideDrawInfo &info, int visible, bool &jointFlag);
    void DrawTransition(TBitmap32 &buffer, const TSlideDrawInfo &info, int visible, bool multi);
    QRect FitTransition(QRect rect);

    std::vector<TSlideDrawInfo> FVisibleSlides;
    QPoint FLastMouseDown, FLastMouseMove{-1, -1};
    THitTestInfoSlide FLastHitTestInfo;
    int FBeginDurationSlide = 0, FMinDurationSlide = 0;
    bool FPressing = false;
};

struct TTrackDrawInfo {
    int Index = -1;
    QRect Rect;
};

struct THitTestInfoTrack {
    bool IsTrack = false, IsLeftCut = false, IsRigthCut = false;
    int TrackIndex = -1, VisibleIndex = -1;
    QPoint DxDy;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    bool HasCursor = false;
};

// One class serves both track bands; the block gives each its own list, top and FRecords flag.
class TTimeLineLayerTracks : public TTimeLineLayer {
public:
    TTimeLineLayerTracks(TTimeLineBlock *parent, int top, TTrackList *tracks, bool records)
        : TTimeLineLayer(parent, top), Tracks(tracks), FRecords(records) {}
    void Paint(TBitmap32 &buffer) override;
    int GetHeight() override { return 27; }
    int GetWidth() override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;

    void UpdateVisibleTracks();
    QRect GetTrackRect(int index); // strip coordinates
    THitTestInfoTrack HitTestTracks(int x, int y, int visibleIndex = -1);
    // The bar under the drag point (visible index) and whether the point is right of its middle.
    int GetDropTarget(bool &rightHalf);
    void PrepareMovingPicture(TBitmap32 &picture);
    void DrawDropMarker(TBitmap32 &buffer);
    const std::vector<TTrackDrawInfo> &VisibleTracks() const { return FVisibleTracks; }
    bool IsRecords() const { return FRecords; }

    // Not owned: the block passes the address of a list that it gets from the TTimeLine.
    TTrackList *Tracks;
    TStretchDrawerEx TrackDrawer;
    const TBitmap32 *ArrowLeft = nullptr, *ArrowRight = nullptr, *SeparatorMoveBitmap = nullptr;

private:
    void DrawTrack(TBitmap32 &buffer, const TTrackDrawInfo &info, int visible, int shift = 0);
    void DrawCutArrows(TBitmap32 &buffer);
    THitTestInfoTrack HitTestTrack(int x, int y, int visible);
    void SetTrimLimits(int index, bool left);
    void Trim(int x);
    void DropTrack();

    bool FRecords;
    std::vector<TTrackDrawInfo> FVisibleTracks;
    QPoint FLastMouseDown{-1, -1}, FLastMouseMove{-1, -1};
    THitTestInfoTrack FLastHitTestInfo;
    int64_t FCutBegin = 0, FMinCut = 0, FMaxCut = 0, FSilenceBegin = 0, FMinSilence = 0,
            FMaxSilence = 0;
    int FCutIndex = -1;
    QRect FCutRect;
    bool FFirstMouseMove = false;
    bool FPressing = false;
    bool FTrimmed = false;
};

class TTimeLineBlock : public TCustomBlock {
public:
    explicit TTimeLineBlock(TTimeLine *parent);

    void Paint(TBitmap32 &buffer) override;
    void Resize() override;
    // The spelling is that of the base class, so a rename has to cover both.
    int GetHeigth() override;
    int GetWidth() override;
    bool HitTest(int, int) override { return false; }
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;

    TTimeLine *Control() const { return FControl; }
    float Scale() const { return FScale; }
    void SetScale(float value);
    void ScaleUp();
    void ScaleDown();
    int64_t TimePosition() const { return FTimePosition; }
    void SetTimePosition(int64_t value);
    int ScrollPos() const;
    void SetScrollPos(int value);
    // Strip position of a time, and screen x of a strip position.
    double PixelsPerSecond() const { return 32.0 * FScale; }

    void MoveToFrame(int index);
    void MoveToTrack(int index, bool isRecord);
    // The strip has selected cell index alone (not by the mouse): Shift ranges start from it,
    // and the view scrolls to it when asked.
    void FrameSelected(int index, bool moveToFrame);
    // The strip has selected music track index alone: the view scrolls to it.
    void MusicSelected(int index);
    void SelectRecord(int index);
    void SetIsMoving(TTimeLineLayer *sender, TMovingMode mode);
    int GetMovingFrameIndex();

    TColor32 BgColor = 0xFF909090;
    std::unique_ptr<TTimeLineLayerTime> LayerTime;
    std::unique_ptr<TTimeLineLayerSlides> LayerSlides;
    std::unique_ptr<TTimeLineLayerTracks> LayerMusic, LayerRecords;
    std::unique_ptr<TTimeLineLayerScroll> LayerScroll;
    std::unique_ptr<TTimeLineLayerThumb> LayerThumb;
    std::unique_ptr<TTimeLineLayerMessages> LayerMessages;
    // Change it through SetIsMoving, which also calls ShowDragState and fills the drag window; a
    // direct write would leave those out of step.
    TMovingMode MovingMode = mmNone;
    QPoint MovingPos, MovingPoint;
    bool IsMouseDownOnLayer() const { return FMouseDown; }

private:
    // Must not be null: the constructor already takes the track lists from it.
    TTimeLine *FControl;
    float FScale = 1.0f;
    int64_t FTimePosition = 0;
    bool FMouseDown = false;
    // Set from a press that hits a layer until the gesture ends. It points to one of the layers
    // owned above, so do not replace a layer in between.
    TTimeLineLayer *FActiveLayer = nullptr;
};
