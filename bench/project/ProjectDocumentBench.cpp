// Saving and loading a project of 200 slides, each with a photo of two key frames on a coloured
// background and a rectangle, plus one music track: the time of a whole save (through the
// temporary file and the rename) and of a whole load (XML, layers and texture requests).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TestApplication.h"
#include <QImage>

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

namespace fs = std::filesystem;

namespace {

constexpr int SlideCount = 200;
// The slides share these photos in turn: slide 13 shows photo 3, and each photo appears on 20
// slides.
constexpr int PhotoCount = 10;

// Holds what both benchmarks need for the life of the process. The save options point into this
// object, so it has to stay in place while they are used.
struct BenchShow {
    fs::path folder = fs::temp_directory_path() / "kalvaris-project-bench";
    std::unique_ptr<platform::gl::GLContext> context;
    TTrackList tracks;
    TSlideShowSettings settings;
    std::string file;

    // Empty when everything is in place, else what failed.
    std::string setUp() {
        try {
            context = platform::gl::GLContext::createOffscreen(16, 16);
        } catch (const std::exception &e) {
            return e.what();
        }
        testkit::application(testkit::Platform::XServer);
        // Comes after the context, which the caches need in order to learn the GPU's limits, and
        // before buildShow, whose image layers make requests of them.
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        RegisterEngineLayerKinds();
        fs::create_directories(folder);
        file = (folder / "show.qlvp").string();
        buildShow();
        return {};
    }

    void buildShow() {
        std::vector<std::string> photos;
        for (int i = 0; i < PhotoCount; ++i) {
            const std::string photo = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
            QImage image(640, 480, QImage::Format_RGB32);
            // The hues run from 0 to 324 in steps of 36, so the ten photos differ. An eleventh
            // would reach 360, past the top hue of 359, so a larger PhotoCount needs a smaller
            // step.
            image.fill(QColor::fromHsv(i * 36, 200, 200));
            image.save(QString::fromStdString(photo));
            photos.push_back(photo);
        }
        const std::string music = (folder / "song.mp3").string();
        // The file holds only the word "sound", not audio, so the track's duration is set by hand
        // below. The unnamed stream is closed at the end of this statement, which puts the text on
        // disk before the track refers to it.
        std::ofstream(music) << "sound";
        auto track = std::make_unique<TMusicTrack>(&tracks);
        track->FileName = music;
        track->Duration = 600000;
        tracks.AddTrack(std::move(track));

        // The show is built in the global SlideContainer; neither writeOptions nor the save call
        // names another one.
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        TBackgroundData fill;
        fill.Clear();
        for (int i = 0; i < SlideCount; ++i) {
            auto slide = std::make_unique<TSlide>();
            // The container takes ownership on the next line and leaves slide null, so the layers
            // are added through this plain pointer.
            TSlide *s = slide.get();
            SlideContainer->AddSlide(std::move(slide));
            AddBackgroundLayer(s, fill, SlideContainer.get());
            TLayer *photo =
                AddImageLayer(0, s, photos[size_t(i % PhotoCount)], fpmFit, &settings, 1);
            // Without an image layer the slide simply goes without the second key frame and still
            // gets its rectangle.
            if (photo) {
                // The layer already has a key frame at index 0, so the added one is item 1. The
                // container owns it by then, which is why its time is set through GetItems.
                photo->mKeyFrames.Add(std::make_unique<TKeyFrame>());
                photo->mKeyFrames.GetItems(1)->time = 0.8;
            }
            AddRectangleLayer(0, s, &settings);
        }
    }

    TShowWriteOptions writeOptions() {
        TShowWriteOptions o;
        o.MusicTracks = &tracks;
        o.Settings = &settings;
        return o;
    }
};

// The first benchmark to call this builds the show, outside its timed loop, and later ones reuse
// it. The failure text is kept too, so a failed setup is reported by each benchmark and not just
// the first.
BenchShow &benchShow(benchmark::State &state) {
    static BenchShow show;
    static const std::string failure = show.setUp();
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    return show;
}

void BM_SaveProject(benchmark::State &state) {
    BenchShow &show = benchShow(state);
    for (auto _ : state) {
        // Each pass writes over the same file, so the size reported below is that of the last
        // save.
        const TDocumentResult result = SaveSlideShowToFile(show.file, show.writeOptions());
        if (!result)
            state.SkipWithError(result.Error.c_str());
    }
    state.counters["bytes"] = double(fs::file_size(show.file));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadProject(benchmark::State &state) {
    BenchShow &show = benchShow(state);
    // Saves the show itself, untimed, so that loading can be run alone with a filter and doesn't
    // depend on BM_SaveProject having gone first.
    if (!SaveSlideShowToFile(show.file, show.writeOptions()))
        state.SkipWithError("the project could not be saved");
    // The loads go into a container and track list of their own, apart from the global show that
    // is saved. All the passes share this one container.
    TSlideContainer loaded;
    TTrackList tracks;
    TShowReadOptions o;
    o.MusicTracks = &tracks;
    o.Settings = &show.settings;
    for (auto _ : state) {
        const TDocumentResult result = LoadSlideShowFromFile(show.file, &loaded, o);
        if (!result)
            state.SkipWithError(result.Error.c_str());
    }
    state.counters["slides"] = loaded.Count();
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
