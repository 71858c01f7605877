/*
 * Tests snow mode from the toolbar commands down to the snow layer's settings. A scratch folder of
 * snow categories is built first and loaded into the snow frame, so the tests know the preset
 * counts in advance. Changes then go through the frame's buttons, boxes and dialogs, some of them
 * by way of a timer, and the results are read from the layer, the history and the files written.
 * Adding snow comes first in most tests, since the frame has no layer to edit before that.
 */
#include "KalvarisPaths.h"
#include "tests/slideeditor/EditorWindowFixture.h"

#include "engine/RenderThread.h"
#include "layers/LayerSnow.h"
#include "slideeditor/snow/FormGallerySnow.h"
#include "slideeditor/snow/FormSnowParams.h"
#include "slideeditor/snow/FrameSnow.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ThumbnailView.h"
#include "widgets/WzSpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace {

// Two categories with pictures, templates and presets; the other two empty or missing.
class FrameSnowTest : public EditorWindowFixture {
protected:
    // A skip in the base SetUp returns only from that function, so it is checked here before any
    // folder is made.
    void SetUp() override {
        EditorWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // Both roots end in a slash because folder and file names are simply appended to them.
        snow = path("SnowEffects") + "/";
        user = path("user") + "/";
        // Category 0 gets two pictures and nine presets, category 1 three pictures and five
        // presets. Several expected indexes and counts below follow from these numbers.
        makeCategory(0, 2, 9);
        makeCategory(1, 3, 5);
        // This folder holds a lone template file and no picture, and the fourth category has no
        // folder at all: two ways for a category to be empty.
        std::filesystem::create_directories(snow + "Category 3");
        std::ofstream(snow + "Category 3/1.stf") << "x";
    }

    void makeCategory(int index, int pictures, int presets) {
        const std::string folder = snow + SnowCategoryFolderName(index) + "/";
        std::filesystem::create_directories(folder);
        for (int i = 1; i <= pictures; ++i) {
            // The strip is twice as wide as high, which the snow code takes as two square pictures
            // side by side. One circle is drawn in each half.
            QImage strip(128, 64, QImage::Format_ARGB32);
            strip.fill(Qt::transparent);
            QPainter painter(&strip);
            painter.setBrush(QColor(255, 255, 255));
            painter.drawEllipse(QRect(8, 8, 48, 48));
            // The red value stays within 255 for up to three pictures (3 gives 240); a fourth
            // would make the colour invalid.
            painter.setBrush(QColor(120 + 40 * i, 200, 255));
            painter.drawEllipse(QRect(72, 8, 48, 48));
            painter.end();
            ASSERT_TRUE(strip.save(QString::fromStdString(folder + std::to_string(i) + ".png")));
        }
        std::vector<std::unique_ptr<TSnowLayerParams>> list;
        for (int i = 0; i < presets; ++i) {
            auto p = std::make_unique<TSnowLayerParams>();
            p->Name = "Preset " + std::to_string(i);
            // Counts differ between the presets of a category and between categories: preset 3 has
            // 130 in category 0 and 230 in category 1.
            p->Count = 100 + 10 * i + 100 * index;
            list.push_back(std::move(p));
        }
        ASSERT_TRUE(SaveSnowParamsFile(folder + "Params.data", list));
        TSnowLayerPreset preset;
        preset.TextureName = "1.png";
        preset.LayerParams.Count = 150 + index;
        // In category 0 the template's count of 150 is also that of preset 5. The wind angle,
        // which the presets do not set, keeps the template from matching it.
        preset.LayerParams.WindAngle = 10;
        // Only category 0 has a template called Default, the one used when snow is added without a
        // choice.
        const std::string name = index == 0 ? "Default" : "Leaves";
        ASSERT_TRUE(preset.SaveToFile(folder + name + ".stf"));
        // The gallery lists these .jpg previews, not the .png pictures or the .stf templates.
        QImage preview(160, 90, QImage::Format_RGB32);
        preview.fill(QColor(40, 60, 120 + 40 * index));
        ASSERT_TRUE(preview.save(QString::fromStdString(folder + name + ".jpg")));
    }

