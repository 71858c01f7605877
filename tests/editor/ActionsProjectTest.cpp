// The project actions over the project document routines: a show saved and read back, and files
// that cannot be read or written leave the show and the project as they were.

#include "editor/ActionsProject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "tests/support/ScratchFolder.h"

namespace {

class ActionsProjectTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (!SlideContainer)
            SlideContainer = std::make_unique<TSlideContainer>();
        project.Initialize();
        project.NewProject();
    }
    void addSlides(int count) {
        SlideContainer->beginLock();
        for (int i = 0; i < count; ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 3 + i;
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->endLock();
    }
    TActionsProject project;
};

} // namespace

TEST_F(ActionsProjectTest, SavedShowIsReadBack) {
    addSlides(2);
    const std::string file = path("show.qlvp");
    project.AskSaveFileName = [&] { return file; };
    project.Modified = true;
    ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(project.ProjectFileName, file);

    project.NewProject();
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_TRUE(project.ProjectFileName.empty());
    ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
    EXPECT_EQ(project.ProjectFileName, file);
    ASSERT_EQ(SlideContainer->Count(), 3);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(2)->mTimeLength, 4);
}

TEST_F(ActionsProjectTest, UnreadableAndUnwritableFilesChangeNothing) {
    addSlides(1);
    std::ofstream(path("broken.qlvp")) << "not a project";
    project.ProjectFileName = path("kept.qlvp");
    EXPECT_FALSE(project.LoadProject(path("broken.qlvp"), false, false));
    EXPECT_FALSE(project.LastError.empty());
    EXPECT_EQ(project.ProjectFileName, path("kept.qlvp"));
    EXPECT_GE(SlideContainer->Count(), 1);

    project.AskSaveFileName = [&] { return path("no/such/folder/show.qlvp"); };
    project.Modified = true;
    EXPECT_FALSE(project.SaveProject(true, false));
    EXPECT_FALSE(project.LastError.empty());
    EXPECT_TRUE(project.Modified);
    EXPECT_EQ(project.ProjectFileName, path("kept.qlvp"));
}
