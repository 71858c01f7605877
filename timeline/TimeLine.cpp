#include "TimeLine.h"

#include "StoryBoardBlock.h"
#include "TimeLineBlock.h"
#include "TimeLineRules.h"
#include "TimeLineSkin.h"

#include "core/ZelLocalization.h"
#include "widgets/ControlPictures.h"
#include "widgets/ImageButton.h"
#include "widgets/PositionControls.h"
#include "widgets/WzSpinEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <chrono>

namespace {

uint64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    return s;
}

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

} // namespace

// --- TTimeLineBitmaps

void TTimeLineBitmaps::UseMainWindowIndexes() {
    for (int i = 0; i < TimeLineBitmapRoleCount; ++i)
        Index[i] = i;
}

const TBitmap32 *TTimeLineBitmaps::GetBitmap(int index) const {
    if (Bitmap32List == nullptr || index < 0 || index >= static_cast<int>(Bitmap32List->size()))
        return nullptr;
    return &(*Bitmap32List)[index];
}

void TTimeLineBitmaps::Change() {
    if (FTimeLineBlock == nullptr)
        return;
    TTimeLineBlock &b = *FTimeLineBlock;
    auto set3 = [this](TStretchDrawer &d, TTimeLineBitmapRole l, TTimeLineBitmapRole c,
                       TTimeLineBitmapRole r) {
        d.BitmapLeft = Picture(l);
        d.BitmapCenter = Picture(c);
        d.BitmapRight = Picture(r);
    };
    TTimeLineLayerSlides &s = *b.LayerSlides;
    set3(s.FrameDrawer.NormalDrawer, BitmapIdxFrameL, BitmapIdxFrameC, BitmapIdxFrameR);
    set3(s.FrameDrawer.MoveDrawer, BitmapIdxFrameMoveL, BitmapIdxFrameMoveC, BitmapIdxFrameMoveR);
    set3(s.FrameDrawer.DownDrawer, BitmapIdxFrameDownL, BitmapIdxFrameDownC, BitmapIdxFrameDownR);
    b.LayerTime->Icon = Picture(BitmapIdxTimeIcon);
    s.Icon = Picture(BitmapIdxSlidesIcon);
    b.LayerMusic->Icon = Picture(BitmapIdxMusicIcon);
    b.LayerRecords->Icon = Picture(BitmapIdxRecIcon);
    s.ArrowFrameDrawer.NormalDrawer.BitmapLeft = Picture(BitmapIdxArrowL);
    s.ArrowFrameDrawer.NormalDrawer.BitmapRight = Picture(BitmapIdxArrowR);
    s.ArrowFrameDrawer.MoveDrawer.BitmapLeft = Picture(BitmapIdxArrowMoveL);
    s.ArrowFrameDrawer.MoveDrawer.BitmapRight = Picture(BitmapIdxArrowMoveR);
    s.ArrowFrameDrawer.DownDrawer.BitmapLeft = Picture(BitmapIdxArrowDownL);
    s.ArrowFrameDrawer.DownDrawer.BitmapRight = Picture(BitmapIdxArrowDownR);
    s.TransitionDrawer.NormalDrawer.BitmapLeft = Picture(BitmapIdxTransitionNormal);
    s.TransitionDrawer.MoveDrawer.BitmapLeft = Picture(BitmapIdxTransitionMove);
    s.TransitionDrawer.DownDrawer.BitmapLeft = Picture(BitmapIdxTransitionDown);
    s.SeparatorBitmap = Picture(BitmapSeparator);
    s.SeparatorMoveBitmap = Picture(BitmapSeparatorMove);
    s.MaskForMovingPreview = Picture(BitmapMaskForMovingPreview);
    s.MultiForMovingPreview = Picture(BitmapMultiForMovingPreview);
    for (TTimeLineLayerTracks *lane : {b.LayerMusic.get(), b.LayerRecords.get()}) {
        set3(lane->TrackDrawer.NormalDrawer, BitmapIdxTrackL, BitmapIdxTrackC, BitmapIdxTrackR);
        set3(lane->TrackDrawer.MoveDrawer, BitmapIdxTrackMoveL, BitmapIdxTrackMoveC,
             BitmapIdxTrackMoveR);
        set3(lane->TrackDrawer.DownDrawer, BitmapIdxTrackDownL, BitmapIdxTrackDownC,
             BitmapIdxTrackDownR);
        lane->SeparatorMoveBitmap = Picture(BitmapIdxTrackSeparatorMove);
        lane->ArrowLeft = Picture(BitmapIdxArrowLeft);
        lane->ArrowRight = Picture(BitmapIdxArrowRight);
    }
    b.LayerThumb->ThumbDrawer.NormalDrawer.BitmapLeft = Picture(BitmapIdxThumbNormal);
    b.LayerThumb->ThumbDrawer.MoveDrawer.BitmapLeft = Picture(BitmapIdxThumbMove);
    b.LayerThumb->ThumbDrawer.DownDrawer.BitmapLeft = Picture(BitmapIdxThumbDown);
}

