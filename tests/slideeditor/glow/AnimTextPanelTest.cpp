// The animated-text panel in the slide editor on the X server: a layer added by the wizard, its
// animation changed, its preset edited, each with one undo step; the size and duration rules on
// the live layer; the preset editor's entry rows.

#include "KalvarisPaths.h"
#include "tests/slideeditor/EditorWindowFixture.h"

#include "core/ZelFormUtils.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/animtext/AnimTextRules.h"
#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/textpages/TextStyle.h"
#include "widgets/ThumbnailView.h"
#include "widgets/WzSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>

namespace {

// Call this before the action that opens the dialog, because a modal dialog blocks its opener. The
// zero timer then fires inside the dialog's own event loop and waits up to five seconds for a
// modal window of the wanted class. The callback has to close the dialog, or the opening call does
// not return.
template <class Dialog> void whenShown(std::function<void(Dialog *)> act) {
    QTimer::singleShot(0, [act] {
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<Dialog *>(QApplication::activeModalWidget()); }, 5000));
        // The wait reports just success or failure, so the dialog is fetched again; after a
        // timeout the cast gives null and the callback is skipped.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            act(dialog);
    });
}

// Picks the animation thumbnail Index, then presses "Далее" until the wizard closes.
void pickAnimation(int index) {
    whenShown<TFormAnimTextWizard>([index](TFormAnimTextWizard *wizard) {
        // SetUp provides two animations; selecting before both are listed could miss the wanted
        // thumbnail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->ThumbAnimations->Count() == 2; }));
        wizard->ThumbAnimations->SetSelectedIndex(index);
        wizard->ButtonNext->click();
        // A wizard with a styles step is still open after the first press and needs a second one.
        // A wizard that has already closed must not be clicked again.
        if (wizard->isVisible()) {
            EXPECT_EQ(wizard->ButtonNext->text(), QString::fromUtf8("Добавить на слайд"));
            wizard->ButtonNext->click();
        }
    });
}

// The bounds 1 and 2 differ from the values the row test expects after a change, so an entry left
// as it was can be told from a rewritten one.
TAnimTextKeyFrame phaseOf(std::initializer_list<int> kinds) {
    TAnimTextKeyFrame phase;
    for (int kind : kinds)
        phase.Values.push_back({kind, 1, 2});
    return phase;
}

// Points the wizard at a resources folder built for the test, holding two animations and one
// style, so the thumbnail counts the tests wait for are known. The folder setting is shared beyond
// the fixture, which is why TearDown puts the earlier value back.
class AnimTextPanelTest : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        if (IsSkipped())
            return;
        previousResources = TFormAnimTextWizard::ResourcesFolder();
        TFormAnimTextWizard::ResourcesFolder() = path("Resources") + "/";
        const std::string animations = path("Resources/Animations/Text/");
        std::filesystem::create_directories(animations);
        std::filesystem::create_directories(path("Resources/TextStyles/Anim"));
        // An animation is a group of files with one base name: the preset, a still picture and a
        // GIF for hovering. The tests count on Fly being thumbnail 0 and Spin thumbnail 1, and the
        // differing symbol orders show which preset was loaded.
        for (const auto &[name, kind] :
             {std::pair{"Fly", SymbolUpdateForward}, std::pair{"Spin", SymbolUpdateRandom}}) {
            TAnimTextPreset preset;
            preset.SymbolUpdate = kind;
            preset.AnimTextKeyFrameBegin.Values = {{8, -90, 90}};
            ASSERT_TRUE(preset.SaveToFile(animations + name + ".animtext"));
            QImage picture(80, 60, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            ASSERT_TRUE(picture.save(QString::fromStdString(animations + name + ".png")));
            TBitmap32 frame;
            frame.SetSize(20, 15);
            frame.Clear(Color32(0, 120, 0));
            platform::imaging::writeFileAtomically(
                animations + name + ".preview", platform::imaging::encodeGif({frame, frame}, 100));
        }
        // Just the style's picture is made here. The style test writes the matching .txtst file
        // itself, after checking that a layer added without it is not bold.
        QImage style(40, 40, QImage::Format_RGB32);
        style.fill(Qt::yellow);
        ASSERT_TRUE(style.save(QString::fromStdString(path("Resources/TextStyles/Anim/Gold.png"))));
    }
    void TearDown() override {
        // Still empty if SetUp returned early, in which case the folder was not replaced and must
        // be left alone.
        if (!previousResources.empty())
            TFormAnimTextWizard::ResourcesFolder() = previousResources;
        EditorWindowFixture::TearDown();
    }
    // Null when the selected layer is of another class. Tests ask again after an undo instead of
    // keeping the pointer, since a restore can bring back a different object or none.
    TZelLayerAnimText *text() const { return dynamic_cast<TZelLayerAnimText *>(selected()); }
    int steps() const { return editor->HistoryManager->Count(); }
    std::string animations() const { return path("Resources/Animations/Text/"); }
    void addByWizard() {
        // Queued first, because trigger does not return until the wizard has closed.
        pickAnimation(0);
        editor->Commands.Require("ItemAnimText").trigger();
    }

    std::string previousResources;
};

