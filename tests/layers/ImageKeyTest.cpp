/*
 * Exercises TEffectsAndCropData, the description of a picture with its crop, angle and filters,
 * from text to pixels. The first tests write a description to a key or an XML element and read it
 * back, including keys that must be refused. The later ones write small pictures to the temporary
 * folder, then compare what GetImageInfo announces with what GetImage decodes, and check the
 * processed copy that is kept under CropFileName. That copy belongs to no PictureFile, so a test
 * that causes one removes it itself. The last group depends on the shipped resource pictures.
 */
#include "layers/EffectsAndCropData.h"

#include "tests/support/WidgetTestApp.h"

#include "core/ProjectFile.h"
#include "layers/Effects.h"
#include "layers/LayerResources.h"
#include "layers/PictureRoutines.h"
#include "tests/support/MarkupTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Floats are compared exactly, so a round trip passes only if the text keeps enough digits to give
// back the same float. A field missing from this list could be lost in saving without a test
// noticing.
bool sameFields(const TEffectsAndCropData &a, const TEffectsAndCropData &b) {
    return a.UseAsClipart == b.UseAsClipart && a.FileName == b.FileName &&
           a.CropFileName == b.CropFileName && a.ImageAngle == b.ImageAngle &&
           a.ImageCrop.Left == b.ImageCrop.Left && a.ImageCrop.Top == b.ImageCrop.Top &&
           a.ImageCrop.Right == b.ImageCrop.Right && a.ImageCrop.Bottom == b.ImageCrop.Bottom &&
           a.ImageProportions == b.ImageProportions &&
           a.ImageCropSaveProportions == b.ImageCropSaveProportions &&
           a.EffectsData == b.EffectsData;
}

// A picture file in the temporary folder, removed again at the end of the test.
class PictureFile {
public:
    // The path is set before the body runs, so the body can save to it. Each name should be used
    // by one live object only, since the first one destroyed removes the file for both.
    PictureFile(const char *name, int w, int h, TColor32 colour)
        : path((std::filesystem::temp_directory_path() / name).string()) {
        TBitmap32 picture(w, h, colour);
        SaveBitmap32ToFile(&picture, path, -1);
    }
    ~PictureFile() { std::filesystem::remove(path); }
    const std::string path;
};

// The lookup result is used without a check, so the manager must hold an effect of this name once
// CopyFrom(nullptr) has run.
std::string negativeOnly() {
    TEffectsManager manager;
    manager.CopyFrom(nullptr);
    manager.FindEffectByName("TNegativeEffect")->Enabled = true;
    return manager.SaveToString();
}

TEST(ImageKey, RoundTripsEveryFieldWithTheFilterString) {
    TEffectsAndCropData data;
    data.UseAsClipart = true;
    data.FileName = "/photos/a <b>.jpg";
    data.CropFileName = "/tmp/run/3.jpg";
    data.ImageAngle = 270;
    data.ImageCrop = {0.1f, 0.2f, 0.85f, 0.9f};
    data.ImageProportions = 1.5f;
    data.ImageCropSaveProportions = 2;
    data.EffectsData = negativeOnly();
    const std::string key = data.SaveToString();
    // Tag brackets become **ot** and **ct**, while the brackets inside the file name become &lmpt;
    // and &gmpt;. The two spellings differ, which lets the reader tell a name from a tag. The flag
    // true is written as -1.
    EXPECT_TRUE(
        key.starts_with("*IMAGEDATA***ot**?xml version=\"1.0\" encoding=\"UTF-16\"?**ct**"
                        "**ot**EffectsAndCrop**ct****ot**EffectsCropData**ct****ot**UAC**ct**"
                        "-1**ot**/UAC**ct****ot**FN**ct**/photos/a &lmpt;b&gmpt;.jpg"));
    EXPECT_NE(key.find("&#EM60;"), std::string::npos);
    TEffectsAndCropData read;
    read.LoadFromString(key);
    EXPECT_TRUE(sameFields(read, data));
}

