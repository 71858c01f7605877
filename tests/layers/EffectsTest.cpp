/*
 * Runs the effects manager and its nine picture filters through three kinds of check: the text
 * form of the settings, the order of painting, and the pixels that single filters produce. The
 * text tests build settings XML, escape its angle brackets and load it, then read the values back
 * through effectOf. The painting tests set a filter's fields first, call Init with the picture
 * size where a texture is used, and only then paint a small bitmap whose colours are known.
 * Textures are written to the temporary folder for the length of a test, and expected warnings are
 * collected by a LoggedWarnings object created before the call that logs.
 */
#include "layers/Effects.h"

#include "layers/LayerResources.h"
#include "core/ZelUtils.h"
#include "tests/layers/LoggedWarnings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty one matches at every position
// and the loop would never end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

// Puts plain XML into the form the filter string uses, where only the angle brackets are replaced:
// "<E>" becomes "&#EM60;E&#EM62;". The order of the two passes does not matter, as neither
// replacement contains a bracket.
std::string escapeFilterMarkup(const std::string &xml) {
    return replaceAll(replaceAll(xml, "<", "&#EM60;"), ">", "&#EM62;");
}

// A texture picture on disk: left half white, right half black.
class TextureFile {
public:
    // The path is initialised before the body runs, so the body can save to it. QImage picks the
    // file format from the suffix, so the name needs one such as ".png". Two live objects with the
    // same name would share one file, and the first to go would delete it for both.
    explicit TextureFile(const char *name)
        : path((std::filesystem::temp_directory_path() / name).string()) {
        QImage picture(20, 20, QImage::Format_RGB32);
        // Columns 0 to 9 are white and 10 to 19 black. The tests probe columns 2 and 17, well away
        // from the edge, where smoothing during scaling could mix the two.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                picture.setPixel(x, y, x < 10 ? 0xFFFFFFFF : 0xFF000000);
        picture.save(QString::fromStdString(path));
    }
    ~TextureFile() { std::filesystem::remove(path); }
    const std::string path;
};

// A temporary default-constructed filter supplies the class name to look up, so Effect needs a
// default constructor. The cast yields null both for a missing filter and for one of another type,
// and either case throws, which ends the test as failed instead of dereferencing null. Use the
// reference only while the manager lives.
template <typename Effect> Effect &effectOf(TEffectsManager &manager) {
    auto *effect = dynamic_cast<Effect *>(manager.FindEffectByName(Effect().ClassName()));
    if (effect == nullptr)
        throw std::logic_error("filter missing");
    return *effect;
}

std::vector<std::string> classOrder(const TEffectsManager &manager) {
    std::vector<std::string> order;
    for (int i = 0; i < manager.EffectsCount(); ++i)
        order.push_back(manager.GetEffect(i)->ClassName());
    return order;
}

// The position in this list is the index in the manager, so the negative filter, last of nine, is
// found at 8. Reordering the filters changes what a picture looks like when several are on.
const std::vector<std::string> PaintOrder = {
    "TBCSEffect",      "THSLEffect",       "TBlurEffect",   "TGrayScaleEffect", "TOldPhotoEffect",
    "TVignetteEffect", "TPixelizedEffect", "TMosaicEffect", "TNegativeEffect"};

TEST(EffectsManager, CreatesTheNineFiltersInPaintOrder) {
    TEffectsManager manager;
    EXPECT_EQ(classOrder(manager), PaintOrder);
    EXPECT_TRUE(manager.IsActive()); // brightness-contrast and mosaic start switched on
    // Index 1 is the hue filter. The indexes just outside 0 to 8 give null instead of failing, and
    // the name search is case-sensitive and answers -1 when nothing matches.
    EXPECT_EQ(manager.GetEffect(1)->Name, "Цветовой тон");
    EXPECT_EQ(manager.GetEffect(9), nullptr);
    EXPECT_EQ(manager.GetEffect(-1), nullptr);
    EXPECT_EQ(manager.FindEffect("TNegativeEffect"), 8);
    EXPECT_EQ(manager.FindEffect("tnegativeeffect"), -1);
}