// --- construction

TTimeLine::TTimeLine(TStripOwner &owner, QWidget *parent)
    : QWidget(parent), FOwner(owner), FStoryBoardBlock(std::make_unique<TStoryBoardBlock>(this)),
      FTimeLineBlock(std::make_unique<TTimeLineBlock>(this)),
      FTimeLineBitmaps(FTimeLineBlock.get()) {
    TickCount = SteadyMs;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont strip(QStringLiteral("Tahoma"));
    strip.setPixelSize(12);
    setFont(strip);
    FTrackList.OnInvalidateComponent = [this](TTrackList *) { InvalidateComponent(true); };
    FRecordsTrackList.OnInvalidateComponent = [this](TTrackList *) { InvalidateComponent(true); };
    CreateScrollControls();
    FTimerHelper.setInterval(55);
    FTimerHelper.setProperty("Tag", 1);
    connect(&FTimerHelper, &QTimer::timeout, this, [this] { TimerHelperTimer(); });
    FEditor = new TsDurationSpinEdit(this);
    FEditor->setGeometry(-48, -48, 8, 20);
    FEditor->hide();
    FEditor->setMaxLength(13);
    FEditor->setAlignment(Qt::AlignRight);
    FEditor->SetMinValue(300);
    FEditor->SetMaxValue(3599999000LL);
    FEditor->installEventFilter(this);
    FHintDelay.setSingleShot(true);
    FHintDelay.setInterval(1000);
    connect(&FHintDelay, &QTimer::timeout, this,
            [this] { QToolTip::showText(FHintPoint, FHintTitle, this, {}, 3000); });
}

TTimeLine::~TTimeLine() = default;

void TTimeLine::CreateScrollControls() {
    if (FScrollBar == nullptr) {
        FScrollBar = new TImageScrollBar(this);
        FScrollBar->setObjectName(objectName() + QStringLiteral("ImageScrollBar"));
        FScrollBar->SetSmallChange(13);
        connect(FScrollBar, &TImageScrollBar::changed, this, [this] { ScrollBarChange(); });
    }
    if (FArrowButton1 == nullptr) {
        FArrowButton1 = new TImageButton(this);
        FArrowButton2 = new TImageButton(this);
        for (TImageButton *button : {FArrowButton1, FArrowButton2}) {
            button->setCursor(Qt::PointingHandCursor);
            button->installEventFilter(this);
        }
    }
}

void TTimeLine::UseDefaultTexts() {
    using namespace ZelLocalization;
    HintAddFrame = Q(sTimeLine_PeretashchiteFotoSyuda);
    HintStarButton = Q(sTimeLine_RedaktirovatSlayd);
    HintTextButton = Q(sTimeLine_VybratZvukiDlyaSlayda);
    HintDuration = Q(sTimeLine_VremyaSlayda);
    HintEffectDuration = Q(sTimeLine_VremyaPerekhoda);
    HintMusic = Q(sTimeLine_DvazhdyKlikniteDlyaDobavleniya);
    HintForRecords = Q(sTimeLine_DvazhdyKlikniteDlyaZapisi);
    HintTimeLineAdd = QStringLiteral("Перетащите\r\nфото или видео\r\nиз списка выше");
    HintCutMusic = Q(sTimeLine_ObrezatAudio);
    SecText = Q(sTimeLine_Sek);
}

