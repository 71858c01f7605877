/*
 * Builds menu templates in memory, saves them to a scratch folder, reads them back and compares
 * fields, copied files and drawn pixels. A document owns an ordered list of background, text,
 * image and menu objects, and the tests find them again by position. Saving places the pictures
 * and music it finds beside the template, so the paths read back point into the template's folder
 * and not to the originals. Drawing is checked through single pixels whose places follow from
 * fractions of the view's size. The logo overlay is tested here too, from saved layer text to a
 * blended frame.
 */
#include "videomaker/SimpleCollage.h"
#include "layers/logo/LogoLayers.h"
#include "layers/logo/WatermarkText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/CollageRender.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The override must call the base SetUp itself, since the scratch folder that path() and folder
// refer to belongs to the base class.
class MenuTemplate : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
    }
    // Writes a plain one-colour picture and returns its full path. Missing parent folders are
    // created first, because Qt's save does not make them, and the format follows from the file
    // extension.
    std::string picture(const std::string &name, TColor32 colour, int w = 40, int h = 40) {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        TBitmap32(w, h, colour).ToQImage().save(QString::fromStdString(path(name)));
        return path(name);
    }
    // The document takes ownership, so the returned pointer is good only while the document keeps
    // the object. It lets a test change a field after adding. Edges are fractions of the page: top
    // 0.1 gives a box from 0.1 to 0.2 of the height.
    static TTextObject *addText(TSimpleCollage &doc, const std::string &text, float top) {
        auto object = std::make_unique<TTextObject>();
        object->FText = text;
        object->FLeft = 0.05f, object->FTop = top, object->FRight = 0.3f;
        object->FBottom = top + 0.1f;
        auto *raw = object.get();
        doc.AddObject(std::move(object));
        return raw;
    }
};

