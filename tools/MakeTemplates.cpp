// Makes the shipped templates and their pictures: the placeholder pictures of photo templates
// and collage slots, the standard preview photos of collages, the blank slide a new slide
// template starts from, a few slide, title and collage templates, and show templates for the
// slideshow wizard. Every picture is drawn here.
//
//   make_templates <resources folder>
// writes under <folder>: Resources/gray_image_kalvaris_pro.jpg, Resources/CollageAdd.png,
// Resources/CollageAddVideo.png, Resources/Previews/1..6.jpg, Templates/Slides/...,
// Templates/Titles/..., Templates/Collages/..., Templates/Shows/...

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/BackgroundData.h"
#include "layers/LayerImage.h"
#include "layers/OrvGradient.h"
#include "layers/PictureRoutines.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/LayerRoutines.h"
#include "project/MediaCollection.h"
#include "project/SlideShowSettings.h"
#include "project/TemplateFolders.h"
#include "project/TrackList.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool failed = false;

void save(TBitmap32 &picture, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (!SaveBitmap32ToFile(&picture, file.string(), -1)) {
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
        failed = true;
    }
}

// A gradient card with a caption: previews and preview photos.
TBitmap32 card(int w, int h, QColor top, QColor bottom, const QString &caption) {
    TBitmap32 picture(w, h, 0xFF000000);
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(view.rect(), fill);
    painter.setPen(QColor(255, 255, 255, 230));
    QFont font = painter.font();
    font.setPixelSize(h / 7);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(view.rect(), Qt::AlignCenter, caption);
    return picture;
}

// The grey photo placeholder: a framed landscape sign on grey.
TBitmap32 photoPlaceholder() {
    TBitmap32 picture(640, 480, Color32(128, 128, 128));
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(170, 170, 170), 10));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(200, 140, 240, 200), 16, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(170, 170, 170));
    painter.drawEllipse(QPointF(380, 190), 20, 20);
    painter.drawPolygon(QPolygonF({QPointF(210, 330), QPointF(290, 230), QPointF(350, 300),
                                   QPointF(380, 270), QPointF(430, 330)}));
    return picture;
}

// A slot of the after-collage dialog: a dashed frame with a plus (and a film strip for videos).
TBitmap32 slotPicture(bool video) {
    TBitmap32 picture(140, 110, 0x00000000);
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 150, 190), 3, Qt::DashLine));
    painter.setBrush(QColor(235, 242, 250));
    painter.drawRoundedRect(QRectF(4, 4, 132, 102), 10, 10);
    painter.setPen(QPen(QColor(70, 120, 190), 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(70, 35), QPointF(70, 75));
    painter.drawLine(QPointF(50, 55), QPointF(90, 55));
    if (video) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(70, 120, 190));
        for (int x = 14; x < 130; x += 16) {
            painter.drawRect(QRectF(x, 10, 8, 6));
            painter.drawRect(QRectF(x, 94, 8, 6));
        }
    }
    return picture;
}

struct TemplateColours {
    QColor top, bottom;
};

// Placeholder Group of Groups: alone it sits in the middle; several share the screen in a grid
// of equal cells, so that every photo of the slide is seen.
TZelLayerImage *placeholder(TSlide *slide, const std::string &file, int group, int groups) {
    auto *layer =
        static_cast<TZelLayerImage *>(AddImageLayer(0, slide, file, fpmFit, nullptr, 0.6));
    if (!layer)
        return nullptr;
    layer->GroupID = group;
    TKeyFrame &frame = *layer->mKeyFrames.GetItems(0);
    if (groups < 2 || !frame.IsFoundNewPosition)
        return layer;
    const int columns = int(std::ceil(std::sqrt(double(groups))));
    const int rows = (groups + columns - 1) / columns;
    const TFloatRect fitted = frame.NewPosition; // fractions of the screen
    const float w = fitted.Right - fitted.Left, h = fitted.Bottom - fitted.Top;
    const float k = std::min(0.9f / columns / w, 0.9f / rows / h);
    const int cell = group - 1;
    const float cx = (cell % columns + 0.5f) / columns, cy = (cell / columns + 0.5f) / rows;
    frame.NewPosition = {cx - w * k / 2, cy - h * k / 2, cx + w * k / 2, cy + h * k / 2};
    return layer;
}