TEST(FilterString, DefaultManagerWritesTheGoldenText) {
    TEffectsManager manager;
    // A switched-on filter is written as -1 and a switched-off one as 0. Element names, their
    // order and the default values are all part of the expected text, so a changed default breaks
    // this test as well.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Settings><Effects>"
        "<TBCSEffect><E>-1</E><B>0</B><C>0</C><S>0</S><A>0</A></TBCSEffect>"
        "<THSLEffect><E>0</E><H>0</H><S>0</S><L>0</L></THSLEffect>"
        "<TBlurEffect><E>0</E><BC>20</BC></TBlurEffect>"
        "<TGrayScaleEffect><E>0</E></TGrayScaleEffect>"
        "<TOldPhotoEffect><E>0</E><F>0</F></TOldPhotoEffect>"
        "<TVignetteEffect><E>0</E><Op>255</Op><Sc>100</Sc><F>0</F></TVignetteEffect>"
        "<TPixelizedEffect><E>0</E><BC>40</BC></TPixelizedEffect>"
        "<TMosaicEffect><E>-1</E><C>1000</C><L>10</L><T>2</T></TMosaicEffect>"
        "<TNegativeEffect><E>0</E></TNegativeEffect>"
        "</Effects></Settings>";
    const std::string text = manager.SaveToString();
    EXPECT_TRUE(text.starts_with(
        "&#EM60;?xml version=\"1.0\" encoding=\"UTF-16\"?&#EM62;&#EM60;Settings&#EM62;"));
    EXPECT_EQ(text, escapeFilterMarkup(xml));
    EXPECT_EQ(text.find('<'), std::string::npos);
}

TEST(FilterString, RoundTripsEveryValue) {
    TEffectsManager source;
    TBCSEffect &bcs = effectOf<TBCSEffect>(source);
    // The values differ from the defaults of a new manager; otherwise a load that did nothing
    // could pass the comparisons below.
    bcs.AutoValues = true;
    bcs.SetValues({-51, 40, 12});
    THSLEffect &hsl = effectOf<THSLEffect>(source);
    hsl.Enabled = true;
    hsl.Hue = -120;
    hsl.Lightness = 30;
    effectOf<TBlurEffect>(source).BlurValue = 75;
    // This full path and the bare "2" given to the vignette below cover both ways of naming a
    // shipped texture. Both come back as a .jpg path in the filter's own resource folder, so the
    // original folder is lost.
    effectOf<TOldPhotoEffect>(source).MaskFile = "/somewhere/else/3.jpg";
    TVignetteEffect &vignette = effectOf<TVignetteEffect>(source);
    vignette.Enabled = true;
    vignette.Opacity = 90;
    vignette.Scale = 115;
    vignette.MaskFile = "2";
    effectOf<TPixelizedEffect>(source).BlocksCount = 7;
    TMosaicEffect &mosaic = effectOf<TMosaicEffect>(source);
    mosaic.TypeCell = 1;
    mosaic.LineWidth = 30;
    mosaic.CountElements = 555;
    effectOf<TNegativeEffect>(source).Enabled = true;

    TEffectsManager copy;
    copy.LoadFromString(source.SaveToString());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copy.GetEffect(i)->Enabled, source.GetEffect(i)->Enabled) << i;
    EXPECT_TRUE(effectOf<TBCSEffect>(copy).AutoValues);
    EXPECT_EQ(effectOf<TBCSEffect>(copy).Values().Brightness, -51);
    // Comparing the lookup tables shows that loading also rebuilds what is derived from the
    // values, not just the values themselves.
    EXPECT_EQ(effectOf<TBCSEffect>(copy).Lut().BCLut, bcs.Lut().BCLut);
    EXPECT_EQ(effectOf<THSLEffect>(copy).Hue, -120);
    EXPECT_EQ(effectOf<THSLEffect>(copy).Lightness, 30);
    EXPECT_EQ(effectOf<TBlurEffect>(copy).BlurValue, 75);
    // Shipped textures are saved by their one-character name and found again in the resources.
    EXPECT_EQ(effectOf<TOldPhotoEffect>(copy).MaskFile, ResourceFile("OldPhoto", "3.jpg"));
    EXPECT_EQ(effectOf<TVignetteEffect>(copy).MaskFile, ResourceFile("Vignette", "2.jpg"));
    EXPECT_EQ(effectOf<TVignetteEffect>(copy).Opacity, 90);
    EXPECT_EQ(effectOf<TVignetteEffect>(copy).Scale, 115);
    EXPECT_EQ(effectOf<TPixelizedEffect>(copy).BlocksCount, 7);
    EXPECT_EQ(effectOf<TMosaicEffect>(copy).TypeCell, 1);
    EXPECT_EQ(effectOf<TMosaicEffect>(copy).LineWidth, 30);
    EXPECT_EQ(effectOf<TMosaicEffect>(copy).CountElements, 555);
}