void TTimeLine::UseDefaultSkin() {
    SetStoryBoardPictures(TimeLineSkin::StoryBoardPictures());
    SetArrowPictures({TimeLineSkin::ArrowPicture(true, 0), TimeLineSkin::ArrowPicture(true, 1),
                      TimeLineSkin::ArrowPicture(true, 2)},
                     {TimeLineSkin::ArrowPicture(false, 0), TimeLineSkin::ArrowPicture(false, 1),
                      TimeLineSkin::ArrowPicture(false, 2)});
    SetScrollBarPictures(ControlPictures::ScrollTrackPiece(1),
                         {ControlPictures::ScrollThumbPiece(1, 0),
                          ControlPictures::ScrollThumbPiece(1, 1),
                          ControlPictures::ScrollThumbPiece(1, 2)});
    FOwnBitmapList = TimeLineSkin::TimeLineBitmapList();
    FTimeLineBitmaps.Bitmap32List = &FOwnBitmapList;
    FTimeLineBitmaps.UseMainWindowIndexes();
    FTimeLineBitmaps.Change();
    Resize();
}

void TTimeLine::SetStoryBoardPictures(const TStoryBoardPictures &pictures) {
    FStoryBoardBlock->Pictures = pictures;
    FStoryBoardBlock->Resize();
    InvalidateComponent(true);
}

void TTimeLine::SetArrowPictures(const std::array<QImage, 3> &left,
                                 const std::array<QImage, 3> &right) {
    const TImageButton::TState states[3] = {TImageButton::stNormal, TImageButton::stMove,
                                            TImageButton::stDown};
    for (int i = 0; i < 3; ++i) {
        FArrowButton1->SetImage(0, states[i], left[i]);
        FArrowButton2->SetImage(0, states[i], right[i]);
    }
    FArrowLeft1 = left[0];
    FArrowRight1 = right[0];
}

void TTimeLine::SetScrollBarPictures(const QImage &track, const std::array<QImage, 3> &thumb) {
    // One piece stretched across each part; the ends are the same piece.
    FScrollBar->BackgroundL = FScrollBar->BackgroundC = FScrollBar->BackgroundR = track;
    for (int look = 0; look < 3; ++look)
        FScrollBar->ThumbL[look] = FScrollBar->ThumbC[look] = FScrollBar->ThumbR[look] =
            thumb[size_t(look)];
    FScrollBar->update();
}

bool TTimeLine::MusicBarVisible() const { return FStoryBoardBlock->MusicBarVisible; }

void TTimeLine::SetMusicBarVisible(bool value) {
    FStoryBoardBlock->MusicBarVisible = value;
    update();
}

void TTimeLine::SetStoryBoardRatioX(int value) {
    if (value <= 0)
        return;
    FRatioX = value;
    Resize();
}

void TTimeLine::SetStoryBoardRatioY(int value) {
    if (value <= 0)
        return;
    FRatioY = value;
    Resize();
}

void TTimeLine::SetSmallArrowButtons(TImageButton *left, TImageButton *right) {
    for (TImageButton *old : {FSmallArrowButton1, FSmallArrowButton2})
        if (old != nullptr)
            old->removeEventFilter(this);
    FSmallArrowButton1 = left;
    FSmallArrowButton2 = right;
    for (TImageButton *button : {left, right})
        if (button != nullptr)
            button->installEventFilter(this);
}

void TTimeLine::SetScaleButtons(TImageButton *up, TImageButton *down) {
    for (TImageButton *old : {FButtonScaleUp, FButtonScaleDown})
        if (old != nullptr)
            disconnect(old, &TImageButton::clicked, this, nullptr);
    FButtonScaleUp = up;
    FButtonScaleDown = down;
    if (up != nullptr)
        connect(up, &TImageButton::clicked, this, [this] { ScaleButtonClick(true); });
    if (down != nullptr)
        connect(down, &TImageButton::clicked, this, [this] { ScaleButtonClick(false); });
}

// --- model operations

std::function<void(TFrame *)> TTimeLine::SelectHandler() {
    return [this](TFrame *frame) { FOwner.OnSelectFrame(frame); };
}

TFrame *TTimeLine::AddEmptyFrame() {
    TFrame *frame = FFrameList.GetItem(FFrameList.AddEmptyFrame());
    frame->OnSelect = SelectHandler();
    return frame;
}

