#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <iterator>

#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectFile.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "project/TrackList.h"
#include "tests/project/ShowFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

std::string fileBytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ProjectDocumentTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        music = path("song.mp3");
        std::ofstream(music) << "not really sound";
    }

    // Two slides, a photo with two key frames, a text, a mask-less transition and one track.
    void buildShow() {
        show->Clear();
        for (int i = 0; i < 2; ++i)
            show->AddSlide(std::make_unique<TSlide>());
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = picture;
        image->UpdateTexture(show, true, false);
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

    TShowWriteOptions writeOptions() {
        TShowWriteOptions o;
        o.MusicTracks = &tracks;
        o.VoiceTracks = &voices;
        o.Settings = &settings;
        return o;
    }

    std::string treeOfShow() {
        TProjectFile file;
        SaveSlideShowToXML(&file, writeOptions());
        return file.SimploXML().AsString();
    }

    TDocumentResult load(const std::string &file, TTrackList *music = nullptr) {
        TShowReadOptions o;
        o.MusicTracks = music;
        o.Settings = &settings;
        return LoadSlideShowFromFile(file, show, o);
    }

    // A container holding the given XML text.
    std::string writeContainer(const std::string &name, const std::string &xml) {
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
    const std::string first = treeOfShow();
    const int firstId = show->GetItems(0)->ID;
    TTrackList read;
    ASSERT_TRUE(load(target, &read));
    ASSERT_EQ(show->Count(), 2);
    EXPECT_EQ(show->GetItems(0)->Count(), 1);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetItem(0)->CutEnd, 90000);
    EXPECT_EQ(read.Volume, 60);
    tracks.Assign(&read);
    // Slide ids are never read back: the show numbers the slides it is given.
    for (int i = 0; i < show->Count(); ++i)
        show->GetItems(i)->ID = firstId + i;
    const std::string second = treeOfShow();
    // Only "LastPath" may differ: the reader sets it to the project's folder.
    auto withoutLastPath = [](std::string text) {
        const auto from = text.find("<LastPath>");
        const auto to = text.find("</LastPath>");
        return from == std::string::npos ? text : text.erase(from, to - from);
    };
    EXPECT_EQ(withoutLastPath(second), withoutLastPath(first));
    EXPECT_FALSE(std::filesystem::exists(path("show.qlvp.tmp")));
}

TEST_F(ProjectDocumentTest, DocumentsWithMissingPartsOrForeignRoots) {
    const std::string head = std::string(TSimploXML::Declaration);
    const std::string slide = "<LayerCount>0</LayerCount>";
    struct Case {
        const char *name;
        std::string xml;
        int slides;
    };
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
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
        damaged.push_back(bytes.substr(0, cut));
    std::string noise(bytes.size(), '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(Random(256));
    damaged.push_back(noise);
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string file = path("bad.qlvp");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged[i];
        const TDocumentResult result = load(file);
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error.find("bad.qlvp"), std::string::npos) << result.Error;
        EXPECT_GE(show->Count(), 1);
    }
}

TEST_F(ProjectDocumentTest, FailedSaveKeepsTheOldProject) {
    buildShow();
    const std::string target = path("show.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project";
    TDocumentResult result;
    {
        const FileSizeLimit limit(64);
        result = SaveSlideShowToFile(target, writeOptions());
    }
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(fileBytes(target), "the old project");
}

TEST_F(ProjectDocumentTest, TemporaryNamesAvoidExistingFiles) {
    const std::string target = path("show.qlvp");
    EXPECT_EQ(ProjectTempFileName(target), path("show.qlvp.tmp"));
    std::ofstream(path("show.qlvp.tmp")) << "older";
    EXPECT_EQ(ProjectTempFileName(target), path("show_0.qlvp.tmp"));
    ASSERT_TRUE(SaveSlideShowToFile(target, writeOptions()));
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
    progress.OnProgress = [&](double done) { cancel = done >= 0.5; };
    TShowReadOptions o;
    o.Progress = &progress;
    EXPECT_FALSE(LoadSlideShowFromFile(target, show, o));
    EXPECT_EQ(show->Count(), 1);
}

TEST_F(ProjectDocumentTest, ClearingGivesOneEmptySlideIn16To9) {
    buildShow();
    show->SetAspect(0);
    ASSERT_TRUE(ClearSlideContainer(nullptr));
    EXPECT_EQ(show->Count(), 1);
    EXPECT_EQ(show->GetItems(0)->Count(), 0);
    EXPECT_EQ(show->GetAspectType(), 2);
    EXPECT_TRUE(GetLastPath().empty());
}

} // namespace