    void openWithSnow() {
        open();
        ASSERT_NE(FrameSnow, nullptr);
        // Points the frame at the scratch categories and the scratch user folder, so that nothing
        // is read from or saved to the real ones. It must come before snow is added.
        FrameSnow->LoadGroups(snow, user);
        frame = FrameSnow;
    }
    // Null while the slide has no snow, as before the first add or after that add is undone.
    TLayerSnow *layer() const { return frame->SnowLayer(); }
    static std::string shippedSnow() {
        const auto folder =
            std::filesystem::path(KALVARIS_TEST_DATA_DIR) / "../../resources/Resources/SnowEffects";
        return folder.lexically_normal().string() + "/";
    }
    // Empty without a snow layer, so a comparison fails plainly instead of reading through null.
    std::string texture() const { return layer() ? SnowLayerTexturePath(*layer()) : ""; }
    int records() const { return editor->HistoryManager->Count(); }

    std::string snow, user;
    TFrameSnow *frame = nullptr;
};

// The texts a widget's style draws, with where it draws them.
class DrawnTexts : public QProxyStyle {
public:
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole role = QPalette::NoRole) const override {
        // The text is noted and then drawn as usual, so the recording does not change the look.
        drawn.push_back({text, rect});
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    // Mutable because the drawing function of a style is const.
    mutable std::vector<std::pair<QString, QRect>> drawn;
};

// A preset name longer than its box is shown cut with an ellipsis, within the box.
TEST_F(FrameSnowTest, ALongPresetNameEndsWithAnEllipsis) {
    openWithSnow();
    editor->Commands.Require("ItemAddSnow").trigger();
    ASSERT_TRUE(waitFor([&] { return frame->ComboBoxParams->isVisible(); }));
    QComboBox *box = frame->ComboBoxParams;
    const QString name = QString::fromUtf8("Пользовательские параметры снегопада");
    box->setItemText(box->currentIndex(), name);
    ASSERT_GT(box->fontMetrics().horizontalAdvance(name), box->width()) << "the name is long";
    auto *style = new DrawnTexts;
    // Qt does not take ownership of a style given to one widget. With the box as its parent, the
    // style is deleted together with it.
    style->setParent(box);
    box->setStyle(style);
    // Grabbing forces a paint through the new style at once, which fills the list of drawn texts.
    box->grab();
    ASSERT_FALSE(style->drawn.empty());
    const auto &[text, rect] = style->drawn.back();
    EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
    // Without its last character, the ellipsis, the drawn text must be an unchanged beginning of
    // the name.
    EXPECT_TRUE(name.startsWith(text.chopped(1))) << text.toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(text), rect.width());
}