int TTimeLine::AddFrame(std::unique_ptr<TFrame> frame) {
    TFrame *raw = frame.get();
    const int index = FFrameList.AddFrame(std::move(frame));
    InvalidateComponent(true);
    UpdateScrollBar();
    if (index >= 0)
        raw->OnSelect = SelectHandler();
    return index;
}

TFrame *TTimeLine::InsertEmptyFrame(int index) {
    TFrame *frame = FFrameList.GetItem(FFrameList.InsertEmptyFrame(index));
    frame->OnSelect = SelectHandler();
    return frame;
}

int TTimeLine::InsertFrame(int index, std::unique_ptr<TFrame> frame) {
    TFrame *raw = frame.get();
    const int at = FFrameList.InsertFrame(index, std::move(frame));
    InvalidateComponent(true);
    UpdateScrollBar();
    if (at >= 0)
        raw->OnSelect = SelectHandler();
    return at;
}

bool TTimeLine::DelFrame(int index) {
    HideDurationEditor(true);
    const bool deleted = FFrameList.DelFrame(index);
    if (deleted) {
        if (index == FrameIndex())
            SetFrameIndex(-1);
        else if (index < FrameIndex())
            SetFrameIndex(std::max(-1, FrameIndex() - 1));
    }
    UpdateScrollBar();
    InvalidateComponent(true);
    return deleted;
}

// The current index follows its cell, as for a deletion by index.
bool TTimeLine::DelFrame(TFrame *frame) { return DelFrame(FFrameList.IndexOf(frame)); }

bool TTimeLine::Clear() {
    HideDurationEditor(true);
    SetFrameIndex(-1);
    FModeScrollPos = {};
    const bool had = FFrameList.Count() > 0;
    FFrameList.Clear();
    UpdateScrollBar();
    InvalidateComponent(true);
    return had;
}

bool TTimeLine::ClearSelection() {
    HideDurationEditor(true);
    SetFrameIndex(-1);
    bool deleted = false;
    for (int i = FFrameList.Count() - 1; i >= 0; --i)
        if (FFrameList.GetItem(i)->Select())
            deleted = FFrameList.DelFrame(i) || deleted;
    InvalidateComponent(true);
    UpdateScrollBar();
    return deleted;
}

void TTimeLine::SetMode(TTimeLineMode value) {
    if (value == FMode)
        return;
    HideDurationEditor(false);
    // The two modes measure the one scroll bar in their own pixels: each gets back the position
    // it was left at, within its own range, rather than the other's.
    FModeScrollPos[FMode] = FScrollBar->Position();
    FMode = value;
    UpdateScrollBar();
    FScrollBar->SetPosition(FModeScrollPos[FMode]);
    InvalidateComponent(true);
}

TCustomBlock *TTimeLine::ModeBlock() const {
    if (FMode == tlmStoryBoard)
        return FStoryBoardBlock.get();
    return FTimeLineBlock.get();
}

const TBitmap32 *TTimeLine::GetEffectBitmap(int group, int index) {
    return FOwner.OnGetTransitionBitmap32(group, index);
}

const TBitmap32 *TTimeLine::CellPicture(const TFrame &cell) {
    if (const TBitmap32 *own = cell.PreviewBitmap32(); own != nullptr && !own->Empty())
        return own;
    return FOwner.OnGetCellPicture(cell);
}

// --- selection

int TTimeLine::EffectIndex() const {
    const TFrame *frame = FFrameList.GetItem(FrameIndex());
    return frame != nullptr && frame->SelectEffect() ? FrameIndex() : -1;
}

void TTimeLine::SelectFrame(int index, bool callEvent, bool moveToFrame) {
    if (FFrameList.Count() == 0) {
        SetFrameIndex(-1);
    } else {
        index = std::clamp(index, 0, FFrameList.Count() - 1);
        DeselectAll(index);
        TFrame *frame = FFrameList.GetItem(index);
        if (callEvent) {
            // Off and on again: the event comes even for a cell that was selected already.
            frame->SetSelect(false);
            frame->SetSelect(true);
        } else {
            frame->OnSelect = nullptr;
            frame->SetSelect(true);
            frame->OnSelect = SelectHandler();
        }
        if (FMode == tlmStoryBoard)
            FStoryBoardBlock->FrameSelected(index, moveToFrame);
        else
            FTimeLineBlock->FrameSelected(index, moveToFrame);
    }
    DeselectTracks();
    InvalidateComponent(true);
}

