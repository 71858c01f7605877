// Writes the shipped text styles "Resources/TextStyles/Base", "3D" and "Anim": one ".txtst" per
// style and, beside it, its preview: the word drawn in that style on a dark slide by the engine's
// export path off-screen. Run by hand; the output is committed.
//
// usage: make_text_styles <resources folder> <3D fonts folder>

#include "engine/RenderThread.h"
#include "tools/ExportTeardown.h"
#include "engine/base/RenderContextIds.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/FontContainer.h"
#include "layers/LayerBackground.h"
#include "layers/TextAnimationWrapper.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/textpages/TextStyle.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Turns a fixed table of named styles into files, one row at a time. Each row's function edits a
// fresh TTextStyle, main saves it, styledLayer puts it on a text layer of the row's kind, and
// render exports a two-frame show of that layer and returns the second frame for savePng. The
// global SlideContainer links the steps: styledLayer needs one to exist, while render replaces it
// and leaves it null, so main makes a new one before every pair of calls.
constexpr int W = 266, H = 150;

// The kind decides both the layer class in styledLayer and the output folder in main. A new value
// needs a branch in both: without a case the layer stays null and is then dereferenced, and the
// folder choice falls through to "Anim".
enum class Kind { Flat, Solid3D, Anim };

// The name is the stem of both output files, so it has to be unique within its kind, though not
// across kinds, which have separate folders. The function starts from the style main hands it, and
// a field it leaves alone keeps that value.
struct StyleRow {
    Kind kind;
    const char *name;
    std::function<void(TTextStyle &)> set;
};

void gradient(TTextStyle &s, uint32_t c1, uint32_t c2, int type = 0) {
    s.Background.BackgroundType = btGradient;
    s.Background.GradientColor1 = int32_t(c1);
    s.Background.GradientColor2 = int32_t(c2);
    s.Background.GradientType = type;
}

void solid(TTextStyle &s, uint32_t c) {
    s.Background.BackgroundType = btColor;
    s.Background.SingleColor = int32_t(c);
}

// Window colours: 0x00BBGGRR.
const std::vector<StyleRow> &styles() {
    // Built on the first call and then shared, so the references main takes stay valid for the
    // whole run. The table must not be empty, because main warms the caches with its first row.
    static const std::vector<StyleRow> rows = {
        {Kind::Flat, "01 Белый с тенью",
         [](TTextStyle &s) {
             solid(s, 0xFFFFFF);
             s.ContureSize = 0;
             s.ShadowTrans = 0.8;
             s.FontStyles = 1;
         }},
        {Kind::Flat, "02 Золото",
         [](TTextStyle &s) {
             // Read as 0x00BBGGRR, 0x30E0FF is red 255, green 224, blue 48, a yellow, and 0x0070C0
             // is red 192, green 112, blue 0, a darker orange.
             gradient(s, 0x30E0FF, 0x0070C0);
             s.ContureColor = 0x003060;
             s.ContureSize = 2;
             s.FontStyles = 1;
         }},
        {Kind::Flat, "03 Синий контур",
         [](TTextStyle &s) {
             solid(s, 0xFFFFFF);
             s.ContureColor = 0xC05010;
             s.ContureSize = 6;
         }},
        {Kind::Flat, "04 Отражение",
         [](TTextStyle &s) {
             gradient(s, 0xFFD0A0, 0xFF6020);
             s.ContureSize = 0;
             s.ReflectionUse = true;
         }},
        {Kind::Flat, "05 Закат",
         [](TTextStyle &s) {
             gradient(s, 0x40C0FF, 0x6020E0, 1);
             s.ContureColor = 0xFFFFFF;
             s.ContureSize = 2;
             s.FontStyles = 1 | 2;
             // Replaces the "DejaVu Sans" that main sets before it calls the row's function.
             s.FontName = "DejaVu Serif";
         }},
        {Kind::Flat, "06 Мята",
         [](TTextStyle &s) {
             solid(s, 0xB0F0A0);
             s.ContureColor = 0x305020;
             s.ContureSize = 4;
             s.ShadowTrans = 0.5;
         }},
        {Kind::Solid3D, "01 Объём",
         [](TTextStyle &s) {
             solid(s, 0xFFFFFF);
             s.DepthValue = 0.4;
             s.DepthColor = 0x808080;
             s.FontStyles = 1;
             s.Align = 2;
         }},
        {Kind::Solid3D, "02 Золотой объём",
         [](TTextStyle &s) {
             gradient(s, 0x30E0FF, 0x0070C0);
             s.DepthValue = 0.6;
             s.DepthColor = 0x0050A0;
             s.Light3dTextUse = true;
             s.FontStyles = 1;
             s.Align = 2;
         }},
        {Kind::Solid3D, "03 Волна",
         [](TTextStyle &s) {
             solid(s, 0xF0A040);
             s.DepthValue = 0.3;
             s.DepthColor = 0x804010;
             s.Form3dText = 1;
             s.Form3dTextValue1 = 0.3;
             s.Align = 2;
         }},
        {Kind::Solid3D, "04 Красный",
         [](TTextStyle &s) {
             solid(s, 0x3030E0);
             s.DepthValue = 0.8;
             s.DepthColor = 0x101060;
             s.Light3dTextUse = true;
             s.Align = 2;
         }},
        {Kind::Anim, "01 Простой",
         [](TTextStyle &s) {
             solid(s, 0xFFFFFF);
             s.FormAnimText = 0;
             s.Align = 2;
         }},
        {Kind::Anim, "02 Волна",
         [](TTextStyle &s) {
             gradient(s, 0x30E0FF, 0x0070C0);
             s.FormAnimText = 1;
             s.FormAnimTextValue1 = 0.3;
             s.Align = 2;
         }},
        {Kind::Anim, "03 Выпуклый",
         [](TTextStyle &s) {
             solid(s, 0xF0C080);
             s.FormAnimText = 2;
             s.FormAnimTextValue1 = 0.4;
             s.Align = 2;
         }},
    };
    return rows;
}

