// The selected effect template in the main preview (its picture, the play button of animated
// templates and the hint to press it) and the template opened in the slide editor on a
// temporary slide, after which the show, its undo history and the modified flag are as before.

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include <filesystem>

#include "core/ProjectFile.h"
#include "editor/storyboard/SlideTemplateFile.h"
#include "engine/show/KeyFrames.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks what a selected effect template does to the main preview and to the show when it is
// opened in the slide editor. SetUp writes a still and an animated template and replaces the
// fixture's effects object with one that steers a preview label, a play button and a hint. The
// tests set SelectedTemplate, then call OnSelectPreview or EditEffect. The slide editor is
// replaced by the OnRunSlideEditor callback, which can look at the show while the editor would be
// open and whose return value decides what EditEffect reports.
class EffectPreviewTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        if (!storyboard_test::TextureCachesReady())
            GTEST_SKIP() << "no off-screen OpenGL context";
        // The picture that the temporary slide shows in place of the template's photo. It lies
        // under the same program folder that is handed to TActionsEffects below.
        sample = path("program") + "/Resources/Effects.jpg";
        fs::create_directories(fs::path(sample).parent_path());
        storyboard_test::WritePicture(sample, 32, 24, Qt::yellow);
        storyboard_test::WritePicture(path("a.png"), 64, 48, Qt::red);
        still = makeTemplate("Still", false);
        moving = makeTemplate("Moving", true);
        preview = std::make_unique<QLabel>();
        preview->resize(200, 150);
        // The button and the hint are children of the label, which deletes them, so the fixture
        // keeps plain pointers to them.
        play = new QToolButton(preview.get());
        hint = new QWidget(preview.get());
        // The effects again, now steering the preview.
        TEffectsControls controls;
        controls.TimeLine = strip;
        controls.PreviewImage = preview.get();
        controls.ButtonPlayTemplate = play;
        controls.PanelHintAnimation = hint;
        effects = std::make_unique<TActionsEffects>(effectsHost, sb, project, *transitions,
                                                    controls, path("program") + "/");
        // The assignment above destroys the object that effects held before, so host has to get
        // the address of the new one.
        host.Effects = effects.get();
    }
    // A template of one placeholder photo; Animated gives it a second key frame.
    std::string makeTemplate(const std::string &name, bool Animated) {
        // Both kinds of template get the same picture and photo, so the second key frame is the
        // one difference that can decide about the play button. The returned path is what the
        // tests put into SelectedTemplate.
        const std::string folder = path("program") + "/Templates/Effects/Category 1/" + name + "/";
        fs::create_directories(folder);
        storyboard_test::WritePicture(folder + "Preview.jpg", 40, 30, Qt::gray);
        TSlide effect;
        auto *photo = dynamic_cast<TZelLayerImage *>(
            AddImageLayer(0, &effect, path("a.png"), fpmFit, nullptr, 1));
        EXPECT_TRUE(photo);
        photo->GroupID = 1;
        if (Animated) {
            // The new key frame starts as a copy of the photo's first one and differs in its time.
            // The time is set before the key frame is handed over, because key must not be used
            // after the move.
            auto key = std::make_unique<TKeyFrame>();
            key->Assign(photo->mKeyFrames.GetItems(0), false);
            key->time = 1;
            photo->mKeyFrames.AddWithSort(std::move(key));
        }
        WriteSlideTemplate(effect, folder + "Template.tmpfs");
        return folder + "Template.tmpfs";
    }

    std::string sample, still, moving;
    std::unique_ptr<QLabel> preview; // the play button and the hint lie on it
    QToolButton *play = nullptr;
    QWidget *hint = nullptr;
};

