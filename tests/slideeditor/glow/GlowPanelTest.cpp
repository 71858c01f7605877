// The glow panel in the slide editor on the X server: a layer from the gallery, the panel's edits
// with their undo steps, and the dialogs with a preview (Cancel puts the layer back and records
// nothing).

#include "KalvarisPaths.h"
#include "tests/slideeditor/EditorWindowFixture.h"

#include "layers/LayerParticles.h"
#include "layers/ParticlesPresets.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "widgets/FontsBox.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/WzSpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Runs Act on the next modal dialog of type Dialog once it shows.
template <class Dialog> void whenShown(std::function<void(Dialog *)> act) {
    // A zero timer only queues the body, and the event loop that the dialog starts while it is
    // open runs it. whenShown must therefore be called before the click or command that opens the
    // dialog, because that call comes back only after the dialog has closed.
    QTimer::singleShot(0, [act] {
        // The wait keeps processing events for up to 5 seconds, since the timer may fire before
        // the dialog has become the active modal widget.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<Dialog *>(QApplication::activeModalWidget()); }, 5000));
        // The widget is looked up again because the wait may have timed out. In that case the
        // expectation above has already failed and act is not called with a null pointer.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            act(dialog);
    });
}

// Writes a picture of one colour, its format taken from the file's suffix. A failed ASSERT here
// leaves only this helper, so SetUp marks the test failed but still runs on.
void savePicture(const std::string &file, QColor colour, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
}

// Gives each test its own resources tree with two particle pictures, one mask and two gallery
// folders of one template each. The resources folder is a setting of the form class and not of a
// window, so it outlives the test and has to be put back at the end.
class GlowPanelTest : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        // A skip in the base class does not stop this function by itself. Returning here leaves
        // previousResources empty, which TearDown takes as a sign that there is nothing to put
        // back.
        if (IsSkipped())
            return;
        // The accessor hands out a reference, so the old value has to be copied before the next
        // line assigns over it.
        previousResources = TFormParticles::ResourcesFolder();
        TFormParticles::ResourcesFolder() = path("Resources") + "/";
        const std::string particles = path("Resources/Particles");
        for (const char *folder : {"/Textures", "/Masks", "/Gallery/Fire", "/Gallery/Text"})
            std::filesystem::create_directories(particles + folder);
        // Picture 1 is 32 x 32 and picture 2 is 64 x 32. Each has a preview beside it, and the two
        // together make the count of 2 that the panel's picture list is checked for.
        for (int n = 1; n <= 2; ++n) {
            const std::string base = particles + "/Textures/" + std::to_string(n);
            savePicture(base + ".png", Qt::white, 32 * n, 32);
            savePicture(base + ".preview.png", Qt::gray, 48, 24);
        }
        // The path is kept in a member because the tests compare the layer's mask path with it
        // after applying and undoing.
        mask = particles + "/Masks/wide.png";
        savePicture(mask, Qt::white, 64, 32);
        // Gallery templates name a shipped particle picture and mask.
        TFirePreset preset;
        preset.TexturePath = "Sparks.png";
        preset.MaskPath = "Heart.png";
        // A template is a pair of files with the same base name, the .ftf with the parameters and
        // the .jpg with its picture. With one pair in each folder the gallery lists two templates.
        preset.SaveToFile(particles + "/Gallery/Fire/Sparks.ftf");
        savePicture(particles + "/Gallery/Fire/Sparks.jpg", Qt::red, 60, 40);
        preset.SaveToFile(particles + "/Gallery/Text/Glowing text.ftf");
        savePicture(particles + "/Gallery/Text/Glowing text.jpg", Qt::blue, 60, 40);
    }
    void TearDown() override {
        // Empty means that SetUp stopped before it changed the setting.
        if (!previousResources.empty())
            TFormParticles::ResourcesFolder() = previousResources;
        EditorWindowFixture::TearDown();
    }

    // Gives null when nothing is selected or when the selected layer is of another kind, which is
    // how a test sees that undo took the glow layer away. The selection is read at each call and
    // not remembered.
    TZelLayerParticles *glow() const { return dynamic_cast<TZelLayerParticles *>(selected()); }
    // The add-glow command through its gallery, choosing the first template.
    void addFromGallery() {
        // The callback is queued first, because trigger below stays inside the gallery until the
        // click on its button closes it.
        whenShown<TFormGalleryFire>([](TFormGalleryFire *gallery) {
            EXPECT_EQ(gallery->PresetsList.size(), 2u) << "both folders, one after the other";
            // No row is chosen here, so the gallery adds the template it has selected on opening.
            gallery->ButtonAdd->click();
        });
        editor->Commands.Require("ItemAddParticles").trigger();
    }
    // The number of recorded undo steps. Tests compare it before and after an edit to see whether
    // the edit was recorded.
    int steps() const { return editor->HistoryManager->Count(); }
    // Types into an edit and lets the panel's debounce run out.
    void type(QLineEdit *edit, const QString &text) {
        // With the old text selected, the first key replaces it instead of adding to it.
        edit->selectAll();
        // Keys are sent one by one, so the edit's handlers run for every character as they do for
        // a user, and a text of several characters is a burst of changes.
        QTest::keyClicks(edit, text);
        // The layer and the history are checked right after this returns, so the pending update
        // has to be finished by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FormParticles->TimerUpdate->isActive(); }));
    }

    std::string previousResources, mask;
};

