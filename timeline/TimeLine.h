#pragma once
// The show strip at the bottom of the editor: the story board or the scaled time line of the
// show's cells, music and voice tracks. It owns its model (cells, music lane, voice lane) and one
// drawing block per mode, paints through an off-screen buffer, scrolls horizontally, and reports
// every user action through its events; it never touches the show itself.
// User-interface thread only.

#include "StoryBoardPictures.h"
#include "StripOwner.h"
#include "TimeLineModel.h"

#include "platform/bitmap32/Bitmap32.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QLabel;
class TImageButton;
class TImageScrollBar;
class TsDurationSpinEdit;
class TStoryBoardBlock;
class TTimeLineBlock;
class TFormTimeLineMoving;

enum TTimeLineMode { tlmStoryBoard, tlmTimeLine };

// Where one cell of the story board was drawn, in control pixels.
struct TFrameImageInfo {
    int Index = -1;
    QRect FrameRect, FrameIndexRect, FrameTimeRect, FrameStarButtonRect, FrameTextButtonRect;
    QRect EffectRect, EffectTimeRect;
};

// The time line's skin as indexes into one picture list; each role's value is the index the
// main window gives it.
enum TTimeLineBitmapRole {
    BitmapIdxFrameL,
    BitmapIdxFrameC,
    BitmapIdxFrameR,
    BitmapIdxFrameDownL,
    BitmapIdxFrameDownC,
    BitmapIdxFrameDownR,
    BitmapIdxFrameMoveL,
    BitmapIdxFrameMoveC,
    BitmapIdxFrameMoveR,
    BitmapIdxTimeIcon,
    BitmapIdxSlidesIcon,
    BitmapIdxMusicIcon,
    BitmapIdxRecIcon,
    BitmapIdxArrowL,
    BitmapIdxArrowR,
    BitmapIdxArrowMoveL,
    BitmapIdxArrowMoveR,
    BitmapIdxArrowDownL,
    BitmapIdxArrowDownR,
    BitmapIdxTransitionNormal,
    BitmapIdxTransitionMove,
    BitmapIdxTransitionDown,
    BitmapSeparator,
    BitmapSeparatorMove,
    BitmapMaskForMovingPreview,
    BitmapMultiForMovingPreview,
    BitmapIdxTrackL,
    BitmapIdxTrackC,
    BitmapIdxTrackR,
    BitmapIdxTrackMoveL,
    BitmapIdxTrackMoveC,
    BitmapIdxTrackMoveR,
    BitmapIdxTrackDownL,
    BitmapIdxTrackDownC,
    BitmapIdxTrackDownR,
    BitmapIdxTrackSeparatorMove,
    BitmapIdxArrowLeft,
    BitmapIdxArrowRight,
    BitmapIdxThumbNormal,
    BitmapIdxThumbMove,
    BitmapIdxThumbDown,
    TimeLineBitmapRoleCount
};

class TTimeLineBitmaps {
public:
    explicit TTimeLineBitmaps(TTimeLineBlock *block) : FTimeLineBlock(block) { Index.fill(-1); }

    const std::vector<TBitmap32> *Bitmap32List = nullptr; // not owned
    std::array<int, TimeLineBitmapRoleCount> Index;       // -1: no picture
    void UseMainWindowIndexes();                          // each role's own number

    const TBitmap32 *GetBitmap(int index) const;
    const TBitmap32 *Picture(TTimeLineBitmapRole role) const { return GetBitmap(Index[role]); }
    // Hands every receiver in the time-line block its picture.
    void Change();

private:
    TTimeLineBlock *FTimeLineBlock;
};

class TTimeLine : public QWidget {
    Q_OBJECT
public:
    // The owner hears every event of the strip and must outlive it.
    explicit TTimeLine(TStripOwner &owner, QWidget *parent = nullptr);
    ~TTimeLine() override;
    TStripOwner &Owner() const { return FOwner; }

    // --- model
    TFrameList &FrameList() { return FFrameList; }
    TTrackList &TrackList() { return FTrackList; }
    TTrackList &RecordsTrackList() { return FRecordsTrackList; }

    TFrame *AddEmptyFrame();
    int AddFrame(std::unique_ptr<TFrame> frame);
    TFrame *InsertEmptyFrame(int index);
    int InsertFrame(int index, std::unique_ptr<TFrame> frame);
    bool DelFrame(int index);
    bool DelFrame(TFrame *frame);
    bool Clear();
    bool ClearSelection();

