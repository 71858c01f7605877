/*
 * Saves and loads whole slide shows through real files and checks both the written text and what
 * remains on disk when something goes wrong. The fixture builds a small show and hands its track
 * lists and settings to writer and reader, while the free helpers spell out the expected XML piece
 * by piece. The first tests cover the round trip, the exact text and damaged input. Those after
 * them cover refused saves, modes, owners, links and temporary names, and the last ones cover
 * cancelling, the number of photo reads and clearing. Slides live in the fixture's show, so a load
 * replaces what a test built before it.
 */
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ProjectFile.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "project/TrackList.h"
#include "tests/project/ShowFixture.h"
#include "tests/support/FileOpenCounter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Unprivileged.h"

namespace {

// A file that cannot be opened gives an empty string and no error. Comparing with the old text for
// equality therefore also proves that the file exists, while a check for inequality alone does
// not.
std::string fileBytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a kind's own writer puts inside an element (the kind's data has its own tests).
std::string writtenInside(const std::function<void(TProjectFile &, TElementDocXML *)> &write) {
    // Writes under a throwaway root "R" and cuts off the declaration with the opening tag in front
    // and the closing tag behind. This relies on the tree being printed without white space
    // between those parts.
    TProjectFile file;
    write(file, file.SimploXML().CreateRoot("R"));
    const std::string text = file.SimploXML().AsString();
    const std::string open = std::string(TSimploXML::Declaration) + "<R>";
    return text.substr(open.size(), text.size() - open.size() - std::string("</R>").size());
}

// The content goes in unescaped so that calls can be nested. Text with special characters must be
// passed in already escaped, as "a &lt; b" is below.
std::string el(const std::string &name, const std::string &content) {
    return "<" + name + ">" + content + "</" + name + ">";
}

// The key-frame element with every animated value at v: colours of v are round(255 v) per
// channel.
std::string keyFrameElement(const std::string &v, const std::string &time, int64_t channel) {
    // The order of the names is part of the expectation, because the result is compared as one
    // string. A new animated value needs its name at the very place where the writer puts it.
    std::string keys;
    for (const char *name :
         {"an1", "an2", "an3", "tr1",   "tr2", "tr3", "sc1",   "sc2",   "sc3",   "al",   "alIm",
          "sh1", "sh2", "sh3", "shCon", "co",  "bo",  "mask1", "mask2", "mask3", "mask4"})
        keys += el(name, v);
    keys += el("time", time);
    for (const char *name : {"lght1", "lght2", "frm1", "frm2"})
        keys += el(name, v);
    // Channel 128 gives 128 x 16843009 = 2155905152, which is more than a signed 32-bit number
    // holds, hence the int64_t parameter. The three-byte colours below give 8421504. As all
    // channels are equal, this cannot reveal swapped channels.
    keys += el("shCol", std::to_string(channel << 24 | channel << 16 | channel << 8 | channel));
    const std::string rgb = std::to_string(channel | channel << 8 | channel << 16);
    return keys + el("conCol", rgb) + el("color", rgb) + el("colorZ", rgb);
}

// One mode for the whole animation, then 39 numbered modes, 0 to 38. The count is fixed here, so
// adding an animated value to the key frames means changing it too.
std::string easingModes(int anim, int each) {
    std::string keys = el("KeyFrameAnim", std::to_string(anim));
    for (int i = 0; i < 39; ++i)
        keys += el("KeyFrames.KeyFrameValue" + std::to_string(i), std::to_string(each));
    return keys;
}

// The placement waiting in a key frame. True is written as -1, and the scale parts are constant
// because setAllValues leaves every frame at a scale of 1 by 1.
std::string pendingPlacement(bool found, const char *l, const char *t, const char *r,
                             const char *b) {
    return el("FNPos", found ? "-1" : "0") + el("NPos1", l) + el("NPos2", t) + el("NPos3", r) +
           el("NPos4", b) + el("FNScale", "0") + el("FNSclX", "1") + el("FNSclY", "1");
}

void setAllValues(TKeyFrame &frame, double value, double time) {
    frame.KeyFrameValue.fill(value);
    frame.time = time;
    frame.NewScale = {1, 1};
}