// The gallery's folder list as the user sees it: the chosen row on its blue gradient, lighter at
// the top, every row with a folder picture before its name.
TEST_F(GlowPanelTest, TheGallerysFolderRowsShowAFolderPictureAndTheChosenOnesGradient) {
    open();
    // The callback fills these locals by reference. They are still alive when it runs, because
    // trigger does not return before the gallery is closed.
    QImage rows;
    QColor base;
    int rowHeight = 0;
    whenShown<TFormGalleryFire>([&](TFormGalleryFire *gallery) {
        QListWidget &list = *gallery->ListFolders;
        ASSERT_EQ(list.count(), 3) << "all effects and the two folders";
        // Row 0 stands for all effects, so row 1 is the first real folder.
        list.setCurrentRow(1);
        base = list.palette().color(QPalette::Base);
        rowHeight = list.visualItemRect(list.item(0)).height();
        rows = list.viewport()->grab().toImage();
        gallery->ButtonCancel->click();
    });
    editor->Commands.Require("ItemAddParticles").trigger();
    // The picture stays null if the callback never reached the grab, and reading pixels from it
    // would then tell nothing.
    ASSERT_FALSE(rows.isNull());
    ASSERT_EQ(base, QColor(Qt::white)) << "the light look";
    EXPECT_EQ(rowHeight, 26);
    // Adds up the differences of the three channels and allows less than 40. The two gradient
    // colours below are 82 + 77 + 11 = 170 apart, so one cannot pass for the other.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               40;
    };
    // The chosen second row: its gradient at the top and the bottom, right of the name.
    const int right = rows.width() - 3;
    EXPECT_TRUE(near(rows.pixelColor(right, 26 + 1), QColor(154, 234, 253)))
        << rows.pixelColor(right, 27).name().toStdString();
    EXPECT_TRUE(near(rows.pixelColor(right, 2 * 26 - 2), QColor(72, 157, 242)))
        << rows.pixelColor(right, 2 * 26 - 2).name().toStdString();
    EXPECT_TRUE(near(rows.pixelColor(right, 13), base)) << "other rows in the list's colour";
    // A folder picture 8 pixels from the left of each row: not the row's own colour.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QColor behind = rows.pixelColor(right, row * 26 + 13);
        // Counts the pixels that differ from the row's colour in the 16 x 16 square where the
        // picture belongs.
        int drawn = 0;
        for (int y = row * 26 + 5; y < row * 26 + 21; ++y)
            for (int x = 8; x < 24; ++x)
                drawn += !near(rows.pixelColor(x, y), behind);
        // More than 64 of the 256 pixels must differ, so a few stray pixels do not count as a
        // picture.
        EXPECT_GT(drawn, 16 * 16 / 4);
    }
}