// The template's colours as the slide's own background, so that the slide looks like its preview.
TBackgroundData gradientBackground(TemplateColours colours) {
    const auto tcolor = [](QColor c) { return int32_t(c.red() | c.green() << 8 | c.blue() << 16); };
    TBackgroundData data;
    data.BackgroundType = btGradient;
    data.GradientType = gsLinearV;
    data.GradientColor1 = tcolor(colours.top);
    data.GradientColor2 = tcolor(colours.bottom);
    return data;
}

// A title's share of the screen's height, as large as a preview card's caption.
constexpr float TitleHeight = 0.2f;

// The text's place: centred, TitleHeight high, narrowed to fit the screen.
TFloatRect titleRect(TZelLayerText &text) {
    const TPoint size = text.TextData.GetTextSizeForFont96();
    const float screenAspect = 1280.0f / 720.0f;
    float h = TitleHeight;
    float w = size.Y > 0 ? h * float(size.X) / float(size.Y) / screenAspect : h;
    if (w > 0.9f) {
        h *= 0.9f / w;
        w = 0.9f;
    }
    return {0.5f - w / 2, 0.5f - h / 2, 0.5f + w / 2, 0.5f + h / 2};
}

// One slide: a background, Groups photo placeholders spread over it and an optional text.
std::unique_ptr<TSlide> makeSlide(const std::string &placeholderFile, int groups,
                                  const std::string &text,
                                  const TBackgroundData &background = TBackgroundData()) {
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 5;
    slide->mAnimationLength = 1.5;
    // The slide's own background, as on a slide the user adds: the slide editor shows it.
    AddBackgroundLayer(slide.get(), background, SlideContainer.get());
    for (int g = 1; g <= groups; ++g)
        placeholder(slide.get(), placeholderFile, g, groups);
    if (!text.empty())
        if (auto *layer = static_cast<TZelLayerText *>(AddTextLayer(0, slide.get(), text, nullptr)))
            SetKeyFrameNewPositionRel(layer, titleRect(*layer), 0);
    return slide;
}

// The preview of a slide that is its background and its text: drawn as the player draws them.
TBitmap32 titlePreview(int w, int h, const TBackgroundData &background, TSlide &slide) {
    TBitmap32 picture(w, h, 0xFF000000);
    background.DrawToBitmap(&picture);
    for (int i = 0; i < slide.Count(); ++i) {
        auto *text = dynamic_cast<TZelLayerText *>(slide.GetItems(i));
        if (!text)
            continue;
        const std::unique_ptr<TKeyBitmap> drawn = text->TextData.CreateBitmap(false, 0, false);
        if (!drawn)
            continue;
        const TFloatRect r = titleRect(*text);
        QImage view = picture.View();
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(r.Left * w, r.Top * h, (r.Right - r.Left) * w, (r.Bottom - r.Top) * h),
            drawn->Bitmap.ConstView());
    }
    return picture;
}

void slideTemplate(const fs::path &root, const std::string &relative, const std::string &ph,
                   int groups, const std::string &text, TemplateColours colours,
                   const std::string &previewNums = {}) {
    const TBackgroundData background = gradientBackground(colours);
    auto slide = makeSlide(ph, groups, text, background);
    TBitmap32 preview =
        groups == 0 ? titlePreview(320, 180, background, *slide)
                    : card(320, 180, colours.top, colours.bottom,
                           QString::fromStdString(
                               text.empty() ? relative.substr(relative.rfind('/') + 1) : text));
    const fs::path folder = root / relative;
    const TDocumentResult result =
        SaveSlideTemplate(0, slide.get(), folder.string(), &preview, "", "");
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", relative.c_str(), result.Error.c_str());
        failed = true;
    }
    if (!previewNums.empty())
        std::ofstream(folder / "PreviewNums.dat") << previewNums;
}

