// Writes the story board's shipped resources into the resources folder given as the argument:
//   - the previews of the built-in transition groups: every kind drawn off screen half-way
//     between two slides ("Resources/Transitions/Standard|3D|Dual/<n>.png"), and the gradient
//     group's previews from the numbered masks where those exist ("Gradient/<m + 1>.png");
//   - the sample photo of opened effect templates ("Resources/Effects.jpg");
//   - a few effect templates ("Templates/Effects/Category 1/...") and transition templates
//     ("Templates/Transitions/Category001/...") written by the slide writer, and the transition
//     a new one of the user's starts from ("Templates/Transitions/Default/Template.tmpfs").
// usage: make_storyboard_resources <repo>/resources

#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ZelFilesUtils.h"
#include "editor/storyboard/SlideTemplateFile.h"
#include "editor/storyboard/TransitionCatalog.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/SlideAnimation.h"
#include "layers/LayerKeyProviders.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/LayerRoutines.h"
#include "project/MediaCollection.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 100, H = 75;

struct Colour {
    float r, g, b;
};

// A slide of one colour with a lighter band, so that moves and turns show.
class PreviewSlide : public TAnimatableSlide {
public:
    PreviewSlide(Colour colour, double begin) : mColour(colour), mBegin(begin) {}
    bool wasLoad(double, int) override { return true; }
    void SetGlobalAlpha(double a) override { mAlpha = a; }
    bool renderSlide(const TSlideDrawArgs &args) override {
        const TAABB2 &b = args.screenBox;
        quad(b.min.x, b.min.y, b.max.x, b.max.y, mColour);
        const float h = b.max.y - b.min.y;
        quad(b.min.x, b.min.y + h * 0.4f, b.max.x, b.min.y + h * 0.6f,
             {mColour.r * 0.5f + 0.5f, mColour.g * 0.5f + 0.5f, mColour.b * 0.5f + 0.5f});
        return true;
    }
    void renderTransitionSlide(const TSlideDrawArgs &) override {}
    double GetTimeLength() override { return 2; }
    double GetBeginTime() override { return mBegin; }
    double GetAnimationLength() override { return 1; }
    TSlideAnimation GetAnimation() override { return mKind; }
    double GetAnimationParam(int num) override {
        return num >= 0 && num < 4 ? mParams[size_t(num)] : 0;
    }
    int GetGradientNum() override { return mGradient; }
    void SetGradientNum(int num) override { mGradient = num; }
    TOrvEasingMode GetMode() override { return em_Linear; }

    TSlideAnimation mKind = saEmpty;
    std::array<double, 4> mParams{};

private:
    void quad(float x0, float y0, float x1, float y1, Colour c) const {
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glColor4f(c.r, c.g, c.b, float(mAlpha));
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, -5);
        glVertex3f(x1, y0, -5);
        glVertex3f(x1, y1, -5);
        glVertex3f(x0, y1, -5);
        glEnd();
        glColor4f(1, 1, 1, 1);
        glEnable(GL_DEPTH_TEST);
    }
    Colour mColour;
    double mBegin;
    double mAlpha = 1;
    int mGradient = -1;
};

// The dual kinds show a background between the slides.
class PreviewBackground : public TLayer {
public:
    std::unique_ptr<TLayer> Allocate() const override {
        return std::make_unique<PreviewBackground>();
    }
    bool wasLoad(double, int) override { return true; }
    void updateGeometry(int, const TAABB2 &screenBox, float, float, float, float) override {
        box.Copy(screenBox);
    }
    void render(int) override {
        glColor4f(0.15f, 0.15f, 0.18f, 1);
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, -5);
        glVertex3f(box.max.x, box.min.y, -5);
        glVertex3f(box.max.x, box.max.y, -5);
        glVertex3f(box.min.x, box.max.y, -5);
        glEnd();
        glColor4f(1, 1, 1, 1);
    }
    void renderShadow(int) override {}
    TAABB2 box;
};

constexpr double MinCoverage = 0.4;

// The background's colour as read back.
constexpr QRgb BackgroundPixel = qRgb(38, 38, 46);