TEST(FilterString, ResourceTexturesLiveInTheirResourceFolders) {
    EXPECT_EQ(ResourceFile("OldPhoto", "0.jpg"), GetResourcesPath() + "OldPhoto/0.jpg");
}

// A new manager starts with two filters on, so an inactive one after loading proves that the load
// switched them off. The nine filters stay in the list; only their switches change.
TEST(FilterString, EmptyOrBrokenStringsDisableEveryFilter) {
    for (const char *text : {"", "not xml at all", "&#EM60;?xml version"}) {
        // Created anew in each round and before the load, so the entries compared below belong to
        // this text alone.
        const LoggedWarnings warnings;
        TEffectsManager manager;
        manager.LoadFromString(text);
        EXPECT_FALSE(manager.IsActive()) << text;
        EXPECT_EQ(manager.EffectsCount(), 9);
        // No string means no filters; a broken one is worth a word.
        const std::vector<std::string> expected =
            *text ? std::vector<std::string>{"Photo filters: the filter string \"" +
                                             std::string(text) +
                                             "\" holds no filters; none is applied"}
                  : std::vector<std::string>{};
        EXPECT_EQ(warnings.entries(), expected);
    }
}

TEST(FilterString, MissingValuesTakeTheirReadDefaults) {
    TEffectsManager manager;
    // These three values are moved off their defaults so that a kept value can be told from a
    // reset one.
    effectOf<TBlurEffect>(manager).BlurValue = 33;
    effectOf<TPixelizedEffect>(manager).BlocksCount = 12;
    effectOf<TMosaicEffect>(manager).CountElements = 50;
    // The hue and mosaic elements hold only their switch, the old photo element only its texture,
    // and the other filters have no element at all. Brightness-contrast starts switched on, so its
    // missing element has to switch it off.
    manager.LoadFromString(escapeFilterMarkup(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Settings><Effects>"
        "<THSLEffect><E>-1</E></THSLEffect><TMosaicEffect><E>-1</E></TMosaicEffect>"
        "<TOldPhotoEffect><F>ab</F></TOldPhotoEffect></Effects></Settings>"));
    EXPECT_TRUE(effectOf<THSLEffect>(manager).Enabled);
    EXPECT_FALSE(effectOf<TBCSEffect>(manager).Enabled);
    // Blur and pixelize keep their current values; the mosaic reads its own defaults.
    EXPECT_EQ(effectOf<TBlurEffect>(manager).BlurValue, 33);
    EXPECT_EQ(effectOf<TPixelizedEffect>(manager).BlocksCount, 12);
    EXPECT_EQ(effectOf<TMosaicEffect>(manager).CountElements, 1000);
    // A new mosaic has cell type 2, as the golden text shows, but a missing T reads as 0. The
    // starting value and the read default are separate and must not be merged.
    EXPECT_EQ(effectOf<TMosaicEffect>(manager).TypeCell, 0);
    EXPECT_EQ(effectOf<TMosaicEffect>(manager).LineWidth, 10);
    EXPECT_EQ(effectOf<TVignetteEffect>(manager).Opacity, 255);
    EXPECT_EQ(effectOf<TVignetteEffect>(manager).MaskFile, ResourceFile("Vignette", "0.jpg"));
    // A two-character texture name stays bare and names no file.
    EXPECT_EQ(effectOf<TOldPhotoEffect>(manager).MaskFile, "ab");
}