void showTemplate(const fs::path &root, const std::string &category, const std::string &name,
                  const std::string &ph, const std::vector<int> &groups, TemplateColours colours) {
    SlideContainer->beginLock();
    SlideContainer->Clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        const bool title = i == 0, final = i + 1 == groups.size();
        SlideContainer->AddSlide(makeSlide(ph, groups[i],
                                           title   ? name
                                           : final ? "Конец"
                                                   : std::string()));
    }
    SlideContainer->endLock();
    TSlideShowSettings settings;
    settings.SaveFirstSlide = true;
    settings.SaveLastSlide = true;
    TTrackList music, voices;
    TShowWriteOptions options;
    options.Settings = &settings;
    options.MusicTracks = &music;
    options.VoiceTracks = &voices;
    const fs::path folder = root / "Templates/Shows" / category / name;
    fs::create_directories(folder);
    TBitmap32 cover = card(344, 220, colours.top, colours.bottom, QString::fromStdString(name));
    const TDocumentResult result = SaveShowTemplate(folder.string(), &cover, false, options);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), result.Error.c_str());
        failed = true;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates <resources folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const fs::path root = fs::absolute(argv[1]);
    MediaFolders() = {root.string() + "/", ""};
    // The layers measure their pictures through the texture caches, which want a context.
    auto context = platform::gl::GLContext::createOffscreen(64, 64);
    for (auto &cache : TextureContainerGroups)
        cache.Init(true);
    RegisterEngineLayerKinds();
    SlideContainer = std::make_unique<TSlideContainer>();
    // The placeholders are fitted to the screen: it needs a size.
    SlideContainer->resize(0, 0, 0, 1280, 720, 1280, 720);

    TBitmap32 gray = photoPlaceholder();
    save(gray, root / "Resources/gray_image_kalvaris_pro.jpg");
    TBitmap32 photoSlot = slotPicture(false), videoSlot = slotPicture(true);
    save(photoSlot, root / "Resources/CollageAdd.png");
    save(videoSlot, root / "Resources/CollageAddVideo.png");
    const TemplateColours palette[] = {{QColor(250, 180, 90), QColor(200, 80, 60)},
                                       {QColor(120, 200, 240), QColor(40, 90, 170)},
                                       {QColor(160, 220, 140), QColor(40, 130, 80)},
                                       {QColor(240, 160, 210), QColor(150, 60, 140)},
                                       {QColor(230, 230, 150), QColor(150, 140, 50)},
                                       {QColor(200, 200, 210), QColor(80, 80, 110)}};
    for (int i = 0; i < 6; ++i) {
        TBitmap32 photo = card(640, 480, palette[i].top, palette[i].bottom, QString::number(i + 1));
        save(photo, root / ("Resources/Previews/" + std::to_string(i + 1) + ".jpg"));
    }

    const std::string ph = (root / "Resources/gray_image_kalvaris_pro.jpg").string();
    {
        TSlide blank;
        if (!SaveSlideTemplate(0, &blank, (root / "Templates/Slides/Default").string(), nullptr, "",
                               ""))
            failed = true;
    }
    slideTemplate(root, "Templates/Slides/Static/Рамка", ph, 1, "", palette[0]);
    slideTemplate(root, "Templates/Slides/Static/Две фотографии", ph, 2, "", palette[1]);
    slideTemplate(root, "Templates/Slides/Animation/Заголовок", ph, 1, "Заголовок", palette[2]);
    slideTemplate(root, "Templates/Slides/Glow/Свечение", ph, 1, "", palette[3]);
    slideTemplate(root, "Templates/Titles/Category 1/Название", ph, 0, "Название фильма",
                  palette[4]);
    slideTemplate(root, "Templates/Titles/Category 2/С днём рождения", ph, 0, "С днём рождения!",
                  palette[0]);
    slideTemplate(root, "Templates/Titles/Category 3/Конец", ph, 0, "Конец", palette[5]);
    slideTemplate(root, "Templates/Collages/День рождения_1", ph, 3, "", palette[0], "1\n2\n3\n");
    slideTemplate(root, "Templates/Collages/Свадьба_1", ph, 2, "", palette[3], "4\n5\n");
    slideTemplate(root, "Templates/Collages/Путешествие_1", ph, 4, "", palette[1], "6\n1\n2\n3\n");
    showTemplate(root, "Универсальные", "Классика", ph, {1, 3, 1, 2, 1}, palette[1]);
    showTemplate(root, "Универсальные", "Мозаика", ph, {2, 4, 2, 1}, palette[2]);
    showTemplate(root, "Праздники", "День рождения", ph, {1, 2, 1, 1}, palette[0]);

    SlideContainer.reset();
    return failed ? 1 : 0;
}