// Whether the button shows a picture right of its caption: ink between the caption's right end
// (as a caption alone would lie, centred) and the button's edge, against the background of the
// same row.
bool pictureRightOfCaption(QPushButton *button) {
    const QImage shot = button->grab().toImage();
    const int w = shot.width(), h = shot.height();
    const int caption = button->fontMetrics().horizontalAdvance(button->text());
    // A column six pixels inside the right edge, clear of the border, supplies the background.
    // Reading it per row keeps a vertical gradient from counting as ink.
    const int edge = w - 6;
    for (int y = h / 4; y < h * 3 / 4; ++y) {
        const QColor back = shot.pixelColor(edge, y);
        // A centred caption ends at (w + caption) / 2: a 200 pixel button with a 100 pixel caption
        // is searched from 152 up to 193. A picture set after the caption pushes the pair's right
        // end into that range.
        for (int x = (w + caption) / 2 + 2; x < edge; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int ink = std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                            std::abs(c.blue() - back.blue());
            // The three channel differences are summed, so a faint shade 30 off in each channel
            // makes 90 and is still ignored.
            if (ink > 90)
                return true;
        }
    }
    return false;
}

TEST_F(AnimTextPanelTest, WizardAnimationAndPresetEachRecordOneStep) {
    open();
    addByWizard();
    ASSERT_NE(text(), nullptr) << "the wizard's layer is selected";
    EXPECT_EQ(text()->mText, u"ТЕКСТ");
    EXPECT_EQ(text()->Preset.FileNamePreset, animations() + "Fly.png");
    EXPECT_EQ(text()->Preset.SymbolUpdate, SymbolUpdateForward);
    // Choosing the animation and passing the styles step count as one change, the adding of the
    // layer.
    EXPECT_EQ(steps(), 1);
    ASSERT_NE(FormAnimText, nullptr);
    // isVisibleTo answers for the label inside the panel, whether or not the panel itself is on
    // screen.
    EXPECT_FALSE(FormAnimText->LabelUserParams->isVisibleTo(FormAnimText));

    pickAnimation(1);
    FormAnimText->ButtonAnimation->click();
    EXPECT_EQ(text()->Preset.FileNamePreset, animations() + "Spin.png");
    EXPECT_EQ(text()->Preset.SymbolUpdate, SymbolUpdateRandom);
    EXPECT_EQ(steps(), 2);

    whenShown<TFormPresetAnimText>([](TFormPresetAnimText *dialog) {
        // Row 0 differs from the random order the layer holds, so Cancel has a real edit to
        // discard.
        dialog->ComboBoxType->setCurrentIndex(0);
        dialog->ButtonCancel->click();
    });
    FormAnimText->ButtonParams->click();
    EXPECT_EQ(text()->Preset.SymbolUpdate, SymbolUpdateRandom) << "Cancel changes nothing";
    EXPECT_EQ(steps(), 2);

    whenShown<TFormPresetAnimText>([](TFormPresetAnimText *dialog) {
        dialog->ComboBoxType->setCurrentIndex(2);
        dialog->ButtonApply->click();
    });
    FormAnimText->ButtonParams->click();
    EXPECT_EQ(text()->Preset.SymbolUpdate, SymbolUpdateBackward);
    // The edited preset no longer matches the Spin file, so its name is cleared, and that is when
    // the user-parameters label appears.
    EXPECT_TRUE(text()->Preset.FileNamePreset.empty()) << "user parameters now";
    EXPECT_TRUE(FormAnimText->LabelUserParams->isVisibleTo(FormAnimText));
    EXPECT_EQ(steps(), 3);

    // The undos peel the steps off in reverse: user parameters back to Spin, Spin back to Fly, and
    // Fly back to a slide without the layer.
    editor->ButtonUndo->click();
    EXPECT_EQ(text()->Preset.FileNamePreset, animations() + "Spin.png");
    editor->ButtonUndo->click();
    EXPECT_EQ(text()->Preset.FileNamePreset, animations() + "Fly.png");
    editor->ButtonUndo->click();
    EXPECT_EQ(text(), nullptr);
}

