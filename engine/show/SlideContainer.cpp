/*
 * Owns the slides of the show, works out when each begins and draws the frame of each render
 * context. Changes to the list or to slide lengths end in updateSlideTime, since each begin time
 * follows from the slides before it. A frame goes from render through renderLocked to beginFrame,
 * which picks the slide for the time and lets updateRefs move the references, and then either to
 * the context's renderer or to the slide's own renderSlide. Locked methods call others that take
 * mCS again, so the mutex has to allow that on one thread.
 */
#include "engine/show/SlideContainer.h"

#include <algorithm>

#include <GL/gl.h>

#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/show/LayerKinds.h"

std::unique_ptr<TSlideContainer> SlideContainer;

namespace {

// Drains the GL error flags so that an error of one frame never reaches the next.
unsigned readGLError() {
    // Returns the first error found. The loop that follows is bounded, because glGetError may go
    // on reporting an error when no context is usable.
    GLenum first = glGetError();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return first;
}

} // namespace

TSlideContainer::TSlideContainer() {
    for (auto &renderer : mSlideAnimation)
        renderer = MakeShowRenderer();
    AddSlide(std::make_unique<TSlide>());
}

TSlideContainer::~TSlideContainer() = default;

// The answer for an index out of range is null, and callers build on it by asking for the
// neighbours d - 1 and d + 1 without a test. The slide stays owned by the show, so the pointer is
// good only until the slide is replaced or deleted.
TSlide *TSlideContainer::GetItems(int Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return mSlides[static_cast<size_t>(Index)].get();
}

void TSlideContainer::SetItems(int Index, std::unique_ptr<TSlide> Value) {
    std::lock_guard lock(mCS);
    if (Index < 0 || Index >= Count() || !Value)
        return;
    // Destroys the slide that stood here, so pointers to it end with this line. The new slide
    // keeps the ID it came with.
    mSlides[static_cast<size_t>(Index)] = std::move(Value);
    updateSlideTime();
}

// Compares addresses only and never looks into slide, so a slide outside the show simply gives -1.
int TSlideContainer::IndexOf(const TSlide *slide) const {
    for (int i = 0; i < Count(); ++i)
        if (mSlides[static_cast<size_t>(i)].get() == slide)
            return i;
    return -1;
}

int TSlideContainer::Add(std::unique_ptr<TSlide> aValue, bool GenerateID) {
    std::lock_guard lock(mCS);
    if (!aValue)
        return -1;
    // Without GenerateID the slide keeps its own ID; InsertSlide always gives a new one.
    if (GenerateID)
        aValue->ID = ++SlideIdCounter;
    mSlides.push_back(std::move(aValue));
    updateSlideTime();
    return Count() - 1;
}

void TSlideContainer::InsertSlide(int Index, std::unique_ptr<TSlide> aValue) {
    std::lock_guard lock(mCS);
    if (!aValue)
        return;
    // An index past the end appends and a negative one inserts at the front.
    Index = std::clamp(Index, 0, Count());
    aValue->ID = ++SlideIdCounter;
    mSlides.insert(mSlides.begin() + Index, std::move(aValue));
    updateSlideTime();
}

void TSlideContainer::DeleteSlide(int aValue) {
    if (aValue < 0 || aValue >= Count())
        return;
    std::lock_guard lock(mCS);
    mSlides.erase(mSlides.begin() + aValue);
    // Deleting the last remaining slide puts an empty one in its place, unlike Clear, which leaves
    // the show with none.
    if (mSlides.empty())
        AddSlide(std::make_unique<TSlide>());
    // Keeps the selection inside the list: with five slides and number 4 selected, deleting slide
    // 4 selects 3.
    if (mCurrentNum.load() >= Count())
        mCurrentNum.store(Count() - 1);
    updateSlideTime();
}

void TSlideContainer::Clear() {
    std::lock_guard lock(mCS);
    mCurrentNum.store(0);
    mSlides.clear();
    updateSlideTime();
}

// Hands the slides to the caller, who owns them from then on. The selected number is not reset;
// GetSelectedSlide answers 0 while it lies outside the list.
std::vector<std::unique_ptr<TSlide>> TSlideContainer::ClearWithoutFree() {
    std::lock_guard lock(mCS);
    std::vector<std::unique_ptr<TSlide>> slides;
    slides.swap(mSlides);
    updateSlideTime();
    return slides;
}

