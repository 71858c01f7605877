// The file form of every layer kind, of every shipped template and of the crafted test shows,
// written through the program's own saves and pinned by digest in
// tests/data/layer-file-forms.sha256: any change to how a kind is written or read shows here.
// A failure prints the digest line of what was written now.

#include "KalvarisPaths.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/TempManager.h"
#include "core/ZelUtils.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerSnow.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/bitmap32/Bitmap32.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "project/TemplateFolders.h"
#include "project/TrackList.h"
#include "tests/project/ShowFixture.h"

namespace {

namespace fs = std::filesystem;

// Two parent steps lead from the test data folder to the root of the source tree, so
// "x/tests/data" gives "x". The data path must not end in a slash, or the first step would only
// drop that slash.
const std::string kSourceRoot = fs::path(KALVARIS_TEST_DATA_DIR).parent_path().parent_path();

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string
// rather than an error, so a missing file shows up later as a form that differs.
std::string fileBytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
    // An empty From is found at every position, so without this return the loop below would insert
    // To for ever.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so a To that contains From is not replaced
    // again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Equal forms, or the place where they part.
testing::AssertionResult sameForm(const std::string &a, const std::string &b) {
    if (a == b)
        return testing::AssertionSuccess();
    // The four-iterator form stops at the end of the shorter string. When one form is only the
    // beginning of the other, the parting place is the shorter length, which is still a valid
    // start for both substr calls below.
    const auto at = size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    // Up to 200 characters before the parting place are shown, so a difference at 1000 prints 800
    // to 1199 of both forms. The test against 200 keeps the unsigned subtraction from wrapping.
    const size_t from = at < 200 ? 0 : at - 200;
    return testing::AssertionFailure() << "forms part at " << at << ":\n"
                                       << a.substr(from, 400) << "\n"
                                       << b.substr(from, 400);
}

// The pinned digests: "<sha256>  <case>" per line.
std::map<std::string, std::string> pinnedDigests() {
    std::ifstream in(std::string(KALVARIS_TEST_DATA_DIR) + "/layer-file-forms.sha256");
    // A digest takes 64 characters and the two spaces end at 66, so a line must be longer than
    // that to hold a name. Other lines are passed over, and the last of two lines with one name
    // counts. If the file is missing the map stays empty and every pinned case fails.
    std::map<std::string, std::string> pinned;
    for (std::string line; std::getline(in, line);)
        if (line.size() > 66 && line.compare(64, 2, "  ") == 0)
            pinned[line.substr(66)] = line.substr(0, 64);
    return pinned;
}

// Two key frames with values, easing and pending placements of their own.
void animate(TLayer &layer) {
    // The values differ from one another, so that two fields swapped in writing or reading would
    // change the form.
    auto second = std::make_unique<TKeyFrame>();
    second->time = 0.75;
    second->KeyFrameValue[KeyFrameValueScaleX] = 1.5;
    second->KeyFrameValue[KeyFrameValueTranslateY] = -0.25;
    // The ".0" matters: 128 / 255 in integers would be 0. The colour below is 51 / 255.0, which is
    // 0.2.
    second->KeyFrameValue[KeyFrameValueShadowColorW] = 128 / 255.0;
    second->KeyFrameValue[KeyFrameValueColorY] = 51 / 255.0;
    second->IsFoundNewPosition = true;
    second->NewPosition = {0.1f, 0.2f, 0.6f, 0.7f};
    // A layer that comes without key frames gets a plain one first, so that GetItems(0) below
    // exists and the layer has a frame beside the one at 0.75.
    if (layer.mKeyFrames.Count() == 0)
        layer.mKeyFrames.Add(std::make_unique<TKeyFrame>());
    layer.mKeyFrames.Add(std::move(second));
    layer.mKeyFrames.GetItems(0)->IsFoundNewScale = true;
    layer.mKeyFrames.GetItems(0)->NewScale = {2, 3};
    layer.mKeyFrames.animation.mMode = em_QuadIn;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueAlpha].mMode = em_BounceOut;
}

class LayerFileFormTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // The base fixture can skip or fail the test, and nothing here should run on a half-made
        // fixture.
        if (IsSkipped() || HasFailure())
            return;
        // Copied before ProgramFolder is changed below, because TearDown assigns this copy back to
        // the folders that outlive the test.
        previousFolders = MediaFolders();
        // Shipped files are found in the source tree, whatever the build copied beside it.
        MediaFolders().ProgramFolder = kSourceRoot + "/resources/";
        pinned = pinnedDigests();
    }
    void TearDown() override {
        MediaFolders() = previousFolders;
        ShowFixture::TearDown();
    }

    // A fresh show, so that slide and layer numbers do not depend on the cases before.
    void freshShow() {
        // The assignment destroys the container before and the slides it owns. Pointers taken from
        // an earlier show are dead after this call, so show is taken anew at once.
        SlideContainer = std::make_unique<TSlideContainer>();
        show = SlideContainer.get();
        // The same seed for each show makes values drawn from this generator repeat, whichever
        // cases ran before. Without it a digest could depend on the order of the tests.
        RandSeed(7);
        SetLastPath(folder.string() + "/");
    }

    // The written container with what varies from run to run masked: the XML text, then each
    // embedded file's bytes as written under its stored name. Processed copies are numbered in
    // the order a run made them, which moves the positions of the files after them.
    std::string writtenForm(const std::string &file) const {
        const std::string bytes = fileBytes(file);
        // Twelve bytes are the least that hold the four bytes ahead of the text and the eight-byte
        // position at the end. Anything shorter is compared by its raw bytes, with nothing masked.
        if (bytes.size() < 12)
            return bytes;
        // The last eight bytes of the container are the position of the XML part, lowest byte
        // first, so the loop goes from the highest byte down.
        int64_t xmlAt = 0;
        for (int i = 7; i >= 0; --i)
            xmlAt = xmlAt << 8 | uint8_t(bytes[bytes.size() - 8 + size_t(i)]);
        // A position that is negative or leaves no room for the four bytes and the trailer would
        // make substr throw or read the wrong part. Such a file also keeps its raw bytes as its
        // form.
        if (xmlAt < 0 || size_t(xmlAt) + 4 > bytes.size() - 8)
            return bytes;
        // The text lies between the four bytes at xmlAt and the trailer. In a file of 100 bytes
        // with xmlAt 40 it starts at 44 and takes 100 - 8 - 4 - 40 = 48 bytes, or 24 UTF-16 units,
        // ending at 92.
        const std::string utf16 = bytes.substr(size_t(xmlAt) + 4, bytes.size() - 8 - 4 - xmlAt);
        std::string text = QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.data()),
                                              qsizetype(utf16.size() / 2))
                               .toStdString();
        // Processed copies are numbered in the order the run made them.
        maskDigitsAfter(text, TempManager().TempPath(), "{temp}");
        // The folder last opened, which a save of a read show names.
        maskTextBetween(text, "<LastPath>", "</LastPath>");
        // A read show numbers its slides anew.
        maskTextBetween(text, "</Ver><Id>", "</Id>");
        // The folders of this run and this tree, innermost first.
        replaceAll(text, folder.string(), "{scratch}");
        replaceAll(text, GetAppDataFolder(), "{appdata}/");
        replaceAll(text, std::string(KALVARIS_BIN_DIR), "{bin}");
        replaceAll(text, kSourceRoot, "{source}");
        // This must come after the folders are masked, since the list takes its names from the
        // text, and before the positions are masked on the next line, since it finds the bytes by
        // them.
        const std::string embedded = embeddedFiles(bytes.substr(0, size_t(xmlAt)), text);
        // Only digits are masked here. A "-1" stays in the form, so a file that stops being
        // embedded, or starts to be, still changes the digest.
        maskTextBetween(text, "<BeginPos>", "</BeginPos>", true);
        return text + "\n" + embedded;
    }

    // Each From followed by digits becomes To + "#".
    static void maskDigitsAfter(std::string &text, const std::string &from, const std::string &to) {
        if (from.empty())
            return;
        // With From "/t/" and To "{temp}", "/t/12a.jpg" becomes "{temp}#a.jpg". A match with no
        // digits behind it gets the "#" as well.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            size_t end = at + from.size();
            while (end < text.size() && std::isdigit(uint8_t(text[end])))
                ++end;
            text.replace(at, end - at, to + "#");
            // Steps over To and the "#", so that the inserted text is never searched.
            at += to.size() + 1;
        }
    }

    // The text between each Open and the next Close becomes "#"; OnlyPositions leaves texts
    // that are no positions (-1: nothing embedded).
    static void maskTextBetween(std::string &text, const std::string &open,
                                const std::string &close, bool onlyPositions = false) {
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
            at += open.size();
            const size_t end = text.find(close, at);
            // An Open without its Close ends the masking and leaves the rest of the text as it is.
            if (end == std::string::npos)
                return;
            const std::string inner = text.substr(at, end - at);
            if (!onlyPositions || isNumber(inner))
                text.replace(at, end - at, "#");
        }
    }

    // Digits only: an empty text, a sign or a space makes it false. embeddedFiles relies on this
    // before each stoull, which throws on text that does not start as a number.
    static bool isNumber(const std::string &text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    // The files and streams that elements of the text place in the container's head, in text
    // order: "<Tag><stored text><BeginPos>position</BeginPos></Tag>".
    static std::string embeddedFiles(const std::string &head, const std::string &text) {
        const std::string open = "<BeginPos>", close = "</BeginPos>";
        std::string files;
        for (size_t at = text.find(open); at != std::string::npos;
             at = text.find(open, at + open.size())) {
            const size_t end = text.find(close, at);
            const std::string position = text.substr(at + open.size(), end - at - open.size());
            if (!isNumber(position))
                continue;
            // The nearest ">" before <BeginPos> closes the tag that holds the stored text, and the
            // "<" before that opens it. For "<Photo>a/b.jpg<BeginPos>120</BeginPos></Photo>" the
            // tag is "Photo", the stored text "a/b.jpg", the name "b.jpg" and the position 120.
            const size_t tagEnd = text.rfind('>', at - 1);
            const size_t tagStart = text.rfind('<', tagEnd);
            const std::string tag = text.substr(tagStart + 1, tagEnd - tagStart - 1);
            const std::string stored = text.substr(tagEnd + 1, at - tagEnd - 1);
            // Only the last part of the path goes into the form. Without a slash find_last_of
            // gives npos, and npos + 1 wraps to 0, which keeps the whole text.
            const std::string name = stored.substr(stored.find_last_of("/\\") + 1);
            // Positions count from the start of the container, and head starts there too, so they
            // index head directly.
            size_t from = std::stoull(position);
            uint64_t size = 0;
            if (isNumber(stored)) {
                size = std::stoull(stored); // a stream: its size, then its bytes
            } else {
                // A file: its name as counted UTF-16, its size, then its bytes.
                from += 4 + 2 * size_t(readLE(head, from, 4));
                // For a file at 120 whose name has five characters, the count takes 4 bytes and
                // the name 10, so its size is read at 134 and its bytes start at 142.
                size = readLE(head, from, 8);
                from += 8;
            }
            // The min keeps substr from throwing when a position lies beyond the head: such an
            // entry has no bytes. A size that runs over the end is cut there.
            files +=
                tag + " " + name + "\n" + head.substr(std::min(from, head.size()), size) + "\n";
        }
        return files;
    }

    // Joins Count bytes, lowest first: 10 01 00 00 in hex is 0x0110, or 272. Bytes beyond the end
    // count as zero, so a cut-off field gives a smaller number instead of a read outside the
    // string. Count can be at most 8.
    static uint64_t readLE(const std::string &bytes, size_t at, int count) {
        uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            if (at + size_t(i) < bytes.size())
                value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    }

    void expectPinned(const std::string &name, const std::string &file) {
        // The digest is taken of the masked form, not of the file, so whatever writtenForm masks
        // can change without a new pin.
        const std::string form = writtenForm(file);
        const std::string digest =
            QCryptographicHash::hash(QByteArray::fromStdString(form), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
        const auto found = pinned.find(name);
        // A name without a pin fails just like a wrong digest, and the message has the layout that
        // pinnedDigests reads. Being an EXPECT, it lets a loop go on and report the other cases
        // too.
        EXPECT_TRUE(found != pinned.end() && found->second == digest) << "written now:\n"
                                                                      << digest << "  " << name;
    }

    TShowWriteOptions writeOptions() {
        // The options point at members of the fixture, the same ones loadShow fills, so a save
        // after a load writes the tracks and settings that were read. freshShow does not touch
        // them.
        TShowWriteOptions o;
        o.MusicTracks = &tracks;
        o.VoiceTracks = &voices;
        o.Settings = &settings;
        return o;
    }

    TDocumentResult loadShow(const std::string &file) {
        // Reading starts from a new container, so slide pointers held by the caller are no longer
        // valid after a load.
        freshShow();
        TShowReadOptions o;
        o.MusicTracks = &tracks;
        o.VoiceTracks = &voices;
        o.Settings = &settings;
        return LoadSlideShowFromFile(file, show, o);
    }

    // Opened and saved in place twice, as a user would: the second save writes the bytes of the
    // first. (The first may differ from the file it read: paths found again, media collected.)
    void expectRoundTrip(const std::string &name, const std::string &saved,
                         const std::function<void(const std::string &)> &save) {
        SCOPED_TRACE(name + ": read back and saved again");
        // forms[0] is what the first save wrote and forms[1] what the second wrote after reading
        // the first. Both go over the same file, so a caller must check its pin before the round
        // trip.
        std::string forms[2];
        for (std::string &form : forms) {
            // A failed load leaves only this function, so the calling test goes on with its next
            // case.
            ASSERT_TRUE(loadShow(saved));
            save(saved);
            form = writtenForm(saved);
        }
        EXPECT_TRUE(sameForm(forms[1], forms[0]));
    }
    void expectRoundTrip(const std::string &name, const std::string &saved) {
        expectRoundTrip(name, saved, [this](const std::string &file) {
            const TDocumentResult result = SaveSlideShowToFile(file, writeOptions());
            EXPECT_TRUE(result) << result.Error;
        });
    }

    // A show template written into Folder ("ShowTemplate.tmpfs"), with its photos as
    // placeholders.
    std::string saveShowTemplate(const std::string &folder) {
        // Folder must end in a slash, since the file name is simply appended to it below.
        fs::create_directories(folder);
        TBitmap32 cover;
        cover.SetSize(4, 4);
        const TDocumentResult saved = SaveShowTemplate(folder, &cover, true, writeOptions());
        // A failed save is reported here and the path is returned all the same.
        EXPECT_TRUE(saved) << saved.Error;
        return folder + "ShowTemplate.tmpfs";
    }

    void expectTemplateRoundTrip(const std::string &name, const std::string &saved) {
        // The file's own folder is handed back to saveShowTemplate, which puts its fixed file name
        // behind it. The save lands on the file just read only if that is named
        // "ShowTemplate.tmpfs".
        expectRoundTrip(name, saved, [this](const std::string &file) {
            saveShowTemplate(fs::path(file).parent_path().string() + "/");
        });
    }

    // One layer of the class with values of its own beside the defaults.
    std::unique_ptr<TLayer> layerOf(const std::string &className) {
        auto layer = CreateLayerByClassName(className);
        if (!layer)
            return nullptr;
        layer->UserName = "the " + className;
        layer->mGlobalAlpha = 0.75;
        layer->radius1 = 1.25;
        layer->mCenterPosX = 0.125f;
        layer->renderLevel = 2;
        animate(*layer);
        // Settings last: a text's texture gives its colour to every key frame.
        const TKindSettings settings = kindSettings();
        // The class name is the key and must match exactly. A class without an entry would keep
        // just the common values set above.
        const auto found = settings.find(className);
        if (found != settings.end())
            found->second(*layer);
        layer->createGeometry(true);
        // A fixed number, so that the form does not depend on how many layers were made before
        // this one.
        layer->ID = 1;
        return layer;
    }

    using TKindSettings = std::map<std::string, std::function<void(TLayer &)>>;
    TKindSettings kindSettings() {
        // Each cast is to a reference, so a factory that makes another class for a name throws
        // instead of going on with the wrong kind. The entries read show when they are called, not
        // when the map is built, so a fresh show must be in place by then.
        return {
            {"TZelLayerImage",
             [this](TLayer &l) {
                 auto &image = dynamic_cast<TZelLayerImage &>(l);
                 image.EffectsAndCropData.FileName = picture;
                 image.EffectsAndCropData.ImageAngle = 90; // a processed copy
                 image.EffectsAndCropData.UpdateCropFileName();
                 image.UpdateTexture(show, false, false);
                 image.GroupID = 4;
                 image.mReflection = true;
                 image.mReflectionAlpha = 0.3;
             }},
            {"TZelLayerBackground",
             [this](TLayer &l) {
                 auto &fill = dynamic_cast<TZelLayerBackground &>(l);
                 // Several kinds share BackgroundData, and the ways to fill it are spread over
                 // them: a gradient here, a photo on the ellipse, a texture on the shape, and a
                 // single colour with the type left at its default on others.
                 fill.BackgroundData.BackgroundType = btGradient;
                 fill.BackgroundData.GradientType = 2;
                 fill.BackgroundData.GradientColor1 = 0x123456;
                 fill.BackgroundData.GradientColor2 = 0x654321;
                 fill.UpdateTexture(show, false);
             }},
            {"TZelLayerRectangle",
             [this](TLayer &l) {
                 auto &shape = dynamic_cast<TZelLayerRectangle &>(l);
                 shape.BackgroundData.SingleColor = 0x336699;
                 shape.radius3 = 4.5;
                 shape.UpdateTexture(show, false);
             }},
            {"TZelLayerTriangle",
             [this](TLayer &l) {
                 auto &shape = dynamic_cast<TZelLayerTriangle &>(l);
                 shape.BackgroundData.SingleColor = 0x996633;
                 shape.UpdateTexture(show, false);
             }},
            {"TZelLayerEllipse",
             [this](TLayer &l) {
                 auto &shape = dynamic_cast<TZelLayerEllipse &>(l);
                 shape.BackgroundData.BackgroundType = btPhoto;
                 shape.BackgroundData.PhotoFile = picture;
                 shape.UpdateTexture(show, false);
             }},
            {"TZelLayerStar",
             [this](TLayer &l) {
                 auto &shape = dynamic_cast<TZelLayerStar &>(l);
                 shape.numPoints = 7;
                 shape.BackgroundData.SingleColor = 0x00FF80;
                 shape.UpdateTexture(show, false);
             }},
            {"TZelLayerShape",
             [this](TLayer &l) {
                 auto &shape = dynamic_cast<TZelLayerShape &>(l);
                 shape.BackgroundData.BackgroundType = btTexture;
                 shape.BackgroundData.TextureFile = picture;
                 shape.BackgroundData.TextureSize = 3;
                 shape.UpdateTexture(show, false);
             }},
            {"TZelLayerClipart",
             [this](TLayer &l) {
                 auto &clipart = dynamic_cast<TZelLayerClipart &>(l);
                 clipart.loadImage(picture, 0x2703, 0x2601, 0x2900, 0x1401);
                 clipart.setColor({0.5f, 0.25f, 1});
             }},
            {"TZelLayerText",
             [this](TLayer &l) {
                 auto &text = dynamic_cast<TZelLayerText &>(l);
                 text.TextData.SetText("Hello there");
                 text.TextData.SetFontHeight(40);
                 text.TextData.SetFillSolid(0xFF00FF00);
                 text.UpdateTexture(show, false);
             }},
            {"TZelLayer3DText",
             [this](TLayer &l) {
                 auto &solid = dynamic_cast<TZelLayer3DText &>(l);
                 // Needs at least one loaded font, since front() of an empty list is undefined.
                 solid.fFont = VectorFonts.Fonts.front().SimpleFont.Name;
                 solid.fText = "Solid";
                 solid.fItalic = true;
                 solid.fZ = 0.3f;
                 solid.fHigh = 3;
                 solid.BackgroundData.SingleColor = 0x4080C0;
                 solid.UpdateTexture(show, false);
             }},
            {"TLayerCamera", [](TLayer &l) { l.radius2 = 2.5; }},
            {"TLayerSnow",
             [this](TLayer &l) {
                 auto &snow = dynamic_cast<TLayerSnow &>(l);
                 // The settings are copied, changed and handed back whole through
                 // updateParameters, so those not named here keep their defaults.
                 TSnowSettings s = snow.Settings;
                 s._NumParticles = 77;
                 s._Size = 0.2f;
                 s._WindAngle = 12;
                 snow.updateParameters(s);
                 snow.loadImage(picture, 0x2703, 0x2601, 0x2900, 0x1401);
                 snow.mMaxRotVelocityNotVibr = 3.5f;
             }},
            {"TZelLayerParticles",
             [this](TLayer &l) {
                 auto &particles = dynamic_cast<TZelLayerParticles &>(l);
                 particles.mParticlesNum = 42;
                 particles.mProperties[2] = 0.25f;
                 particles.mDirectionAngle = 30;
                 particles.SpeedDispersion = 5;
                 particles.mMaskPath = picture;
                 particles.LastTextMask = "a text mask";
             }},
            {"TZelLayerAnimText",
             [this](TLayer &l) {
                 auto &anim = dynamic_cast<TZelLayerAnimText &>(l);
                 anim.mText = u"Wave";
                 anim.mBold = true;
                 anim.mStartTimeMode = 2;
                 anim.mStartTime = 0.5f;
                 anim.BackgroundData.SingleColor = 0x202080;
                 anim.UpdateTexture(show, false);
             }},
            {"TZelLayerSlide",
             [](TLayer &l) { dynamic_cast<TZelLayerSlide &>(l).mCurrentSlide = false; }},
            {"TZelLayerGIF", [](TLayer &l) { l.mCheckMask = true; }},
            {"TZelLayerSunlight",
             [this](TLayer &l) {
                 dynamic_cast<TZelLayerSunlight &>(l).ReplaceFileName(picture, show, false);
             }},
            {"TZelLayerVideo",
             [](TLayer &l) {
                 auto &video = dynamic_cast<TZelLayerVideo &>(l);
                 // The clip is taken from the source tree, so where its path is written it is
                 // masked as "{source}" and reads alike in any checkout.
                 video.ReplaceVideo(kSourceRoot + "/resources/Resources/DoubleClick.avi", true,
                                    false);
                 video.BeginPositionMode = 1;
                 video.mPovtor = true;
                 video.mSound = false;
             }},
        };
    }

    // A show of one slide per class, each slide holding its one layer.
    void showOfKinds(const std::vector<std::string> &classNames) {
        freshShow();
        // Leaves just the slides added below. With no class names the result is an empty show.
        show->Clear();
        for (const std::string &className : classNames) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 6.5;
            slide->mMode = em_CubicOut;
            // The layer is made after freshShow, as its texture calls take the show, and goes into
            // the slide before the show takes ownership of that slide.
            slide->Add(layerOf(className));
            show->AddSlide(std::move(slide));
        }
        // As the editor leaves them: clips and animated texts timed by their slide.
        UpdateLayerTimings(show);
    }

    // Leaves the animated text out when its library did not load. The test of single kinds reports
    // that case as a failure of its own.
    std::vector<std::string> kindsWithLibrary() const {
        std::vector<std::string> names;
        for (const char *name : kClassNames)
            if (textAnimation || std::string(name) != "TZelLayerAnimText")
                names.push_back(name);
        return names;
    }

    // Every class a document names, in the factory's order.
    static constexpr const char *kClassNames[] = {
        "TZelLayerImage",     "TZelLayerBackground", "TZelLayerRectangle", "TZelLayerTriangle",
        "TZelLayerEllipse",   "TZelLayerClipart",    "TZelLayerStar",      "TZelLayerShape",
        "TZelLayerText",      "TZelLayer3DText",     "TLayerCamera",       "TLayerSnow",
        "TZelLayerParticles", "TZelLayerAnimText",   "TZelLayerSlide",     "TZelLayerGIF",
        "TZelLayerSunlight",  "TZelLayerVideo"};

    TMediaFolders previousFolders;
    std::map<std::string, std::string> pinned;
    TTrackList tracks, voices;
    TSlideShowSettings settings;
};