TEST_F(MenuTemplate, RoundTripsAndRendersTheLayout) {
    TSimpleCollage doc;
    doc.FName = "Blue";
    auto background = std::make_unique<TBackgroundObject>();
    background->FFillStyle = fsPicture;
    // This picture and the later one share the name bg.jpg.png in different folders, which forces
    // a clash when both are copied beside the template.
    background->FPictureName = picture("a/bg.jpg.png", 0xFF0000FF, 64, 36);
    doc.AddObject(std::move(background));
    // Pure yellow appears nowhere else on the page, so counting yellow pixels later finds this
    // text alone.
    addText(doc, "Play", 0.1f)->FSolidColor = 0xFFFFFF00;
    addText(doc, "Chapters", 0.3f);
    auto image = std::make_unique<TImageObject>();
    image->FLeft = 0.5f, image->FTop = 0.5f, image->FRight = 0.9f, image->FBottom = 0.9f;
    image->FFileName = picture("b/bg.jpg.png", 0xFFFF0000);
    doc.AddObject(std::move(image));
    auto menu = std::make_unique<TDVDMenuObject>();
    // No such file is created, so there is nothing to copy and the path must come back unchanged.
    menu->FMusicFileName = path("music.mp3");
    menu->FBorderChapter = false;
    doc.AddObject(std::move(menu));

    std::filesystem::create_directories(folder / "tpl");
    ASSERT_TRUE(doc.SaveToXML(path("tpl/Template.qvtf")));
    // Two different files of one name stay two files.
    EXPECT_TRUE(std::filesystem::exists(folder / "tpl" / "bg.jpg.png"));
    // The number goes before the last extension only: bg.jpg.png becomes bg.jpg_1.png.
    EXPECT_TRUE(std::filesystem::exists(folder / "tpl" / "bg.jpg_1.png"));

    TSimpleCollage read;
    ASSERT_TRUE(read.LoadFromXML(path("tpl/Template.qvtf")));
    EXPECT_EQ(read.FName, "Blue");
    // Background, two texts, image and menu, in the order they were added; the indexes below rely
    // on that order.
    ASSERT_EQ(read.GetCountObjects(), 5);
    auto *readMenu = dynamic_cast<TDVDMenuObject *>(read.GetObject(4));
    ASSERT_TRUE(readMenu);
    EXPECT_EQ(readMenu->FMusicFileName, path("music.mp3"));
    auto *readImage = dynamic_cast<TImageObject *>(read.GetObject(3));
    EXPECT_EQ(readImage->FFileName, path("tpl/bg.jpg_1.png"));
    EXPECT_FLOAT_EQ(readImage->FRight, 0.9f);
    EXPECT_EQ(dynamic_cast<TTextObject *>(read.GetObject(1))->FText, "Play");
    // Saving again into the same folder copies nothing onto itself.
    ASSERT_TRUE(read.SaveToXML(path("tpl/Template.qvtf")));
    EXPECT_FALSE(std::filesystem::exists(folder / "tpl" / "bg.jpg_2.png"));

    TLogoCanvas view;
    RenderCollageToView(view, read, 16.0 / 9);
    // The view is 780 wide and the height follows the aspect: 780 * 9 / 16 = 438.75, rounded to
    // 439.
    EXPECT_EQ(view.Bitmap.Width(), 780);
    EXPECT_EQ(view.Bitmap.Height(), 439);
    // Two texts and one image become layers. The background is painted into the view's bitmap, and
    // the menu object adds no layer.
    ASSERT_EQ(view.Layers().size(), 3u);
    const TBitmap32 shown = view.Render();
    EXPECT_EQ(shown.Pixel(700, 100) & 0xFFFFFF, 0x0000FFu); // the stretched background
    // The image spans 0.5 to 0.9 both ways, about 390 to 702 across and 220 to 395 down, so this
    // point is well inside. The mask drops alpha from the comparison.
    EXPECT_EQ(shown.Pixel(545, 329) & 0xFFFFFF, 0xFF0000u); // the picture placeholder
    const TRect32 play = LayerDrawRect(view.Layers()[0]->Location);
    int yellow = 0;
    for (int y = play.Top; y < play.Bottom; ++y)
        for (int x = play.Left; x < play.Right; ++x)
            yellow += (shown.PixelS(x, y) & 0xFFFFFF) == 0xFFFF00;
    // Blended edge pixels of the letters are not pure yellow and are not counted. The low limit
    // asks only that the text was drawn, whatever the font's exact shape.
    EXPECT_GT(yellow, 20);
}