// The same awkward text goes into both file names next to a real filter string, so an escape
// undone once too often or too rarely in any of them shows up as a difference.
TEST(ImageKey, NamesHoldingMarkupOrTheKeysOwnEscapesReadBackAsTyped) {
    for (const std::string &name : MarkupTexts()) {
        SCOPED_TRACE(name);
        TEffectsAndCropData data;
        data.FileName = "/photos/" + name + ".jpg";
        data.CropFileName = "/tmp/run/" + name + ".jpg";
        data.EffectsData = negativeOnly();
        TEffectsAndCropData read;
        read.LoadFromString(data.SaveToString());
        EXPECT_TRUE(sameFields(read, data)) << read.FileName << " | " << read.CropFileName;
    }
}

TEST(ImageKey, ForeignAndBrokenKeys) {
    TEffectsAndCropData data;
    data.FileName = "keep.jpg";
    // Without the prefix, or with nothing after it, loading leaves the object as it was. All four
    // keys go to the same object, so a name lost at one key also fails the following ones.
    for (const char *key : {"", "keep", "*IMAGEDATA*", "/photos/file.jpg"}) {
        data.LoadFromString(key);
        EXPECT_EQ(data.FileName, "keep.jpg") << key;
    }
    // With the prefix and some text after it the key counts as its own, so the old values are
    // dropped even though nothing can be read: the name is emptied, the right edge returns to 1
    // and the proportions to -1.
    data.LoadFromString("*IMAGEDATA*nothing that parses");
    EXPECT_EQ(data.FileName, "");
    EXPECT_EQ(data.ImageCrop.Right, 1);
    EXPECT_EQ(data.ImageProportions, -1);
}

TEST(ImageElement, ChildrenInOrderAndCleared) {
    TProjectFile file;
    TElementDocXML *layer = file.AddElementXML("Layer", nullptr);
    TEffectsAndCropData data;
    data.SaveToXML(&file, layer, true);
    // A fresh object gives the defaults: a crop from 0 to 1 both ways, which is the whole picture,
    // and proportions of -1. The comparison is of the whole text, so reordering or renaming an
    // element fails here.
    EXPECT_EQ(file.SimploXML().AsString(),
              "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Layer><EffectsCropData><UAC>0</UAC>"
              "<FN></FN><CFN></CFN><ANGL>0</ANGL><CL>0</CL><CT>0</CT><CR>1</CR><CB>1</CB>"
              "<PP>-1</PP><SVPRTS>0</SVPRTS><ED></ED></EffectsCropData></Layer>");
    TEffectsAndCropData read;
    // A value is set beforehand to prove that an empty FN element overwrites it instead of being
    // skipped.
    read.FileName = "x";
    read.LoadFromXML(nullptr, layer, true);
    EXPECT_EQ(read.FileName, "");
}

TEST(ImageActivity, CropOrFilterMakesItActive) {
    TEffectsAndCropData data;
    EXPECT_FALSE(data.IsActive());
    data.ImageCrop = {0.1f, 0, 1, 1};
    EXPECT_TRUE(data.IsActive());
    // Back to the whole picture, so that the filter alone has to make the object active.
    data.ImageCrop = {0, 0, 1, 1};
    data.EffectsData = negativeOnly();
    EXPECT_TRUE(data.IsActive());
    // Text that yields no filter must not count as one, although the string is not empty.
    data.EffectsData = "not a filter string";
    EXPECT_FALSE(data.IsActive());
}