TEST_F(LayerFileFormTest, EveryLayerKindIsWrittenAsPinned) {
    for (const char *className : kClassNames) {
        SCOPED_TRACE(className);
        if (std::string(className) == "TZelLayerAnimText" && !textAnimation) {
            // A missing library counts as a failure, not a skip, while the other kinds are still
            // checked.
            ADD_FAILURE() << "the text-animation library did not load";
            continue;
        }
        showOfKinds({className});
        const std::string saved = path(std::string(className) + ".qlvp");
        ASSERT_TRUE(SaveSlideShowToFile(saved, writeOptions()));
        expectPinned(std::string("kind ") + className, saved);
        expectRoundTrip(className, saved);
    }
}

TEST_F(LayerFileFormTest, EveryLayerKindIsWrittenAsPinnedIntoTemplates) {
    showOfKinds(kindsWithLibrary());
    const std::string showTemplate = saveShowTemplate(path("show-template") + "/");
    expectPinned("kinds as a show template", showTemplate);
    expectTemplateRoundTrip("kinds as a show template", showTemplate);

    // Called for the fresh seed and container only: the slide below is never added to the show.
    showOfKinds({});
    auto slide = std::make_unique<TSlide>();
    // Unlike the show template above, which has one slide per kind, this slide holds a layer of
    // every kind at once.
    for (const std::string &className : kindsWithLibrary())
        slide->Add(layerOf(className));
    const std::string slideFolder = path("slide-template") + "/";
    // The two strings are written out here rather than taken from the build or the day, so the
    // digest stays the same.
    ASSERT_TRUE(SaveSlideTemplate(0, slide.get(), slideFolder, nullptr, "11.0", "2024.01.01"));
    expectPinned("kinds as a slide template", slideFolder + "Template.tmpfs");
}