// Four edits record four steps, namely the new layer, the picture, the mask and the text. The same
// steps are then undone one at a time, and each undo is checked by what it brings back.
TEST_F(GlowPanelTest, AddFromTheGalleryThenChangePictureMaskAndText) {
    open();
    addFromGallery();
    TZelLayerParticles *layer = glow();
    ASSERT_NE(layer, nullptr) << "the new glow layer is selected";
    ASSERT_NE(FormParticles, nullptr);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(FormParticles->ComboBoxTextures->count(), 2);

    FormParticles->ChangePicture(1);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(FormParticles->ComboBoxTextures->currentIndex(), 1);
    // The second call asks for the row that is already current, so the count has to stay at 2.
    FormParticles->ChangePicture(1);
    EXPECT_EQ(steps(), 2) << "the picture in use records nothing";

    FormParticles->ApplyMask(mask);
    EXPECT_EQ(glow()->mMaskPath, mask);
    EXPECT_EQ(steps(), 3);

    whenShown<TFormParticlesText>([](TFormParticlesText *dialog) {
        const QString font = dialog->ComboBoxFont->currentText();
        EXPECT_FALSE(font.isEmpty()) << "the font list starts on a font";
        EXPECT_TRUE(QFontDatabase::families().contains(font)) << font.toStdString();
        // The text is given with leading spaces, and the key checked below begins with the word
        // itself, so they are cut off on the way.
        dialog->EditText->setText("  Fire");
        dialog->ButtonBold->setChecked(true);
        dialog->ButtonApply->click();
    });
    FormParticles->ButtonText->click();
    const std::string key = glow()->mMaskPath;
    EXPECT_EQ(key.rfind("*TEXTMASK*Fire||||", 0), 0u) << key;
    // The key ends in four flag digits. Bold was ticked above and spacing is on by default, which
    // gives the two ones.
    EXPECT_EQ(key.substr(key.size() - 4), "1001");
    EXPECT_EQ(steps(), 4);

    // Undoes the text, so the mask file applied before it is back.
    editor->ButtonUndo->click();
    EXPECT_EQ(glow()->mMaskPath, mask);
    // Undoes the mask file, which leaves the mask that the template brought with it.
    editor->ButtonUndo->click();
    EXPECT_NE(glow()->mMaskPath, mask);
    // Undoes the change of picture, so the list has to return from row 1 to row 0.
    editor->ButtonUndo->click();
    ASSERT_NE(glow(), nullptr);
    EXPECT_EQ(FormParticles->ComboBoxTextures->currentIndex(), 0) << "the panel follows undo";
    editor->ButtonUndo->click();
    EXPECT_EQ(glow(), nullptr) << "no glow layer before the first step";
}

// Typing is checked through to the layer's own units, and each typed edit must end up as a single
// step however many keys it took.
TEST_F(GlowPanelTest, EditsWriteTheScalesWithOneStepPerBurst) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    const int before = steps();
    type(FormParticles->EditSize, "5");
    // Size 5 on the panel's scale is 0.04536 on the layer, the same pair of values that the
    // GlowRules tests use.
    EXPECT_FLOAT_EQ(glow()->mProperties[lpMaxSizeX], 0.04536f);
    type(FormParticles->EditNumber, "38");
    EXPECT_EQ(glow()->mParticlesNum, 134);
    EXPECT_EQ(steps(), before + 2);
    // Typed text takes its normal form at once, the caret before the unit.
    type(FormParticles->EditDirection, "4 5");
    // The typed blank is dropped and the degree sign added. Caret position 2 is right after the
    // digits, so further typing continues the number.
    EXPECT_EQ(FormParticles->EditDirection->text(), QString::fromUtf8("45°"));
    EXPECT_EQ(FormParticles->EditDirection->cursorPosition(), 2);

    FormParticles->ComboBoxOptions->setCurrentIndex(1); // "Из фигуры"
    // isVisibleTo asks whether the widget would show if the panel did, so the answer does not
    // depend on the panel being on screen.
    EXPECT_TRUE(FormParticles->LabelNoDirection->isVisibleTo(FormParticles));
    EXPECT_FALSE(FormParticles->EditDirection->isVisibleTo(FormParticles));
}