// Gives the shared layer fields values that mostly differ from one another, so that two swapped
// keys show up. The fractions are exact in binary and print short, and the "<" in the name makes
// the writer escape it. Whatever changes here must change in commonKeys as well.
void setCommonFields(TLayerImage &layer, double z, int32_t level) {
    layer.z = z;
    layer.renderLevel = level;
    layer.mGlobalAlpha = 0.75;
    layer.mCheckMask = true;
    layer.blur = false;
    layer.alias = 2;
    layer.radius1 = 0.5, layer.radius2 = 1.5, layer.radius3 = 2.5;
    layer.numPoints = 4;
    layer.mOpaqueIndices = 6, layer.mOpaqueShadowIndices = 7;
    layer.mCenterPosX = 0.25f, layer.mCenterPosY = 0.75f;
    layer.UserName = "a < b";
    layer.Visible = true;
    layer.mRenderMode = 1, layer.mRenderModeEnabled = false;
    layer.mColor = {1, 0.5f, 0};
    layer.mWasCreate = true;
    layer.mReflection = false;
    layer.mReflectionAlpha = 0.25, layer.mReflectionGradient = -0.5;
}

// The text for a layer prepared by setCommonFields, in the writer's order, with true as -1 and
// false as 0. Bkgnd, Mask and FirstRender are not set there, so their values here are what an
// otherwise untouched layer writes.
std::string commonKeys(const TLayerImage &layer, const char *z, const char *level,
                       const char *className, const std::string &texture, const char *group) {
    return el("Id", std::to_string(layer.ID)) + el("Z", z) + el("Level", level) +
           el("Class", className) + el("GlAlpha", "0.75") + el("ChMask", "-1") + el("Blur", "0") +
           el("Alias", "2") + el("Radius1", "0.5") + el("Radius2", "1.5") + el("Radius3", "2.5") +
           el("NnumPoints", "4") + el("OpIndices", "6") + el("OpShIndices", "7") +
           el("CX", "0.25") + el("CY", "0.75") + el("UserName", "a &lt; b") + el("Visible", "-1") +
           el("RMI", "1") + el("RME", "0") +
           // picture keys: colour 255 + 256 x 128
           el("Texture", texture) + el("Bkgnd", "") + el("Mask", "") + el("Color", "33023") +
           el("WasCreate", "-1") + el("FirstRender", "0") + el("Ref", "0") +
           el("RefAlpha", "0.25") + el("RefGrad", "-0.5") + el("GroupID", group);
}

class ProjectDocumentTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the code below would go on with a fixture that is not ready.
        if (IsSkipped() || HasFailure())
            return;
        music = path("song.mp3");
        // The tests set the track's times by hand, so the content never has to be real sound.
        std::ofstream(music) << "not really sound";
    }

    // Two slides, a photo with two key frames, a text, a mask-less transition and one track.
    void buildShow() {
        show->Clear();
        for (int i = 0; i < 2; ++i)
            show->AddSlide(std::make_unique<TSlide>());
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = picture;
        // The file name has to be set first, because the texture is made from it.
        image->UpdateTexture(show, true, false);
        // A new layer already has key frame 0, so the added one is at index 1. Its time of 1 puts
        // it at a different moment from the first.
        image->mKeyFrames.Add(std::make_unique<TKeyFrame>());
        image->mKeyFrames.GetItems(1)->time = 1;
        show->GetItems(0)->Add(std::move(image));
        auto text = std::make_unique<TZelLayerText>();
        text->TextData.SetText("Hello");
        text->UpdateTexture(show, false);
        show->GetItems(1)->Add(std::move(text));
        show->GetItems(0)->mAnimation = saCircle;
        auto track = std::make_unique<TMusicTrack>(&tracks);
        track->FileName = music;
        track->Duration = 180000;
        track->CutEnd = 90000;
        track->SilenceDuration = 500;
        tracks.AddTrack(std::move(track));
        tracks.Volume = 60;
    }

    // The options hold pointers to the fixture's own lists and settings. A later change to those
    // is therefore seen by the next save, and the options must not outlive the fixture.
    TShowWriteOptions writeOptions() {
        TShowWriteOptions o;
        o.MusicTracks = &tracks;
        o.VoiceTracks = &voices;
        o.Settings = &settings;
        return o;
    }

    // Writes the tree in memory only, with the same options as a real save, so two states of the
    // show can be compared as text.
    std::string treeOfShow() {
        TProjectFile file;
        SaveSlideShowToXML(&file, writeOptions());
        return file.SimploXML().AsString();
    }

    // The parameter hides the member of the same name, which is the path of the sound file.
    // Without a list the tracks are not asked for. Settings are read into the same object that the
    // writer uses, so a following save shows what was loaded.
    TDocumentResult load(const std::string &file, TTrackList *music = nullptr) {
        TShowReadOptions o;
        o.MusicTracks = music;
        o.Settings = &settings;
        return LoadSlideShowFromFile(file, show, o);
    }

    // A container holding the given XML text.
    std::string writeContainer(const std::string &name, const std::string &xml) {
        // The name must be set before the container is opened, and the tree flushed before it is
        // closed. The parse result is not looked at, so the XML handed in has to be well formed.
        TProjectFile file;
        file.SimploXML().LoadFromString(xml);
        file.SetFileName(path(name));
        file.OpenFile(false);
        file.FlushXML();
        file.CloseFile();
        return path(name);
    }

    std::string music;
    TTrackList tracks, voices;
    TSlideShowSettings settings;
};

