// Paused, sought and played show the same frame: for each layer kind, a one-slide show whose layer
// moves over time is drawn at one time three ways, played in the editor's player up to it and
// paused there, sought there with the position bar, and exported by the video maker, and the three
// pictures agree.

#include "tests/editor/StripWindowFixture.h"

#include "KalvarisPaths.h"
#include "editor/ActionsProject.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/KeyFrames.h"
#include "engine/show/Slide.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "layers/BackgroundData.h"
#include "layers/LayerSnow.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "slideeditor/snow/SnowParams.h"
#include "testkit/TestClips.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/ProjectLoad.h"

#include <GL/gl.h>
#include <QAction>
#include <QImage>
#include <QToolButton>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr double kSlideSeconds = 5;
// Where playing is paused: inside the slide, well after every layer has started to move, and
// inside one frame of the test clips (half a second each).
constexpr double kPauseFrom = 2.15;
constexpr int kExportFramesPerSecond = 25;
constexpr int kGridColumns = 16, kGridRows = 9;
constexpr int kLitColumns = 8, kLitRows = 4;

// What a frame shows, independent of its size: mean colours of a 16 x 9 grid, and the share,
// centre and mean colour of the pixels the layer lights over the black slide, and that share in
// each cell of an 8 x 4 grid (where random particles are, not which).
struct TShownMeasure {
    std::array<std::array<double, 3>, kGridColumns * kGridRows> Cells{};
    std::array<double, kLitColumns * kLitRows> LitCells{};
    double Lit = 0, CentreX = 0, CentreY = 0;
    std::array<double, 3> LitColour{};
};

bool litOverBlack(TColor32 c) {
    return RedComponent(c) + GreenComponent(c) + BlueComponent(c) > 90;
}

TShownMeasure measureShown(const TBitmap32 &Frame) {
    TShownMeasure m;
    std::array<int, kGridColumns * kGridRows> counts{};
    int lit = 0;
    for (int y = 0; y < Frame.Height(); ++y)
        for (int x = 0; x < Frame.Width(); ++x) {
            const TColor32 c = Frame.Pixel(x, y);
            const std::array<double, 3> rgb = {double(RedComponent(c)), double(GreenComponent(c)),
                                               double(BlueComponent(c))};
            const int cell =
                y * kGridRows / Frame.Height() * kGridColumns + x * kGridColumns / Frame.Width();
            ++counts[cell];
            for (int i = 0; i < 3; ++i)
                m.Cells[cell][i] += rgb[i];
            if (!litOverBlack(c))
                continue;
            ++lit;
            ++m.LitCells[y * kLitRows / Frame.Height() * kLitColumns +
                         x * kLitColumns / Frame.Width()];
            m.CentreX += double(x) / Frame.Width();
            m.CentreY += double(y) / Frame.Height();
            for (int i = 0; i < 3; ++i)
                m.LitColour[i] += rgb[i];
        }
    for (size_t cell = 0; cell < counts.size(); ++cell)
        for (double &channel : m.Cells[cell])
            channel /= std::max(counts[cell], 1);
    const int pixels = std::max(Frame.Width() * Frame.Height(), 1);
    m.Lit = double(lit) / pixels;
    for (double &share : m.LitCells)
        share /= double(pixels) / m.LitCells.size();
    if (lit > 0) {
        m.CentreX /= lit;
        m.CentreY /= lit;
        for (double &channel : m.LitColour)
            channel /= lit;
    }
    return m;
}

// The largest difference of the lit shares of two frames' cells.
double litCellsDifference(const TShownMeasure &a, const TShownMeasure &b) {
    double largest = 0;
    for (size_t cell = 0; cell < a.LitCells.size(); ++cell)
        largest = std::max(largest, std::abs(a.LitCells[cell] - b.LitCells[cell]));
    return largest;
}

// The mean difference of two grids, per channel of a cell.
double gridDifference(const TShownMeasure &a, const TShownMeasure &b) {
    double sum = 0;
    for (size_t cell = 0; cell < a.Cells.size(); ++cell)
        for (int i = 0; i < 3; ++i)
            sum += std::abs(a.Cells[cell][i] - b.Cells[cell][i]);
    return sum / (a.Cells.size() * 3);
}

std::string describe(const TShownMeasure &m) {
    std::ostringstream text;
    text.precision(3);
    text << "lit " << m.Lit << " at (" << m.CentreX << ", " << m.CentreY << ") colour ("
         << m.LitColour[0] << ", " << m.LitColour[1] << ", " << m.LitColour[2] << ")";
    return text.str();
}

// The files the rows' layers show, made in the test's folder or shipped with the programs.
struct TLayerFiles {
    std::string Photo, Clip, Gif, Clipart, Mask, Light, Glow, SnowPreset;
};

