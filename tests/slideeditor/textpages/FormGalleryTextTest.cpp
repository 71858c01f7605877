/*
 * Drives the text style gallery on a scratch resources folder, first directly and then through the
 * routines that show it to the user. For the latter, the dialogs.OnExec hook takes the place of
 * the modal loop: it gets the dialog, points it at the scratch folder, presses OK or cancels, and
 * returns the result code. The hook must therefore be installed by chooseFirst before the routine
 * is called. What it saw stays in shownTab and okCaption, and the assertions read it after the
 * call.
 */
#include "tests/slideeditor/EditorWindowFixture.h"

#include "layers/ZelOpenGLLayers.h"
#include "core/ZelFormUtils.h"
#include "widgets/ThumbnailView.h"
#include "slideeditor/textpages/FormGalleryText.h"
#include "slideeditor/textpages/TextPages.h"
#include "slideeditor/textpages/TextStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <filesystem>
#include <fstream>

namespace {

class FormGalleryTextTest : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        // The trailing slash matters because relative names are appended by plain string
        // concatenation.
        resources = path("res") + "/";
    }
    void picture(const std::string &relative) {
        const std::string file = resources + relative;
        // The folder is created here but not in touch, so a test must place a picture in a folder
        // before it touches a file there.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
    }
    void touch(const std::string &relative) { std::ofstream(resources + relative) << "x"; }
    // The gallery as the entry routines show it: on the given folder, choosing the first
    // thumbnail (or cancelling).
    void chooseFirst(bool ok, bool checkHide = false) {
        // The flags are captured by value because the hook runs after chooseFirst has returned. It
        // stays installed until another one replaces it.
        dialogs.OnExec = [this, ok, checkHide](QDialog &window) {
            auto *gallery = dynamic_cast<TFormGalleryText *>(&window);
            if (!gallery) {
                ADD_FAILURE() << "only the style gallery is shown";
                return int(QDialog::Rejected);
            }
            return choose(*gallery, ok, checkHide);
        };
    }
    int choose(TFormGalleryText &gallery, bool ok, bool checkHide) {
        gallery.ResourcesFolder = resources;
        // The folder is assigned after construction, so the tab handler is called by hand to fill
        // the browser from it.
        gallery.TabControlChange();
        // Tab and caption are noted before the cancel branch, so they are recorded for a cancelled
        // gallery too.
        shownTab = gallery.TabControl->currentIndex();
        okCaption = gallery.ButtonOK->text();
        if (!ok)
            return int(QDialog::Rejected);
        // The box has to be ticked before OK, since the hide setting is expected to exist as soon
        // as the entry routine returns.
        gallery.CheckBoxHide->setChecked(checkHide);
        gallery.ButtonOKClick();
        return gallery.result();
    }

    std::string resources;
    int shownTab = -1;
    QString okCaption;
};

// "1 Gold" has both a .txtst and an .ftf beside its picture, and the .ftf must win. "2 Lonely" has
// neither, so OK must not accept it.
TEST_F(FormGalleryTextTest, OkPrefersTheGlowPresetAndNeedsAPartner) {
    picture("TextStyles/Base/1 Gold.png");
    touch("TextStyles/Base/1 Gold.txtst");
    touch("TextStyles/Base/1 Gold.ftf");
    picture("TextStyles/Base/2 Lonely.jpg");
    touch("TextStyles/Base/notes.txt");
    TFormGalleryText gallery;
    gallery.ResourcesFolder = resources;
    gallery.TabControlChange();
    ASSERT_EQ(gallery.BrowserGallery->Count(), 2) << "only the pictures are thumbnails";
    EXPECT_EQ(gallery.BrowserGallery->SelectedIndex(), 0);
    EXPECT_TRUE(gallery.ButtonOK->isEnabled());
    // The gallery is never shown here, so isVisibleTo asks whether the panel would appear if its
    // window did.
    EXPECT_FALSE(gallery.PanelInfo->isVisibleTo(&gallery));
    gallery.ButtonOKClick();
    EXPECT_EQ(gallery.SelectPreset, resources + "TextStyles/Base/1 Gold.ftf");
    EXPECT_EQ(gallery.result(), QDialog::Accepted);

    // A second gallery is needed because the first already holds a chosen preset and an accepted
    // result.
    TFormGalleryText second;
    second.ResourcesFolder = resources;
    second.TabControlChange();
    second.BrowserGallery->SetSelectedIndex(1);
    second.ButtonOKClick();
    EXPECT_TRUE(second.SelectPreset.empty()) << "a picture without its style stays open";
    EXPECT_NE(second.result(), QDialog::Accepted);

    // TabControlChange is not called here: changing the index must refill the browser by itself.
    second.TabControl->setCurrentIndex(1); // no such folder
    EXPECT_EQ(second.BrowserGallery->Count(), 0);
    EXPECT_FALSE(second.ButtonOK->isEnabled());
    EXPECT_FALSE(second.LabelEmpty->isHidden());
    second.TabControl->setCurrentIndex(2);
    EXPECT_TRUE(second.PanelInfo->isVisibleTo(&second));
}