// Each flow option shows a different set of controls, so the layout is measured again for every
// one of them.
TEST_F(GlowPanelTest, CaptionsStayWholeForEveryFlowOption) {
    open();
    addFromGallery();
    ASSERT_NE(FormParticles, nullptr);
    // The loop below takes whatever labels it finds, so this makes sure that the named label is
    // among the panel's children.
    ASSERT_NE(FormParticles->findChild<QLabel *>("LabelFurther"), nullptr);
    for (int option = 0; option < FormParticles->ComboBoxOptions->count(); ++option) {
        SCOPED_TRACE(FormParticles->ComboBoxOptions->itemText(option).toStdString());
        FormParticles->ComboBoxOptions->setCurrentIndex(option);
        // The events queued by the change of option are handled first and the layout is then
        // applied at once. Without both, the sizes below could still be those of the option
        // before.
        QApplication::processEvents();
        FormParticles->layout()->activate();
        for (const QLabel *label : FormParticles->findChildren<QLabel *>()) {
            // Hidden labels are not laid out for this option, and a label without text has nothing
            // that could be cut.
            if (!label->isVisibleTo(FormParticles) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            if (label->wordWrap()) {
                // heightForWidth gives the height the wrapped text needs at the width the label
                // really has, so a missing last line is noticed.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << "every wrapped line is shown";
            } else {
                // An unwrapped caption has to fit on one line, so its width in the label's own
                // font is the measure.
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << "the caption is not cut";
                EXPECT_GE(label->height(), label->fontMetrics().height());
            }
        }
    }
}

TEST_F(GlowPanelTest, ColoursPreviewCancelRestoresAndApplyRecordsOneStep) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    // The colour that came with the template is what both Cancel and undo have to bring back.
    const float red = glow()->mProperties[lpColorRMin];
    const int before = steps();
    // Prepares the next colours dialog only, so it has to be called again before each click that
    // opens one. The value is on the edit's scale of 0 to 255, while the layer holds it divided by
    // 255.
    auto preview = [](int value, bool ok) {
        whenShown<TFormFireColors>([value, ok](TFormFireColors *dialog) {
            // The preview is switched on before the value changes, so that this change reaches the
            // layer while the dialog is still open.
            dialog->CheckView->setChecked(true);
            dialog->EditColors[0]->SetValue(value);
            // The layer's colour below tells whether the preview came.
            (void)QTest::qWaitFor([] { return !FormParticles->TimerUpdate->isActive(); });
            // The layer is found through the panel, since this callback captures just the value
            // and the choice of button and has no fixture to call glow() on.
            EXPECT_NEAR(dynamic_cast<TZelLayerParticles *>(FormParticles->GetSelectedParticles())
                            ->mProperties[lpColorRMin],
                        value / 255.0, 1e-6)
                << "the preview reached the layer";
            (ok ? dialog->ButtonApply : dialog->ButtonCancel)->click();
        });
    };
    // 51 / 255 is 0.2 on the layer while the dialog is open, and afterwards the template's red
    // must be back.
    preview(51, false);
    FormParticles->ButtonOtherColors->click();
    EXPECT_FLOAT_EQ(glow()->mProperties[lpColorRMin], red);
    EXPECT_EQ(steps(), before) << "Cancel records nothing";

    preview(102, true);
    FormParticles->ButtonOtherColors->click();
    // 102 / 255 = 0.4.
    EXPECT_NEAR(glow()->mProperties[lpColorRMin], 0.4, 1e-6);
    EXPECT_EQ(steps(), before + 1);
    editor->ButtonUndo->click();
    // One undo goes back to the colour from before the dialog, so the previewed change left no
    // step of its own.
    EXPECT_FLOAT_EQ(glow()->mProperties[lpColorRMin], red);
}