// Every field of every kind, none at its default, is read back as it was saved: one list of
// fields serves both directions.
TEST_F(MenuTemplate, EveryFieldComesBackAsSaved) {
    TSimpleCollage doc;
    auto background = std::make_unique<TBackgroundObject>();
    background->FFillStyle = fsTwoColor;
    background->FFillColor1 = 0x123456;
    background->FFillColor2 = 0x654321;
    background->FGradientStyle = TGR32_GradientStyle(5);
    background->FPictureStyle = psTexture;
    // The files named in this test really exist, so saving copies them and the paths are expected
    // back under tpl/.
    background->FPictureName = picture("bg.png", 0xFF0000FF);
    doc.AddObject(std::move(background));
    auto image = std::make_unique<TImageObject>();
    image->FAngle = 45;
    image->FLeft = 0.125f, image->FTop = 0.25f, image->FRight = 0.5f, image->FBottom = 0.75f;
    image->FFileName = picture("photo.png", 0xFFFF0000);
    doc.AddObject(std::move(image));
    auto text = std::make_unique<TTextObject>();
    text->FLeft = 0.1f, text->FTop = 0.2f, text->FRight = 0.3f, text->FBottom = 0.4f;
    text->FText = "Play";
    text->FFontName = "Times New Roman";
    text->FBold = text->FItalic = text->FUnderline = true;
    text->FBkgndStyle = tfmTexture;
    text->FColor1 = 0xFF102030, text->FColor2 = 0xFF405060, text->FSolidColor = 0xFF708090;
    text->FContur = true;
    text->FConturWidth = 2.5f;
    text->FColorContur = 0xFFA0B0C0;
    text->FShadow = false;
    text->FAngle = 30;
    text->FTextureName = picture("texture.png", 0xFF00FF00);
    doc.AddObject(std::move(text));
    auto menu = std::make_unique<TDVDMenuObject>();
    menu->FDurationMenu = 90;
    menu->FIndexSlide = 3;
    menu->FBorderChapter = false;
    menu->FBorderChapterColor = 0x00FF00;
    menu->FBorderChapterWidth = 4;
    // A picture stands in for the music; here the file only has to exist to be copied.
    menu->FMusicFileName = picture("music.png", 0xFF000000);
    doc.AddObject(std::move(menu));
    std::filesystem::create_directories(folder / "tpl");
    ASSERT_TRUE(doc.SaveToXML(path("tpl/Template.qvtf")));

    TSimpleCollage read;
    ASSERT_TRUE(read.LoadFromXML(path("tpl/Template.qvtf")));
    ASSERT_EQ(read.GetCountObjects(), 4);
    const auto *b = dynamic_cast<const TBackgroundObject *>(read.GetObject(0));
    // The casts give null for an object of another kind, so each is asserted before its fields are
    // read.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->FFillStyle, fsTwoColor);
    EXPECT_EQ(b->FFillColor1, 0x123456u);
    EXPECT_EQ(b->FFillColor2, 0x654321u);
    EXPECT_EQ(b->FGradientStyle, TGR32_GradientStyle(5));
    EXPECT_EQ(b->FPictureStyle, psTexture);
    EXPECT_EQ(b->FPictureName, path("tpl/bg.png"));
    const auto *i = dynamic_cast<const TImageObject *>(read.GetObject(1));
    ASSERT_TRUE(i);
    EXPECT_EQ(i->FAngle, 45);
    EXPECT_FLOAT_EQ(i->FLeft, 0.125f);
    EXPECT_FLOAT_EQ(i->FTop, 0.25f);
    EXPECT_FLOAT_EQ(i->FRight, 0.5f);
    EXPECT_FLOAT_EQ(i->FBottom, 0.75f);
    EXPECT_EQ(i->FFileName, path("tpl/photo.png"));
    const auto *t = dynamic_cast<const TTextObject *>(read.GetObject(2));
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->FLeft, 0.1f);
    EXPECT_FLOAT_EQ(t->FTop, 0.2f);
    EXPECT_FLOAT_EQ(t->FRight, 0.3f);
    EXPECT_FLOAT_EQ(t->FBottom, 0.4f);
    EXPECT_EQ(t->FText, "Play");
    EXPECT_EQ(t->FFontName, "Times New Roman");
    EXPECT_TRUE(t->FBold && t->FItalic && t->FUnderline);
    EXPECT_EQ(t->FBkgndStyle, tfmTexture);
    EXPECT_EQ(t->FColor1, 0xFF102030u);
    EXPECT_EQ(t->FColor2, 0xFF405060u);
    EXPECT_EQ(t->FSolidColor, 0xFF708090u);
    EXPECT_TRUE(t->FContur);
    EXPECT_FLOAT_EQ(t->FConturWidth, 2.5f);
    EXPECT_EQ(t->FColorContur, 0xFFA0B0C0u);
    EXPECT_FALSE(t->FShadow);
    EXPECT_EQ(t->FAngle, 30);
    EXPECT_EQ(t->FTextureName, path("tpl/texture.png"));
    const auto *m = dynamic_cast<const TDVDMenuObject *>(read.GetObject(3));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FDurationMenu, 90);
    EXPECT_EQ(m->FIndexSlide, 3);
    EXPECT_FALSE(m->FBorderChapter);
    EXPECT_EQ(m->FBorderChapterColor, 0x00FF00u);
    EXPECT_EQ(m->FBorderChapterWidth, 4);
    EXPECT_EQ(m->FMusicFileName, path("tpl/music.png"));
}