TEST(ProcessedCopy, HoldsTheCroppedAndFilteredPicture) {
    // PNG is lossless, which is what allows the exact pixel comparison further down.
    PictureFile source("kalvaris_photo_source.png", 40, 20, Color32(200, 100, 50));
    TEffectsAndCropData data;
    data.FileName = source.path;
    data.UpdateCropFileName();
    EXPECT_EQ(data.CropFileName, "") << "nothing to process";

    // The right half and the upper half of 40 x 20: 0.5 * 40 = 20 wide and 0.5 * 20 = 10 high. The
    // negative turns 200, 100, 50 into 255 minus each, that is 55, 155, 205.
    data.ImageCrop = {0.5f, 0, 1, 0.5f};
    data.EffectsData = negativeOnly();
    data.UpdateCropFileName();
    ASSERT_FALSE(data.CropFileName.empty());
    TBitmap32 copy;
    ASSERT_EQ(LoadPictureToBitmap32(&copy, data.CropFileName, 0, 0), "");
    EXPECT_EQ(copy.Width(), 20);
    EXPECT_EQ(copy.Height(), 10);
    EXPECT_EQ(copy.Pixel(3, 3), Color32(55, 155, 205));
    std::filesystem::remove(data.CropFileName);
}

TEST(ReplaceImage, CropDescriptionsAndExactNames) {
    PictureFile picture("kalvaris_photo_wide.png", 400, 100, Color32(1, 2, 3));
    TEffectsAndCropData data;
    data.FileName = picture.path;
    data.ImageCrop = {0.2f, 0, 1, 1};
    data.ReplaceImageFileName(picture.path, "", true);
    EXPECT_EQ(data.ImageCrop.Left, 0.2f) << "the same name changes nothing";
    // The name must differ from the new one from here on, since an equal name ends the replacement
    // early. A file that does not exist leaves the old name in place as well.
    data.FileName = "/elsewhere/other.png";
    data.ReplaceImageFileName("/no/such/file.png", "", true);
    EXPECT_EQ(data.FileName, "/elsewhere/other.png");

    // Proportions 2 inside 400 x 100: 200 x 100, centred.
    data.ReplaceImageFileName(picture.path, "0||0||1||1||1||2||0", false);
    // A width of 200 centred in 400 leaves 100 on each side, so the edges are 100 / 400 = 0.25 and
    // 300 / 400 = 0.75. The fifth field of the text arrives as ImageCropSaveProportions and the
    // sixth as ImageProportions.
    EXPECT_EQ(data.FileName, picture.path);
    EXPECT_FLOAT_EQ(data.ImageCrop.Left, 0.25f);
    EXPECT_FLOAT_EQ(data.ImageCrop.Right, 0.75f);
    EXPECT_EQ(data.ImageProportions, 2);
    EXPECT_EQ(data.ImageCropSaveProportions, 1);
    EXPECT_FALSE(data.CropFileName.empty());
    std::filesystem::remove(data.CropFileName);

    TEffectsAndCropData free;
    // With 0 in the fifth field and -1 in the sixth the crop is taken as written, without fitting
    // it to proportions. The seventh field is the angle.
    free.ReplaceImageFileName(picture.path, "0.1||0.2||0.9||0.8||0||-1||180", false);
    EXPECT_FLOAT_EQ(free.ImageCrop.Top, 0.2f);
    EXPECT_EQ(free.ImageAngle, 180);
    EXPECT_EQ(free.ImageProportions, -1);
    std::filesystem::remove(free.CropFileName);

    // An empty description puts the crop back to the whole picture. Nothing is then left to
    // process, so no copy is made and there is no file to remove.
    TEffectsAndCropData reset;
    reset.ImageCrop = {0.3f, 0.3f, 0.6f, 0.6f};
    reset.ReplaceImageFileName(picture.path, "", true);
    EXPECT_EQ(reset.ImageCrop.Left, 0);
    EXPECT_EQ(reset.CropFileName, "");
}