// Each colour bar shows its two handles, and dragging a handle with the mouse moves the range
// and its edits.
TEST_F(GlowPanelTest, ColourBarsShowTheirHandlesAndAHandleDragsTheRange) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    whenShown<TFormFireColors>([](TFormFireColors *dialog) {
        for (size_t row = 0; row < dialog->BarColors.size(); ++row) {
            SCOPED_TRACE(row);
            TCutBar &bar = *dialog->BarColors[row];
            // Each bar has two edits, the begin of its range at row * 2 and the end at row * 2 +
            // 1. With 0 and 255 the handles stand at the two ends of the track, well apart from
            // each other.
            dialog->EditColors[row * 2]->SetValue(0);
            dialog->EditColors[row * 2 + 1]->SetValue(255);
            const QImage shot = bar.grab().toImage();
            const QPoint left = bar.LeftHandleCorner();
            // A handle's picture is 16 pixels wide and centred on its value. The end of the track
            // is TrackOffset from the right edge, so the picture starts 8 pixels before that
            // point.
            const QPoint right(bar.width() - bar.TrackOffset() - 8, left.y());
            // The handles are drawn in the program's blue.
            const auto blue = [&shot](QPoint corner) {
                int count = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const QColor c = shot.pixelColor(corner + QPoint(x, y));
                        // High blue with low red leaves out white and grey pixels, whose channels
                        // are about equal.
                        count += c.blue() > 200 && c.red() < 80 ? 1 : 0;
                    }
                return count;
            };
            // The square has 256 pixels, so a handle counts as drawn when roughly a quarter of it
            // is blue.
            EXPECT_GT(blue(left), 60) << "the begin handle";
            EXPECT_GT(blue(right), 60) << "the end handle";
            // The middle of the 16 x 16 picture, so that the press surely lands on the handle.
            const QPoint grab = left + QPoint(8, 8);
            QTest::mousePress(&bar, Qt::LeftButton, {}, grab);
            QTest::mouseMove(&bar, grab + QPoint(bar.TrackLength() / 2, 0));
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, grab + QPoint(bar.TrackLength() / 2, 0));
            // Half of a 227-pixel track is 113 pixels, and 113 / 227 * 255 is about 127, hence the
            // tolerance of 3.
            EXPECT_NEAR(dialog->EditColors[row * 2]->Value(), 128, 3) << "half way along";
        }
        dialog->ButtonCancel->click();
    });
    FormParticles->ButtonOtherColors->click();
}

// The colour bars keep the size they are laid out with, 243 x 22, whatever room the dialog's
// grid has, and a value typed into an edit puts its handle where the bar's scale says: 128 of
// 0..255 on a 227-pixel track 8 pixels in puts the begin handle's left edge at 114.
TEST_F(GlowPanelTest, ColourBarsKeepTheirSizeAndPlaceAValueOnTheTrack) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    whenShown<TFormFireColors>([](TFormFireColors *dialog) {
        dialog->resize(dialog->width() + 120, dialog->height() + 60); // room to grow into
        QApplication::processEvents();
        for (size_t row = 0; row < dialog->BarColors.size(); ++row) {
            SCOPED_TRACE(row);
            TCutBar &bar = *dialog->BarColors[row];
            EXPECT_EQ(bar.size(), QSize(243, 22));
            // The end is set before the begin, so 128 is never above the end of the range when it
            // arrives.
            dialog->EditColors[row * 2 + 1]->setText("255");
            dialog->EditColors[row * 2]->setText("128");
            QApplication::processEvents();
            const QImage shot = bar.grab().toImage();
            // A row that crosses the begin handle below the track: only the handle is blue there.
            const int y = (bar.height() - 16) / 2 + 14;
            // Both stay at -1 if no blue pixel is met, which the assertion after the loop catches.
            int first = -1, last = -1;
            // The scan stops at column 243 / 2 + 40 = 161. That is past the begin handle, which
            // ends at 129, and well before the end handle at 227.
            for (int x = 0; x < shot.width() / 2 + 40; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 80) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            ASSERT_GE(first, 0) << "the begin handle is seen";
            // The picture's body spans columns 2..15 of its 16.
            EXPECT_NEAR(first, 114 + 2, 1);
            EXPECT_NEAR(last, 114 + 15, 1);
        }
        dialog->ButtonCancel->click();
    });
    FormParticles->ButtonOtherColors->click();
}