TEST_F(FrameSnowTest, AddSnowChangeCategoryPickAPresetAndUndoEach) {
    openWithSnow();
    editor->Commands.Require("ItemAddSnow").trigger();
    ASSERT_NE(layer(), nullptr) << "the default template is added";
    EXPECT_TRUE(slide()->UseSnow);
    EXPECT_EQ(records(), 1);
    // 150 comes from the template of category 0, not from a preset.
    EXPECT_EQ(layer()->Settings._NumParticles, 150);
    EXPECT_TRUE(waitFor([&] {
        return editor->PageControlLayers->currentWidget() == editor->LayerPage("PageSnow");
    }));
    // Snow mode hides the slide tab and renames the layer tab; both are put back when the mode
    // ends.
    EXPECT_FALSE(
        editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->PageSlide)));
    EXPECT_EQ(editor->PageControl->tabText(editor->PageControl->indexOf(editor->PageLayer)),
              QString::fromUtf8("Эффекты"));
    EXPECT_TRUE(frame->TypeButtons[0]->isChecked());
    EXPECT_EQ(frame->ComboBoxImages->count(), 2);
    EXPECT_EQ(frame->EditCount->text(), "150");
    EXPECT_EQ(frame->EditDirection->text(), QString::fromUtf8("190°")) << "wind + 180";
    // The last entry of the box stands for settings that match no preset, so there is nothing to
    // delete.
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), frame->ComboBoxParams->count() - 1)
        << "no preset matches the template";
    EXPECT_FALSE(frame->ButtonDelPreset->isEnabled());

    // Another category: one step, its first picture and its fixed preset.
    frame->TypeButtons[1]->click();
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(texture(), snow + "Category 2/1.png");
    // The category's fixed preset is number 3, hence the count of 100 + 30 + 100 = 230 below.
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), 3);
    EXPECT_EQ(layer()->Settings._NumParticles, 230);
    EXPECT_TRUE(frame->ButtonDelPreset->isEnabled());

    // A preset of the list.
    frame->ComboBoxParams->setCurrentIndex(1);
    // The handler is called directly after the index is set, and together they must give one
    // record. Preset 1 of category 1 has 100 + 10 + 100 = 210 objects.
    frame->PresetChange();
    EXPECT_EQ(records(), 3);
    EXPECT_EQ(layer()->Settings._NumParticles, 210);
    EXPECT_EQ(frame->EditCount->text(), "210");

    // A typed value reaches the layer through the timer as one more step.
    frame->EditCount->setText("33");
    EXPECT_TRUE(waitFor([&] { return layer()->Settings._NumParticles == 33; }));
    EXPECT_EQ(records(), 4);
    frame->EditCount->setText("5");
    // The typed 5 is raised to the lower limit before it reaches the layer, and this too becomes a
    // step of its own.
    EXPECT_TRUE(waitFor([&] { return layer()->Settings._NumParticles == 10; }))
        << "the count never leaves 10..700";

    // Two undos take back the typed values, 10 to 33 and 33 to 210. The next ones return to the
    // category's preset (230), to the first category and finally to a slide without snow.
    editor->ButtonUndo->click();
    editor->ButtonUndo->click();
    EXPECT_EQ(layer()->Settings._NumParticles, 210);
    editor->ButtonUndo->click();
    EXPECT_EQ(layer()->Settings._NumParticles, 230);
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), 3);
    editor->ButtonUndo->click();
    EXPECT_EQ(texture(), snow + "Category 1/1.png");
    EXPECT_TRUE(frame->TypeButtons[0]->isChecked());
    editor->ButtonUndo->click();
    EXPECT_EQ(layer(), nullptr);
    EXPECT_FALSE(slide()->UseSnow);
    EXPECT_TRUE(editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->PageSlide)));
}