// The three layer classes keep their text in different members, so each case fills its own before
// the layer is handled as a plain TLayer. Call it while SlideContainer holds a container, since
// that is what ApplyToLayer receives.
std::unique_ptr<TLayer> styledLayer(const StyleRow &row, const TTextStyle &style) {
    std::unique_ptr<TLayer> layer;
    switch (row.kind) {
    case Kind::Flat: {
        auto text = std::make_unique<TZelLayerText>();
        text->TextData.SetText("Текст");
        layer = std::move(text);
        break;
    }
    case Kind::Solid3D: {
        auto text = std::make_unique<TZelLayer3DText>();
        text->fText = "Текст";
        layer = std::move(text);
        break;
    }
    case Kind::Anim: {
        auto text = std::make_unique<TZelLayerAnimText>();
        text->mText = u"Текст";
        layer = std::move(text);
        break;
    }
    }
    style.ApplyToLayer(layer.get(), SlideContainer.get());
    // The word fills most of a thumbnail.
    for (int i = 0; i < layer->mKeyFrames.Count(); ++i) {
        // Scales are multiplied rather than set, so key frames keep their sizes relative to one
        // another: 1 becomes 2.5 and 1.2 becomes 3. Only the layer changes, so the enlargement
        // never reaches the .txtst.
        auto &v = layer->mKeyFrames.GetItems(i)->KeyFrameValue;
        v[KeyFrameValueScaleX] *= 2.5;
        v[KeyFrameValueScaleY] *= 2.5;
    }
    return layer;
}

// One frame of a one-slide show holding the layer over a dark background.
std::optional<TBitmap32> render(std::unique_ptr<TLayer> layer) {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    auto slide = std::make_unique<TSlide>();
    // Two seconds at the one frame per second asked of saveVideo below give frames at 0 s and 1 s,
    // so the frame with index 1 is the middle one. Changing the length or the rate means changing
    // that index too.
    slide->mTimeLength = 2;
    slide->mAnimationLength = 0;
    auto background = std::make_unique<TLayerBackground>();
    background->setColor({0.12, 0.13, 0.18});
    background->createGeometry(true);
    slide->Add(std::move(background));
    slide->Add(std::move(layer));
    slide->AddRef(kPlayerContext);
    SlideContainer->AddSlide(std::move(slide));

    std::optional<TBitmap32> frame;
    {
        // The inner block ends the render thread's life before the container it draws is released.
        TRenderThread thread(true);
        int index = 0;
        // The middle of the slide, where every form has settled.
        thread.OnVideoFrameEvent = [&](const TBitmap32 &f) {
            if (index++ == 1)
                frame = f;
        };
        thread.saveVideo(W, H, W, H, 1);
        // The callback and the video settings are in place before the thread starts, so the first
        // frame is counted and the index holds.
        thread.Start();
        FinishExport(thread, 6000, std::chrono::milliseconds(10));
        if (!thread.exportError().empty())
            std::fprintf(stderr, "export: %s\n", thread.exportError().c_str());
    }
    SlideContainer.reset();
    return frame;
}

// The alpha byte is forced to 255, so the PNG is opaque whatever alpha the export left: 0x00123456
// is stored as 0xFF123456. Returns false when Qt cannot write the file.
bool savePng(const TBitmap32 &bitmap, const fs::path &file) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            image.setPixel(x, y, bitmap.Pixel(x, y) | 0xFF000000u);
    return image.save(QString::fromStdString(file.string()));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_text_styles <resources folder> <3D fonts folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const fs::path root = fs::absolute(argv[1]) / "Resources/TextStyles";
    VectorFonts.LoadFonts(fs::absolute(argv[2]).string() + "/");
    if (!LoadTextAnimationLibrary()) {
        std::fprintf(stderr, "%s\n", TextAnimationLoadError().c_str());
        return 1;
    }
    for (auto &cache : TextureContainerGroups)
        cache.Init(true);
    RegisterEngineLayerKinds();
    TLoadThread loader;
    loader.Start();
    bool failed = false;
    // The first export of fresh caches shows its text before the texture has its size; one
    // throwaway frame warms them.
    {
        TTextStyle warm;
        SlideContainer = std::make_unique<TSlideContainer>();
        render(styledLayer(styles().front(), warm));
    }
    for (const StyleRow &row : styles()) {
        const char *folder = row.kind == Kind::Flat      ? "Base"
                             : row.kind == Kind::Solid3D ? "3D"
                                                         : "Anim";
        const fs::path base = root / folder / row.name;
        fs::create_directories(base.parent_path());
        TTextStyle style;
        style.FontName = "DejaVu Sans";
        row.set(style);
        style.SaveToFile(base.string() + ".txtst");
        SlideContainer = std::make_unique<TSlideContainer>();
        const std::optional<TBitmap32> preview = render(styledLayer(row, style));
        if (!preview || !savePng(*preview, base.string() + ".png")) {
            std::fprintf(stderr, "no preview for %s\n", base.string().c_str());
            // The loop goes on, so one bad preview does not keep the others from being written;
            // the style file of this row is already saved.
            failed = true;
        }
    }
    loader.Close();
    FreeTextAnimationLibrary();
    return failed ? 1 : 0;
}