int TSlideContainer::GetSelectedSlide() const {
    // Read once, so that the range test and the result speak of the same value even if another
    // thread changes the selection in between.
    int current = mCurrentNum.load();
    return current >= 0 && current < Count() ? current : 0;
}

void TSlideContainer::SetSelectedSlide(int aValue) {
    if (aValue < 0 || aValue >= Count())
        return;
    mCurrentNum.store(aValue);
}

TSlide *TSlideContainer::getPreviousSlide() const {
    int current = mCurrentNum.load();
    if (current <= 0 || current >= Count())
        return nullptr;
    return GetItems(current - 1);
}

int TSlideContainer::getSelectedLayer() const {
    TSlide *slide = getCurrentSlide();
    return slide ? slide->getSelected() : -1;
}

void TSlideContainer::setSelectedLayer(int aNum) {
    std::lock_guard lock(mCS);
    // Only the upper bound is tested below, so a negative number reaches setSelected.
    TSlide *slide = getCurrentSlide();
    if (slide && aNum < slide->Count())
        slide->setSelected(aNum);
}

bool TSlideContainer::wasAddOrDeleteLayer() {
    TSlide *slide = getCurrentSlide();
    return slide && slide->wasAddOrDelete();
}

int TSlideContainer::AddLayer(std::unique_ptr<TLayer> aValue) {
    std::lock_guard lock(mCS);
    TSlide *slide = getCurrentSlide();
    return slide ? slide->Add(std::move(aValue)) : -1;
}

void TSlideContainer::DeleteSelectedLayer() {
    std::lock_guard lock(mCS);
    if (TSlide *slide = getCurrentSlide())
        slide->DeleteSelected();
}

// The render thread changes the selection (picking) and its boxes under the show lock.
int TSlideContainer::handleMove(int x, int y, double &Angle) {
    std::lock_guard lock(mCS);
    TSlide *slide = getCurrentSlide();
    return slide ? slide->handleMove(x, y, Angle) : 0;
}

int TSlideContainer::handleButtonLeft(int x, int y, bool state) {
    std::lock_guard lock(mCS);
    TSlide *slide = getCurrentSlide();
    return slide ? slide->handleButtonLeft(x, y, state) : 0;
}

TLayer *TSlideContainer::GetSnowLayer() const {
    TSlide *slide = getCurrentSlide();
    if (!slide)
        return nullptr;
    return slide->GetItems(slide->FoundSnowLayer());
}

// The lengths of a slide outside the show, such as a transition template, move no begin time, so
// outside a batch the times are worked out only when IndexOf finds the slide.
void TSlideContainer::SetSlideLengths(TSlide &Slide, double TimeLength, double AnimationLength) {
    std::lock_guard lock(mCS);
    Slide.mTimeLength = TimeLength;
    Slide.mAnimationLength = AnimationLength;
    if (mSlideTimesBatch > 0)
        mSlideTimesStale = true; // a slide of the show or not, the batch's end works times out
    else if (IndexOf(&Slide) >= 0)
        updateSlideTime();
}

void TSlideContainer::loadGradientMask(int current, const std::string &aStr) {
    if (current == -1 || aStr.empty())
        return;
    // Held from the lookup to the end of the loading, so that the slide cannot be deleted in
    // between.
    std::lock_guard lock(mCS);
    loadGradientMaskEx(GetItems(current), aStr);
}

void TSlideContainer::loadGradientMaskEx(TSlide *Slide, const std::string &aStr) {
    if (!Slide || aStr.empty())
        return;
    std::lock_guard lock(mCS);
    // Each context has its own renderer, and the slide can be drawn in each of them, so all of
    // them get the mask.
    for (auto &renderer : mSlideAnimation)
        renderer->loadGradientMask(*Slide, aStr);
}

void TSlideContainer::Release(int aGpuNum) {
    if (IsRenderContext(aGpuNum))
        mSlideAnimation[static_cast<size_t>(aGpuNum)]->Release();
}

TPoint TSlideContainer::GetCanvasSize() const {
    const auto &info = playback::AspectInfo(mAspect.load());
    return {info.canvasWidth, info.canvasHeight};
}

int TSlideContainer::GetTimeInMs() const { return Round(mAllTime * 1000); }

// Batches may be nested: only the end of the outermost one works out the times, and only if
// something asked for it meanwhile.
void TSlideContainer::beginSlideTimesBatch() {
    std::lock_guard lock(mCS);
    ++mSlideTimesBatch;
}