// The fill colour is asked through the window's dialogs, starting at the text's colour; the
// colour picked fills the text, and a cancelled pick leaves it.
TEST_F(AnimTextPanelTest, FillColourIsPickedThroughTheWindowsDialogs) {
    open();
    addByWizard();
    ASSERT_NE(FormAnimText, nullptr);
    ASSERT_NE(text(), nullptr);
    FormAnimText->RadioColor->click();
    const uint32_t before = uint32_t(text()->BackgroundData.SingleColor);
    // One answer is queued for two clicks, so the second request finds none and counts as
    // cancelled. ColorsShown keeps the starting colour of each request, which is how the second is
    // seen to start at the colour just picked.
    dialogs.ColorAnswers.push_back(0x123456);
    FormAnimText->ShapeColor->click();
    EXPECT_EQ(dialogs.ColorsShown, std::vector<uint32_t>{before});
    EXPECT_EQ(text()->BackgroundData.SingleColor, 0x123456);
    FormAnimText->ShapeColor->click(); // cancelled
    EXPECT_EQ(dialogs.ColorsShown, (std::vector<uint32_t>{before, 0x123456}));
    EXPECT_EQ(text()->BackgroundData.SingleColor, 0x123456);
}

TEST_F(AnimTextPanelTest, StyleComesFromTheWizardThroughTheStyleReader) {
    open();
    addByWizard();
    ASSERT_NE(text(), nullptr);
    // The editor reads animated-text styles with the text styles' reader.
    EXPECT_TRUE(FormAnimText->ButtonStyle->isEnabled());
    TTextStyle bold;
    // The value 1 is what turns on mBold when the style is applied.
    bold.FontStyles = 1;
    bold.SaveToFile(path("Bold.txtst"));
    ASSERT_FALSE(text()->mBold);
    EXPECT_TRUE(ApplyTextStyleFile(text(), path("Bold.txtst")));
    EXPECT_TRUE(text()->mBold);
    EXPECT_FALSE(ApplyTextStyleFile(text(), path("Missing.txtst")));
    // Cleared again so that the bold found at the end can come just from the panel's own button.
    text()->mBold = false;

    // The style file beside the wizard's picture of it is what the panel applies.
    bold.SaveToFile(path("Resources/TextStyles/Anim/Gold.txtst"));
    // The layer and the files were changed behind the panel's back, so it has to read them again
    // before its button is used.
    FormAnimText->AnimTextToComponents();
    ASSERT_TRUE(FormAnimText->ButtonStyle->isEnabled());
    const int before = steps();
    whenShown<TFormAnimTextWizard>([](TFormAnimTextWizard *wizard) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->ThumbStyles->Count() == 1; }));
        // Opened from the style button, the wizard starts at the styles, and a single press
        // applies and closes.
        EXPECT_EQ(wizard->ButtonNext->text(), QString::fromUtf8("Применить стиль"));
        wizard->ButtonNext->click();
    });
    ASSERT_FALSE(text()->mBold);
    FormAnimText->ButtonStyle->click();
    EXPECT_TRUE(text()->mBold);
    EXPECT_TRUE(FormAnimText->ButtonBold->isChecked());
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(AnimTextPanelTest, ZoomButtonsScaleTheSelectedKeyFrameOneStepEach) {
    open();
    addByWizard();
    TZelLayerAnimText *layer = text();
    ASSERT_NE(layer, nullptr);
    TKeyFrame *frame = layer->mKeyFrames.GetCurrent();
    ASSERT_NE(frame, nullptr);
    const double scale = frame->KeyFrameValue[KeyFrameValueScaleX];
    const int before = steps();
    FormAnimText->findChild<QToolButton *>("ButtonZoomIn")->click();
    EXPECT_GT(frame->KeyFrameValue[KeyFrameValueScaleX], scale);
    FormAnimText->findChild<QToolButton *>("ButtonZoomOut")->click();
    // Zooming out has to undo zooming in; the tolerance allows for rounding in the two
    // multiplications. Both clicks still record a step, although the scale ends where it began.
    EXPECT_NEAR(frame->KeyFrameValue[KeyFrameValueScaleX], scale, 1e-9);
    EXPECT_EQ(steps(), before + 2);
}