// The blur is limited to 0 to 100 and the block count to at least 1, so 250 loads as 100 and -9 as
// 1. Each case damages one filter and expects the other to keep its default of 20 or 40.
TEST(FilterString, DamagedCountsAreKeptInRange) {
    struct Case {
        const char *element;
        int blur, blocks;
    };
    for (Case c : {Case{"<TBlurEffect><BC>250</BC></TBlurEffect>", 100, 40},
                   Case{"<TBlurEffect><BC>-4</BC></TBlurEffect>", 0, 40},
                   Case{"<TPixelizedEffect><BC>0</BC></TPixelizedEffect>", 20, 1},
                   Case{"<TPixelizedEffect><BC>-9</BC></TPixelizedEffect>", 20, 1}}) {
        TEffectsManager manager;
        manager.LoadFromString(
            escapeFilterMarkup(std::string("<?xml version=\"1.0\"?><Settings><Effects>") +
                               c.element + "</Effects></Settings>"));
        EXPECT_EQ(effectOf<TBlurEffect>(manager).BlurValue, c.blur) << c.element;
        EXPECT_EQ(effectOf<TPixelizedEffect>(manager).BlocksCount, c.blocks) << c.element;
    }
}

TEST(FilterString, DamagedMosaicValuesAreKeptInTheEditorsRange) {
    struct Case {
        const char *element;
        int count, width;
    };
    // The first case lies above both upper limits, the second exactly on them, and the third pairs
    // a small count that is kept with a negative width that becomes 0.
    for (Case c : {Case{"<TMosaicEffect><C>99999999</C><L>1000000</L></TMosaicEffect>", 4000, 70},
                   Case{"<TMosaicEffect><C>4000</C><L>70</L></TMosaicEffect>", 4000, 70},
                   Case{"<TMosaicEffect><C>5</C><L>-30</L></TMosaicEffect>", 5, 0}}) {
        TEffectsManager manager;
        manager.LoadFromString(
            escapeFilterMarkup(std::string("<?xml version=\"1.0\"?><Settings><Effects>") +
                               c.element + "</Effects></Settings>"));
        EXPECT_EQ(effectOf<TMosaicEffect>(manager).CountElements, c.count) << c.element;
        EXPECT_EQ(effectOf<TMosaicEffect>(manager).LineWidth, c.width) << c.element;
    }
}

TEST(EffectsManager, PrepareNeedsAPicture) {
    TEffectsManager manager;
    // One zero side is enough for Prepare to refuse, whichever side it is.
    EXPECT_FALSE(manager.Prepare({0, 10}));
    EXPECT_FALSE(manager.Prepare({10, 0}));
    EXPECT_TRUE(manager.Prepare({100, 60}));
    // (100 + 60) div 2 div 10 = 8; 8 * 20 / 100 = 1.6.
    EXPECT_EQ(effectOf<TBlurEffect>(manager).BlurRadius, 2);
    EXPECT_EQ(effectOf<TPixelizedEffect>(manager).Px, 2);
}

TEST(EffectsManager, PaintsInListOrderAndCopyFromTakesTheSourceOrder) {
    // Lightness -100 then negative: 200 -> 122 -> 133; the other way: 55 -> 34.
    TEffectsManager manager;
    // Copying from null switches every filter off. Without it, the brightness-contrast and mosaic
    // filters that a new manager starts with would take part in the painting too.
    manager.CopyFrom(nullptr);
    effectOf<THSLEffect>(manager).Enabled = true;
    effectOf<THSLEffect>(manager).Lightness = -100;
    effectOf<TNegativeEffect>(manager).Enabled = true;
    TBitmap32 picture(1, 1, Color32(200, 200, 200));
    EXPECT_TRUE(manager.OnPaint(picture));
    EXPECT_EQ(picture.Pixel(0, 0), Color32(133, 133, 133));

    // A copy takes the source's values, switches and order.
    TEffectsManager copy;
    copy.CopyFrom(&manager);
    EXPECT_EQ(classOrder(copy), PaintOrder);
    // This filter is on in a new manager, so finding it off shows that the switches were copied
    // along with the values.
    EXPECT_FALSE(effectOf<TBCSEffect>(copy).Enabled);
    EXPECT_EQ(effectOf<THSLEffect>(copy).Lightness, -100);
    TBitmap32 again(1, 1, Color32(200, 200, 200));
    copy.OnPaint(again);
    EXPECT_EQ(again.Pixel(0, 0), Color32(133, 133, 133));
}