TEST_F(EffectPreviewTest, AnimatedTemplatesShowThePlayButtonAndTheHintUntilItWasUsed) {
    // Ends any run of the editor with 2, the result that counts as closing without applying.
    effectsHost.OnRunSlideEditor = [](const std::string &, bool) { return 2; };
    // The button depends on the template alone, the hint also on the button's "uses" property: the
    // animated template shows both at 0 uses and the button alone at 3.
    struct Case {
        std::string *file;
        int uses;
        bool playShown, hintShown;
    } cases[] = {{&still, 0, false, false}, {&moving, 0, true, true}, {&moving, 3, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(*c.file + " after " + std::to_string(c.uses) + " uses");
        // Without this, the picture left by the previous case could satisfy the pixmap check.
        preview->clear();
        play->setProperty("uses", c.uses);
        effects->SelectedTemplate = *c.file;
        effects->OnSelectPreview();
        EXPECT_FALSE(preview->pixmap().isNull()) << "the template's picture";
        // The label itself is never shown, so isVisible() would be false for its children in each
        // case. isVisibleTo() tells whether they would appear along with it.
        EXPECT_EQ(play->isVisibleTo(preview.get()), c.playShown);
        EXPECT_EQ(hint->isVisibleTo(preview.get()), c.hintShown);
    }
    // A template without its picture clears the preview.
    fs::remove(fs::path(moving).parent_path() / "Preview.jpg");
    // SelectedTemplate still names the animated template from the last case, whose picture has
    // just been removed. Comparing with the count taken here leaves earlier clears out of the
    // check.
    const int cleared = host.Count("ClearImagePreview");
    effects->OnSelectPreview();
    EXPECT_EQ(host.Count("ClearImagePreview"), cleared + 1);
}

TEST_F(EffectPreviewTest, TheSlideEditorGetsATemporarySlideThatGoesAgain) {
    for (int slides : {0, 2}) { // the empty project's placeholder first, then a show
        SCOPED_TRACE(std::to_string(slides) + " slides before");
        makeShow(slides);
        // Cleared after the show is built, so that a flag found set at the end can come only from
        // EditEffect.
        project.SetModified(false);
        const int steps = undoSteps(), count = SlideContainer->Count();
        const std::vector<int> before = order();
        effects->SelectedTemplate = moving;
        int opened = 0;
        // The callback captures locals of this loop pass by reference. It is replaced further
        // down, before they go out of scope.
        effectsHost.OnRunSlideEditor = [&](const std::string &name, bool onlyPreview) {
            ++opened;
            EXPECT_EQ(name, moving);
            EXPECT_TRUE(onlyPreview);
            // The temporary slide is the last one in the container and has no cell. With two
            // slides before, the strip still counts 2 while the editor is open, so container and
            // strip differ until EditEffect returns.
            TSlide *temporary = SlideContainer->GetItems(SlideContainer->Count() - 1);
            EXPECT_EQ(strip->FrameList().Count(), slides) << "no cell for it";
            auto *photo = dynamic_cast<TZelLayerImage *>(temporary->GetItems(0));
            EXPECT_TRUE(photo && photo->EffectsAndCropData.FileName == sample)
                << "its placeholder shows the sample photo";
            // 10 makes EditEffect return true, while the 2 used below makes it return false. The
            // temporary slide has to go in both cases.
            return 10;
        };
        EXPECT_TRUE(effects->EditEffect(true));
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(SlideContainer->Count(), count);
        if (slides > 0) {
            EXPECT_EQ(order(), before);
        }
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_FALSE(project.IsModified());
        EXPECT_TRUE(paired());
        // An empty project must still count as empty afterwards, or the next file added would not
        // take the placeholder's place.
        EXPECT_EQ(sb.FirstSlideEmpty, slides == 0);
        // Closing the editor without applying gives false.
        effectsHost.OnRunSlideEditor = [](const std::string &, bool) { return 2; };
        EXPECT_FALSE(effects->EditEffect(true));
        EXPECT_EQ(SlideContainer->Count(), count);
    }
}

TEST_F(EffectPreviewTest, ATemplateOfAnotherKindIsNotOpened) {
    makeShow(1);
    const std::string foreign = path("program") + "/Foreign/Template.tmpfs";
    fs::create_directories(fs::path(foreign).parent_path());
    {
        // The inner block destroys the file object before EditEffect reads the same path.
        TProjectFile file;
        file.SetFileName(foreign);
        file.OpenFile(false);
        file.AddElementXML("kalvarisprotemplate", nullptr); // the name differs in case only
        file.FlushXML();
        file.CloseFile();
    }
    effects->SelectedTemplate = foreign;
    int opened = 0;
    // Counts the call and returns 10, the accepting result. A false from EditEffect can therefore
    // come only from refusing the template, not from the editor's answer.
    effectsHost.OnRunSlideEditor = [&opened](const std::string &, bool) { return ++opened, 10; };
    EXPECT_FALSE(effects->EditEffect(false));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_TRUE(paired());
}

} // namespace