TEST_F(FrameSnowTest, ParameterDialogCancelRestoresAndApplyRecordsOneStep) {
    openWithSnow();
    // An empty path asks for the default template.
    frame->AddSnow({});
    ASSERT_NE(layer(), nullptr);
    const int before = records();

    // The callback runs in place of the dialog's modal loop, so all of this happens inside the
    // click on ButtonParams below. Its return value is the dialog's result.
    dialogs.OnExec = [&](QDialog &dialog) {
        auto &params = dynamic_cast<TFormSnowParams &>(dialog);
        params.show();
        // The global pointer is set only while the dialog exists, and is expected to be null again
        // after the click.
        EXPECT_EQ(FormSnowParams, &params);
        EXPECT_TRUE(params.PanelChances[1]->isVisible()) << "2:1 strip: two pictures";
        EXPECT_FALSE(params.PanelChances[2]->isVisible());
        EXPECT_EQ(params.EditChances[0]->text(), "33%");
        params.EditChances[0]->setText("80%");
        // The share is limited instead of accepted as typed: 80% becomes 67%, which leaves 33% of
        // the whole.
        EXPECT_EQ(params.EditChances[0]->text(), "67%");
        EXPECT_EQ(params.EditChances[2]->text(), "0%");
        EXPECT_TRUE(waitFor([&] { return layer()->Settings._Tex1Proc == 67; })) << "preview";
        // A lone minus is not a number yet. The dialog is rejected in this half-typed state, and
        // the cancel must still restore the layer.
        params.EditVibrAngleMin->setText("-");
        return int(QDialog::Rejected);
    };
    frame->ButtonParams->click();
    EXPECT_EQ(FormSnowParams, nullptr);
    EXPECT_FLOAT_EQ(layer()->Settings._Tex1Proc, 33) << "cancel puts the layer back";
    EXPECT_EQ(records(), before) << "and records nothing";
    // Nothing the dialog changed is still waiting to be stored.
    EXPECT_TRUE(waitFor([&] {
        return !frame->TimerUpdate->isActive() && !editor->TimerUpdateKeyFrame->isActive();
    }));
    EXPECT_FLOAT_EQ(layer()->Settings._Tex1Proc, 33);
    EXPECT_EQ(records(), before);

    dialogs.OnExec = [&](QDialog &dialog) {
        auto &params = dynamic_cast<TFormSnowParams &>(dialog);
        params.show();
        // With the preview off the layer does not follow the typing, so the values have to arrive
        // through Apply.
        params.CheckBoxPreview->setChecked(false);
        params.RadioVibr->click();
        EXPECT_TRUE(params.EditVibrAngleMin->isVisible());
        EXPECT_FALSE(params.EditAngleSpeedMin->isVisible());
        // 40% is stored as 0.8, so 30% would be 0.6. As that maximum would lie below the minimum,
        // it is raised to 0.8 as well.
        params.EditAmplitudeMin->setText("40%");
        params.EditAmplitudeMax->setText("30%");
        params.ButtonApply->click();
        // Apply has already set the result, which is passed on as if the modal loop had ended with
        // it.
        return params.result();
    };
    frame->ButtonParams->click();
    EXPECT_EQ(records(), before + 1) << "one step for the whole dialog";
    EXPECT_TRUE(layer()->Settings._UseMinMaxRot);
    EXPECT_FLOAT_EQ(layer()->Settings._MinAmplitude, 0.8f);
    EXPECT_FLOAT_EQ(layer()->Settings._MaxAmplitude, 0.8f) << "the pair stays ordered";
    editor->ButtonUndo->click();
    EXPECT_FALSE(layer()->Settings._UseMinMaxRot);
}