// A second key frame at the slide's end, the layer moved right by a third of the screen: the
// picture at any time inside the slide tells the time.
void moveAcrossTheSlide(TLayer &Layer) {
    TKeyFrame &first = *Layer.mKeyFrames.GetItems(0);
    auto last = std::make_unique<TKeyFrame>();
    last->Assign(&first, false);
    last->time = 1;
    if (first.IsFoundNewPosition) {
        for (TKeyFrame *frame : {&first, last.get()}) {
            const float shift = frame == &first ? -0.17f : 0.17f;
            frame->NewPosition.Left += shift;
            frame->NewPosition.Right += shift;
        }
    } else {
        first.KeyFrameValue[KeyFrameValueTranslateX] -= 1.4;
        last->KeyFrameValue[KeyFrameValueTranslateX] += 1.4;
    }
    while (Layer.mKeyFrames.Count() > 1)
        Layer.mKeyFrames.Delete(1);
    Layer.mKeyFrames.Add(std::move(last));
}

// A layer that moves by key frames; Placed: its picture first put on a third of the screen.
TLayer *moving(TLayer *Layer, bool Placed = true) {
    if (!Layer)
        return nullptr;
    if (Placed)
        SetKeyFrameNewPositionRel(Layer, {0.33f, 0.3f, 0.67f, 0.7f}, 0);
    moveAcrossTheSlide(*Layer);
    return Layer;
}

TLayer *addSnow(TSlide &Slide, const std::string &PresetFile) {
    TSnowLayerPreset preset;
    preset.LoadFromFile(PresetFile);
    const std::string picture =
        std::filesystem::path(PresetFile).parent_path().string() + "/" + preset.TextureName;
    auto snow = std::make_unique<TLayerSnow>();
    if (!snow->loadImage(picture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE))
        return nullptr;
    snow->createGeometry(true);
    snow->renderLevel = 1;
    preset.LayerParams.ApplyToLayer(snow.get(), IsSpecialSnowPicture(picture));
    TLayer *layer = snow.get();
    Slide.Add(std::move(snow));
    Slide.UseSnow = true;
    return layer;
}

struct TLayerKindRow {
    const char *Kind;
    std::function<TLayer *(TSlide &, const TLayerFiles &)> Add;
    // Particles born at random: two routes draw different ones by design, so the rows compare
    // how much of the picture they light and in which colour, not where.
    bool Random = false;
};

std::vector<TLayerKindRow> layerKindRows() {
    constexpr int gpu = kPlayerContext;
    return {
        // The slide's own fill: a photo moved across the slide.
        {"background",
         [](TSlide &s, const TLayerFiles &f) -> TLayer * {
             auto *fill = dynamic_cast<TZelLayerBackground *>(FindBackgroundLayer(&s));
             if (!fill)
                 return nullptr;
             fill->BackgroundData.BackgroundType = btPhoto;
             fill->BackgroundData.PhotoFile = f.Photo;
             return moving(fill, false);
         }},
        {"photo",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddImageLayer(gpu, &s, f.Photo, fpmFit, nullptr, 1));
         }},
        {"video clip",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddVideoLayer(gpu, &s, f.Clip, fpmFit, nullptr, 1));
         }},
        {"GIF animation",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddGifLayer(gpu, &s, f.Gif, nullptr, 1));
         }},
        {"clipart",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddClipartLayer(gpu, &s, f.Clipart, nullptr, 1));
         }},
        {"text",
         [](TSlide &s, const TLayerFiles &) {
             return moving(AddTextLayer(gpu, &s, "Текст", nullptr), false);
         }},
        {"3D text",
         [](TSlide &s, const TLayerFiles &) {
             return moving(Add3DTextLayer(gpu, &s, "Текст", nullptr), false);
         }},
        {"animated text",
         [](TSlide &s, const TLayerFiles &) {
             return moving(AddAnimTextLayer(gpu, &s, "Текст", nullptr), false);
         }},
        {"rectangle",
         [](TSlide &s, const TLayerFiles &) {
             return moving(AddRectangleLayer(gpu, &s, nullptr), false);
         }},
        {"triangle",
         [](TSlide &s, const TLayerFiles &) {
             return moving(AddTriangleLayer(gpu, &s, nullptr), false);
         }},
        {"ellipse",
         [](TSlide &s, const TLayerFiles &) {
             return moving(AddEllipseLayer(gpu, &s, nullptr), false);
         }},
        {"star", [](TSlide &s,
                    const TLayerFiles &) { return moving(AddStarLayer(gpu, &s, nullptr), false); }},
        {"free shape",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddShapeLayer(gpu, f.Mask, &s, nullptr), false);
         }},
        {"light leak",
         [](TSlide &s, const TLayerFiles &f) {
             return moving(AddSunlightLayer(gpu, &s, f.Light, nullptr), false);
         }},
        {"snow", [](TSlide &s, const TLayerFiles &f) { return addSnow(s, f.SnowPreset); }, true},
        {"glow",
         [](TSlide &s, const TLayerFiles &f) {
             return AddParticlesLayer(gpu, &s, f.Glow, nullptr);
         },
         true},
    };
}