TEST(ImageTexture, SizesDepthsAndTurns) {
    PictureFile png("kalvaris_photo_alpha.png", 60, 30, Color32(10, 20, 30, 128));
    PictureFile jpeg("kalvaris_photo.jpg", 60, 30, Color32(10, 20, 30));
    // The pointers refer to the path members of the two picture files above, which outlive the
    // loop.
    struct Case {
        const std::string *file;
        int angle, w, h, bits;
    };
    // A quarter turn swaps 60 x 30 to 30 x 60, a half turn keeps it. The PNG with alpha gives 32
    // bits and the JPEG 24, and probe and decoded picture must agree on all of it.
    for (Case c : {Case{&png.path, 0, 60, 30, 32}, Case{&jpeg.path, 0, 60, 30, 24},
                   Case{&jpeg.path, 90, 30, 60, 24}, Case{&png.path, 180, 60, 30, 32}}) {
        TEffectsAndCropData data;
        data.FileName = *c.file;
        data.ImageAngle = c.angle;
        int w, h, bits;
        ASSERT_TRUE(data.GetImageInfo(4096, false, "", w, h, bits));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(bits, c.bits);
        auto image = data.GetImage(4096, false, "");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Bitmap.Width(), c.w);
        EXPECT_EQ(image->Bitmap.Height(), c.h);
        EXPECT_EQ(image->BitsPerPixel, c.bits);
        EXPECT_FALSE(data.GetPngImage(4096, false, "").empty());
    }
}

TEST(ImageTexture, LargePicturesAreLimited) {
    PictureFile large("kalvaris_photo_large.png", 3000, 1500, Color32(1, 1, 1));
    TEffectsAndCropData data;
    data.FileName = large.path;
    int w, h, bits;
    // The 4096 passed in is not what limits the result: without the video flag the longer side
    // stops at 1024, giving 1500 * 1024 / 3000 = 512 for the other. With the flag the limit is
    // 2048.
    ASSERT_TRUE(data.GetImageInfo(4096, false, "", w, h, bits));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(data.GetImage(4096, true, "")->Bitmap.Width(), 2048);
}

// A large photo decodes at a reduced JPEG scale near the limit instead of at full size stretched
// down; the probe must still give the size of the decoded picture, which sizes its texture.
TEST(ImageTexture, LargePhotosProbeAsTheyDecode) {
    PictureFile photo("kalvaris_photo_4000.jpg", 4000, 2000, Color32(90, 120, 150));
    PictureFile drawing("kalvaris_drawing_3000.png", 3000, 1500, Color32(1, 1, 1));
    struct Case {
        const std::string *file;
        bool video;
        int limit;
    };
    for (Case c : {Case{&photo.path, false, 1024}, Case{&photo.path, true, 2048},
                   Case{&drawing.path, false, 1024}}) {
        TEffectsAndCropData data;
        data.FileName = *c.file;
        int w = 0, h = 0, bits = 0;
        ASSERT_TRUE(data.GetImageInfo(4096, c.video, "", w, h, bits)) << *c.file;
        auto image = data.GetImage(4096, c.video, "");
        ASSERT_NE(image, nullptr) << *c.file;
        EXPECT_EQ(image->Bitmap.Width(), w) << *c.file << " video " << c.video;
        EXPECT_EQ(image->Bitmap.Height(), h) << *c.file << " video " << c.video;
        EXPECT_LE(w, c.limit) << *c.file;
        // Reduced scales come in steps, so the limit need not be hit exactly. A quarter of 4000 is
        // 1000, inside the accepted 921 to 1024; half of it is 2000, inside 1843 to 2048.
        EXPECT_GE(w, c.limit * 9 / 10) << *c.file;
        EXPECT_NEAR(double(w) / h, 2.0, 0.01) << *c.file;
    }
}

TEST(CropInfo, ShortTextsGiveTheDefaults) {
    // Three fields are too few, and the values that are missing take their defaults: right edge 1,
    // proportions -1.
    TCropInfo info = StringToCropInfo("0.1||0.2||0.3");
    EXPECT_EQ(info.Rect.Right, 1);
    EXPECT_EQ(info.Proportions, -1);
    // A decimal comma is read like a point, so 0,25 and 1,5 give 0.25 and 1.5 whatever the locale
    // that wrote them.
    info = StringToCropInfo("0,25||0.5||0.75||1||1||1,5||90");
    EXPECT_FLOAT_EQ(info.Rect.Left, 0.25f);
    EXPECT_FLOAT_EQ(info.Proportions, 1.5f);
    EXPECT_EQ(info.Angle, 90);
}

} // namespace