TEST_F(FrameSnowTest, SavesRefuseBadNamesAndUnwritableFolders) {
    openWithSnow();
    frame->AddSnow({});
    ASSERT_NE(layer(), nullptr);

    // A preset of the user's own: saved beside the user's data, never into the shipped list.
    const auto shippedSize = std::filesystem::file_size(snow + "Category 1/Params.data");
    dialogs.NameAnswers = {{"preset 2"}}; // the name of a shipped preset, in other letters
    // This answer to the host's question lets the replacement go ahead.
    host.answers = {6};
    frame->SavePresetClick();
    ASSERT_EQ(dialogs.Names.size(), 1u);
    EXPECT_EQ(dialogs.Names[0].Default, "Новый пресет");
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Пресет с таким именем уже существует. Заменить?");
    EXPECT_EQ(std::filesystem::file_size(snow + "Category 1/Params.data"), shippedSize);
    ASSERT_TRUE(std::filesystem::exists(user + "Category 1/Params.data"));
    // The name matched "Preset 2" regardless of case, so entry 2 now holds the layer's 150 objects
    // instead of its former 120.
    EXPECT_EQ(LoadSnowParamsFile(user + "Category 1/Params.data")[2]->Count, 150);
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), 2) << "the layer now matches it";
    host.answers = {6};
    frame->DeletePresetClick();
    // The user's file started with the nine presets of the category; one deleted leaves eight.
    EXPECT_EQ(LoadSnowParamsFile(user + "Category 1/Params.data").size(), 8u);

    // The hidden template save: the preview framed in the rendered frame, then a name.
    const std::vector<std::string> names = {"a/b", "..", "", "Default", "Fresh"};
    QImage framed(48, 36, QImage::Format_RGB32);
    framed.fill(Qt::blue);
    dialogs.PreviewAnswers = {TBitmap32::FromQImage(framed)};
    // One name prompt receives the whole list and goes through it until a name is accepted. A path
    // separator, the parent folder, an empty name and an existing template are turned down on the
    // way.
    dialogs.NameAnswers = {names};
    dialogs.NamesTried.clear();
    host.questions.clear();
    frame->SaveTemplateClick();
    ASSERT_EQ(dialogs.PreviewFrames.size(), 1u);
    EXPECT_GT(dialogs.PreviewFrames[0].Width(), 0) << "the window frames the rendered slide";
    EXPECT_EQ(dialogs.NamesTried, names) << "the four before are refused";
    // Four messages for the refused names and one for the finished save.
    EXPECT_EQ(host.questions.size(), 5u);
    EXPECT_TRUE(std::filesystem::exists(snow + "Category 1/Fresh.stf"));
    const QImage saved(QString::fromStdString(snow + "Category 1/Fresh.jpg"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(48, 36)) << "the framed preview is the template's picture";
    // JPEG is lossy, so the centre pixel is only required to be strongly blue, not exactly the
    // colour filled in.
    EXPECT_GT(saved.pixelColor(24, 18).blue(), 200);

    // A cancelled framing asks no name and writes nothing.
    dialogs.NamesTried.clear();
    // The queued preview was used up by the first save, so this call meets a cancelled framing.
    frame->SaveTemplateClick();
    EXPECT_TRUE(dialogs.NamesTried.empty());
    // The last message is still the one from the save before, so the cancelled attempt reported
    // nothing.
    EXPECT_EQ(host.questions.back(),
              "Шаблон эффекта сохранен в \"" + snow + "Category 1/Fresh.stf\"");

    // A folder that cannot be written is reported, never "saved".
    std::filesystem::rename(snow + "Category 1", snow + "Moved");
    std::ofstream(snow + "Category 1") << "a file in the way";
    dialogs.PreviewAnswers = {TBitmap32::FromQImage(framed)};
    dialogs.NameAnswers = {{"Fresh"}};
    host.questions.clear();
    frame->SaveTemplateClick();
    ASSERT_FALSE(host.questions.empty());
    // rfind from position 0 gives 0 only when the message starts with this text; the rest of it
    // may vary.
    EXPECT_EQ(host.questions.back().rfind("Не удалось сохранить шаблон", 0), 0u)
        << host.questions.back();
}

TEST_F(FrameSnowTest, GalleryListsPreviewsOfACategory) {
    openWithSnow();
    TFormGallerySnow gallery(snow, editor.get());
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    ASSERT_EQ(gallery.View->Count(), 1);
    EXPECT_EQ(gallery.View->Caption(0), "Обычный снег") << "the default template in Russian";
    EXPECT_EQ(gallery.GetSelectedPreview(), snow + "Category 1/Default.jpg");
    EXPECT_TRUE(gallery.ButtonAdd->isEnabled());
    // Category 2 holds just a template file and category 3 has no folder. Both must give an empty
    // list and a disabled Add button, not an error.
    for (int empty : {2, 3}) {
        gallery.CategoryButtons[empty]->click();
        EXPECT_EQ(gallery.View->Count(), 0) << "pictures and templates are no previews";
        EXPECT_FALSE(gallery.ButtonAdd->isEnabled());
        EXPECT_EQ(gallery.GetSelectedPreview(), "");
    }
    gallery.CategoryButtons[1]->click();
    EXPECT_EQ(gallery.GetSelectedPreview(), snow + "Category 2/Leaves.jpg");
    gallery.hide();

    // From the editor: the chosen template replaces the slide's snow after a question.
    frame->AddSnow({});
    dialogs.OnExec = [](QDialog &dialog) {
        // The dialog is accepted right after the category is picked, so its first preview is the
        // choice: the Leaves template with 150 + 1 = 151 objects.
        dynamic_cast<TFormGallerySnow &>(dialog).SelectCategory(1);
        return int(QDialog::Accepted);
    };
    host.answers = {6};
    editor->Commands.Require("ItemAddOtherSnow").trigger();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Текущий слой с эффектами будет заменен. Продолжить?");
    EXPECT_EQ(texture(), snow + "Category 2/1.png");
    EXPECT_EQ(layer()->Settings._NumParticles, 151);
    EXPECT_TRUE(frame->TypeButtons[1]->isChecked());

    // The snow-mode button leaves and enters snow mode.
    editor->ButtonSnowMode->click();
    EXPECT_FALSE(slide()->UseSnow);
    EXPECT_EQ(editor->PageControl->tabText(editor->PageControl->indexOf(editor->PageLayer)),
              QString::fromUtf8("Слой"));
    EXPECT_NE(layer(), nullptr) << "leaving snow mode keeps the snow";
    editor->ButtonSnowMode->click(); // outside the mode it offers the effects in a menu
    // The menu entry, not the button, enters the mode from here. Until it is triggered the slide
    // stays out of snow mode.
    auto *item = editor->findChild<QAction *>("ItemSnowMode");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(slide()->UseSnow);
    item->trigger();
    EXPECT_TRUE(slide()->UseSnow);
}