// Selects the cell as SelectFrame does; the cell's transition flag stays as it was.
void TTimeLine::SelectEffect(int index, bool callEvent) { SelectFrame(index, callEvent, true); }

void TTimeLine::SelectMusic(int index) {
    DeselectAll(-1);
    DeselectTracks();
    if (FFrameList.Count() == 0) {
        SetFrameIndex(-1);
    } else if (FTrackList.Count() > 0) {
        index = std::clamp(index, 0, FTrackList.Count() - 1);
        FTrackList.GetItem(index)->SetSelect(true);
        if (FMode == tlmStoryBoard)
            FStoryBoardBlock->MusicSelected(index);
        else
            FTimeLineBlock->MusicSelected(index);
    }
    InvalidateComponent(true);
}

void TTimeLine::SelectRecord(int index) {
    DeselectAll(-1);
    DeselectTracks();
    if (FFrameList.Count() == 0)
        SetFrameIndex(-1);
    else
        FTimeLineBlock->SelectRecord(index);
    InvalidateComponent(true);
}

void TTimeLine::DeselectTracks() {
    for (TTrackList *list : {&FTrackList, &FRecordsTrackList}) {
        for (int i = 0; i < list->Count(); ++i)
            list->GetItem(i)->SetSelect(false);
        list->SetLastSelectIndex(-1);
    }
}

bool TTimeLine::SelectAll() {
    for (int i = 0; i < FFrameList.Count(); ++i)
        FFrameList.GetItem(i)->SetSelect(true);
    InvalidateComponent(true);
    return FFrameList.Count() > 0;
}

bool TTimeLine::DeselectAll(int ignoreIndex) {
    for (int i = 0; i < FFrameList.Count(); ++i)
        if (i != ignoreIndex)
            FFrameList.GetItem(i)->SetSelect(false);
    if (ignoreIndex == -1)
        SetFrameIndex(-1);
    InvalidateComponent(true);
    return FFrameList.Count() > 0;
}

int TTimeLine::IsSelect() const {
    int n = 0;
    for (int i = 0; i < FFrameList.Count(); ++i)
        n += FFrameList.GetItem(i)->Select() ? 1 : 0;
    return n;
}

std::vector<int> TTimeLine::SelectedFrames() const {
    std::vector<int> cells;
    for (int i = 0; i < FFrameList.Count(); ++i)
        if (FFrameList.GetItem(i)->Select())
            cells.push_back(i);
    return cells;
}

std::vector<TSlide *> TTimeLine::SelectedSlides() const {
    std::vector<TSlide *> slides;
    for (int i : SelectedFrames())
        if (TSlide *slide = FFrameList.GetItem(i)->DataPointer)
            slides.push_back(slide);
    return slides;
}

void TTimeLine::ScrollToFrame(int index) {
    if (FFrameList.Count() == 0)
        return;
    if (FMode == tlmStoryBoard)
        FStoryBoardBlock->MoveToFrame(index);
    else
        FTimeLineBlock->MoveToFrame(index);
}

// --- moving

bool TTimeLine::MoveFrame(int oldIndex, int newIndex, bool updateComponent) {
    const bool moved = FFrameList.MoveFrame(oldIndex, newIndex);
    if (updateComponent) {
        InvalidateComponent(true);
        UpdateScrollBar();
    }
    return moved;
}

bool TTimeLine::MoveSelection(int oldIndex, int newIndex) {
    MoveSelectionInList(FFrameList, oldIndex, newIndex);
    InvalidateComponent(true);
    UpdateScrollBar();
    return false;
}

void TTimeLine::StartMoving(TMovingMode mode, QPoint pos) {
    if (FMode == tlmStoryBoard) {
        FStoryBoardBlock->SetMovingPos(pos);
        FStoryBoardBlock->SetIsMoving(mode);
    } else {
        FTimeLineBlock->MovingPos = pos;
        FTimeLineBlock->SetIsMoving(nullptr, mode);
    }
    InvalidateComponent(true);
}