std::vector<std::string> filesNamed(const std::string &folder, const std::string &extension) {
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(entry.path().string());
    // A directory is walked in no fixed order. Sorting gives the same order of cases, and so the
    // same numbered target folders, in each run.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(LayerFileFormTest, EveryShippedTemplateIsWrittenAsPinned) {
    const std::string templates = kSourceRoot + "/resources/Templates/";
    const std::vector<std::string> files = filesNamed(templates, ".tmpfs");
    // Guards against a moved or emptied folder, with which the loop would check nothing and pass.
    // More templates are welcome, but each needs its own pin.
    ASSERT_GE(files.size(), 26u);
    int n = 0;
    for (const std::string &file : files) {
        const std::string name = "template " + file.substr(templates.size());
        SCOPED_TRACE(name);
        // Many templates have the same file name, so each is written into a numbered folder of its
        // own.
        const std::string target = path("template-" + std::to_string(n++)) + "/";
        // The file name alone decides the path: this one is read as a whole show, any other as a
        // single slide.
        if (fs::path(file).filename() == "ShowTemplate.tmpfs") {
            ASSERT_TRUE(loadShow(file));
            const std::string saved = saveShowTemplate(target);
            expectPinned(name, saved);
            expectTemplateRoundTrip(name, saved);
            continue;
        }
        freshShow();
        show->AddSlide(std::make_unique<TSlide>());
        // The show owns the slide after the move above, so it is fetched back as a plain pointer,
        // valid until the next fresh show.
        TSlide *slide = show->GetItems(0);
        // An empty template (the default slide) reads as no layer and is written as one.
        LoadTemplateSlide(show, slide, file, false, false, false, true);
        ASSERT_TRUE(SaveSlideTemplate(0, slide, target, nullptr, "11.0", "2024.01.01"));
        expectPinned(name, target + "Template.tmpfs");
        // The same slide as a project of its own, read back and written again.
        const std::string project = target + "slide.qlvp";
        // expectRoundTrip reads whole shows, so the slide goes through it as a project. The load
        // there replaces the show, and slide must not be used after it.
        ASSERT_TRUE(SaveSlideShowToFile(project, writeOptions()));
        expectRoundTrip(name, project);
    }
}

TEST_F(LayerFileFormTest, EveryTestShowIsWrittenAsPinned) {
    for (const std::string &file : filesNamed(KALVARIS_TEST_DATA_DIR, ".qlvp")) {
        const std::string name = "show " + fs::path(file).filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(loadShow(file));
        // The round trip saves over the file it reads, so it is given this copy and not the show
        // in the test data.
        const std::string saved = path(fs::path(file).filename().string());
        ASSERT_TRUE(SaveSlideShowToFile(saved, writeOptions()));
        expectPinned(name, saved);
        expectRoundTrip(name, saved);
    }
}

} // namespace