    // --- mode and layout
    TTimeLineMode Mode() const { return FMode; }
    void SetMode(TTimeLineMode value);
    int StoryBoardLeftRight = 4, StoryBoardTop = 4, StoryBoardBottom = 4, StoryBoardOutBorder = 4;
    int StoryboardMusicSize = 24, StoryboardMusicBorder = 4;
    int StoryBoardRatioX() const { return FRatioX; }
    int StoryBoardRatioY() const { return FRatioY; }
    // 0 is refused (it would divide by zero); the cells are laid out again at once.
    void SetStoryBoardRatioX(int value);
    void SetStoryBoardRatioY(int value);
    int ScrollMinMarginsLeft = 0, ScrollMinMarginsRight = 0;
    bool KalvarisProMode = false;
    bool MusicBarVisible() const;
    void SetMusicBarVisible(bool value);

    // --- skin
    void SetStoryBoardPictures(const TStoryBoardPictures &pictures);
    TTimeLineBitmaps &TimeLineBitmaps() { return FTimeLineBitmaps; }
    // Large scroll arrows: normal, mouse-over, pressed.
    void SetArrowPictures(const std::array<QImage, 3> &left, const std::array<QImage, 3> &right);
    // The scroll bar's track and its thumb in the normal, mouse-over and pressed looks.
    void SetScrollBarPictures(const QImage &track, const std::array<QImage, 3> &thumb);
    int ArrowLeftWidth() const { return FArrowLeft1.width(); }
    int ArrowRightWidth() const { return FArrowRight1.width(); }
    // Draws every picture of the strip from this project's own skin.
    void UseDefaultSkin();

    // --- host controls
    QMenu *PopupTracksMenu = nullptr; // over the music and voice lanes
    void SetSmallArrowButtons(TImageButton *left, TImageButton *right);
    void SetScaleButtons(TImageButton *up, TImageButton *down);
    TImageButton *ButtonScaleUp() const { return FButtonScaleUp; }
    TImageButton *ButtonScaleDown() const { return FButtonScaleDown; }
    QLabel *LabelScaleValue = nullptr;

    // --- texts
    QString HintAddFrame, HintStarButton, HintTextButton, HintDuration, HintEffectDuration,
        HintMusic, HintForRecords, HintTimeLineAdd, HintCutMusic, SecText;
    void UseDefaultTexts();

    // --- selection and indexes
    int FrameIndex() const { return FFrameList.LastSelectIndex(); }
    void SetFrameIndex(int value) { FFrameList.SetLastSelectIndex(value); }
    int TrackIndex() const { return FTrackList.LastSelectIndex(); }
    int RecordIndex() const { return FRecordsTrackList.LastSelectIndex(); }
    int EffectIndex() const;
    void SelectFrame(int index, bool callEvent, bool moveToFrame);
    void SelectEffect(int index, bool callEvent);
    void SelectMusic(int index);
    void SelectRecord(int index);
    void DeselectTracks();
    bool SelectAll();
    bool DeselectAll(int ignoreIndex);
    int IsSelect() const;
    // The selected cells in strip order, and the slides they stand for (cells without a slide
    // are left out).
    std::vector<int> SelectedFrames() const;
    std::vector<TSlide *> SelectedSlides() const;
    void ScrollToFrame(int index);

    // --- moving
    bool MoveFrame(int oldIndex, int newIndex, bool updateComponent);
    bool MoveSelection(int oldIndex, int newIndex);
    void StartMoving(TMovingMode mode, QPoint pos);
    int StopMoving();

    // --- services for the blocks
    void InvalidateComponent(bool checkTime);
    void UpdateScrollBar();
    void LockPaint() { FLockPaint = true; }
    void UnlockPaint() { FLockPaint = false; }
    void LockOnChange() { ++FOnChageLock; }
    void UnlockOnChange();
    QRect GetBlocksArea() const { return QRect(0, 0, width(), height()); }
    const TBitmap32 *GetEffectBitmap(int group, int index);
    // What cell shows: its slide's own picture, else the one its owner draws; nullptr for none.
    const TBitmap32 *CellPicture(const TFrame &cell);
    QMenu *GetPopupMenu();
    void *SenderMusicMenu() const { return FSenderMusicMenu; }
    TImageScrollBar *ScrollBar() const { return FScrollBar; }
    TsDurationSpinEdit *Editor() const { return FEditor; }
    TImageButton *ArrowButton1() const { return FArrowButton1; }
    TImageButton *ArrowButton2() const { return FArrowButton2; }
    TStoryBoardBlock *StoryBoard() const { return FStoryBoardBlock.get(); }
    TTimeLineBlock *TimeLineBlock() const { return FTimeLineBlock.get(); }
    TCustomBlock *ModeBlock() const;
    QTimer &TimerHelper() { return FTimerHelper; }
    void TimerHelperTimer();           // one tick of the drag auto-scroll and held arrows
    TFormTimeLineMoving *DragWindow(); // made on first use
    bool IsMouseDown() const { return FMouseDown; }
    Qt::MouseButton MouseButton = Qt::LeftButton;
    bool ClickStar() const { return FClickStar; }
    bool ClickText() const { return FClickText; }
    const TBitmap32 &Buffer() const { return FBuffer; }
    QPoint CursorPos() const; // the mouse in client coordinates