TEST_F(GlowPanelTest, FurtherParametersAreOrderedOnApply) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    const int before = steps();
    whenShown<TFormFireParams>([](TFormFireParams *dialog) {
        // The pair is entered the wrong way round on purpose, 40 as the minimum and 10 as the
        // maximum.
        dialog->EditPairs[glow::TFurtherValues::Acceleration][0]->SetValue(40);
        dialog->EditPairs[glow::TFurtherValues::Acceleration][1]->SetValue(10);
        dialog->ButtonApply->click();
    });
    FormParticles->ButtonFurther->click();
    // Apply swapped the pair, and the layer holds hundredths, so 10 and 40 became 0.1 and 0.4.
    EXPECT_FLOAT_EQ(glow()->mProperties[lpAccelirationMin], 0.1f);
    EXPECT_FLOAT_EQ(glow()->mProperties[lpAccelirationMax], 0.4f);
    EXPECT_EQ(steps(), before + 1);

    whenShown<TFormFireParams>([](TFormFireParams *dialog) {
        // A value that is then cancelled must leave the stored pair as it was and add no step.
        dialog->EditPairs[glow::TFurtherValues::Acceleration][0]->SetValue(90);
        dialog->ButtonCancel->click();
    });
    FormParticles->ButtonFurther->click();
    EXPECT_FLOAT_EQ(glow()->mProperties[lpAccelirationMin], 0.1f);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(GlowPanelTest, PresetsAreSavedReplacedOnYesAndDeleted) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    // User presets go under the test's own folder. It is set before the first save, so nothing is
    // written to the folder the program would use.
    FormParticles->ActiveGroupPresets.AppFolder = path("user") + "/";
    FormParticles->SavePresetAs("Mine");
    ASSERT_GE(FormParticles->ListBoxPresets->count(), 2);
    // Gives the preset's row, or a negative number when there is none of that name.
    const int mine = FormParticles->ActiveGroupPresets.IsFoundParams("Mine");
    ASSERT_GE(mine, 0);
    EXPECT_EQ(FormParticles->ListBoxPresets->currentRow(), mine) << "the layer matches it";

    host.answers = {7};
    // The name differs from the saved one only in case and still counts as taken. With the answer
    // queued above, the check refuses it.
    EXPECT_FALSE(FormParticles->CheckPresetName("mine"));
    EXPECT_EQ(host.questions.back(), "Пресет с таким именем уже существует. Заменить?");
    EXPECT_TRUE(FormParticles->CheckPresetName("Another"));

    host.answers = {6};
    // Deletes the preset of the current row, which was checked above to be the one just saved.
    FormParticles->DeletePreset();
    EXPECT_LT(FormParticles->ActiveGroupPresets.IsFoundParams("Mine"), 0);
}