TEST(EffectsManager, NothingPaintsWhenAllAreOff) {
    TEffectsManager manager;
    manager.CopyFrom(nullptr);
    TBitmap32 picture(1, 1, Color32(1, 2, 3));
    // The result tells whether any filter painted: false here, true in the test above where two
    // are on.
    EXPECT_FALSE(manager.OnPaint(picture));
    EXPECT_EQ(picture.Pixel(0, 0), Color32(1, 2, 3));
}

TEST(BCSFilter, ZeroValuesLeaveThePictureAndAutoValuesDoNot) {
    TBCSEffect bcs;
    TBitmap32 picture(1, 1, Color32(90, 140, 200));
    bcs.OnPaint32(picture);
    EXPECT_EQ(picture.Pixel(0, 0), Color32(90, 140, 200));
    bcs.AutoValues = true;
    // The values are zero in both paintings, so only the automatic mode can account for the
    // changed pixel.
    bcs.SetValues({0, 0, 0});
    bcs.OnPaint32(picture);
    EXPECT_NE(picture.Pixel(0, 0), Color32(90, 140, 200));
    // Negative saturation and brightness are read on a 255 scale: -51 is -20 percent.
    TBCSEffect darker;
    darker.SetValues({-51, 0, 0});
    EXPECT_EQ(darker.Lut().BCLut[100], 79);
}

TEST(TextureFilters, VignetteDarkensByTheTexturesDarkness) {
    TextureFile texture("kalvaris_vignette.png");
    TVignetteEffect vignette;
    vignette.MaskFile = texture.path;
    vignette.Opacity = 200;
    // Init builds the mask for the given picture size from the texture and the scale, so those
    // fields have to be set before it.
    vignette.Init({20, 20});
    TBitmap32 picture(20, 20, Color32(200, 100, 50));
    vignette.OnPaint32(picture);
    EXPECT_EQ(picture.Pixel(2, 5), Color32(200, 100, 50));
    // The black half keeps roughly (255 - 200) / 255 of each channel: 200 * 55 / 255 is about 43,
    // and integer steps bring it to 42. The white half, checked above, leaves the colour alone.
    EXPECT_EQ(picture.Pixel(17, 5), Color32(42, 21, 10));

    // Scales 80 and 120 enlarge the texture by the same margin.
    TVignetteEffect smaller, larger;
    smaller.MaskFile = larger.MaskFile = texture.path;
    smaller.Scale = 80;
    larger.Scale = 120;
    smaller.Init({20, 20});
    larger.Init({20, 20});
    EXPECT_EQ(smaller.Mask, larger.Mask);
    // The unscaled mask must differ, or the equal masks above could simply mean that the scale has
    // no effect.
    EXPECT_NE(smaller.Mask, vignette.Mask);
}

TEST(DamagedValues, ExtremeSettingsStayDefined) {
    // Values no dialog offers, as a damaged filter string may hold them.
    for (int value : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        TBCSEffect bcs;
        bcs.AutoValues = true;
        bcs.SetValues({value, value, value});
        TBitmap32 picture(1, 1, Color32(90, 140, 200));
        bcs.OnPaint32(picture);

        TextureFile texture("kalvaris_vignette_extreme.png");
        TVignetteEffect vignette;
        vignette.MaskFile = texture.path;
        vignette.Scale = value;
        vignette.Init({20, 20});
        // The mask keeps the width of the picture however extreme the scale is.
        EXPECT_EQ(vignette.Mask.Width(), 20) << value;
    }
}