// The document is written by hand as plain XML, with fields left out and one object of a kind the
// reader skips. The text, second in the file, therefore ends up at index 0. As no menu is listed,
// one with default values is added at the end.
TEST_F(MenuTemplate, PlainTextTemplatesDefaultsAndSkippedKinds) {
    std::ofstream(path("Template.qvtf"))
        << "<?xml version=\"1.0\"?><KalvarisTemplate><Body><Name>N</Name>"
           "<CountObjects>3</CountObjects>"
           "<Object0><Type>3</Type></Object0>"
           "<Object1><Type>4</Type><Text>T</Text></Object1>"
           "<Object2><Type>2</Type><Angle>370</Angle></Object2>"
           "</Body></KalvarisTemplate>";
    TSimpleCollage doc;
    ASSERT_TRUE(doc.LoadFromXML(path("Template.qvtf")));
    ASSERT_EQ(doc.GetCountObjects(), 3); // text, image, and a default menu
    auto *text = dynamic_cast<TTextObject *>(doc.GetObject(0));
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(text->FLeft, 0.4f);
    EXPECT_EQ(text->FSolidColor, 0xFF0000FFu);
    // Angles are brought into one turn: 370 - 360 = 10.
    EXPECT_EQ(dynamic_cast<TImageObject *>(doc.GetObject(1))->FAngle, 10);
    auto *menu = dynamic_cast<TDVDMenuObject *>(doc.GetObject(2));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->FDurationMenu, 30);

    std::ofstream(path("Other.qvtf")) << "<?xml version=\"1.0\"?><Foreign><Body/></Foreign>";
    // A foreign root element, a missing file and plain garbage are each reported by a false
    // result, not by an exception.
    EXPECT_FALSE(doc.LoadFromXML(path("Other.qvtf")));
    EXPECT_FALSE(doc.LoadFromXML(path("missing.qvtf")));
    std::ofstream(path("Garbage.qvtf")) << "not a container";
    EXPECT_FALSE(doc.LoadFromXML(path("Garbage.qvtf")));
}

TEST_F(MenuTemplate, BackgroundTextureTilesAndMenuHeightFollowsTheAspect) {
    TBackgroundObject background;
    background.FFillStyle = fsPicture;
    background.FPictureStyle = psTexture;
    TBitmap32 tile(100, 100, 0xFF00FF00);
    // One red pixel in the tile's corner marks where each copy begins.
    tile.SetPixel(0, 0, 0xFFFF0000);
    tile.ToQImage().save(QString::fromStdString(path("tile.png")));
    background.FPictureName = path("tile.png");
    TBitmap32 out;
    background.DrawToBitmap(out, 780, 439);
    int corners = 0;
    for (int y = 0; y < 439; y += 100)
        for (int x = 0; x < 780; x += 100)
            corners += out.Pixel(x, y) == 0xFFFF0000u;
    // Tiles of 100 start at x = 0 to 700 and y = 0 to 400, eight columns by five rows. Stretching
    // the picture or centring the tiles would miss these corners.
    EXPECT_EQ(corners, 8 * 5);

    TBackgroundObject gradient;
    gradient.FFillStyle = fsTwoColor;
    gradient.FFillColor1 = 0x0000FF; // red, as a window-system colour
    gradient.FFillColor2 = 0xFF0000; // blue
    gradient.FGradientStyle = gsLinearH;
    gradient.DrawToBitmap(out, 300, 100);
    // Sampled two or three pixels in from the ends, where the blend has hardly started; the limit
    // of 200 leaves room for rounding.
    EXPECT_GT(RedComponent(out.Pixel(2, 50)), 200);
    EXPECT_GT(BlueComponent(out.Pixel(297, 50)), 200);

    TSimpleCollage doc;
    TLogoCanvas view;
    RenderCollageToView(view, doc, 4.0 / 3);
    // 780 * 3 / 4 = 585, and an empty document is enough to set the height.
    EXPECT_EQ(view.Bitmap.Height(), 585);
}