int TTimeLine::StopMoving() {
    TMovingMode mode;
    int result = -1;
    if (FMode == tlmStoryBoard) {
        mode = FStoryBoardBlock->MovingMode();
        if (mode != mmNone && mode != mmTrack)
            result = FStoryBoardBlock->GetMovingFrameIndex();
        FStoryBoardBlock->SetIsMoving(mmNone);
    } else {
        mode = FTimeLineBlock->MovingMode;
        if (mode != mmNone && mode != mmTrack)
            result = FTimeLineBlock->GetMovingFrameIndex();
        FTimeLineBlock->SetIsMoving(nullptr, mmNone);
    }
    if (mode == mmFrameFromComponent || mode == mmFrame)
        result = std::max(0, result);
    InvalidateComponent(true);
    return result;
}

TFormTimeLineMoving *TTimeLine::DragWindow() {
    if (!FDragWindow)
        FDragWindow = std::make_unique<TFormTimeLineMoving>();
    return FDragWindow.get();
}

void TTimeLine::TimerHelperTimer() {
    FTimerHelper.stop();
    const int tag = FTimerHelper.property("Tag").toInt();
    const int sc = FScrollBar->SmallChange();
    if (tag == 1) {
        TMovingMode mode;
        QPoint pos;
        if (FMode == tlmStoryBoard) {
            mode = FStoryBoardBlock->MovingMode();
            pos = FStoryBoardBlock->MovingPos();
        } else {
            mode = FTimeLineBlock->MovingMode;
            pos = FTimeLineBlock->MovingPos;
        }
        if (mode != mmNone && pos.y() >= 0 && pos.y() <= height()) {
            const int delta = AutoScrollDelta(pos.x(), width(), sc);
            if (delta != 0)
                FScrollBar->SetPosition(FScrollBar->Position() + delta);
        }
        FTimerHelper.setInterval(55);
        if (mode != mmNone)
            FTimerHelper.start();
    } else if (tag == 2 || tag == 3) {
        FScrollBar->SetPosition(FScrollBar->Position() + (tag == 2 ? -3 : 3) * sc);
        FTimerHelper.setInterval(55);
        FTimerHelper.start();
    }
}

void TTimeLine::ArrowButtonMouseDown(QObject *sender) {
    int tag;
    if (sender == FArrowButton1 || (sender != nullptr && sender == FSmallArrowButton1))
        tag = 2;
    else if (sender == FArrowButton2 || (sender != nullptr && sender == FSmallArrowButton2))
        tag = 3;
    else
        return;
    FTimerHelper.setProperty("Tag", tag);
    FTimerHelper.setInterval(200);
    FTimerHelper.stop();
    FTimerHelper.start();
}

void TTimeLine::ArrowButtonMouseUp(QObject *sender) {
    const bool left = sender == FArrowButton1 || sender == FSmallArrowButton1;
    FScrollBar->SetPosition(FScrollBar->Position() + (left ? -3 : 3) * FScrollBar->SmallChange());
    FTimerHelper.stop();
}

// --- layout and painting

void TTimeLine::InvalidateComponent(bool checkTime) {
    const uint64_t now = TickCount();
    const uint64_t diff = now > LastInvalidate ? now - LastInvalidate : LastInvalidate - now;
    if (checkTime && diff <= 55)
        return;
    ++RepaintRequests;
    update();
    LastInvalidate = now;
}

void TTimeLine::UpdateScrollBar() {
    if (FOnChageLock > 0)
        return;
    TCustomBlock *block = ModeBlock();
    FScrollBar->SetPageSize(0);
    const int max = block->GetWidth();
    FScrollBar->SetMax(max);
    const int page = std::min(max, width());
    FScrollBar->SetPageSize(page);
    FScrollBar->setVisible(page < max);
    FScrollBar->SetLargeChange(page);
    FScrollBar->SetSmallChange(13);
    if (FScrollBar->Position() + page > max)
        FScrollBar->SetPosition(max - page);
}

void TTimeLine::UnlockOnChange() {
    if (--FOnChageLock > 0)
        return;
    FOnChageLock = 0;
    UpdateScrollBar();
    InvalidateComponent(true);
}