TEST(TextureFilters, VignetteWithoutTextureKeepsItsMask) {
    TVignetteEffect vignette;
    vignette.MaskFile = "/no/such/texture.jpg";
    const LoggedWarnings warnings;
    vignette.Init({8, 8});
    EXPECT_EQ(
        warnings.entries(),
        std::vector<std::string>{"Vignette filter: the texture \"/no/such/texture.jpg\" was "
                                 "not loaded (File not found); the filter keeps the mask it had"});
    // The filter had no mask before Init, so keeping the old one means an empty mask, and painting
    // with that must leave the picture unchanged.
    EXPECT_TRUE(vignette.Mask.Empty());
    TBitmap32 picture(8, 8, Color32(9, 8, 7));
    vignette.OnPaint32(picture);
    EXPECT_EQ(picture.Pixel(3, 3), Color32(9, 8, 7));
}

TEST(TextureFilters, OldPhotoBlackensByLightTextureThenTones) {
    TextureFile texture("kalvaris_oldphoto.png");
    TOldPhotoEffect old;
    old.MaskFile = texture.path;
    old.Init({20, 20});
    TBitmap32 picture(20, 20, Color32(200, 100, 50));
    old.OnPaint32(picture);
    // The texture works the other way round from the vignette: its white half turns the picture
    // black, which toning then lifts to (49, 0, 0), while its black half leaves the colour to be
    // toned only.
    EXPECT_EQ(picture.Pixel(2, 5), Color32(49, 0, 0));
    EXPECT_EQ(picture.Pixel(17, 5), Color32(168, 105, 63));

    // Without its texture the filter only tones, and says so.
    TOldPhotoEffect bare;
    bare.MaskFile = "/no/such/texture.jpg";
    const LoggedWarnings warnings;
    bare.Init({20, 20});
    // An assertion that stops the test, because the next line reads the first entry and there must
    // be one.
    ASSERT_EQ(warnings.entries().size(), 1u);
    EXPECT_EQ(warnings.entries()[0], "Old photo filter: the texture \"/no/such/texture.jpg\" was "
                                     "not loaded (File not found); the picture is only toned");
    TBitmap32 plain(2, 2, Color32(200, 100, 50));
    bare.OnPaint32(plain);
    // Equal to the result under the black half of the texture above, so both cases amount to
    // toning alone.
    EXPECT_EQ(plain.Pixel(1, 1), Color32(168, 105, 63));
}

TEST(MosaicFilter, UnknownCellTypeLeavesThePictureAndSaysSo) {
    TMosaicEffect mosaic;
    mosaic.TypeCell = 7;
    TBitmap32 picture(40, 40, Color32(10, 200, 30, 128));
    const LoggedWarnings warnings;
    mosaic.OnPaint32(picture);
    // The alpha of 128 has to survive too. A mosaic that is really painted makes the picture
    // opaque, as the next test shows.
    EXPECT_EQ(picture.Pixel(5, 5), Color32(10, 200, 30, 128));
    EXPECT_EQ(warnings.entries(),
              std::vector<std::string>{
                  "Mosaic filter: the cell type 7 is unknown; the picture is left as it is"});
}

TEST(MosaicFilter, NeedsMoreThanTwentyTiles) {
    TMosaicEffect mosaic;
    mosaic.TypeCell = 1;
    mosaic.LineWidth = 0;
    TBitmap32 picture(40, 40, Color32(10, 200, 30, 128));
    // 20 is the largest count that leaves the picture alone and 21 the smallest that paints. The
    // alpha changing from 128 to 255 is the sign that tiles were drawn.
    mosaic.CountElements = 20;
    mosaic.OnPaint32(picture);
    EXPECT_EQ(picture.Pixel(5, 5), Color32(10, 200, 30, 128));
    mosaic.CountElements = 21;
    mosaic.OnPaint32(picture);
    EXPECT_EQ(AlphaComponent(picture.Pixel(5, 5)), 255);
    // The smooth mosaic softens its one-pixel black borders to half the tile colour.
    int darkened = 0;
    // Row 20 is scanned across the full width, so it crosses tile borders. A softened border has a
    // green of about 100, half of 200, and the limit of 150 lies midway between border and tile.
    for (int x = 0; x < 40; ++x)
        darkened += GreenComponent(picture.Pixel(x, 20)) < 150;
    EXPECT_GT(darkened, 0);
}

} // namespace