TEST_F(ProjectDocumentTest, ShowSurvivesSaveLoadSave) {
    buildShow();
    const std::string target = path("show.qlvp");
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    // The text and the first slide's id must be taken before the load, which replaces the slides
    // in the same show.
    const std::string first = treeOfShow();
    const int firstId = show->GetItems(0)->ID;
    TTrackList read;
    ASSERT_TRUE(load(target, &read));
    ASSERT_EQ(show->Count(), 2);
    EXPECT_EQ(show->GetItems(0)->Count(), 1);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetItem(0)->CutEnd, 90000);
    EXPECT_EQ(read.Volume, 60);
    // The write options point at the fixture's list, so the tracks just read are copied into it.
    // Otherwise the second text would describe the original tracks and prove nothing about reading
    // them.
    tracks.Assign(&read);
    // Slide ids are never read back: the show numbers the slides it is given.
    for (int i = 0; i < show->Count(); ++i)
        show->GetItems(i)->ID = firstId + i;
    const std::string second = treeOfShow();
    // Only "LastPath" may differ: the reader sets it to the project's folder.
    auto withoutLastPath = [](std::string text) {
        // Cuts from the opening tag up to the closing one, which stays behind in both texts and so
        // does not disturb the comparison. A text without the element comes back unchanged.
        const auto from = text.find("<LastPath>");
        const auto to = text.find("</LastPath>");
        return from == std::string::npos ? text : text.erase(from, to - from);
    };
    EXPECT_EQ(withoutLastPath(second), withoutLastPath(first));
    EXPECT_FALSE(std::filesystem::exists(path("show.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, WriterProducesTheDocumentedTextCharacterForCharacter) {
    show->Clear();
    for (int i = 0; i < 2; ++i)
        show->AddSlide(std::make_unique<TSlide>());
    TSlide *first = show->GetItems(0), *second = show->GetItems(1);
    first->mTimeLength = 4.5;
    first->mAnimationLength = 1.5;
    // The gradient transition is the one that carries a mask here, so TransitionMask is expected
    // in slide 0 and is absent from slide 1.
    first->mAnimation = saGradientMask;
    const std::string mask = path("mask.png");
    writePicture(mask, 8, 8);
    show->loadGradientMaskEx(first, mask);

    auto image = std::make_unique<TZelLayerImage>();
    image->EffectsAndCropData.FileName = picture;
    image->UpdateTexture(show, false, false);
    // Set after the texture update, so nothing the update does to these fields can reach the
    // expected text.
    setCommonFields(*image, -5, 100000);
    image->GroupID = 3;
    image->mKeyFrames.animation.mMode = em_Linear;
    // The animation's own mode and the modes of its values differ on purpose: linear is written as
    // 0 and bounce-in as 5. Mixing them up would break easingModes(0, 5).
    for (TAnimationValue &value : image->mKeyFrames.KeyFrameValue)
        value.mMode = em_BounceIn;
    image->mKeyFrames.Add(std::make_unique<TKeyFrame>());
    setAllValues(*image->mKeyFrames.GetItems(0), 0.5, 0);
    setAllValues(*image->mKeyFrames.GetItems(1), 0.25, 1);
    // Only the first of the two frames has a waiting placement, so one layer shows both forms: -1
    // with four edges, and 0 with zeros.
    image->mKeyFrames.GetItems(0)->IsFoundNewPosition = true;
    image->mKeyFrames.GetItems(0)->NewPosition = {0.125f, 0.25f, 0.875f, 0.75f};
    // Ownership moves to the slide on the next line and leaves image empty. This plain pointer
    // stays usable as long as the slide keeps the layer.
    TZelLayerImage *photo = image.get();
    first->Add(std::move(image));

    auto text = std::make_unique<TZelLayerText>();
    text->TextData.SetText("Hello");
    text->UpdateTexture(show, false);
    setCommonFields(*text, -4.5, 100001);
    text->mKeyFrames.animation.mMode = em_SineInOut;
    for (TAnimationValue &value : text->mKeyFrames.KeyFrameValue)
        value.mMode = em_SineInOut;
    setAllValues(*text->mKeyFrames.GetItems(0), 0.5, 0);
    TZelLayerText *caption = text.get();
    second->Add(std::move(text));

    auto track = std::make_unique<TMusicTrack>(&tracks);
    track->FileName = music;
    track->Duration = 180000;
    track->CutBegin = 1000;
    track->CutEnd = 90000;
    track->SilenceDuration = 500;
    tracks.AddTrack(std::move(track));
    tracks.Volume = 60;
    // Only the closing fade of the music list is changed. The voice list is left alone and must
    // show 3000 for the same key, so a writer that mixes the two lists is caught.
    tracks.FadersEnd = 2000;
    show->SetAspect(2);
    SetLastPath("/home/user/Shows/");

    TShowWriteOptions options = writeOptions();
    options.WithPreviews = false;
    // Without embedding, the mask and the music are expected as the plain paths on disk, which the
    // test already knows.
    options.EmbedFiles = false;
    TProjectFile file;
    ASSERT_TRUE(SaveSlideShowToXML(&file, options));

    // The fill, and likewise the transition fill and the crop data, is taken from its own writer.
    // This test therefore fixes where those parts stand in the document, not what is inside them.
    const std::string fill = writtenInside([&](TProjectFile &f, TElementDocXML *e) {
        settings.DefaultBackgroundData.SaveToXML(&f, e);
    });
    const std::string transitionFill = writtenInside([&](TProjectFile &f, TElementDocXML *e) {
        settings.DefaultBackgroundDataTrans.SaveToXML(&f, e);
    });
    const std::string cropData = writtenInside([&](TProjectFile &f, TElementDocXML *e) {
        photo->EffectsAndCropData.SaveToXML(&f, e, true);
    });
    const std::string photoTexture = TextureContainerGroups[0].getPath(photo->mTextureId);
    const std::string textTexture = TextureContainerGroups[0].getPath(caption->mTextureId);
    // Both names come from the same container the writer uses. An empty one could match an empty
    // key, so the test stops here if a layer has no texture.
    ASSERT_FALSE(photoTexture.empty());
    ASSERT_FALSE(textTexture.empty());
    const int64_t half = 128, quarter = 64; // 127.5 rounds to even, 63.75 to 64

    // Slide 1 keeps its default times, which is why 5 and 2 stand there against 4.5 and 1.5 in
    // slide 0. Paths are put in unescaped, so the test folder's name must hold no character that
    // XML would escape.
    const std::string expected =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + "<MontaryPRO>" +
        el("Settings", el("SaveFirstSlide", "0") + el("SaveLastSlide", "0") +
                           el("DefAnimMode", "0") + el("DefSecondKey", "80") + el("DefTime", "7") +
                           el("DefAnimTime", "2") + el("WatermarkData", "") + fill +
                           el("BgDataTrans", el("BgDataTransEnabled", "0") + transitionFill) +
                           el("LastPath", "/home/user/Shows/") + el("Aspect", "2") +
                           el("SlideCount", "2")) +
        el("Slide0",
           el("Ver", "3") + el("Id", std::to_string(first->ID)) + el("TimeLength", "4.5") +
               el("TransitionTime", "1.5") + el("Transition", "3") + el("IsEffectApply", "0") +
               el("EasingMode", "0") + el("CameraWithBg", "0") + el("LastBgData", "") +
               el("LastBgVideoData", "") + el("TransitionMask", mask) +
               el("TransitionSlidePath", "") + el("Audio", first->AudioParams.SaveToString()) +
               el("LayerCount", "1") +
               el("Layer0",
                  commonKeys(*photo, "-5", "100000", "TZelLayerImage", photoTexture, "3") +
                      cropData + el("KeyFrameCount", "2") + easingModes(0, 5) +
                      el("KeyFrame0", keyFrameElement("0.5", "0", half)) +
                      pendingPlacement(true, "0.125", "0.25", "0.875", "0.75") +
                      el("KeyFrame1", keyFrameElement("0.25", "1", quarter)) +
                      pendingPlacement(false, "0", "0", "0", "0"))) +
        el("Slide1",
           el("Ver", "3") + el("Id", std::to_string(second->ID)) + el("TimeLength", "5") +
               el("TransitionTime", "2") + el("Transition", "0") + el("IsEffectApply", "0") +
               el("EasingMode", "0") + el("CameraWithBg", "0") + el("LastBgData", "") +
               el("LastBgVideoData", "") + el("TransitionSlidePath", "") +
               el("Audio", second->AudioParams.SaveToString()) + el("LayerCount", "1") +
               el("Layer0",
                  commonKeys(*caption, "-4.5", "100001", "TZelLayerText", textTexture, "0") +
                      el("TextData", caption->TextData.SaveToString()) + el("KeyFrameCount", "1") +
                      easingModes(35, 35) + el("KeyFrame0", keyFrameElement("0.5", "0", half)) +
                      pendingPlacement(false, "0", "0", "0", "0"))) +
        el("Tracks", el("TrackCount", "1") + el("FA", "-1") + el("FS", "3000") + el("FE", "2000") +
                         el("Vol", "60") +
                         el("Track0", el("FN", music) + el("DR", "180000") + el("CB", "1000") +
                                          el("CE", "90000") + el("SD", "500"))) +
        el("Records", el("TrackCount", "0") + el("FA", "-1") + el("FS", "3000") + el("FE", "3000") +
                          el("Vol", "80")) +
        "</MontaryPRO>";
    // One comparison for the whole document: a moved key, an added space or another way of
    // printing a number fails it. Such a failure means that the saved format has changed.
    EXPECT_EQ(file.SimploXML().AsString(), expected);
}

TEST_F(ProjectDocumentTest, DocumentsWithMissingPartsOrForeignRoots) {
    const std::string head = std::string(TSimploXML::Declaration);
    const std::string slide = "<LayerCount>0</LayerCount>";
    struct Case {
        const char *name;
        std::string xml;
        int slides;
    };
    // A gap does not end the reading: with a count of 3 and slide 1 absent, slides 0 and 2 remain.
    // Without a count the one slide present is still found, and a root of another name is
    // accepted. The huge count comes with no slides at all and must end as a single slide.
    const std::vector<Case> cases = {
        {"slide 1 missing",
         head +
             "<MontaryPRO><Settings><SlideCount>3</SlideCount></Settings>"
             "<Slide0>" +
             slide + "</Slide0><Slide2>" + slide + "</Slide2></MontaryPRO>",
         2},
        {"no settings", head + "<MontaryPRO><Slide0>" + slide + "</Slide0></MontaryPRO>", 1},
        {"foreign root",
         head + "<Other><Settings><SlideCount>2</SlideCount></Settings><Slide0>" + slide +
             "</Slide0><Slide1>" + slide + "</Slide1></Other>",
         2},
        {"huge count",
         head + "<MontaryPRO><Settings><SlideCount>999999999</SlideCount>"
                "</Settings></MontaryPRO>",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse one file name, and each load has to replace the slides left by the case
        // before.
        EXPECT_TRUE(load(writeContainer("case.qlvp", c.xml)));
        EXPECT_EQ(show->Count(), c.slides);
    }
}

TEST_F(ProjectDocumentTest, DamagedProjectsFailWithAMessageAndOneEmptySlide) {
    buildShow();
    const std::string good = path("good.qlvp");
    ASSERT_TRUE(SaveSlideShowToFile(good, writeOptions()));
    const std::string bytes = fileBytes(good);
    std::vector<std::string> damaged;
    // The cuts leave nothing, three bytes, half of the project, and all but its last byte. The
    // last one is the hardest to notice, as almost everything is still there.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
        damaged.push_back(bytes.substr(0, cut));
    std::string noise(bytes.size(), '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(Random(256));
    damaged.push_back(noise);
    for (size_t i = 0; i < damaged.size(); ++i) {
        // Traces 0 to 3 are the cut projects in the order above, and 4 is the noise of the same
        // length as the good one.
        SCOPED_TRACE(i);
        const std::string file = path("bad.qlvp");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged[i];
        const TDocumentResult result = load(file);
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error.find("bad.qlvp"), std::string::npos) << result.Error;
        // A show without slides must never be left behind, even when nothing could be read.
        EXPECT_GE(show->Count(), 1);
    }
}

TEST_F(ProjectDocumentTest, FailedSaveKeepsTheOldProject) {
    buildShow();
    const std::string target = path("show.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project";
    TDocumentResult result;
    {
        // The limit lives only in this block, so it is lifted before the checks read the file
        // again. The result is declared outside for the same reason.
        const FileSizeLimit limit(64);
        result = SaveSlideShowToFile(target, writeOptions());
    }
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(fileBytes(target), "the old project");
}

TEST_F(ProjectDocumentTest, SaveIntoAReadOnlyFolderKeepsTheOldProject) {
    buildShow();
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directories(locked);
    const std::string target = (locked / "show.qlvp").string();
    std::ofstream(target, std::ios::binary) << "the old project";
    // The folder is handed over before its write permission is taken away, so that the refusal
    // comes from the permissions and not from a foreign owner.
    HandToUnprivileged(folder);
    using std::filesystem::perms;
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec);
    // A failing ASSERT leaves the test early. The destructor gives the permissions back on that
    // path too, so the folder can still be emptied afterwards.
    struct Unlock {
        std::filesystem::path path;
        ~Unlock() { std::filesystem::permissions(path, perms::owner_all); }
    } unlock{locked};
    // Root writes into any folder: the save runs as a user the permissions hold.
    const std::optional<int> refused = RunUnprivileged([&] {
        const TDocumentResult result = SaveSlideShowToFile(target, writeOptions());
        // Gives 1 only if the save was refused and the message names the project. No value at all
        // means that the user could not be changed, which the ASSERT below keeps apart from a
        // wrong result.
        return !result.Ok && result.Error.find("show.qlvp") != std::string::npos ? 1 : 0;
    });
    ASSERT_TRUE(refused.has_value()) << "cannot run as a user without privileges";
    EXPECT_EQ(*refused, 1);
    EXPECT_EQ(fileBytes(target), "the old project");
}

TEST_F(ProjectDocumentTest, WriteProtectedProjectIsRefusedAsReadOnly) {
    buildShow();
    const std::string target = path("show.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project";
    HandToUnprivileged(folder);
    using std::filesystem::perms;
    std::filesystem::permissions(target, perms::owner_read | perms::group_read);
    // The folder is writable: only the file's protection stops the rename.
    const std::optional<int> failure = RunUnprivileged([&] {
        const TDocumentResult result = SaveSlideShowToFile(target, writeOptions());
        // The value 99 stands for a save that went through. Otherwise the kind of failure is
        // worked out from the message text, so rewording a message can break this.
        return result.Ok ? 99 : int(SaveFailureOf(result.Error));
    });
    ASSERT_TRUE(failure.has_value()) << "cannot run as a user without privileges";
    EXPECT_EQ(*failure, int(TSaveFailure::ReadOnly));
    EXPECT_EQ(fileBytes(target), "the old project");
    // The save must not loosen the protection in passing, even though it was refused in the end.
    EXPECT_EQ(std::filesystem::status(target).permissions(), perms::owner_read | perms::group_read);
    EXPECT_FALSE(std::filesystem::exists(path("show.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, SaveKeepsTheModeOfTheProject) {
    buildShow();
    using std::filesystem::perms;
    for (const perms mode : {perms::owner_read | perms::owner_write,
                             perms::owner_read | perms::owner_write | perms::group_read,
                             perms::owner_read | perms::owner_write | perms::group_read |
                                 perms::group_write | perms::others_read}) {
        // The trace prints the mode in decimal: 384 is 0600, 416 is 0640 and 436 is 0664.
        SCOPED_TRACE(int(mode));
        const std::string target = path("show.qlvp");
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "the old project";
        // Set explicitly, because the mode of a newly made file depends on the umask. Each mode
        // lets the owner write, so the next round can overwrite the file.
        std::filesystem::permissions(target, mode);
        const TDocumentResult result = SaveSlideShowToFile(target, writeOptions());
        ASSERT_TRUE(result.Ok) << result.Error;
        EXPECT_NE(fileBytes(target), "the old project");
        EXPECT_EQ(std::filesystem::status(target).permissions(), mode);
    }
}

TEST_F(ProjectDocumentTest, SaveKeepsTheOwnerOfTheProject) {
    const auto user = UnprivilegedUser();
    // Giving a file to another user takes root, and there must be such a user to give it to.
    if (::geteuid() != 0 || !user)
        GTEST_SKIP() << "only root may save a file that another user owns";
    buildShow();
    const std::string target = path("show.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project";
    ASSERT_EQ(::chown(target.c_str(), user->first, user->second), 0);
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // A file newly made by root would belong to root, so replacing the project must carry over
    // both its user and its group.
    EXPECT_EQ(st.st_uid, user->first);
    EXPECT_EQ(st.st_gid, user->second);
}

TEST_F(ProjectDocumentTest, SavingThroughALinkWritesTheFileItLeadsTo) {
    buildShow();
    const std::filesystem::path real = folder / "real";
    std::filesystem::create_directories(real);
    const std::string target = (real / "show.qlvp").string();
    std::ofstream(target, std::ios::binary) << "the old project";
    // A link to a link: both are followed.
    std::filesystem::create_symlink(target, path("middle.qlvp"));
    // This link is relative and is resolved from the folder it lies in, while the one it leads to
    // holds a full path. Both kinds must work.
    std::filesystem::create_symlink("middle.qlvp", path("link.qlvp"));
    const TDocumentResult result = SaveSlideShowToFile(path("link.qlvp"), writeOptions());
    ASSERT_TRUE(result.Ok) << result.Error;
    // A rename onto the link's own name would put a plain file in its place and leave the real
    // project old.
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.qlvp")));
    EXPECT_TRUE(std::filesystem::is_symlink(path("middle.qlvp")));
    EXPECT_NE(fileBytes(target), "the old project");
    EXPECT_TRUE(load(path("link.qlvp")));
    EXPECT_EQ(show->Count(), 2);
    // Both folders are searched, since a temporary could be left beside the link as well as beside
    // the real file.
    for (const std::filesystem::path &place : {folder, real})
        for (const auto &entry : std::filesystem::directory_iterator(place))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ProjectDocumentTest, SavingAFileOfSeveralNamesKeepsThemOneFile) {
    buildShow();
    const std::string target = path("show.qlvp"), other = path("other name.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project, longer than nothing at all";
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write);
    std::filesystem::create_hard_link(target, other);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const TDocumentResult result = SaveSlideShowToFile(target, writeOptions());
    ASSERT_TRUE(result.Ok) << result.Error;
    struct stat after {
    }, otherAfter{};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    ASSERT_EQ(::stat(other.c_str(), &otherAfter), 0);
    // The same file under both names, with the new version and its mode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A rename would give the target a new inode and leave the other name on the old version.
    // Equal inodes and a link count of 2 show that the content was renewed inside the existing
    // file.
    EXPECT_EQ(otherAfter.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    // The mask drops the file type bits and leaves the permissions, 0600 as set above.
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(fileBytes(other), fileBytes(target));
    EXPECT_TRUE(load(other));
    EXPECT_EQ(show->Count(), 2);
    // Neither the temporary nor the kept new version is left beside it.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(name.find("new version"), std::string::npos) << name;
    }
}

// Files named as a save's temporaries that this run did not make (an earlier run's, the user's
// own) are never taken by a save or an open: the save writes beside them under a free name.
TEST_F(ProjectDocumentTest, SaveAndOpenLeaveTemporariesTheyDidNotMake) {
    buildShow();
    const std::string target = path("show.qlvp");
    // The first two are the names a save tries first, and show_12 leaves a gap after them. The
    // last two only resemble such names, one by another project and one by a suffix that is no
    // number.
    const std::vector<std::string> names = {"show.qlvp.tmp", "show_0.qlvp.tmp", "show_12.qlvp.tmp",
                                            "other.qlvp.tmp", "show_x.qlvp.tmp"};
    for (const std::string &name : names)
        std::ofstream(path(name), std::ios::binary) << "a whole project of an earlier save";
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    EXPECT_TRUE(load(target));
    EXPECT_EQ(show->Count(), 2);
    for (const std::string &name : names)
        EXPECT_EQ(fileBytes(path(name)), "a whole project of an earlier save") << name;
    // With the plain name and number 0 taken, 1 is the next free one. The save must have cleared
    // away whatever it made there.
    EXPECT_FALSE(std::filesystem::exists(path("show_1.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, ShortWriteOnAFullDiskIsToldAsAFullDisk) {
    // Room for part of the project: the system writes what fits, then refuses the rest.
    const FullDisk disk(folder / "full", 4096);
    // Checked before the show is built, because mounting needs rights that an ordinary test run
    // often lacks.
    if (!disk.Ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    buildShow();
    const std::string target = disk.Path("show.qlvp");
    const TDocumentResult result = SaveSlideShowToFile(target, writeOptions());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(SaveFailureOf(result.Error), TSaveFailure::DiskFull) << result.Error;
    // There was no project before, so a part of one must not appear under its name, and the
    // temporary must not go on filling the disk.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(disk.Path("show.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, TemporaryNamesAvoidExistingFiles) {
    const std::string target = path("show.qlvp");
    // Asking for a name creates nothing, so the plain one stays on offer until a file really
    // stands there. Numbering then starts at 0.
    EXPECT_EQ(ProjectTempFileName(target), path("show.qlvp.tmp"));
    std::ofstream(path("show.qlvp.tmp")) << "older";
    EXPECT_EQ(ProjectTempFileName(target), path("show_0.qlvp.tmp"));
    // A temporary file another save still writes (and holds) is left alone.
    const int held = ::open(path("show.qlvp.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file, not to the process, so it also holds against
    // another open made by the save in this same process. A descriptor opened for reading is
    // enough for an exclusive lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    ::close(held);
    EXPECT_EQ(fileBytes(path("show.qlvp.tmp")), "older");
    EXPECT_FALSE(std::filesystem::exists(path("show_0.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, CancelledLoadKeepsTheSlidesReadSoFar) {
    buildShow();
    const std::string target = path("show.qlvp");
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    std::atomic<bool> cancel{false};
    TLoadProgress progress;
    progress.Cancel = &cancel;
    // Raises the flag from inside the reader's own progress call once half is done. Of the two
    // slides, the first has been read by then and is kept.
    progress.OnProgress = [&](double done) { cancel = done >= 0.5; };
    TShowReadOptions o;
    o.Progress = &progress;
    // The load reports failure although it leaves a usable slide, so a caller cannot take false to
    // mean that the show is empty.
    EXPECT_FALSE(LoadSlideShowFromFile(target, show, o));
    EXPECT_EQ(show->Count(), 1);
}

// Both render contexts and the crop measure each photo of a large show; opening it reads each
// photo's header once. A photo cut short in its header is still the placeholder, one cut short in
// its body still has its size.
TEST_F(ProjectDocumentTest, OpeningReadsEachPhotoOnce) {
    const std::string whole = path("whole.jpg"), cutHeader = path("cut-header.jpg"),
                      cutBody = path("cut-body.jpg");
    const std::vector<uint8_t> jpeg =
        platform::imaging::encodeJpeg(TBitmap32(64, 48, Color32(200, 120, 40)), 90);
    platform::imaging::writeFileAtomically(whole, jpeg);
    // The two cuts differ in what survives: 100 bytes end within the header, before the size can
    // be read, while losing the last 40 bytes only harms the picture data.
    platform::imaging::writeFileAtomically(cutHeader, std::span(jpeg).first(100));
    platform::imaging::writeFileAtomically(cutBody, std::span(jpeg).first(jpeg.size() - 40));
    // The first photo on two slides, as a show that repeats one picture.
    const std::vector<std::string> photos = {whole, picture, whole, cutHeader, cutBody};
    show->Clear();
    for (const std::string &photo : photos) {
        show->AddSlide(std::make_unique<TSlide>());
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = photo;
        image->UpdateTexture(show, true, false);
        show->GetItems(show->Count() - 1)->Add(std::move(image));
    }
    const auto layerSizes = [this] {
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (int i = 0; i < show->Count(); ++i)
            for (int j = 0; j < show->GetItems(i)->Count(); ++j)
                sizes.emplace_back(show->GetItems(i)->GetItems(j)->mWidth,
                                   show->GetItems(i)->GetItems(j)->mHeight);
        return sizes;
    };
    // Sizes as measured when the layers were built, kept to show that a save and a load do not
    // change them.
    const auto before = layerSizes();
    const std::string target = path("show.qlvp");
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
    // Made after the save, so that whatever the save opens stays out of the count.
    FileOpenCounter counter({whole, picture, cutHeader, cutBody});
    ASSERT_TRUE(counter.watching());
    counter.opens();
    ASSERT_TRUE(load(target));
    // Five layers but four files: the whole photo is on two slides and must still be opened only
    // once. The cut ones must not be tried a second time either.
    for (const auto &[file, opened] : counter.opens())
        EXPECT_EQ(opened, 1) << file;
    ASSERT_EQ(show->Count(), int(photos.size()));
    const platform::imaging::ImageInfo placeholder = platform::imaging::probeFile(NoImagePath());
    // In slide order, with the fixture's own 8 x 6 picture second. The photo cut in its header
    // takes the placeholder's size, and the one cut in its body keeps 64 x 48.
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {64, 48},
        {8, 6},
        {64, 48},
        {uint32_t(placeholder.width), uint32_t(placeholder.height)},
        {64, 48}};
    EXPECT_EQ(layerSizes(), before);
    EXPECT_EQ(layerSizes(), std::vector(std::begin(sizes), std::end(sizes)));
}

TEST_F(ProjectDocumentTest, ClearingGivesOneEmptySlideIn16To9) {
    buildShow();
    // Moves the show away from 16 to 9 first, so the 2 expected below can only come from the
    // clearing.
    show->SetAspect(0);
    ASSERT_TRUE(ClearSlideContainer(nullptr));
    EXPECT_EQ(show->Count(), 1);
    EXPECT_EQ(show->GetItems(0)->Count(), 0);
    EXPECT_EQ(show->GetAspectType(), 2);
    // The remembered folder belongs to the project just dropped, so it has to go with it.
    EXPECT_TRUE(GetLastPath().empty());
}

} // namespace