    // --- inline editor, buttons, hints
    bool ShowDurationEditor(QPoint p);
    void HideDurationEditor(bool cancel);
    // The time line's transition editor over a panel of cell `index`.
    void ShowEffectEditor(int index, QRect panel, int minimum);
    bool CheckStarClick(QPoint p, bool callEvent);
    bool CheckTextClick(QPoint p, bool callEvent);
    void UpdateCursor(QPoint p);
    void UpdateHint();
    int CursorDragTag = -1;
    std::vector<TFrameImageInfo> CurrentFrames;
    QRect AddFrameRect;
    const TFrameImageInfo &EditFrame() const { return FEditFrame; }
    // The balloon hint: the tag it was last prepared for, and its title while it shows.
    int HintTag() const { return FHintTag; }
    QString HintTitle() const { return FHintTitle; }

    // --- repaint throttle: the clock is replaceable so tests need no waiting
    std::function<uint64_t()> TickCount;
    int RepaintRequests = 0; // repaints asked of the window system so far

    // --- events of the music and voice lanes (the cells' events go to the owner)
    std::function<void(TTimeLine *)> OnBeforeChangeTracks, OnChangeTracks, OnDeleteDown, OnDblClick;
    std::function<void(TTimeLine *, TTrackList *)> OnAddTrackClick;
    std::function<void(TTimeLine *, int, Qt::KeyboardModifiers)> OnKeyDown;
    // What cells call when they become selected.
    std::function<void(TFrame *)> SelectHandler();

    void Resize(); // lays the strip out again for its size

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateScrollControls();
    void ScrollBarChange();
    void UpdateButtons();
    void ScaleButtonClick(bool up);
    void ArrowButtonMouseDown(QObject *sender);
    void ArrowButtonMouseUp(QObject *sender);
    void MouseDownAt(Qt::MouseButton button, TShiftState shift, QPoint p);
    bool EditorKeyPress(QKeyEvent *event);
    void ShowEditorAt(QRect rect, int64_t minimum, int64_t value);

    TStripOwner &FOwner;
    TFrameList FFrameList;
    TTrackList FTrackList;
    TTrackList FRecordsTrackList;
    TTimeLineMode FMode = tlmStoryBoard;
    std::array<int, 2> FModeScrollPos{}; // where each mode was left, by TTimeLineMode
    int FRatioX = 4, FRatioY = 3;
    QTimer FTimerHelper;
    bool FIsEditEffect = false;
    TFrameImageInfo FEditFrame;
    TsDurationSpinEdit *FEditor = nullptr;
    bool FClickStar = false, FClickText = false;
    TImageScrollBar *FScrollBar = nullptr;
    TImageButton *FArrowButton1 = nullptr, *FArrowButton2 = nullptr;
    TImageButton *FSmallArrowButton1 = nullptr, *FSmallArrowButton2 = nullptr;
    TImageButton *FButtonScaleUp = nullptr, *FButtonScaleDown = nullptr;
    QImage FArrowLeft1, FArrowRight1;
    bool FirstPaint = true;
    TBitmap32 FBuffer;
    bool FLockPaint = false;
    std::unique_ptr<TStoryBoardBlock> FStoryBoardBlock;
    std::unique_ptr<TTimeLineBlock> FTimeLineBlock;
    TTimeLineBitmaps FTimeLineBitmaps;
    std::vector<TBitmap32> FOwnBitmapList;
    int FOnChageLock = 0;
    uint64_t LastInvalidate = 0;
    void *FSenderMusicMenu = nullptr;
    TCustomBlock *FActiveBlock = nullptr;
    bool FMouseDown = false;
    QPoint FLastMouseMove;
    std::unique_ptr<TFormTimeLineMoving> FDragWindow;
    int FHintTag = -1;
    QString FHintTitle;
    QTimer FHintDelay, FHintHide;
    QPoint FHintPoint;
};