namespace {

TEST(ShippedResources, MissingPictureDecodesAsThePlaceholderWithItsName) {
    WidgetTestApp(); // the caption needs fonts
    TEffectsAndCropData data;
    data.FileName = "/no/such/folder/holiday.jpg";
    int w, h, bits;
    ASSERT_TRUE(data.GetImageInfo(4096, false, "", w, h, bits));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    auto image = data.GetImage(4096, false, "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Bitmap.Width(), 640);
    TBitmap32 card;
    // The bare card is loaded for comparison, so the pixels that differ from it are the caption.
    ASSERT_EQ(LoadPictureToBitmap32(&card, ResourceFile({"NoImage.jpg"}), 0, 0), "");
    // The caption is written across the card's lower part, above the frame's foot.
    int changed = 0;
    for (int y = 310; y < 400; ++y)
        for (int x = 30; x < 610; ++x)
            changed += image->Bitmap.Pixel(x, y) != card.Pixel(x, y);
    EXPECT_GT(changed, 100);
    // A point near the top must equal the card, which shows that the caption was added to it and
    // the rest left alone.
    EXPECT_EQ(image->Bitmap.Pixel(320, 40), card.Pixel(320, 40));
}

TEST(ShippedResources, UnreadablePicturesProbeAsThePlaceholderTheyDecodeAs) {
    WidgetTestApp();
    for (const char *name : {"kalvaris_broken.jpg", "kalvaris_drawing.wmf"}) {
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        {
            // The inner block closes the stream, so the words are on disk before the picture is
            // probed.
            std::ofstream out(path, std::ios::binary);
            out << "this is no picture at all, only some words";
        }
        TEffectsAndCropData data;
        data.FileName = path;
        int w = 0, h = 0, bits = 0;
        const bool probed = data.GetImageInfo(4096, false, "", w, h, bits);
        auto image = data.GetImage(4096, false, "");
        // The file goes before the first ASSERT, because a failing ASSERT leaves the test at once
        // and would leave the file behind.
        std::filesystem::remove(path);
        ASSERT_TRUE(probed) << name;
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(w, image->Bitmap.Width()) << name;
        EXPECT_EQ(h, image->Bitmap.Height()) << name;
        EXPECT_EQ(w, 640) << name;
    }
}

TEST(ShippedResources, FilterTexturesDarkenTowardsTheEdges) {
    for (int strength = 0; strength < 3; ++strength) {
        TVignetteEffect vignette;
        // The mask file has to be named before Init, which prepares the mask for the given picture
        // size.
        vignette.MaskFile = ResourceFile("Vignette", std::to_string(strength) + ".jpg");
        vignette.Init({160, 120});
        ASSERT_FALSE(vignette.Mask.Empty()) << strength;
        TBitmap32 picture(160, 120, Color32(200, 200, 200));
        vignette.OnPaint32(picture);
        // On an even grey of 200 the mask alone makes the difference: the centre stays above 190
        // and the corner falls below 60.
        EXPECT_GT(RedComponent(picture.Pixel(80, 60)), 190) << strength;
        EXPECT_LT(RedComponent(picture.Pixel(1, 1)), 60) << strength;
    }
    for (int variant = 0; variant < 6; ++variant) {
        TOldPhotoEffect old;
        old.MaskFile = ResourceFile("OldPhoto", std::to_string(variant) + ".jpg");
        old.Init({160, 120});
        // Init must bring each mask to the size of the picture, whatever the size of the file.
        EXPECT_EQ(old.Mask.Width(), 160) << variant;
        EXPECT_EQ(old.Mask.Height(), 120) << variant;
    }
}

} // namespace