void TSlideContainer::endSlideTimesBatch() {
    std::lock_guard lock(mCS);
    // The count must reach 0 before the call, or updateSlideTime would only mark the times as
    // stale again.
    if (mSlideTimesBatch > 0 && --mSlideTimesBatch == 0 && mSlideTimesStale)
        updateSlideTime();
}

void TSlideContainer::updateSlideTime() {
    std::lock_guard lock(mCS);
    if (mSlideTimesBatch > 0) {
        mSlideTimesStale = true;
        return;
    }
    mSlideTimesStale = false;
    mAllTime = 0;
    for (int i = 0; i < Count(); ++i) {
        TSlide *slide = GetItems(i);
        // A slide begins when the transition of the one before it begins, so the two overlap. With
        // lengths 5 and 4 and a first transition of 1, the slides begin at 0 and 4 and the show
        // ends at 8. The transition of the last slide shortens nothing.
        const double begin = i == 0 ? 0 : mAllTime - GetItems(i - 1)->mAnimationLength;
        slide->mBeginTime = begin;
        mAllTime = begin + slide->mTimeLength;
    }
}

int TSlideContainer::GetSlideAtTime(double Time) const {
    // An empty show has no slide for the time, so the number drawn last is given.
    if (Count() == 0)
        return mCurrentRenderNum;
    if (Count() == 1)
        return 0;
    for (int i = 1; i < Count(); ++i) {
        // A slide counts until the transition out of it is over. If slide 1 begins at 4 after a
        // transition of 1, time 4.5 still gives slide 0 and time 5 gives slide 1.
        if (Time < GetItems(i)->mBeginTime + GetItems(i - 1)->mAnimationLength)
            return i - 1;
    }
    return Count() - 1;
}

bool TSlideContainer::useClipPlanes(int aNum) const {
    if (aNum < 0 || aNum >= Count())
        return false;
    if (GetItems(aNum)->useClipPlanes())
        return true;
    // The previous slide counts as well, because its transition reaches into the beginning of this
    // one.
    return aNum > 0 && GetItems(aNum - 1)->useClipPlanes();
}

void TSlideContainer::resize(int aGpuNum, int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                             int aWindowHeight) {
    if (!IsRenderContext(aGpuNum))
        return;
    WindowWidths[aGpuNum].store(aWindowWidth);
    WindowHeights[aGpuNum].store(aWindowHeight);
    mWindowWidth.store(aWindowWidth);
    mWindowHeight.store(aWindowHeight);
    mSlideAnimation[static_cast<size_t>(aGpuNum)]->setViewport(aWidth, aHeight, aX, aY);
    // Taken for the walk over mSlides, which other threads may change. Each slide gets the new
    // size whichever context was resized.
    std::lock_guard lock(mCS);
    for (auto &slide : mSlides)
        slide->resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
}

void TSlideContainer::updateRefs(TSlide * /*PrevSlide*/, TSlide *NextSlide, int aGpuNum,
                                 int aSlideNum, int wasRenderNum) {
    // A context holds references on the drawn slide and the one after it. From w = 2 to s = 3 the
    // pair 2, 3 becomes 3, 4, so 4 is added and 2 released; back from 3 to 2, slide 2 is added and
    // 4 released. A jump exchanges both. Numbers outside the show are skipped because GetItems
    // gives null for them.
    const int s = aSlideNum, w = wasRenderNum;
    // Done before the test for an unchanged number, since the neighbouring slide may have been
    // replaced while the number stayed the same.
    if (TSlide *slide = GetItems(s))
        slide->updateSlideRef(GetItems(s - 1), NextSlide);
    auto addRef = [&](int i) {
        if (TSlide *slide = GetItems(i))
            slide->AddRef(aGpuNum);
    };
    auto release = [&](int i) {
        if (TSlide *slide = GetItems(i))
            slide->Release(aGpuNum);
    };
    if (s == w)
        return;
    if (s == w + 1) {
        addRef(s + 1);
        release(w);
    } else if (w == s + 1) {
        addRef(s);
        release(w + 1);
    } else {
        addRef(s);
        addRef(s + 1);
        release(w);
        release(w + 1);
    }
}