// One row's three pictures and the times they show.
struct TRowFrames {
    double PlayedAt = -1, SoughtAt = -1, ExportedAt = -1;
    TBitmap32 Played, Sought, Exported;
};

class PausedEqualsPlayedTest : public StripWindowTest {
protected:
    TLayerFiles makeFiles() {
        TLayerFiles f;
        const std::filesystem::path media = root / "media";
        std::filesystem::create_directories(media);
        f.Photo = (media / "shades.png").string();
        QImage shades(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < shades.height(); ++y)
            for (int x = 0; x < shades.width(); ++x)
                shades.setPixel(x, y, qRgb(120 + x / 3, 60 + y / 2, 200 - x / 4));
        EXPECT_TRUE(shades.save(QString::fromStdString(f.Photo)));
        // Half a second a frame: the frame shown at a time is the same at a few hundredths on.
        f.Clip = (media / "clip.mp4").string();
        test_clips::makeClip(f.Clip, {.width = 160, .height = 120, .frames = 10, .fps = 2});
        f.Gif = (media / "anim.gif").string();
        test_clips::makeGif(f.Gif, 64, 48, 6, 500);
        const std::string shipped = KALVARIS_RESOURCES_DIR;
        f.Clipart = shipped + "/Clipart/Animals/Animals1.png";
        f.Mask = std::string(KALVARIS_SHIPPED_RESOURCES) + "/Shapes/Shape1.png";
        f.Light = shipped + "/Images/Sunlight/Category 1/Light1.jpg";
        f.Glow = std::string(KALVARIS_SHIPPED_RESOURCES) +
                 "/Particles/Gallery/Огненные фигуры/Огненный круг.ftf";
        f.SnowPreset =
            std::string(KALVARIS_SHIPPED_RESOURCES) + "/SnowEffects/Category 2/Осень.stf";
        return f;
    }
    // The row's show, a black slide of five seconds with the layer, saved as a project.
    std::string saveShow(const TLayerKindRow &Row, const TLayerFiles &Files, int Number) {
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = kSlideSeconds;
        slide->mAnimationLength = 0;
        TBackgroundData black;
        black.BackgroundType = btColor;
        black.SingleColor = 0;
        EXPECT_TRUE(AddBackgroundLayer(slide.get(), black, SlideContainer.get()));
        EXPECT_NE(Row.Add(*slide, Files), nullptr) << "no layer was added";
        SlideContainer->AddSlide(std::move(slide));
        UpdateLayerTimings(SlideContainer.get());
        TTrackList music, voice;
        TSlideShowSettings settings;
        TShowWriteOptions options;
        options.MusicTracks = &music;
        options.VoiceTracks = &voice;
        options.Settings = &settings;
        options.EmbedFiles = false;
        const std::string file = (root / ("kind" + std::to_string(Number) + ".qlvp")).string();
        const TDocumentResult saved = SaveSlideShowToFile(file, options);
        EXPECT_TRUE(saved.Ok) << saved.Error;
        SlideContainer->Clear();
        return file;
    }