TEST_F(MenuTemplate, LogoOverlayDrawsLayersAtRoundedPlaces) {
    TLogoCanvas design;
    design.Bitmap.SetSize(200, 200);
    auto *image = design.Add<TImageLayer>();
    image->Location = {10.4f, 20.6f, 110.4f, 120.6f};
    image->SetFileName(picture("logo.png", 0xFFFF0000, 100, 100));
    image->RepaintBitmap();
    // Set again after the picture is loaded and repainted, so that the saved box has these numbers
    // whatever those calls did to it.
    image->Location = {10.4f, 20.6f, 110.4f, 120.6f};
    const std::string text = SaveWatermarkLayers(design);

    TBitmap32 overlay;
    DrawWatermarkToBitmap(&overlay, 200, 200, text);
    ASSERT_EQ(overlay.Width(), 200);
    EXPECT_EQ(AlphaComponent(overlay.Pixel(9, 50)), 0);
    // Each edge is rounded on its own: 10.4 to 10, 20.6 to 21, 110.4 to 110 and 120.6 to 121.
    // Right and bottom lie outside the box, so the last covered pixel is (109, 120), and its
    // neighbours must stay transparent.
    EXPECT_EQ(overlay.Pixel(10, 21), 0xFFFF0000u);
    EXPECT_EQ(overlay.Pixel(109, 120), 0xFFFF0000u);
    EXPECT_EQ(AlphaComponent(overlay.Pixel(110, 50)), 0);
    EXPECT_EQ(AlphaComponent(overlay.Pixel(50, 121)), 0);

    // The overlay is built once from the text and then blended onto a frame. Where it is
    // transparent the black frame has to stay as it was.
    TWatermarkOverlay cached;
    cached.Build(200, 200, text);
    TBitmap32 frame(200, 200, 0xFF000000);
    cached.BlendOnto(frame);
    EXPECT_EQ(frame.Pixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(frame.Pixel(150, 150), 0xFF000000u);
}

} // namespace

TEST_F(MenuTemplate, MenuMusicTravelsWithTheTemplate) {
    std::filesystem::create_directories(folder / "Music");
    // Four letters are no playable sound, which is enough here because the test is about the file
    // being copied and found again.
    std::ofstream(path("Music/loop.wav")) << "RIFF";
    TSimpleCollage doc;
    auto menu = std::make_unique<TDVDMenuObject>();
    menu->FMusicFileName = path("Music/loop.wav");
    doc.AddObject(std::move(menu));
    std::filesystem::create_directories(folder / "tpl");
    ASSERT_TRUE(doc.SaveToXML(path("tpl/Template.qvtf")));
    EXPECT_TRUE(std::filesystem::exists(folder / "tpl/loop.wav"));

    // Read from where the template now lies, the music is the copy beside it.
    std::filesystem::rename(folder / "tpl", folder / "moved");
    // With the template moved and the original folder deleted, neither the old absolute path nor
    // the old template folder can supply the file. The path has to be worked out from where the
    // template is read.
    std::filesystem::remove_all(folder / "Music");
    TSimpleCollage read;
    ASSERT_TRUE(read.LoadFromXML(path("moved/Template.qvtf")));
    // The menu is looked up by kind instead of by a fixed index, so the check does not depend on
    // its place in the list.
    const auto *readMenu =
        dynamic_cast<TDVDMenuObject *>(read.GetObject(read.FindObject(otDVDMenu)));
    ASSERT_TRUE(readMenu);
    EXPECT_EQ(readMenu->FMusicFileName, path("moved/loop.wav"));
}