TEST_F(GlowPanelTest, HiddenTemplateSaveRefusesBadAndExistingNames) {
    open();
    addFromGallery();
    ASSERT_NE(glow(), nullptr);
    // The template functions take the picture as a bitmap of the program's own type, so a small
    // plain one is enough for them.
    TBitmap32 picture;
    picture.SetSize(16, 12);
    picture.Clear(Color32(0, 0, 0));
    // Starts as true, so that a false below can only come from the call.
    bool written = true;
    // An empty name, a parent folder, a name with a separator and the name of the template made in
    // SetUp are refused in turn.
    for (const char *name : {"", "..", "a/b", "Sparks"}) {
        FormParticles->SaveTemplateAs(name, picture, written);
        EXPECT_FALSE(written) << name;
    }
    // Returns the path of the new template when written is set, and otherwise the text is printed
    // as the explanation.
    const std::string file = FormParticles->SaveTemplateAs("Mine", picture, written);
    ASSERT_TRUE(written) << file;
    TFirePreset back;
    EXPECT_EQ(back.LoadFromFile(file), "");
    EXPECT_TRUE(std::filesystem::exists(path("Resources/Particles/Gallery/Fire/Mine.jpg")));
    // The template from SetUp and the new one, with no trace of the four refused names.
    EXPECT_EQ(ListGlowTemplates(path("Resources/Particles/Gallery/Fire/")).size(), 2u);

    // The command: the preview framed in the rendered slide, then names until one is saved.
    QImage framed(20, 20, QImage::Format_RGB32);
    framed.fill(Qt::green);
    // One framing is queued. The first save uses it up, so the second one further down finds none
    // and counts as cancelled.
    dialogs.PreviewAnswers = {TBitmap32::FromQImage(framed)};
    // The first name is taken and the second is free, so the command has to ask twice before it
    // saves.
    dialogs.NameAnswers = {{"Sparks", "Framed"}};
    // Cleared so that the last question read below belongs to this command.
    host.questions.clear();
    FormParticles->SaveTemplate();
    ASSERT_EQ(dialogs.PreviewFrames.size(), 1u);
    EXPECT_EQ(dialogs.NamesTried, (std::vector<std::string>{"Sparks", "Framed"}));
    const std::string saved = path("Resources/Particles/Gallery/Fire/Framed");
    const QImage templatePicture(QString::fromStdString(saved + ".jpg"));
    EXPECT_EQ(templatePicture.size(), QSize(20, 20))
        << "the framed preview is the template's picture";
    ASSERT_FALSE(host.questions.empty());
    EXPECT_EQ(host.questions.back(), "Шаблон сохранен:\r\n" + saved + ".ftf");

    // A cancelled framing asks no name.
    dialogs.NamesTried.clear();
    FormParticles->SaveTemplate();
    EXPECT_TRUE(dialogs.NamesTried.empty());
}

// Writes a picture of the panel and of each dialog into the build folder for people to look at.
// What is checked is that each widget shows and that its picture can be saved.
TEST_F(GlowPanelTest, GalleryPicturesOfThePanelAndDialogs) {
    open();
    addFromGallery();
    ASSERT_NE(FormParticles, nullptr);
    auto save = [](QWidget *widget, const char *name) {
        widget->show();
        // A window that is not yet exposed may not have its final layout, so the picture is taken
        // after this wait.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        const QString file =
            QStringLiteral(KALVARIS_BUILD_DIR "/slideeditor-glow-gallery-%1.png").arg(name);
        EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
    };
    save(FormParticles, "panel");
    // The dialogs are created directly and shown without a modal loop, so no callback is needed to
    // close them.
    TFormFireParams further(editor.get());
    save(&further, "further-parameters");
    TFormFireColors colours(editor.get());
    save(&colours, "colours");
    TFormParticlesText text(editor.get());
    text.LoadParamsFromString("*TEXTMASK*Glow||||Arial||||1001");
    save(&text, "emitter-text");
    TFormGalleryFire gallery(dialogs, TFormParticles::ResourcesFolder() + "Particles/Gallery/",
                             editor.get());
    // The thumbnails are loaded in the background. Waiting until all are finished keeps
    // half-filled tiles out of the picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gallery.Thumbnails->FinishedCount() == gallery.Thumbnails->Count(); }));
    save(&gallery, "templates");
}

} // namespace