// The share of the picture that the slides or the background cover (the clear colour is black);
// with slidesOnly, the share the slides cover: a dual kind passes through the background, and a
// moment showing only that tells nothing of the kind.
double coverage(const QImage &image, bool slidesOnly) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A slide faded to a third or less counts as background.
            const bool background = std::abs(qRed(p) - qRed(BackgroundPixel)) < 60 &&
                                    std::abs(qGreen(p) - qGreen(BackgroundPixel)) < 60 &&
                                    std::abs(qBlue(p) - qBlue(BackgroundPixel)) < 60;
            covered += qGray(p) > 24 && !(slidesOnly && background);
        }
    return double(covered) / (image.width() * image.height());
}

// The kind half-way, read back as a picture; a kind that shows its slides edge-on or far away
// there (a turn, a move in depth) is shown at the latest earlier moment where they still cover
// enough of the picture.
QImage drawHalfWay(TSlideAnimation kind, const std::string &mask, bool dual) {
    TSlidesAnimation renderer;
    renderer.setScreen(0, 0, W, H);
    renderer.setBackgroundLayer(std::make_unique<PreviewBackground>());
    renderer.mBackgroundUse = true;
    PreviewSlide outgoing({0.93f, 0.55f, 0.15f}, 0), incoming({0.2f, 0.45f, 0.9f}, 1);
    outgoing.mKind = kind;
    const TTransitionKindInfo &info = transitionKindInfo(kind);
    if (isFixedEffect(info.effect))
        outgoing.mParams = renderer.mAnimations[size_t(effectSlot(info.effect))]->mParam;
    if (!mask.empty()) {
        renderer.loadGradientMask(&outgoing, mask);
        for (int i = 0; i < 20 && !renderer.wasLoad(1.5, &outgoing, 0); ++i)
            TextureContainerGroups[0].readImageThread();
    }
    QImage image(W, H, QImage::Format_RGBA8888);
    QImage picture, fallback;
    double best = -1;
    // The effects build their geometry over a few frames, so the moments run in order.
    for (double t : {1.05, 1.1, 1.15, 1.2, 1.25, 1.3, 1.35, 1.4, 1.45, 1.5}) {
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LoadSceneCamera(W, H);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glClientActiveTexture(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        renderer.resizeScene();
        renderer.animation({.first = &outgoing,
                            .current = &outgoing,
                            .next = &incoming,
                            .slideCount = 2,
                            .time = t,
                            .timeGlobal = t});
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        const QImage frame = image.mirrored().convertToFormat(QImage::Format_RGB32);
        const double covered = coverage(frame, dual);
        // The latest moment that still shows enough of the slides; else the fullest one.
        if (covered >= MinCoverage)
            picture = frame;
        else if (covered > best) {
            fallback = frame;
            best = covered;
        }
    }
    if (picture.isNull())
        picture = fallback;
    renderer.Release();
    return picture;
}

bool save(const QImage &image, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (image.save(QString::fromStdString(file.string())))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
}

bool writeGroupPreviews(const fs::path &resources) {
    const TTransitionGroups groups = BuildTransitionGroups({resources.string() + "/", ""});
    const char *folders[4] = {"Standard", "3D", "Gradient", "Dual"};
    for (size_t g = 0; g < 4; ++g) {
        const TTransitionGroup &group = groups[g];
        for (int i = 0; i < group.Count(); ++i) {
            const TSlideAnimation kind = group.Animations[size_t(i)];
            if (kind == saEmpty)
                continue; // "no transition" has no thumbnail
            std::string mask;
            int number = i + 1;
            if (kind == saGradientMask) {
                mask = ExpandPathMacros(group.AnimationsPaths[size_t(i)]);
                mask = (resources / "Resources/Transitions" / fs::path(mask).filename()).string();
                if (!fs::exists(mask))
                    continue; // no numbered mask shipped: no preview either
                number = MaskFileNumber(mask, 0) + 1;
            }
            const fs::path file = resources / "Resources/Transitions" / folders[g] /
                                  (std::to_string(number) + ".png");
            if (!save(drawHalfWay(kind, mask, group.GroupType == tgtDouble), file))
                return false;
        }
    }
    return true;
}

// The sample photo: a sky, a sun and hills.
QImage samplePhoto() {
    QImage photo(800, 600, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 200, 160));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(250, 220, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(600, 170), 70, 70);
    painter.setBrush(QColor(60, 120, 70));
    painter.drawEllipse(QPoint(200, 700), 500, 260);
    painter.setBrush(QColor(40, 95, 60));
    painter.drawEllipse(QPoint(650, 720), 420, 240);
    return photo;
}