TEST_F(AnimTextPanelTest, SizeAndDurationFollowTheLayer) {
    open();
    addByWizard();
    TZelLayerAnimText *layer = text();
    ASSERT_NE(layer, nullptr);
    // These values are written straight to the layer, so AnimTextToComponents has to carry them to
    // the panel. Font size 60 at scale 1 shows as 20, and a duration of 0 shows the slide's own
    // length.
    layer->mFontSize = 60;
    layer->mDurationTime = 0;
    layer->mKeyFrames.SetCurrent(0);
    TKeyFrame *frame = layer->mKeyFrames.GetCurrent();
    ASSERT_NE(frame, nullptr);
    frame->KeyFrameValue[KeyFrameValueScaleX] = frame->KeyFrameValue[KeyFrameValueScaleY] = 1;
    FormAnimText->AnimTextToComponents();
    EXPECT_EQ(FormAnimText->ComboBoxSize->currentText(), "20");
    EXPECT_DOUBLE_EQ(FormAnimText->EditDuration->value(), slide()->mTimeLength);

    const int before = steps();
    FormAnimText->ComboBoxSize->setCurrentText("40");
    // The typed size is applied when TimerUpdate runs out, not at once, so checking earlier would
    // still find scale 1. The factor is 40 / 20 = 2 on both axes.
    ASSERT_TRUE(QTest::qWaitFor([] { return !FormAnimText->TimerUpdate->isActive(); }));
    frame = text()->mKeyFrames.GetCurrent();
    EXPECT_DOUBLE_EQ(frame->KeyFrameValue[KeyFrameValueScaleX], 2);
    EXPECT_DOUBLE_EQ(frame->KeyFrameValue[KeyFrameValueScaleY], 2);
    EXPECT_EQ(steps(), before + 1);
    editor->ButtonUndo->click();
    EXPECT_DOUBLE_EQ(text()->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY], 1);
}

