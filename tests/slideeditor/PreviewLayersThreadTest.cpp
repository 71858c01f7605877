/*
 * Checks the worker that makes thumbnails for the layer list, mostly by calling RunPass by hand so
 * that each pass has a known result. FakeEditor supplies the slide and counts repaints, while
 * CountingSources replaces the decoding of pictures and clips and counts how often it is asked. A
 * pass matches the entries to the slide's layers and fills their previews, and DrawPreview paints
 * from those same entries. Since the worker and the painter share an entry, each has to take it
 * before use and skips it when it is busy. Later tests run a real thread and the default sources.
 */
#include "tests/support/WidgetTestApp.h"

#include "engine/show/Slide.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/PreviewLayersThread.h"
#include "testkit/TestClips.h"
#include "tests/support/ScratchFolder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

// The slide editor as the thread sees it: one slide, a count of list repaints.
class FakeEditor : public TPreviewLayersHost {
public:
    TSlide *GetCurrentSlide() override { return hasSlide ? &slide : nullptr; }
    // A plain int is enough because the call is expected on the user interface's thread, when its
    // events are processed; the test of stopping below relies on this too.
    void RepaintLayersList() override { ++repaints; }

    // The slide takes ownership, so the returned pointer is valid only until the layer is deleted
    // or the slide goes.
    template <class T> T *add() {
        auto layer = std::make_unique<T>();
        T *raw = layer.get();
        slide.Add(std::move(layer));
        return raw;
    }

    TSlide slide;
    bool hasSlide = true;
    int repaints = 0;
};

// Sources that count their calls: pictures give a 48 x 27 thumbnail, clips named "broken…" fail.
struct CountingSources {
    // The three functions keep a pointer to this object, so it must outlive any thread object that
    // was given them.
    TPreviewSources sources() {
        TPreviewSources s;
        // A layer that was given no path answers an empty one, as operator[] adds a blank entry
        // for it.
        s.VideoPath = [this](const TLayer &layer) { return videoPaths[&layer]; };
        s.PictureThumbnail = [this](const std::string &, int size) {
            ++pictures;
            QImage thumbnail(size, 27, QImage::Format_ARGB32);
            thumbnail.fill(Qt::red);
            return thumbnail;
        };
        s.GrabVideoFrame = [this](const std::string &file, int size) {
            ++grabs;
            // A null image is how a source reports that it could not decode the file.
            if (file.starts_with("broken"))
                return QImage();
            QImage frame(size * 2, size, QImage::Format_ARGB32); // larger: the thread fits it
            frame.fill(Qt::blue);
            return frame;
        };
        return s;
    }
    std::map<const TLayer *, std::string> videoPaths;
    int pictures = 0, grabs = 0;
};

class PreviewLayersThreadTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
    }

    // Finds an entry by the layer's address without looking into the layer, so it may also be
    // asked about a layer that has been deleted. Null means no entry.
    const TPreviewLayerInfo *entryOf(const TLayer *layer) const {
        for (const auto &entry : thread->ListLayers())
            if (entry->Layer == layer)
                return entry.get();
        return nullptr;
    }

    FakeEditor editor;
    CountingSources counts;
    // Declared last, so it is destroyed first, while the editor and the sources it points to still
    // exist. Building it starts no work; a test has to call RunPass or Start.
    std::unique_ptr<TPreviewLayersThread> thread =
        std::make_unique<TPreviewLayersThread>(&editor, counts.sources());
};

TEST_F(PreviewLayersThreadTest, EntriesFollowTheSlideAndAClipFillsOnePassLater) {
    auto *photo = editor.add<TZelLayerImage>();
    auto *clip = editor.add<TZelLayerVideo>();
    auto *text = editor.add<TZelLayerText>();
    photo->EffectsAndCropData.FileName = "/photos/a.jpg";
    counts.videoPaths[clip] = "/clips/a.mp4";

    thread->RunPass();
    ASSERT_EQ(thread->ListLayers().size(), 3u);
    EXPECT_NE(entryOf(photo)->Preview, nullptr);
    // The first pass only makes the entry of a clip. Reading a frame is left to a later pass, so
    // the photo's thumbnail need not wait for it.
    EXPECT_EQ(entryOf(clip)->Preview, nullptr);
    EXPECT_EQ(counts.grabs, 0);
    EXPECT_EQ(editor.repaints, 1);

    // The address is kept to show that the next pass keeps the entry object itself and not merely
    // an equal one.
    const TPreviewLayerInfo *photoEntry = entryOf(photo);
    thread->RunPass();
    ASSERT_NE(entryOf(clip)->Preview, nullptr);
    // The source returns 96 x 48 for a size of 48; the thread halves it to 48 x 24, which keeps
    // the proportions.
    EXPECT_EQ(entryOf(clip)->Preview->size(), QSize(48, 24));
    EXPECT_EQ(entryOf(text)->Preview, nullptr);
    EXPECT_EQ(entryOf(photo), photoEntry); // reused, not rebuilt
    EXPECT_EQ(counts.pictures, 1);
    EXPECT_EQ(editor.repaints, 2);

    // The slide frees the layer here. The pointer serves only as a key in the search below and
    // must not be followed any more.
    editor.slide.DeleteLayer(photo);
    thread->RunPass();
    EXPECT_EQ(thread->ListLayers().size(), 2u);
    EXPECT_EQ(entryOf(photo), nullptr);
    EXPECT_EQ(editor.repaints, 2); // nothing new was made
}