    // Opens the project in the main window, plays it from its start and pauses past kPauseFrom,
    // then seeks away and back to where it paused.
    void playAndSeek(TMainForm &Window, const std::string &Project, TRowFrames &Frames) {
        TActionsOpenGL &gl = *Window.ActionsOpenGL;
        Window.ActionsProject->SetModified(false);
        dialogs.OpenAnswers.push_back({Project});
        Window.Action("ItemOpenProject")->trigger();
        ASSERT_EQ(SlideContainer->Count(), 1) << "the project did not open";
        const auto any = [](const TBitmap32 &) { return true; };
        (void)PlayerFrameAt(Window, 0, any);
        ASSERT_TRUE(waitIdle(Window));
        Window.ButtonPlay->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gl.Clock.Get() >= kPauseFrom; }, 30000))
            << "the show does not play";
        Window.ButtonPlay->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gl.IsPlaying(); }, 10000));
        Frames.PlayedAt = gl.Clock.Get();
        Frames.Played = gl.GrabFrame();
        // Away first, so the frame at the pause's time does not follow a drawn one.
        (void)PlayerFrameAt(Window, 0.4, any);
        Frames.Sought = PlayerFrameAt(Window, Frames.PlayedAt, any);
        Frames.SoughtAt = gl.Clock.Get();
    }

    // The video maker's frame of the project where playing paused, at the player's size: its
    // export renders the show frame by frame at 25 frames a second, and the nearest is kept.
    static void exportFrame(const std::string &Project, TRowFrames &Frames) {
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(Project, loaded, error)) << error;
        SlideContainer->mVideoFramesPerSecond = float(kExportFramesPerSecond);
        const int wanted = Round(Frames.PlayedAt * kExportFramesPerSecond);
        Frames.ExportedAt = double(wanted) / kExportFramesPerSecond;
        std::mutex lock;
        std::atomic<int> drawn{0};
        UseFFMpegVideo = true;
        {
            TRenderThread thread(true);
            thread.setGpuNum(kPlayerContext);
            thread.OnVideoFrameEvent = [&](const TBitmap32 &Drawn) {
                if (drawn++ != wanted)
                    return;
                std::lock_guard guard(lock);
                Frames.Exported = Drawn;
                thread.StopVideoRender();
            };
            const int width = Frames.Played.Width(), height = Frames.Played.Height();
            thread.saveVideo(width, height, width, height, kExportFramesPerSecond);
            thread.Start();
            for (int i = 0; i < 12000 && thread.exportRunning() && drawn.load() <= wanted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            thread.StopVideoRender();
            EXPECT_EQ(thread.exportError(), "");
            (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
            (void)GeometryContainers[kPlayerContext].Release();
            thread.Close();
        }
        TextureContainerGroups[kPlayerContext].canBind();
        GeometryContainers[kPlayerContext].CanBind();
        UseFFMpegVideo = false;
        SlideContainer->Clear();
    }
    // Every row's exported frame, with the video maker's renderer once the editor has closed.
    static void exportAll(const std::vector<TLayerKindRow> &Rows,
                          const std::vector<std::string> &Projects,
                          std::vector<TRowFrames> &Frames) {
        TActionsOpenGLExport exporter;
        ASSERT_NO_THROW(exporter.CreateOpenGL());
        for (size_t i = 0; i < Rows.size(); ++i) {
            SCOPED_TRACE(Rows[i].Kind);
            RandSeed(84);
            if (Frames[i].PlayedAt >= 0)
                exportFrame(Projects[i], Frames[i]);
        }
        exporter.DestroyOpenGL();
    }
};

TEST_F(PausedEqualsPlayedTest, EveryLayerKindShowsTheSameFramePausedSoughtPlayedAndExported) {
    const std::vector<TLayerKindRow> rows = layerKindRows();
    const TLayerFiles files = makeFiles();
    std::vector<TRowFrames> frames(rows.size());
    {
        TMainForm &window = started();
        ASSERT_TRUE(waitIdle(window));
        // The layers take their pictures' sizes from the window's picture caches; each show is
        // written with the empty show held, and opened as a user opens a project.
        std::vector<std::string> projects;
        {
            auto held = LockShow(SlideContainer.get());
            for (const TLayerKindRow &row : rows) {
                SCOPED_TRACE(row.Kind);
                projects.push_back(saveShow(row, files, int(projects.size())));
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].Kind);
            RandSeed(84);
            playAndSeek(window, projects[i], frames[i]);
        }
        form->ActionsProject->SetModified(false);
        form->ActionsProject->DeleteBackupProject();
        form.reset();
        exportAll(rows, projects, frames);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const TLayerKindRow &row = rows[i];
        const TRowFrames &f = frames[i];
        SCOPED_TRACE(row.Kind);
        ASSERT_FALSE(f.Played.Empty() || f.Sought.Empty() || f.Exported.Empty())
            << "a route drew no frame";
        EXPECT_NEAR(f.SoughtAt, f.PlayedAt, 0.01);
        const TShownMeasure played = measureShown(f.Played), sought = measureShown(f.Sought),
                            exported = measureShown(f.Exported);
        const std::string seen = "at " + std::to_string(f.PlayedAt) + " s played " +
                                 describe(played) + "; sought " + describe(sought) +
                                 "; exported at " + std::to_string(f.ExportedAt) + " s " +
                                 describe(exported);
        if (played.Lit < 0.0005) {
            ADD_FAILURE() << "the layer is not seen: " << seen;
            continue;
        }
        for (const auto &[route, other] :
             {std::pair{"sought", &sought}, std::pair{"exported", &exported}}) {
            SCOPED_TRACE(route);
            EXPECT_NEAR(other->Lit, played.Lit, 0.1 * played.Lit + 0.0002) << seen;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(other->LitColour[c], played.LitColour[c], 20) << seen;
            EXPECT_LT(litCellsDifference(*other, played), 0.12) << seen;
            if (row.Random)
                continue;
            EXPECT_NEAR(other->CentreX, played.CentreX, 0.03) << seen;
            EXPECT_NEAR(other->CentreY, played.CentreY, 0.03) << seen;
            EXPECT_LT(gridDifference(*other, played), 6) << seen;
        }
    }
}

} // namespace