int TSlideContainer::slideDrawnAt(int aGpuNum, double aTime) const {
    // The editor shows the selected slide whatever the time is.
    if (aGpuNum == kSlideEditorContext)
        return GetSelectedSlide();
    if (Count() < 2)
        return 0;
    for (int i = 0; i < Count(); ++i) {
        const TSlide *slide = GetItems(i);
        // Takes the first slide that has not ended, so during a transition the outgoing slide is
        // the drawn one. A slide from 0 to 5 is drawn at 4.99 and no longer at 5; past the end of
        // the show the last slide stays.
        if (slide->mBeginTime + slide->mTimeLength > aTime)
            return i;
    }
    return Count() - 1;
}

TRenderResult TSlideContainer::render(int aGpuNum, double aTime, int /*aEdit*/) {
    std::lock_guard lock(mCS);
    TRenderResult result;
    try {
        result = renderLocked(aGpuNum, aTime);
    } catch (...) {
        // The flags are drained on this path too, or an error of the failed frame would be
        // reported for the next one. The exception then goes on to the caller.
        error = readGLError();
        throw;
    }
    error = readGLError();
    return result;
}

// Needs a valid context, a show with at least one slide and mCS held; the callers see to all
// three. current is used without a null test on that ground.
TShowFrame TSlideContainer::beginFrame(int aGpuNum, double aTime) {
    TShowRenderer &renderer = *mSlideAnimation[static_cast<size_t>(aGpuNum)];
    TAABB2 ramka;
    ramka.min = {static_cast<float>(mLayerBorderClientBeginX),
                 static_cast<float>(mLayerBorderClientBeginY)};
    ramka.max = {static_cast<float>(mLayerBorderClientEndX),
                 static_cast<float>(mLayerBorderClientEndY)};
    renderer.setRamkaBox(ramka);
    error = readGLError();
    renderer.resizeScene();

    const int d = slideDrawnAt(aGpuNum, aTime);
    // The number drawn before must be read before it is overwritten: updateRefs works from the old
    // and the new one.
    const int w = mRenderNumOfContext[static_cast<size_t>(aGpuNum)];
    mRenderNumOfContext[static_cast<size_t>(aGpuNum)] = d;
    mCurrentRenderNum = d;
    TSlide *prev = GetItems(d - 1);
    TSlide *current = GetItems(d);
    TSlide *next = GetItems(d + 1);
    updateRefs(prev, next, aGpuNum, d, w);

    const double clock = MyTimers[aGpuNum].Get();
    // With the timer at 0 the videos of w and w + 1 are paused, the pair the previous frame held,
    // so a slide just left stops as well.
    if (clock == 0 && w >= 0) {
        for (int i : {w, w + 1})
            if (TSlide *slide = GetItems(i))
                slide->pauseVideo(aGpuNum);
    }
    return {.first = GetItems(0),
            .prev = prev,
            .current = current,
            .next = next,
            .slideCount = Count(),
            .slideNum = d,
            .gpuNum = aGpuNum,
            .time = aTime - current->mBeginTime,
            .timeGlobal = aTime};
}

bool TSlideContainer::describeFrame(int aGpuNum, double aTime, TFrameDescription &out) {
    std::lock_guard lock(mCS);
    // Emptied first, so that an early refusal does not leave the description of an earlier frame.
    out = TFrameDescription();
    // The show's first frame is drawn as a still slide: render decides it.
    if (Count() == 0 || aGpuNum != kPlayerContext || MyTimers[aGpuNum].Get() == 0 ||
        !TextureContainerGroups[aGpuNum].isVideoMode())
        return false;
    // This already moves the references to the slide of this time. If render then draws the same
    // frame, updateRefs finds the number unchanged and counts nothing twice.
    const TShowFrame frame = beginFrame(aGpuNum, aTime);
    TShowRenderer &renderer = *mSlideAnimation[static_cast<size_t>(aGpuNum)];
    // The downcast holds because beginFrame fills these pointers from the show's own list of
    // TSlide.
    auto *current = static_cast<TSlide *>(frame.current);
    auto *next = static_cast<TSlide *>(frame.next);
    if (!renderer.wasLoadTextures(current, next, Count(), aGpuNum, aTime))
        return false;
    if (TSlide *after = GetItems(frame.slideNum + 2))
        after->prefetchPictures(aTime, aGpuNum);
    return renderer.describe(frame, out);
}