TEST_F(PreviewLayersThreadTest, AThumbnailIsRebuiltOnlyWhenItsSourceTextChanges) {
    auto *photo = editor.add<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = "/photos/a.jpg";
    thread->RunPass();
    // The position is not part of the text that describes the thumbnail's source, so dragging a
    // layer costs no new decoding. The crop and the filters are part of it.
    photo->SetKeyFrameValue(KeyFrameValueTranslateX, 0.3); // moving the layer
    thread->RunPass();
    EXPECT_EQ(counts.pictures, 1);
    photo->EffectsAndCropData.ImageCrop = {0.1f, 0.1f, 0.9f, 0.9f};
    thread->RunPass();
    EXPECT_EQ(counts.pictures, 2);
    photo->EffectsAndCropData.EffectsData = "changed filters";
    thread->RunPass();
    EXPECT_EQ(counts.pictures, 3);
    // Four passes gave three repaints: the one after the move made no picture and so asked for
    // none.
    EXPECT_EQ(editor.repaints, 3);
}

TEST_F(PreviewLayersThreadTest, AnUndecodableClipIsNotRetriedUntilItsPathChanges) {
    auto *clip = editor.add<TZelLayerVideo>();
    counts.videoPaths[clip] = "broken.mp4";
    // The first pass makes the entry, the second tries the clip and fails, and the last two must
    // leave it alone. Without that memory the broken file would be opened again on every pass.
    for (int pass = 0; pass < 4; ++pass)
        thread->RunPass();
    EXPECT_EQ(counts.grabs, 1);
    EXPECT_EQ(entryOf(clip)->Preview, nullptr);
    EXPECT_EQ(editor.repaints, 0);
    counts.videoPaths[clip] = "good.mp4";
    // One pass is enough now, because the entry exists already and only its path has changed.
    thread->RunPass();
    EXPECT_EQ(counts.grabs, 2);
    EXPECT_NE(entryOf(clip)->Preview, nullptr);
}

TEST_F(PreviewLayersThreadTest, WithoutASlideTheListStays) {
    editor.add<TZelLayerImage>()->EffectsAndCropData.FileName = "/photos/a.jpg";
    thread->RunPass();
    editor.hasSlide = false;
    // With no current slide the pass leaves the entries as they are instead of treating every
    // layer as removed.
    thread->RunPass();
    EXPECT_EQ(thread->ListLayers().size(), 1u);
}

TEST_F(PreviewLayersThreadTest, DrawPreviewCentresTheThumbnailOrAnswersFalse) {
    auto *photo = editor.add<TZelLayerImage>();
    auto *waiting = editor.add<TZelLayerVideo>(); // its clip is read a pass later
    photo->EffectsAndCropData.FileName = "/photos/a.jpg";
    thread->RunPass();
    QImage row(100, 60, QImage::Format_ARGB32);
    row.fill(Qt::white);
    QPainter painter(&row);
    EXPECT_TRUE(thread->DrawPreview(painter, QRect(10, 0, 60, 60), photo));
    EXPECT_FALSE(thread->DrawPreview(painter, QRect(10, 0, 60, 60), waiting)); // no picture yet
    // This layer was never put on the slide, so it has no entry at all, unlike the waiting clip,
    // which has an entry without a picture.
    TZelLayerImage stranger;
    EXPECT_FALSE(thread->DrawPreview(painter, QRect(10, 0, 60, 60), &stranger));
    painter.end();
    // 48 x 27 centred in 60 x 60 from x 10: 16 ... 63 by 16 ... 42.
    EXPECT_EQ(QColor(row.pixel(16, 16)), QColor(Qt::red));
    EXPECT_EQ(QColor(row.pixel(63, 42)), QColor(Qt::red));
    EXPECT_EQ(QColor(row.pixel(15, 16)), QColor(Qt::white));
    EXPECT_EQ(QColor(row.pixel(63, 43)), QColor(Qt::white));
}