// A key frame at the end of the slide with the values changed as given.
void addEndKeyFrame(TLayer &layer, std::initializer_list<std::pair<int, double>> values) {
    auto key = std::make_unique<TKeyFrame>();
    key->Assign(layer.mKeyFrames.GetItems(0), false);
    key->time = 1;
    for (auto [slot, value] : values)
        key->KeyFrameValue[size_t(slot)] = value;
    layer.mKeyFrames.AddWithSort(std::move(key));
}

struct EffectTemplate {
    int category; // the page's category button: 1 moves, 2 3D, 3 nature, 4 complex
    const char *folder, *caption;
    std::initializer_list<std::pair<int, double>> start, end;
    bool replaceTime;
};

// Moves are in the screen's units (about 8 across a wide screen), angles in degrees.
const EffectTemplate effectTemplates[] = {
    {1,
     "ZoomIn",
     "Приближение",
     {},
     {{KeyFrameValueScaleX, 1.3}, {KeyFrameValueScaleY, 1.3}},
     false},
    {1,
     "ZoomOut",
     "Отдаление",
     {},
     {{KeyFrameValueScaleX, 0.75}, {KeyFrameValueScaleY, 0.75}},
     false},
    {1, "Turn", "Поворот", {}, {{KeyFrameValueAngleOXY, 8}}, true},
    {2, "SwingIn", "Разворот", {{KeyFrameValueAngleOXZ, 25}}, {{KeyFrameValueAngleOXZ, 0}}, false},
    {2, "TiltBack", "Наклон", {}, {{KeyFrameValueAngleOYZ, 20}}, false},
    {3,
     "Breeze",
     "Ветер",
     {{KeyFrameValueScaleX, 1.15}, {KeyFrameValueScaleY, 1.15}, {KeyFrameValueTranslateX, -0.3}},
     {{KeyFrameValueScaleX, 1.15}, {KeyFrameValueScaleY, 1.15}, {KeyFrameValueTranslateX, 0.3}},
     false},
    {3,
     "Wave",
     "Волна",
     {{KeyFrameValueScaleX, 1.1}, {KeyFrameValueScaleY, 1.1}, {KeyFrameValueAngleOXY, -3}},
     {{KeyFrameValueScaleX, 1.1}, {KeyFrameValueScaleY, 1.1}, {KeyFrameValueAngleOXY, 3}},
     false},
    {4,
     "ZoomTurn",
     "Наезд с поворотом",
     {},
     {{KeyFrameValueScaleX, 1.3}, {KeyFrameValueScaleY, 1.3}, {KeyFrameValueAngleOXY, -6}},
     true},
    {4,
     "Panorama",
     "Панорама",
     {{KeyFrameValueScaleX, 1.25}, {KeyFrameValueScaleY, 1.25}, {KeyFrameValueTranslateX, 0.5}},
     {{KeyFrameValueScaleX, 1.25}, {KeyFrameValueScaleY, 1.25}, {KeyFrameValueTranslateX, -0.5}},
     false},
};

// The key frame's place: the fitted rectangle scaled about its centre and moved (moves in eighths
// of the screen's width); other values as given.
void placeKeyFrame(TKeyFrame &key, const TFloatRect &fit,
                   std::initializer_list<std::pair<int, double>> values) {
    double scale = 1, dx = 0, dy = 0;
    for (auto [slot, value] : values) {
        if (slot == KeyFrameValueScaleX || slot == KeyFrameValueScaleY)
            scale = value;
        else if (slot == KeyFrameValueTranslateX)
            dx = value / 8;
        else if (slot == KeyFrameValueTranslateY)
            dy = value / 8;
        else
            key.KeyFrameValue[size_t(slot)] = value;
    }
    const double cx = (fit.Left + fit.Right) / 2.0 + dx, cy = (fit.Top + fit.Bottom) / 2.0 + dy;
    const double w = (fit.Right - fit.Left) * scale / 2, h = (fit.Bottom - fit.Top) * scale / 2;
    key.NewPosition = {float(cx - w), float(cy - h), float(cx + w), float(cy + h)};
    key.IsFoundNewPosition = true;
    key.IsFoundNewScale = false;
}

