// Projects whose texts, photo names and photo filters hold markup characters or the writers' own
// escapes, written as the editor saves them: the video maker loads each into its window and
// gives every text, name and filter back as it was.

#include "QlvFormFixture.h"
#include "videomaker/app/ProjectLoad.h"

#include "tests/support/MarkupTexts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class MarkupTextsLoad : public QlvFormFixture {};

TEST_F(MarkupTextsLoad, EveryTextFilterAndNameComesBack) {
    for (size_t i = 0; i < MarkupTexts().size(); ++i) {
        const std::string &text = MarkupTexts()[i];
        SCOPED_TRACE(text);
        const std::string caseFolder = path("case" + std::to_string(i));
        std::filesystem::create_directories(caseFolder);
        const TMarkupSlide wanted = PutMarkupSlide(caseFolder, text, int(i));
        TTrackList music, voice;
        TSlideShowSettings settings;
        TShowWriteOptions options;
        options.MusicTracks = &music;
        options.VoiceTracks = &voice;
        options.Settings = &settings;
        const std::string project = caseFolder + "/show.qlvp";
        const TDocumentResult saved = SaveSlideShowToFile(project, options);
        ASSERT_TRUE(saved.Ok) << saved.Error;

        ASSERT_TRUE(MakeForm().empty());
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(project, loaded, error)) << error;
        form->SetShow(loaded.ProjectName, loaded.ShowPart, loaded.AspectType);
        EXPECT_EQ(MarkupSlideOfShow(), wanted);
        EXPECT_EQ(SlideContainer->Count(), 1);
    }
}

} // namespace