TEST_F(PreviewLayersThreadTest, ABusyEntryIsSkippedByThePainterAndTheWorker) {
    auto *photo = editor.add<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = "/photos/a.jpg";
    thread->RunPass();
    // The list hands out read-only entries; the test drops the const to play the part of the other
    // thread that holds one.
    auto &entry = const_cast<TPreviewLayerInfo &>(*entryOf(photo));
    ASSERT_TRUE(entry.TryTake());
    QImage row(60, 60, QImage::Format_ARGB32);
    QPainter painter(&row);
    EXPECT_FALSE(thread->DrawPreview(painter, row.rect(), photo));
    // The new text would call for a rebuild, so the refusal on the next line can only come from
    // the entry being held.
    entry.LayerData = "other";
    EXPECT_FALSE(thread->UpdatePreview(entry));
    entry.Give();
    // The update has to give the entry back when it is done, or the drawing after it would be
    // refused.
    EXPECT_TRUE(thread->UpdatePreview(entry));
    EXPECT_TRUE(thread->DrawPreview(painter, row.rect(), photo));
}

// Counts the calls inside a stretch of work that two threads must never share, yielding inside
// to widen the window in which the other thread could come in.
struct OverlapCounter {
    // fetch_add answers the value from before the addition. The first thread in sees 0; if a
    // second enters before it has left, that one sees 1 and an overlap is counted.
    void pass() {
        ++passes;
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    }
    std::atomic<int> inside{0}, overlaps{0}, passes{0};
};

// A canvas whose drawing of a picture counts as the painter's use of the thumbnail.
class CountingCanvas : public QPaintDevice {
public:
    explicit CountingCanvas(OverlapCounter &counter) : mEngine(counter) {}
    // The function is const but must return an engine that can be changed, which is why the member
    // is mutable.
    QPaintEngine *paintEngine() const override { return &mEngine; }

protected:
    // QPainter asks the device for its size, depth and resolution, so the canvas needs plausible
    // answers although it stores no pixels.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 60;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // Qt expects this ratio multiplied by a fixed factor, so a plain 1 would mean a ratio
        // close to zero.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(OverlapCounter &counter) : mCounter(counter) {}
        // Must answer true, or the painter would not become active and no drawing would reach the
        // engine.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // QPaintEngine leaves this function abstract, so it needs a body. Thumbnails are images
        // and are counted in drawImage.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &,
                       Qt::ImageConversionFlags) override {
            mCounter.pass();
        }
        Type type() const override { return User; }

    private:
        OverlapCounter &mCounter;
    };
    mutable Engine mEngine;
};

// The worker frees and remakes the thumbnail while the painter draws it; both count their use
// of it (the worker through its picture source, the painter through its canvas). The
// address-checking build reports any use after free.
TEST_F(PreviewLayersThreadTest, PainterAndWorkerHammeringOneEntryNeverShareTheThumbnail) {
    OverlapCounter counter;
    TPreviewSources sources = counts.sources();
    sources.PictureThumbnail = [&counter](const std::string &, int size) {
        counter.pass();
        QImage thumbnail(size, 27, QImage::Format_ARGB32);
        thumbnail.fill(Qt::red);
        return thumbnail;
    };
    // Replaces the fixture's thread with one whose picture source reports to the overlap counter.
    thread = std::make_unique<TPreviewLayersThread>(&editor, sources);
    auto *photo = editor.add<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = "/photos/a.jpg";
    // This pass runs before the worker starts, so the entry and its first thumbnail exist and the
    // list does not change while two threads use it.
    thread->RunPass();
    auto &entry = const_cast<TPreviewLayerInfo &>(*entryOf(photo));
    constexpr int rounds = 500;
    std::atomic<int> rebuilt{0}, skipped{0};
    std::atomic<bool> working{true};
    std::thread worker([&] {
        for (int i = 0; i < rounds; ++i) {
            // The text differs from that of the round before, so each round forces a rebuild
            // instead of finding the thumbnail up to date.
            entry.LayerData = i % 2 ? "one" : "two";
            // Skipped while the painter holds the entry: tried again, as the next pass would.
            while (!thread->UpdatePreview(entry)) {
                ++skipped;
                std::this_thread::yield();
            }
            ++rebuilt;
        }
        working = false;
    });
    CountingCanvas canvas(counter);
    QPainter painter(&canvas);
    int attempts = 0;
    while (working) {
        // The answer is ignored, since false is normal here: it means that the worker holds the
        // entry at that moment.
        thread->DrawPreview(painter, QRect(0, 0, 60, 60), photo);
        ++attempts;
    }
    worker.join();
    EXPECT_EQ(counter.overlaps.load(), 0);
    EXPECT_EQ(rebuilt.load(), rounds);
    EXPECT_GT(attempts, 0);
    // With the worker gone, one drawing must raise the count by exactly one. Otherwise zero
    // overlaps could simply mean that the painter's use was never counted.
    const int passes = counter.passes.load();
    EXPECT_TRUE(thread->DrawPreview(painter, QRect(0, 0, 60, 60), photo));
    EXPECT_EQ(counter.passes.load(), passes + 1) << "the canvas counts the painter's drawing";
}