// The sample photo as the effect leaves it at its end, so that each template's picture differs.
QImage effectPreview(const EffectTemplate &e) {
    double value[KeyFrameValueSlots] = {};
    value[KeyFrameValueScaleX] = value[KeyFrameValueScaleY] = 1;
    for (const auto &keys : {e.start, e.end})
        for (auto [slot, v] : keys)
            value[slot] = v;
    const int w = 160, h = 120;
    QImage preview(w, h, QImage::Format_RGB32);
    preview.fill(QColor(40, 40, 48));
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform move;
    move.translate(w / 2.0 + value[KeyFrameValueTranslateX] * w / 8, h / 2.0);
    move.rotate(value[KeyFrameValueAngleOXZ], Qt::YAxis);
    move.rotate(value[KeyFrameValueAngleOYZ], Qt::XAxis);
    move.rotate(-value[KeyFrameValueAngleOXY]);
    move.scale(value[KeyFrameValueScaleX], value[KeyFrameValueScaleY]);
    painter.setTransform(move);
    painter.drawImage(QRectF(-w / 2.0, -h / 2.0, w, h), samplePhoto());
    return preview;
}

// The shipped files are named program-relative, so that no folder of the machine that made the
// template is written into it; anything else would need copying, which no template here does.
void writeShippedTemplate(TSlide &slide, const fs::path &file) {
    TMediaList names, sources;
    WriteSlideTemplate(slide, file.string(),
                       TSlideWriteOptions{.CollectedNames = &names, .SourcePaths = &sources});
    if (!sources.empty())
        throw std::runtime_error(file.string() + ": " + sources.front() +
                                 " lies outside the resources folder");
}

bool writeEffectTemplate(const fs::path &category, const EffectTemplate &e,
                         const std::string &sample) {
    const fs::path folder = category / e.folder;
    fs::create_directories(folder);
    // The placeholder's picture lies beside the template, where a reader finds it.
    const fs::path placeholder = folder / "Photo.jpg";
    fs::copy_file(sample, placeholder, fs::copy_options::overwrite_existing);
    TSlide slide;
    slide.mTimeLength = 6;
    // The slide's own background, as a slide the user adds has: applying a template replaces
    // every layer of the slide.
    AddBackgroundLayer(&slide, TBackgroundData(), SlideContainer.get());
    auto *photo = dynamic_cast<TZelLayerImage *>(
        AddImageLayer(0, &slide, placeholder.string(), fpmFit, nullptr, 1));
    if (!photo)
        return false;
    photo->GroupID = 1;
    // Each key frame places the photo as a share of the screen, so that any photo put in the
    // placeholder's stead fills the same place whatever its size in pixels.
    TKeyFrame &first = *photo->mKeyFrames.GetItems(0);
    if (!first.IsFoundNewPosition)
        return false;
    const TFloatRect fit = first.NewPosition;
    auto end = std::make_unique<TKeyFrame>();
    end->Assign(&first, false);
    end->time = 1;
    placeKeyFrame(first, fit, e.start);
    placeKeyFrame(*end, fit, e.end);
    photo->mKeyFrames.AddWithSort(std::move(end));
    writeShippedTemplate(slide, folder / "Template.tmpfs");
    if (!save(effectPreview(e), folder / "Preview.jpg"))
        return false;
    if (e.replaceTime)
        std::ofstream(folder / "Params.dat", std::ios::binary) << "ReplaceTime=True\r\n";
    return true;
}