// Three calls are compared with the counts taken at the start: a cancelled one adds nothing, a
// styled one adds a layer and a step, and one with the gallery hidden does the same without
// opening a dialog.
TEST_F(FormGalleryTextTest, AddingAStyledTextIsOneStepAndHidingSkipsTheGallery) {
    open();
    picture("TextStyles/3D/Deep.png");
    TTextStyle deep;
    // 0.9 differs from the style default of 0.2, so finding it in fZ proves that the file was read
    // and applied.
    deep.DepthValue = 0.9;
    deep.SaveToFile(resources + "TextStyles/3D/Deep.txtst");
    const int steps = editor->HistoryManager->Count();
    const int layers = slide()->Count();

    chooseFirst(false);
    EXPECT_EQ(AddTextLayerWithStyle(1, editor->HistoryManager.get(), 1, *editor, nullptr), nullptr);
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "a cancelled gallery records nothing";

    chooseFirst(true, true);
    auto *added = dynamic_cast<TZelLayer3DText *>(
        AddTextLayerWithStyle(1, editor->HistoryManager.get(), 1, *editor, nullptr));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(shownTab, 1);
    EXPECT_EQ(added->fText, "ТЕКСТ");
    EXPECT_FLOAT_EQ(added->fZ, 0.9f);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_TRUE(key.ValueExists("HideTextStyles"));

    // Hidden: no gallery, one step, the text without a style.
    dialogs.OnExec = [](QDialog &) -> int {
        ADD_FAILURE() << "the gallery is not shown";
        return QDialog::Rejected;
    };
    auto *plain = dynamic_cast<TZelLayer3DText *>(
        AddTextLayerWithStyle(1, editor->HistoryManager.get(), 1, *editor, nullptr));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fText, "ТЕКСТ");
    // The expected depth comes from a freshly built layer, which shows that the 0.9 of the earlier
    // style did not leak into this text.
    EXPECT_FLOAT_EQ(plain->fZ, TZelLayer3DText().fZ);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);
    EXPECT_EQ(slide()->Count(), layers + 2);
}

TEST_F(FormGalleryTextTest, ApplyingAStyleToTheSelectedText) {
    open();
    picture("TextStyles/Base/Right.png");
    TTextStyle right;
    // Align 1 means right, while a newly added text is centred, so both the change and its undo
    // are visible.
    right.Align = 1;
    right.SaveToFile(resources + "TextStyles/Base/Right.txtst");
    editor->AddText();
    auto *text = dynamic_cast<TZelLayerText *>(selected());
    ASSERT_NE(text, nullptr);
    const int steps = editor->HistoryManager->Count();

    chooseFirst(false);
    EXPECT_FALSE(ItemLoadTextStyleClick(*editor));
    EXPECT_EQ(editor->HistoryManager->Count(), steps);

    chooseFirst(true);
    EXPECT_TRUE(ItemLoadTextStyleClick(*editor));
    EXPECT_EQ(shownTab, 0);
    EXPECT_EQ(okCaption, QString::fromUtf8("Применить стиль"));
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_EQ(text->TextData.CoreHAlign(), tahRight);
    editor->ButtonUndoClick();
    // The layer is fetched again through selected(), so the check does not depend on the old
    // pointer surviving the undo.
    EXPECT_EQ(dynamic_cast<TZelLayerText *>(selected())->TextData.CoreHAlign(), tahCenter);
}

} // namespace