TEST_F(AnimTextPanelTest, PresetEditorRowsAddChangeAndDelete) {
    open();
    TFormPresetAnimText dialog(dialogs, editor.get());
    // With these ten kinds held, kind 15 is the last one free, so the list shows ten entries and
    // an add row.
    dialog.Preset.AnimTextKeyFrameBegin = phaseOf({1, 3, 7, 8, 9, 10, 11, 12, 13, 14});
    dialog.PresetToComponents();
    EXPECT_EQ(dialog.ListBoxAnim[0]->count(), 11) << "ten entries and the add row";
    EXPECT_FALSE(dialog.ButtonsAdd[0]->isVisibleTo(&dialog));
    // isHidden looks at the button's own state, so the result does not depend on whether its
    // parent is showing.
    EXPECT_FALSE(dialog.ButtonsAdd[1]->isHidden()) << "an empty phase";

    // Takes the place of running the dialog: it receives the window, fills it in and returns the
    // result the caller would get from the user.
    dialogs.OnExec = [](QDialog &window) {
        auto &add = dynamic_cast<TFormAnimTextAddAnim &>(window);
        EXPECT_EQ(add.ComboBoxKind->count(), 1) << "only the scale is left";
        // Entered in reverse and with percent signs; the stored entry must be the numbers 50 and
        // 150 in order.
        add.EditMin->setText("150%");
        add.EditMax->setText("50%");
        return int(QDialog::Accepted);
    };
    // The arguments are phase, row and x. Rows 0 to 9 are entries, so row 10 is the add row.
    dialog.RowClicked(0, 10, 5); // the add row
    ASSERT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values.size(), 11u);
    const TAnimTextMinMax scale = dialog.Preset.AnimTextKeyFrameBegin.Values.back();
    EXPECT_EQ(scale.Idx, 15);
    EXPECT_EQ(scale.Min, 50);
    EXPECT_EQ(scale.Max, 150);
    EXPECT_EQ(dialog.ListBoxAnim[0]->count(), 11) << "no add row at 11 entries";

    dialogs.OnExec = [](QDialog &window) {
        auto &add = dynamic_cast<TFormAnimTextAddAnim &>(window);
        EXPECT_EQ(add.ComboBoxKind->count(), 2) << "kind 3 offers 3 and 4";
        // Kinds 3 and 4 take a fixed value, so there is no bound to type.
        EXPECT_FALSE(add.EditMin->isVisibleTo(&add));
        add.ComboBoxKind->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    // Zones are counted from the right edge of the viewport. At 30 pixels from it a click falls in
    // Change, which spans 44 to 23, and at 5 pixels it falls in Delete.
    const int right = dialog.ListBoxAnim[0]->viewport()->width();
    dialog.RowClicked(0, 1, right - 30);
    EXPECT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values[1].Idx, 4);
    EXPECT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values[1].Min, 100000);

    // Answers are used up in order: 7 declines the first question and 6 confirms the second.
    host.answers = {7, 6};
    dialog.RowClicked(0, 0, right - 5);
    EXPECT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values.size(), 11u) << "No keeps it";
    dialog.RowClicked(0, 0, right - 5);
    EXPECT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values.size(), 10u);
    EXPECT_EQ(host.questions.back(), "Удалить этот пункт анимации?");
    // Row 0 held kind 1; with it gone, the entry changed to kind 4 above moves from row 1 to row
    // 0.
    EXPECT_EQ(dialog.Preset.AnimTextKeyFrameBegin.Values[0].Idx, 4) << "later entries move up";
}

TEST_F(AnimTextPanelTest, AddAnimationDialogKindsAndBounds) {
    TFormAnimTextAddAnim dialog;
    // Kind 5 withdraws 1 and 2, so the list begins with kind 3. The result is true while there is
    // a kind left to offer, and false for the full phase at the end.
    EXPECT_TRUE(dialog.SetAnimTextKeyFrame(phaseOf({5})));
    EXPECT_EQ(dialog.ComboBoxKind->itemText(0), QString::fromUtf8(animtext::FindKind(3)->Name));
    dialog.ComboBoxKind->setCurrentText(QString::fromUtf8("Случайный цвет (R-value)"));
    EXPECT_EQ(dialog.EditMin->text(), "255");
    EXPECT_EQ(dialog.EditMax->text(), "255");
    // The field has to be on screen to take the focus and the simulated keys.
    dialog.show();
    dialog.EditMin->setFocus();
    // Selecting the old 255 lets the first digit replace it. The filter looks for an existing
    // minus but not at its place, so the trailing one in 30- is accepted.
    dialog.EditMin->selectAll();
    QTest::keyClicks(dialog.EditMin, "3x0-");
    EXPECT_EQ(dialog.EditMin->text(), "30-") << "letters dropped";
    QTest::keyClick(dialog.EditMin, Qt::Key_Backspace);
    EXPECT_EQ(dialog.EditMin->text(), "30-") << "Backspace dropped";
    QTest::keyClicks(dialog.EditMin, "--");
    EXPECT_EQ(dialog.EditMin->text(), "30-") << "one minus only";
    // setText bypasses the key filter, so the limit is applied when the value is read: 999 becomes
    // 255.
    dialog.EditMin->setText("999");
    EXPECT_EQ(dialog.GetAnimValue().Min, 255) << "colours stay within 0..255";
    EXPECT_FALSE(dialog.SetAnimTextKeyFrame(phaseOf({1, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15})));
}