bool writeEffectTemplates(const fs::path &resources, const std::string &sample) {
    for (int n = 1; n <= 4; ++n) {
        const fs::path category = resources / ("Templates/Effects/Category " + std::to_string(n));
        fs::create_directories(category);
        std::ofstream names(category / "Names.dat", std::ios::binary);
        for (const EffectTemplate &e : effectTemplates) {
            if (e.category != n)
                continue;
            if (!writeEffectTemplate(category, e, sample))
                return false;
            names << e.folder << "=" << e.caption << "\r\n";
        }
        if (!names)
            return false;
    }
    return true;
}

// What a transition of the user's own starts from in the slide editor: slide 2 comes in from the
// right over slide 1. Its folder holds no sub-folder, so the catalogue lists no group for it.
void writeNewTransitionTemplate(const fs::path &resources) {
    const fs::path folder = resources / "Templates/Transitions/Default";
    fs::create_directories(folder);
    TSlide slide;
    auto outgoing = std::make_unique<TZelLayerSlide>();
    outgoing->mCurrentSlide = true;
    slide.Add(std::move(outgoing));
    auto incoming = std::make_unique<TZelLayerSlide>();
    incoming->mCurrentSlide = false;
    incoming->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = 1.2;
    addEndKeyFrame(*incoming, {{KeyFrameValueTranslateX, 0}});
    slide.Add(std::move(incoming));
    writeShippedTemplate(slide, folder / "Template.tmpfs");
}

bool writeTransitionTemplates(const fs::path &resources) {
    writeNewTransitionTemplate(resources);
    const fs::path category = resources / "Templates/Transitions/Category001";
    fs::create_directories(category);
    std::ofstream(category / "Transitions.conf", std::ios::binary)
        << "[Russian]\r\nName=Шаблонные\r\n";
    struct Move {
        const char *folder, *caption;
        int slot;
        double from;
    };
    const Move moves[] = {{"SlideInLeft", "Въезд слева", KeyFrameValueTranslateX, -1.2},
                          {"SlideInTop", "Въезд сверху", KeyFrameValueTranslateY, 1.2}};
    std::ofstream names(category / "Names.dat", std::ios::binary);
    for (const Move &m : moves) {
        names << m.folder << "=" << m.caption << "\r\n";
        const fs::path folder = category / m.folder;
        fs::create_directories(folder);
        TSlide slide;
        auto outgoing = std::make_unique<TZelLayerSlide>();
        outgoing->mCurrentSlide = true;
        slide.Add(std::move(outgoing));
        auto incoming = std::make_unique<TZelLayerSlide>();
        incoming->mCurrentSlide = false;
        incoming->mKeyFrames.GetItems(0)->KeyFrameValue[size_t(m.slot)] = m.from;
        addEndKeyFrame(*incoming, {{m.slot, 0}});
        slide.Add(std::move(incoming));
        writeShippedTemplate(slide, folder / "Template.tmpfs");
        QImage preview(160, 120, QImage::Format_RGB32);
        preview.fill(QColor(238, 140, 38));
        QPainter painter(&preview);
        const bool left = m.slot == KeyFrameValueTranslateX;
        painter.fillRect(left ? QRect(0, 0, 80, 120) : QRect(0, 0, 160, 60), QColor(51, 115, 230));
        painter.end();
        if (!save(preview, folder / "Preview.jpg"))
            return false;
    }
    return bool(names);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const fs::path resources = fs::absolute(argv[1]);
    MediaFolders() = {resources.string() + "/", ""};
    try {
        auto context = platform::gl::GLContext::createOffscreen(W, H);
        LoadGLExtensions(*context);
        for (auto &pool : GeometryContainers)
            pool.Init();
        for (auto &cache : TextureContainerGroups)
            cache.Init(false);
        RegisterLayerTextureKeys();
        SlideContainer = std::make_unique<TSlideContainer>();
        const std::string sample = (resources / "Resources/Effects.jpg").string();
        if (!save(samplePhoto(), sample) || !writeGroupPreviews(resources))
            return 1;
        // The effects' photos are fitted to the screen: it needs a size.
        SlideContainer->resize(0, 0, 0, 1280, 720, 1280, 720);
        if (!writeEffectTemplates(resources, sample) || !writeTransitionTemplates(resources))
            return 1;
        SlideContainer.reset();
        for (auto &cache : TextureContainerGroups)
            cache.releaseAllThisThread();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