void TTimeLine::ScrollBarChange() {
    if (!hasFocus() && isEnabled() && isVisible() && window()->isEnabled() && window()->isVisible())
        setFocus();
    if (FScrollBar->Position() + FScrollBar->PageSize() > FScrollBar->Max()) {
        FScrollBar->SetPosition(FScrollBar->Max() - FScrollBar->PageSize());
        return;
    }
    if (FMode == tlmTimeLine)
        FTimeLineBlock->Resize();
    InvalidateComponent(false);
}

void TTimeLine::resizeEvent(QResizeEvent *) { Resize(); }

void TTimeLine::Resize() {
    FBuffer.SetSize(width(), height());
    UpdateScrollBar();
    const int aw1 = std::max(1, FArrowLeft1.width()), aw2 = std::max(1, FArrowRight1.width());
    FArrowButton1->setGeometry(0, 0, aw1, height());
    FArrowButton2->setGeometry(width() - aw2, 0, aw2, height());
    int left = ScrollMinMarginsLeft, right = ScrollMinMarginsRight;
    if (FMode == tlmStoryBoard) {
        left = std::max(FArrowLeft1.width() - 4, ScrollMinMarginsLeft);
        right = std::max(FArrowRight1.width() - 4, ScrollMinMarginsRight);
    }
    left = std::max(left, 24);
    right = std::max(right, 24);
    FScrollBar->setGeometry(left, height() - 8 - 14, std::max(0, width() - left - right), 14);
    FStoryBoardBlock->Resize();
    FTimeLineBlock->Resize();
}

void TTimeLine::UpdateButtons() {
    const bool story = FMode == tlmStoryBoard;
    const bool bar = FScrollBar->isVisible();
    const int pos = FScrollBar->Position(), page = FScrollBar->PageSize(), max = FScrollBar->Max();
    FArrowButton1->setVisible(story && bar && pos > FArrowLeft1.width() / 2);
    FArrowButton2->setVisible(story && bar && pos + page < max - FArrowRight1.width() / 2);
    if (FSmallArrowButton1 != nullptr) {
        FSmallArrowButton1->setVisible(!story && bar);
        FSmallArrowButton1->setEnabled(pos > 0);
    }
    if (FSmallArrowButton2 != nullptr) {
        FSmallArrowButton2->setVisible(!story && bar);
        FSmallArrowButton2->setEnabled(pos + page < max);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(FButtonScaleUp), static_cast<QWidget *>(FButtonScaleDown),
          static_cast<QWidget *>(LabelScaleValue)})
        if (w != nullptr)
            w->setVisible(!story);
}

void TTimeLine::paintEvent(QPaintEvent *) {
    if (FirstPaint) {
        FirstPaint = false;
        FTimeLineBitmaps.Change();
    }
    if (FBuffer.Empty() && width() > 0 && height() > 0)
        Resize();
    if (!FLockPaint) {
        ModeBlock()->Paint(FBuffer);
        UpdateButtons();
    }
    QPainter painter(this);
    if (!FBuffer.Empty())
        painter.drawImage(0, 0, FBuffer.ConstView());
}

void TTimeLine::ScaleButtonClick(bool up) {
    if (up)
        FTimeLineBlock->ScaleUp();
    else
        FTimeLineBlock->ScaleDown();
    Resize();
}

QPoint TTimeLine::CursorPos() const { return mapFromGlobal(QCursor::pos()); }

// --- mouse and keys

void TTimeLine::MouseDownAt(Qt::MouseButton button, TShiftState shift, QPoint p) {
    if (!hasFocus())
        setFocus();
    MouseButton = button;
    FActiveBlock = ModeBlock();
    FActiveBlock->MouseDown(button, shift, p.x(), p.y());
    if (FMode == tlmStoryBoard && button == Qt::LeftButton &&
        (shift & (ssShift | ssCtrl | ssAlt)) == 0) {
        if (ShowDurationEditor(p)) {
            FActiveBlock->MouseUp(button, shift, p.x(), p.y());
        } else {
            FClickStar = CheckStarClick(p, false);
            FClickText = CheckTextClick(p, false);
        }
    }
    FMouseDown = (shift & ssDouble) == 0;
    FHintDelay.stop();
    QToolTip::hideText();
    InvalidateComponent(true);
    FOwner.OnMouseDown(*this);
}

void TTimeLine::mousePressEvent(QMouseEvent *event) {
    MouseDownAt(event->button(), ShiftOf(event->modifiers()), event->position().toPoint());
}