// In snow mode the effects page stands without its "Эффекты" tab while the hint panel shows;
// the tab comes once the user closes the hint, and stays for the next visits of the mode. Out of
// snow mode the tabs are back whatever the hint.
TEST_F(FrameSnowTest, TheEffectsTabShowsOnceTheHintIsClosed) {
    openWithSnow();
    editor->Commands.Require("ItemAddSnow").trigger();
    ASSERT_TRUE(slide()->UseSnow);
    QTabWidget &pages = *editor->PageControl;
    // The index stays valid through the test because tabs are hidden and shown, not removed.
    const int effects = pages.indexOf(editor->PageLayer);
    // Shared by both visits to the mode before the hint is closed, as the second must look just
    // like the first.
    const auto hintAndNoTab = [&] {
        EXPECT_TRUE(waitFor([&] { return frame->isVisible(); })) << "the effects page shows";
        EXPECT_TRUE(frame->PanelHint->isVisible());
        EXPECT_EQ(pages.currentWidget(), editor->PageLayer);
        EXPECT_FALSE(pages.tabBar()->isVisible()) << "no tab beside the hint";
    };
    hintAndNoTab();
    editor->ButtonSnowMode->click(); // out of snow mode, the hint still open
    ASSERT_FALSE(slide()->UseSnow);
    EXPECT_TRUE(pages.tabBar()->isVisible());
    EXPECT_TRUE(pages.isTabVisible(pages.indexOf(editor->PageSlide)));
    EXPECT_EQ(pages.tabText(effects), QString::fromUtf8("Слой"));
    // Enters the mode directly, without going through the effects menu.
    frame->ShowSnowMode();
    ASSERT_TRUE(slide()->UseSnow);
    hintAndNoTab();

    auto *close = frame->PanelHint->findChild<QToolButton *>("ButtonCloseHint");
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(frame->PanelHint->isVisible());
    EXPECT_TRUE(pages.tabBar()->isVisible());
    EXPECT_TRUE(pages.isTabVisible(effects));
    EXPECT_EQ(pages.tabText(effects), QString::fromUtf8("Эффекты"));
    EXPECT_EQ(pages.currentWidget(), editor->PageLayer);
    // Leaving and entering once more shows that the closed hint is remembered across visits, not
    // just for the current one.
    editor->ButtonSnowMode->click();
    frame->ShowSnowMode();
    ASSERT_TRUE(slide()->UseSnow);
    EXPECT_TRUE(pages.tabBar()->isVisible()) << "the closed hint stays closed";
}