TRenderResult TSlideContainer::renderLocked(int aGpuNum, double aTime) {
    // An empty show or an unknown context ends here, which beginFrame relies on.
    if (Count() == 0 || !IsRenderContext(aGpuNum))
        return {};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TShowRenderer &renderer = *mSlideAnimation[static_cast<size_t>(aGpuNum)];
    const TShowFrame frame = beginFrame(aGpuNum, aTime);
    const int d = frame.slideNum;
    TSlide *prev = GetItems(d - 1);
    TSlide *current = GetItems(d);
    TSlide *next = GetItems(d + 1);
    const double clock = MyTimers[aGpuNum].Get();

    TRenderResult r{true, true};
    if (aGpuNum == kPlayerContext) {
        // The player draws nothing more until its background is there; both results are then
        // false.
        r.WasLoad = r.WasAnimation = renderer.choosedBackgroundRender(kPlayerContext);
        if (!r.WasLoad)
            return r;
    }
    // Transitions are drawn only while the timer runs. The editor, and each context whose timer
    // stands at 0, go on to the still slide further down.
    if (aGpuNum != kSlideEditorContext && clock != 0) {
        r.WasLoad = renderer.wasLoadTextures(current, next, Count(), aGpuNum, aTime);
        // The export draws a frame again once its pictures are in place and throws away any
        // drawn before: the passes of a frame still waiting would be wasted.
        if (!r.WasLoad && TextureContainerGroups[aGpuNum].isVideoMode())
            return r;
        // The slide after the next is decoded while this one shows, so that the change to the
        // next one does not wait for it.
        if (TSlide *after = GetItems(d + 2); r.WasLoad && after)
            after->prefetchPictures(aTime, aGpuNum);
        r.WasAnimation = renderer.animation(frame);
        return r;
    }
    r.WasLoad = renderer.wasLoad(aTime, *current, aGpuNum);
    // Runs before the slide and its selection are drawn, so a change of selection shows in the
    // same frame.
    if (aGpuNum == kSlideEditorContext)
        current->SelectLayer(aGpuNum);
    // Never null here: the show has at least one slide, and GetSelectedSlide falls back to 0.
    const TSlide *selected = GetItems(GetSelectedSlide());
    r.WasAnimation = current->renderSlide({.prevSlide = prev,
                                           .nextSlide = next,
                                           .useClipPlanes = useClipPlanes(d),
                                           .gpuNum = aGpuNum,
                                           .time = aTime - selected->mBeginTime,
                                           .endTime = selected->mTimeLength,
                                           .screenBox = renderer.screenBox(),
                                           .ramkaBox = renderer.ramkaBox()});
    // Drawn last so that the selection lies over the layers, with the same camera setting as the
    // slide beneath it.
    if (aGpuNum == kSlideEditorContext) {
        current->mSelected.UseCamera = current->UseCamera;
        current->mSelected.render(renderer.screenBox(), renderer.ramkaBox());
    }
    return r;
}

std::vector<std::string> TSlideContainer::UpdatePathList() const {
    std::vector<std::string> paths;
    const auto &sourceFile = LayerKindHooks().sourceFile;
    // Without the hook the list is empty and the player's cache keeps the one it had.
    if (!sourceFile)
        return paths;
    for (const auto &slide : mSlides) {
        for (int i = 0; i < slide->Count(); ++i) {
            std::string path = sourceFile(*slide->GetItems(i));
            if (path.empty())
                continue; // kept in its own case: Linux file names differ by case
            // Each path is listed once, in the order of its first use.
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(std::move(path));
        }
    }
    // The player's cache keeps the list, so that files of deleted slides leave it.
    TextureContainerGroups[kPlayerContext].SetPathList(paths);
    return paths;
}

std::string TSlideContainer::MissingSource(int aGpuNum, double aTime) {
    std::lock_guard lock(mCS);
    const auto &missing = LayerKindHooks().missingSource;
    if (!missing || Count() == 0)
        return {};
    const int d = slideDrawnAt(aGpuNum, aTime);
    // The drawn slide and the next one are searched, the same pair updateRefs holds. The first
    // missing source ends the search, and an empty result means that none was found.
    for (int i : {d, d + 1}) {
        TSlide *slide = GetItems(i);
        if (!slide)
            continue;
        for (int j = 0; j < slide->Count(); ++j) {
            std::string source = missing(*slide->GetItems(j), aGpuNum);
            if (!source.empty())
                return source;
        }
    }
    return {};
}