void TTimeLine::mouseDoubleClickEvent(QMouseEvent *event) {
    MouseDownAt(event->button(), ShiftOf(event->modifiers()) | ssDouble,
                event->position().toPoint());
}

void TTimeLine::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ShiftOf(event->modifiers());
    const bool leftDown = (event->buttons() & Qt::LeftButton) && FMouseDown;
    if (leftDown && FActiveBlock != nullptr)
        FActiveBlock->MouseMove(shift, p.x(), p.y());
    else if (FMode == tlmTimeLine)
        FTimeLineBlock->MouseMove(shift, p.x(), p.y());
    if (event->buttons() == Qt::NoButton && FMode == tlmStoryBoard)
        UpdateCursor(p);
    if (p != FLastMouseMove)
        InvalidateComponent(event->buttons() == Qt::NoButton);
    FLastMouseMove = p;
}

void TTimeLine::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (FActiveBlock != nullptr)
        FActiveBlock->MouseUp(event->button(), ShiftOf(event->modifiers()), p.x(), p.y());
    if (event->button() == Qt::LeftButton) {
        CheckStarClick(p, FClickStar);
        CheckTextClick(p, FClickText);
        FClickStar = FClickText = false;
    }
    FMouseDown = false;
    InvalidateComponent(true);
}

void TTimeLine::wheelEvent(QWheelEvent *event) {
    event->accept();
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return;
    if (!(event->modifiers() & Qt::ControlModifier)) {
        if (FScrollBar->isVisible())
            FScrollBar->SetPosition(FScrollBar->Position() +
                                    (dy < 0 ? 6 : -6) * FScrollBar->SmallChange());
        return;
    }
    if (FMode != tlmTimeLine)
        return;
    if (dy < 0)
        FTimeLineBlock->ScaleDown();
    else
        FTimeLineBlock->ScaleUp();
    Resize();
}

void TTimeLine::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int step = key == Qt::Key_Left ? -1 : 1;
        if (TrackIndex() >= 0)
            SelectMusic(TrackIndex() + step);
        else if (RecordIndex() >= 0)
            SelectRecord(RecordIndex() + step);
        else if (FrameIndex() >= 0)
            SelectFrame(FrameIndex() + step, true, true);
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier) && OnDeleteDown) {
        OnDeleteDown(this);
        Resize();
        InvalidateComponent(true);
        event->accept();
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    QWidget::keyPressEvent(event);
}

void TTimeLine::enterEvent(QEnterEvent *) {
    LastInvalidate = 0;
    InvalidateComponent(true);
    unsetCursor();
}

void TTimeLine::leaveEvent(QEvent *) {
    LastInvalidate = 0;
    InvalidateComponent(true);
    unsetCursor();
}

QMenu *TTimeLine::GetPopupMenu() {
    FSenderMusicMenu = nullptr;
    if (PopupTracksMenu != nullptr) {
        const QPoint p = CursorPos();
        if (FMode == tlmStoryBoard && FStoryBoardBlock->IsOverMusicBar(p)) {
            FSenderMusicMenu = FStoryBoardBlock.get();
            return PopupTracksMenu;
        }
        if (FMode == tlmTimeLine) {
            TTimeLineBlock &b = *FTimeLineBlock;
            if (b.LayerRecords->TTimeLineLayer::HitTest(p.x(), p.y())) {
                FSenderMusicMenu = b.LayerRecords.get();
                return PopupTracksMenu;
            }
            if (b.LayerMusic->TTimeLineLayer::HitTest(p.x(), p.y())) {
                FSenderMusicMenu = b.LayerMusic.get();
                return PopupTracksMenu;
            }
        }
    }
    return FOwner.PopupMenu(*this);
}

void TTimeLine::contextMenuEvent(QContextMenuEvent *event) {
    if (QMenu *menu = GetPopupMenu())
        menu->popup(event->globalPos());
}

bool TTimeLine::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FEditor) {
        if (event->type() == QEvent::KeyPress)
            return EditorKeyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut && FEditor->isVisible())
            HideDurationEditor(false);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        ArrowButtonMouseDown(watched);
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        ArrowButtonMouseUp(watched);
    return false;
}