// Saves a picture of the panel and of its three dialogs to the build folder for looking at, and
// checks the hover preview along the way.
TEST_F(AnimTextPanelTest, GalleryPicturesOfThePanelAndDialogs) {
    open();
    addByWizard();
    ASSERT_NE(FormAnimText, nullptr);
    auto save = [](QWidget *widget, const char *name) {
        widget->show();
        // Grabbing waits for the window to be exposed, so the picture is taken of a window that is
        // really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        const QString file =
            QStringLiteral(KALVARIS_BUILD_DIR "/slideeditor-animtext-gallery-%1.png").arg(name);
        EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
    };
    save(FormAnimText, "panel");
    TFormAnimTextWizard wizard(dialogs, true, true, editor.get());
    wizard.show();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Count tells that the cells exist and FinishedCount that their work is done; a picture
        // saved between the two could show unfinished cells.
        return wizard.ThumbAnimations->Count() == 2 && wizard.ThumbAnimations->FinishedCount() == 2;
    }));
    wizard.HoverThumbnail(1);
    EXPECT_TRUE(wizard.HoverPanel->isVisible()) << "the hover GIF plays over its cell";
    save(&wizard, "wizard");
    // Index -1 means no cell is under the pointer, which hides the preview.
    wizard.HoverThumbnail(-1);
    EXPECT_FALSE(wizard.HoverPanel->isVisible());
    TFormPresetAnimText presets(dialogs, editor.get());
    presets.SetLayer(text());
    save(&presets, "preset-editor");
    TFormAnimTextAddAnim add(editor.get());
    // An empty phase leaves the whole range of kinds on offer.
    add.SetAnimTextKeyFrame({});
    save(&add, "add-animation");
}

TEST_F(AnimTextPanelTest, WizardStepToTheStylesShowsItsArrowAfterTheCaption) {
    open();
    struct Seen {
        QString Caption;
        bool Picture;
    };
    // Filled inside the callback and compared after trigger returns; capturing it by reference
    // works because the wizard closes before then.
    std::vector<Seen> seen;
    whenShown<TFormAnimTextWizard>([&seen](TFormAnimTextWizard *wizard) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard));
        EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->ThumbAnimations->Count() == 2; }));
        // The button is read before it is pressed, since the press changes its caption or closes
        // the wizard. The visibility check stops after an early close, and the limit of two stops
        // a wizard that stays open.
        for (int step = 0; step < 2 && wizard->isVisible(); ++step) {
            seen.push_back({wizard->ButtonNext->text(), pictureRightOfCaption(wizard->ButtonNext)});
            wizard->ButtonNext->click();
        }
    });
    editor->Commands.Require("ItemAnimText").trigger();
    const Seen expected[] = {{QString::fromUtf8("Выбрать стиль"), true},
                             {QString::fromUtf8("Добавить на слайд"), false}};
    // Ends the test on a wrong number of steps, so the loop below cannot index past expected.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].Caption.toStdString());
        EXPECT_EQ(seen[i].Caption, expected[i].Caption);
        EXPECT_EQ(seen[i].Picture, expected[i].Picture);
    }
}

} // namespace