TEST_F(PreviewLayersThreadTest, TheRunningThreadAsksForARepaintAndStops) {
    editor.add<TZelLayerImage>()->EffectsAndCropData.FileName = "/photos/a.jpg";
    thread->Start();
    // qWaitFor processes events while it waits, which lets the worker's request reach the editor.
    // The ten seconds are only an upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.repaints > 0; }, 10000));
    thread->Stop(); // ends the half-second wait at once
    // Read after Stop, when the worker can no longer change the plain counter.
    EXPECT_EQ(counts.pictures, 1);
}

TEST_F(PreviewLayersThreadTest, StoppingWhileTheWorkerWaitsForTheUserInterfaceDoesNotHang) {
    editor.add<TZelLayerImage>()->EffectsAndCropData.FileName = "/photos/a.jpg";
    for (int round = 0; round < 20; ++round) {
        auto stopped = std::make_unique<TPreviewLayersThread>(&editor, counts.sources());
        stopped->Start();
        // Odd rounds give up the processor before stopping, so that Stop meets the worker at
        // different stages: barely started, or already waiting for its repaint.
        if (round % 2)
            std::this_thread::yield();
        stopped->Stop(); // no events are processed: a queued call is cancelled
        stopped.reset();
        QCoreApplication::processEvents(); // cancelled calls left in the queue do nothing
    }
    // Not one request got through: those still waiting were cancelled, and those left in the queue
    // found nothing to do.
    EXPECT_EQ(editor.repaints, 0);
}

TEST_F(PreviewLayersThreadTest, TheDefaultSourceMakesAFittedThumbnailOfAPhoto) {
    const std::string file = path("wide.png");
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    TPreviewLayersThread real(&editor, TPreviewSources::Defaults());
    auto *photo = editor.add<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = file;
    real.RunPass();
    ASSERT_EQ(real.ListLayers().size(), 1u);
    const auto &preview = real.ListLayers()[0]->Preview;
    ASSERT_NE(preview, nullptr);
    // 200 x 100 is fitted into 48 x 48, so the width decides and the height becomes 100 * 48 / 200
    // = 24.
    EXPECT_EQ(preview->size(), QSize(48, 24));
    EXPECT_NEAR(QColor(preview->pixel(24, 12)).green(), 200, 4);

    touch("broken.png");
    // The new name makes the old thumbnail out of date. When the new file cannot be read the entry
    // ends up empty, so the row does not go on showing the former photo.
    photo->EffectsAndCropData.FileName = path("broken.png");
    real.RunPass();
    EXPECT_EQ(real.ListLayers()[0]->Preview, nullptr); // errors leave no thumbnail
}

TEST_F(PreviewLayersThreadTest, TheDefaultSourceGrabsAFrameOfAClipAndGivesUpOnABrokenOne) {
    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 160, .height = 120, .frames = 20});
    touch("broken.mp4");
    TPreviewSources sources = TPreviewSources::Defaults();
    std::map<const TLayer *, std::string> paths;
    // Only the path lookup is replaced; the frame is still read by the default source.
    sources.VideoPath = [&](const TLayer &layer) { return paths[&layer]; };
    TPreviewLayersThread real(&editor, sources);
    auto *good = editor.add<TZelLayerVideo>();
    auto *broken = editor.add<TZelLayerVideo>();
    paths[good] = clip;
    paths[broken] = path("broken.mp4");
    // Two passes are needed, as clips are read one pass after their entry is made.
    real.RunPass();
    real.RunPass();
    const auto &list = real.ListLayers();
    // The result of the search is used without a check for the end, so it may only be asked about
    // layers that are on the slide.
    const auto entry = [&](const TLayer *layer) {
        return std::find_if(list.begin(), list.end(), [&](auto &e) { return e->Layer == layer; })
            ->get();
    };
    ASSERT_NE(entry(good)->Preview, nullptr);
    // 160 x 120 fitted into 48 gives 48 x 36.
    EXPECT_EQ(entry(good)->Preview->size(), QSize(48, 36));
    // A frame near the start of the clip: one of its first colours.
    const QColor middle(entry(good)->Preview->pixel(24, 18));
    const auto shows = [&](int frame) {
        return test_clips::near(middle.red(), middle.green(), middle.blue(),
                                test_clips::colourOfFrame(frame));
    };
    EXPECT_TRUE(shows(0) || shows(1)) << middle.name().toStdString();
    EXPECT_EQ(entry(broken)->Preview, nullptr);
}

} // namespace