TEST_F(FrameSnowTest, OtherPicturesPickTheirPresetAndTheSpecialOneTriplesItsObjects) {
    openWithSnow();
    const std::string shipped = shippedSnow();
    // Loads the groups a second time, now from the shipped effects, because the special picture
    // and its presets are not among the scratch ones. The user folder stays in the scratch area.
    frame->LoadGroups(shipped, user);
    frame->AddSnow(shipped + "Category 4/Сердечки.jpg");
    ASSERT_NE(layer(), nullptr);
    ASSERT_TRUE(frame->TypeButtons[3]->isChecked());
    // Expected counts are read from the loaded presets, so the test depends on which preset is
    // chosen and not on the numbers in the shipped file.
    const auto &presets = frame->GroupSnow[3]->ParamsPresets;
    const int steps = records();

    frame->ComboBoxImages->setCurrentIndex(5);
    frame->PictureChange();
    EXPECT_EQ(records(), steps + 1) << "a picture and its preset are one step";
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), 23);
    EXPECT_EQ(layer()->Settings._NumParticles, presets[23]->Count);

    // Picture files are numbered from 1, so index 26 is 27.png.
    frame->ComboBoxImages->setCurrentIndex(26);
    frame->PictureChange();
    EXPECT_EQ(texture(), shipped + "Category 4/27.png");
    EXPECT_EQ(frame->ComboBoxParams->currentIndex(), 31);
    // For this picture the layer carries three times the preset's objects, while the edit box goes
    // on showing the plain count.
    EXPECT_EQ(layer()->Settings._NumParticles, presets[31]->Count * 3);
    EXPECT_EQ(frame->EditCount->text(), QString::number(presets[31]->Count));

    // The swing angles follow the wind on this picture.
    frame->EditDirection->setText(QString::fromUtf8("200°"));
    // The box shows the wind turned by 180 degrees, so 200 means a wind of 20. The swing range
    // then starts at that angle and is one degree wide, 20 to 21.
    EXPECT_TRUE(waitFor([&] { return layer()->Settings._WindAngle == 20; }));
    EXPECT_FLOAT_EQ(layer()->Settings._MinMaxRotAngle, 20);
    EXPECT_FLOAT_EQ(layer()->Settings._MaxMinRotAngle, 21);
    // Storing another field must neither drop the factor of three nor apply it a second time.
    EXPECT_EQ(layer()->Settings._NumParticles, presets[31]->Count * 3);
}

// The preview is a native window: the read-back frame is laid over the window's picture.
QImage editorPicture(TFormEditor &editor) {
    QImage window = editor.grab().toImage();
    TBitmap32 frame;
    // Without a render thread or a frame to read back, the window's picture is returned as it was
    // grabbed.
    if (editor.RenderThread && editor.RenderThread->saveFrame(frame) && !frame.Empty()) {
        // The image only wraps the frame's memory, so the frame has to live until the painting is
        // done. A row is four bytes per pixel, with no padding.
        const QImage preview(reinterpret_cast<const uchar *>(frame.Bits()), frame.Width(),
                             frame.Height(), frame.Width() * 4, QImage::Format_RGB32);
        QPainter painter(&window);
        const QPoint at = editor.PanelPlayer->mapTo(&editor, QPoint(0, 0));
        // The frame is scaled to the panel, as its size may differ from the panel's on the screen.
        painter.drawImage(QRect(at, editor.PanelPlayer->size()), preview);
    }
    return window;
}

TEST_F(FrameSnowTest, GalleryPictures) {
    openWithSnow();
    frame->AddSnow({});
    // A frame with the new snow must have been rendered before it can be read back.
    ASSERT_TRUE(editor->RenderThread->renderOneFrameAndWait());
    EXPECT_TRUE(waitFor([&] { return editor->mSelectedUpdate == 0; })); // the panel shown
    // The pictures go to the build folder for people to look at; the test itself checks only that
    // they could be written.
    const std::string out = std::string(KALVARIS_BUILD_DIR) + "/slideeditor-snow-gallery-";
    EXPECT_TRUE(editorPicture(*editor).save(QString::fromStdString(out + "panel.png")));

    dialogs.OnExec = [&](QDialog &dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(out + "params.png")));
        return int(QDialog::Rejected);
    };
    frame->ButtonParams->click();

    // The gallery over the shipped effects.
    TFormGallerySnow gallery(shippedSnow(), editor.get());
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    EXPECT_GE(gallery.View->Count(), 3);
    // The list knows its entries before their thumbnails are ready, so the grab waits until as
    // many are finished as are listed.
    EXPECT_TRUE(waitFor([&] { return gallery.View->FinishedCount() == gallery.View->Count(); }));
    EXPECT_TRUE(gallery.grab().save(QString::fromStdString(out + "templates.png")));
}

} // namespace
