// The slide editor's commands as a user reaches them from the main window: every layer kind of
// the add menu, the preview's double click, key frames added on the strip and the bar, typed text
// kept across a click elsewhere, and the editor's rules on modes, lengths and layer names.

#include "SlideEditorFixture.h"

#include "core/ProjectFile.h"
#include "core/ZelFormUtils.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/LayerParticles.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "slideeditor/KeyFrameBrowser.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/pages/LayerCommands.h"
#include "widgets/PositionControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using SlideEditorCommandsTest = SlideEditorFixture;

// How many layers of a class the slide holds after a write and a read into a fresh slide.
int classesAfterReadBack(TSlide &source, const std::string &className) {
    TProjectFile out;
    // Held until the function returns, because both the write and the read work with the shared
    // SlideContainer.
    auto lock = LockShow(SlideContainer.get());
    SaveSlideToXML(&source, &out, out.SimploXML().CreateRoot("S"), {});
    TProjectFile in;
    // The slide goes through real XML text, so only what the text carries can be counted. EXPECT
    // is used because a fatal ASSERT cannot return from a function with a result.
    EXPECT_TRUE(in.SimploXML().LoadFromString(out.SimploXML().AsString()));
    TSlide copy;
    LoadSlideFromXML(SlideContainer.get(), &copy, in.GetRoot(), &in, {});
    int count = 0;
    for (int i = 0; i < copy.Count(); ++i)
        count += LayerClassName(*copy.GetItems(i)) == className ? 1 : 0;
    return count;
}

TEST_F(SlideEditorCommandsTest, EveryAddMenuKindIsAddedAndTheSavedSlideReadsItBack) {
    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 10, .fps = 10});
    const std::string gif = path("moving.gif");
    test_clips::makeGif(gif, 32, 32, 3, 100);
    const std::string art = picture("art.png", 200);
    const std::string shape = picture("shape.png", 255, 48, 48);
    // File answers the media dialog and Gallery the gallery dialog. An empty value stands in the
    // rows whose command is not meant to take a file from that dialog.
    struct TRow {
        const char *Item, *Picture;
        std::optional<std::string> File, Gallery;
        const char *ClassName;
    };
    const TRow rows[] = {
        {"ItemAddVideo", "video", clip, {}, "TZelLayerVideo"},
        {"ItemAddGIF", "gif", gif, {}, "TZelLayerGIF"},
        {"ItemAddText", "text", {}, {}, "TZelLayerText"},
        {"ItemAdd3DText", "3d-text", {}, {}, "TZelLayer3DText"},
        {"ItemAddParticlesText", "glowing-text", {}, {}, "TZelLayerParticles"},
        {"ItemAddClipart", "clipart", {}, art, "TZelLayerClipart"},
        {"ItemAddShape5", "picture-shape", {}, shape, "TZelLayerShape"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Item);
        // Both answer lists are replaced on every pass, so an answer meant for one kind cannot be
        // used up by the next.
        dialogs.MediaAnswers = {row.File};
        dialogs.GalleryAnswers = {row.Gallery};
        int before = 0;
        editWith([&](TFormEditor &editor) {
            // The layers are counted before the command, so the check after the save asks for
            // exactly one more and does not depend on what the slide already holds.
            before = classesAfterReadBack(*slide(), row.ClassName);
            QAction *item = &editor.Commands.Require(row.Item);
            // Checked before the trigger, so a disabled menu item fails here and not later as a
            // missing layer.
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
            ASSERT_NE(selected(), nullptr);
            EXPECT_EQ(LayerClassName(*selected()), row.ClassName);
            EXPECT_EQ(editor.PageControl->currentWidget(), editor.PageLayer);
            ASSERT_TRUE(settled(editor));
            saveEditorPicture(editor, row.Picture);
            editor.ButtonSave->click();
        });
        // Counted after the editor has closed: the layer must have reached the show's own slide
        // through Save, and must also survive the XML.
        EXPECT_EQ(classesAfterReadBack(*slide(), row.ClassName), before + 1);
    }
    // ItemAddText, ItemAdd3DText and ItemAddParticlesText make the three; the other four rows must
    // not open the style gallery.
    EXPECT_EQ(stylesShown, 3) << "the three text kinds go through the style gallery";
    // The size is asserted before the entries are read. Their order follows the rows: the clipart
    // first, then the picture shape.
    ASSERT_EQ(dialogs.Galleries.size(), 2u);
    EXPECT_EQ(dialogs.Galleries[0].Folder, "Clipart");
    EXPECT_EQ(dialogs.Galleries[1].Folder, "Resources\\Shapes");
}

TEST_F(SlideEditorCommandsTest, ASecond3DTextIsAddedAfterTheOverlapHint) {
    editWith([&](TFormEditor &editor) {
        // Both texts are added in one editor session, so the first is still on the slide when the
        // second one comes and the hint counter goes from 0 to 1.
        editor.Commands.Require("ItemAdd3DText").trigger();
        EXPECT_EQ(after3dTextShown, 0) << "the first 3D text overlaps nothing";
        editor.Commands.Require("ItemAdd3DText").trigger();
        EXPECT_EQ(after3dTextShown, 1);
        EXPECT_TRUE(dynamic_cast<TZelLayer3DText *>(selected()));
    });
}

// The point of the preview that shows the view fraction (Fx, Fy).
QPoint previewPoint(TFormEditor &editor, double fx, double fy) {
    // The result is in the coordinates of the preview panel. The drawn view may start inside the
    // panel, so its corner is added: a view at x = 10 with width 200 gives 110 for the fraction
    // 0.5.
    const auto view = editor.RenderThread->viewport();
    return {view.x + int(view.width * fx), view.y + int(view.height * fy)};
}

TEST_F(SlideEditorCommandsTest, DoubleClickOnThePreviewReplacesThePhoto) {
    // The folder has to exist before the placeholder picture is written into it.
    std::filesystem::create_directories(path("templates"));
    const std::string placeholder = picture("templates/DoubleClick.jpg", 60);
    const std::string mine = picture("mine.png", 90);
    const std::string other = picture("other.png", 220);
    struct TRow {
        const char *Name;
        std::string Photo;
        bool OnLayerTab;
        bool Replaced;
    };
    // On the layer tab any photo is replaced. On another tab only the template's placeholder is,
    // while the user's own photo stays and the click just brings up the layer tab.
    const TRow rows[] = {
        {"on the layer tab", mine, true, true},
        {"a template's placeholder elsewhere", placeholder, false, true},
        {"an own photo elsewhere shows the layer tab", mine, false, false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        dialogs.MediaAnswers = {other};
        editWith([&](TFormEditor &editor) {
            editor.AddPhotos({row.Photo});
            auto *photo = dynamic_cast<TZelLayerImage *>(selected());
            ASSERT_NE(photo, nullptr);
            ASSERT_TRUE(settled(editor));
            // The tab is chosen after the photo is added and settled, so it is the one the double
            // click meets.
            editor.PageControl->setCurrentWidget(row.OnLayerTab ? editor.PageLayer
                                                                : editor.PageSlide);
            QTest::mouseDClick(editor.PanelPlayer, Qt::LeftButton, {},
                               previewPoint(editor, 0.5, 0.5));
            // The same layer object is looked at before and after: a replacement changes its file
            // and does not put a new layer in its place.
            EXPECT_EQ(photo->EffectsAndCropData.FileName, row.Replaced ? other : row.Photo);
            if (!row.Replaced) {
                EXPECT_EQ(editor.PageControl->currentWidget(), editor.PageLayer);
            }
        });
    }
}

TEST_F(SlideEditorCommandsTest, DoubleClickOnTheStripOrTheBarAddsAKeyFrame) {
    editWith([&](TFormEditor &editor) {
        editor.AddShape(4);
        TLayer *layer = selected();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(settled(editor));
        // Remembered rather than assumed, as the number of key frames a new shape starts with is
        // not this test's concern.
        const int before = layer->mKeyFrames.Count();
        // Between the markers of the first two key frames.
        const TKeyFrameTrack track = editor.KeyFrameBrowser->SliderRect();
        // Two fifths along the track and 4 pixels below its top: with Left 10 and Width 200 the
        // click lands at x = 90. Multiplying before dividing keeps the integer result from losing
        // pixels.
        QTest::mouseDClick(editor.KeyFrameBrowser, Qt::LeftButton, {},
                           QPoint(track.Left + track.Width() * 2 / 5, track.Top + 4));
        EXPECT_EQ(layer->mKeyFrames.Count(), before + 1);
        EXPECT_EQ(editor.PageControl->currentWidget(), editor.PageAnimation);
        ASSERT_TRUE(settled(editor));
        // The key frame itself is there at once, but its marker may follow later, so the number of
        // markers is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return int(editor.KeyFrameBrowser->KeyFrameRects().size()) == before + 1;
        })) << "each key frame has its marker";
        for (const QRect &marker : editor.KeyFrameBrowser->KeyFrameRects())
            EXPECT_FALSE(marker.isEmpty());
        // A fifth of the bar's width, well apart from the two fifths used on the strip, so the
        // second click asks for a key frame at another time.
        QTest::mouseDClick(editor.TrackBar, Qt::LeftButton, {},
                           QPoint(editor.TrackBar->width() / 5, editor.TrackBar->height() / 2));
        EXPECT_EQ(layer->mKeyFrames.Count(), before + 2);
    });
}

TEST_F(SlideEditorCommandsTest, TypedTextSurvivesAClickOnAnotherLayer) {
    editWith([&](TFormEditor &editor) {
        editor.AddShape(4);
        TLayer *rectangle = selected();
        editor.AlignSelected(0); // to the left edge, clear of the text
        // 0.06 of the view's width lies near the left edge, on the aligned rectangle: in a view
        // 500 pixels wide that is 30 pixels in.
        const QPoint onRectangle = previewPoint(editor, 0.06, 0.5);
        // The preview has placed it where the click will land (a busy machine takes its time).
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto view = editor.RenderThread->viewport();
            auto lock = LockShow(SlideContainer.get());
            // GetLayerAtPos is given coordinates within the view, so the corner that previewPoint
            // added is taken off again.
            return slide()->GetLayerAtPos(ShowScreenBox(SlideContainer.get(), kSlideEditorContext),
                                          onRectangle.x() - view.x,
                                          onRectangle.y() - view.y) == rectangle;
        }));
        editor.Commands.Require("ItemAddText").trigger();
        auto *text = dynamic_cast<TZelLayerText *>(selected());
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(settled(editor));
        auto *box = editor.findChild<QPlainTextEdit *>("EditText");
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // With everything selected, the first key replaces the caption the new text came with;
        // otherwise the typed words would be mixed into it.
        box->selectAll();
        QTest::keyClicks(box, "Hello there");
        // Well within the page's 400 ms: the press on the rectangle takes the text along.
        QTest::mouseClick(editor.PanelPlayer, Qt::LeftButton, {}, onRectangle);
        // Checked without a wait on purpose: the press itself has to store the text. A wait would
        // also pass if only the page's delayed store had done it.
        EXPECT_EQ(text->TextData.Text(), "Hello there");
        // The render thread takes the click's selection over on its next tick.
        EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == rectangle; }));
    });
    // Moving from the edited text to another layer must not put a question to the user.
    EXPECT_TRUE(questions.empty());
}

TEST_F(SlideEditorCommandsTest, TypingKeepsTheTextSizeShown) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddText").trigger();
        auto *text = dynamic_cast<TZelLayerText *>(selected());
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(settled(editor));
        auto *box = editor.findChild<QPlainTextEdit *>("EditText");
        auto *size = editor.findChild<QComboBox *>("ComboBoxTextSize");
        ASSERT_TRUE(box && size);
        // The page stored the box's text and the preview gave the layer its new box.
        const auto storedAndPlaced = [&] {
            return QTest::qWaitFor([&] {
                auto lock = LockShow(SlideContainer.get());
                for (int k = 0; k < text->mKeyFrames.Count(); ++k)
                    if (text->mKeyFrames.GetItems(k)->IsFoundNewPosition)
                        return false;
                return text->TextData.Text() == box->toPlainText().toStdString();
            });
        };
        const QString shown = size->currentText();
        ASSERT_FALSE(shown.isEmpty());
        std::vector<QString> seen;
        // Connected before the first key, so values that appear only for a moment are recorded
        // too; comparing the final text alone would miss them.
        QObject::connect(size, &QComboBox::editTextChanged, size,
                         [&](const QString &typed) { seen.push_back(typed); });
        box->setFocus();
        box->selectAll();
        // Key by key, each stored before the next, then a line break and a second line.
        for (const char key : std::string("Hi there\nline two")) {
            // The line break is sent as the Return key, as a user would enter it, and it changes
            // the text's height as well as its content.
            if (key == '\n')
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClick(box, key);
            ASSERT_TRUE(storedAndPlaced()) << key;
        }
        EXPECT_EQ(size->currentText().toStdString(), shown.toStdString());
        for (const QString &passing : seen)
            EXPECT_EQ(passing.toStdString(), shown.toStdString())
                << "the size box never shows a passing value";
    });
}

TEST_F(SlideEditorCommandsTest, BendingA3DTextSurvivesAnEditOnTheKeyFramePage) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAdd3DText").trigger();
        auto *text = dynamic_cast<TZelLayer3DText *>(selected());
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(settled(editor));
        // The page has to be in front first, because isVisible is false for controls on a hidden
        // tab.
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        int shownSets = 0;
        // Each visible button with this caption adds 1, so a second set of bending controls shown
        // at the same time would give 2.
        for (QRadioButton *wave : editor.findChildren<QRadioButton *>())
            shownSets += wave->text() == QString::fromUtf8("Волна") && wave->isVisible();
        EXPECT_EQ(shownSets, 1) << "one set of bending controls";
        const auto value = [&](TKeyFrameValues id) {
            return text->mKeyFrames.GetCurrent()->KeyFrameValue[id];
        };
        editor.RadioButtonForm[1]->click(); // "Волна"
        editor.TrackBar3dTextFormValue2->setValue(6);
        // Waits until the bar's value is in the key frame. The bar named FormValue2 sets
        // KeyFrameValueFormValue1.
        ASSERT_TRUE(QTest::qWaitFor([&] { return value(KeyFrameValueFormValue1) == 6; }, 2000));
        // Read after the bar's value is stored. A form other than 0 proves that the click took
        // effect, so the comparison further down has something to lose.
        const int form = text->fForm;
        EXPECT_NE(form, 0);
        // An unrelated edit on the same page: storing the opacity must not write old values over
        // the form or its amount. The wait makes sure the store has happened before they are
        // compared.
        editor.KeyFrameBoxes.at("EditAlpha")->setText("50%");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(value(KeyFrameValueAlpha) - 0.5) < 1e-6; }, 2000));
        EXPECT_EQ(text->fForm, form);
        EXPECT_EQ(value(KeyFrameValueFormValue1), 6);
    });
}

TEST_F(SlideEditorCommandsTest, DeletingTheSlideEffectLeavesTheEffectsMode) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddSnow").trigger();
        ASSERT_TRUE(slide()->UseSnow);
        // The index stays valid while the tab is hidden, since QTabWidget hides a tab without
        // removing it, so the same number serves both checks.
        const int slideTab = editor.PageControl->indexOf(editor.PageSlide);
        EXPECT_FALSE(editor.PageControl->isTabVisible(slideTab));
        editor.ButtonDeleteClick(false);
        EXPECT_FALSE(slide()->UseSnow);
        // A negative result means that no snow layer is left; the flag alone would not show that
        // the layer went too.
        EXPECT_LT(slide()->FoundSnowLayer(), 0);
        EXPECT_TRUE(editor.PageControl->isTabVisible(slideTab)) << "the layer tabs come back";
        // The button may come back at once or a little later; both are accepted.
        EXPECT_TRUE(editor.ButtonAddLayer->isEnabled() ||
                    QTest::qWaitFor([&] { return editor.ButtonAddLayer->isEnabled(); }));
    });
}

TEST_F(SlideEditorCommandsTest, AnUndoneSlideLengthStaysUndoneAtTheNextLengthEdit) {
    {
        // The slide is changed directly here, so the show lock keeps other threads from reading it
        // half changed.
        auto lock = LockShow(SlideContainer.get());
        slide()->mAnimation = saEmpty; // a new slide draws a random transition
    }
    // The first opening only looks at the transition box and cancels, so the slide goes unchanged
    // into the second part.
    editWith([&](TFormEditor &editor) {
        EXPECT_FALSE(editor.EditDurationTransition->isEnabled()) << "the slide has no transition";
        editor.ButtonCancel->click();
    });
    {
        auto lock = LockShow(SlideContainer.get());
        slide()->mAnimation = TSlideAnimation(1);
    }
    editWith([&](TFormEditor &editor) {
        ASSERT_TRUE(editor.EditDurationTransition->isEnabled());
        // The length before the edit is what the undo has to bring back, in the slide as well as
        // in the box.
        const double length = slide()->mTimeLength;
        // Select all, then type: the 9 replaces the old number instead of being added to its
        // digits.
        QTest::keyClick(editor.EditDurationSlide, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.EditDurationSlide, "9");
        ASSERT_TRUE(QTest::qWaitFor([&] { return slide()->mTimeLength == 9; }, 2000));
        // The edit can be stored before the undo button is enabled, and clicking a disabled button
        // does nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.ButtonUndo->isEnabled(); }));
        editor.ButtonUndo->click();
        EXPECT_EQ(slide()->mTimeLength, length);
        EXPECT_EQ(editor.EditDurationSlide->text(), QString::number(length))
            << "the box shows the slide again";
        QTest::keyClick(editor.EditDurationTransition, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.EditDurationTransition, "1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return slide()->mAnimationLength == 1; }, 2000));
        // The undone 9 must be gone from the editor too: if it were still held somewhere, storing
        // the transition would write it back along with the new value.
        EXPECT_EQ(slide()->mTimeLength, length);
    });
}

TEST_F(SlideEditorCommandsTest, LengthBoxesKeepTheirBoundsAndStepByHalfASecond) {
    {
        // Fixed starting lengths of 5 and 2, on which the expected values in the rows are built.
        // The slide needs a transition for its box to be usable.
        auto lock = LockShow(SlideContainer.get());
        slide()->mAnimation = TSlideAnimation(1);
        slide()->mTimeLength = 5;
        slide()->mAnimationLength = 2;
    }
    struct TRow {
        const char *Name;
        bool SlideBox;
        std::optional<const char *> Typed; // else the Up key
        double Slide, Transition;
    };
    // Typed values are brought into range, 0.5 to 99999 for the slide and 0.3 to 999 for the
    // transition, while the Up key adds 0.5: 5 becomes 5.5 and 2 becomes 2.5.
    const TRow rows[] = {
        {"a zero slide length", true, "0", 0.5, 2},
        {"a zero transition", false, "0", 5, 0.3},
        {"a slide length beyond the largest", true, "999999", 99999, 2},
        {"a transition beyond the largest", false, "5000", 5, 999},
        {"the Up key on the slide length", true, {}, 5.5, 2},
        {"the Up key on the transition", false, {}, 5, 2.5},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        editWith([&](TFormEditor &editor) {
            QLineEdit *box = row.SlideBox ? static_cast<QLineEdit *>(editor.EditDurationSlide)
                                          : editor.EditDurationTransition;
            box->setFocus();
            if (row.Typed) {
                // The old number is selected first, so that typing 0 gives 0 and not 50.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, *row.Typed);
            } else {
                QTest::keyClick(box, Qt::Key_Up);
            }
            // Both lengths are compared every time, so a row also fails when an edit of one box
            // disturbs the other. A slide of 0.5 still keeps its transition of 2.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return slide()->mTimeLength == row.Slide &&
                           slide()->mAnimationLength == row.Transition;
                },
                2000))
                << slide()->mTimeLength << " " << slide()->mAnimationLength;
            editor.ButtonCancel->click(); // the next row starts from the same lengths
        });
    }
}

TEST_F(SlideEditorCommandsTest, RefreshingTheListNeverRenamesALayer) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddText").trigger();
        auto *text = dynamic_cast<TZelLayerText *>(selected());
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(settled(editor));
        {
            auto lock = LockShow(SlideContainer.get());
            // Written straight into the layer, past the editor's text page, so that the row's
            // caption and the layer's text differ when the list is refreshed.
            text->TextData.SetText("Новый текст"); // the row still shows the old caption
        }
        editor.ButtonListLayersView->click(); // thumbnails: every row's icon is set anew
        editor.ButtonListLayersView->click();
        // An empty UserName means that the layer has no name given by the user. Setting the icons
        // must not take the outdated caption for a name typed into the row.
        EXPECT_EQ(text->UserName, "");
    });
}

TEST_F(SlideEditorCommandsTest, KeyFrameButtonsStayReachableWithTheListHidden) {
    editWith([&](TFormEditor &editor) {
        editor.AddShape(4);
        TLayer *layer = selected();
        ASSERT_TRUE(settled(editor));
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        // The list may start shown or hidden, depending on the stored setting, so the first click
        // is only required to change the state.
        const bool shown = editor.PanelKeyFramesList->isVisible();
        QTest::mouseClick(editor.LabelKeyFrames, Qt::LeftButton);
        EXPECT_NE(editor.PanelKeyFramesList->isVisible(), shown) << "the title toggles the list";
        if (editor.PanelKeyFramesList->isVisible())
            QTest::mouseClick(editor.LabelKeyFrames, Qt::LeftButton);
        // Whatever the start was, the list is hidden from here on, and the small button has to
        // take over adding key frames.
        ASSERT_FALSE(editor.PanelKeyFramesList->isVisible());
        ASSERT_TRUE(editor.ButtonAddKeyFrameSmall->isVisible());
        const int before = layer->mKeyFrames.Count();
        editor.ButtonAddKeyFrameSmall->click();
        EXPECT_EQ(layer->mKeyFrames.Count(), before + 1);
        // Cancel gives up the added key frame, but the hidden list is still expected in the
        // settings read below.
        editor.ButtonCancel->click();
    });
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    // Compared with an optional holding false, so a setting that was not written at all fails the
    // test just as true does.
    EXPECT_EQ(key.ReadBool("FormEditorKFP"), std::optional<bool>(false)) << "remembered hidden";
}

TEST_F(SlideEditorCommandsTest, AMaskedPhotoCastsNoShadowAndAnUnmaskedOneIsToldOfMasks) {
    // The picture the gallery will hand to ChooseMask further down.
    dialogs.GalleryAnswers = {picture("mask.png", 255)};
    editWith([&](TFormEditor &editor) {
        editor.AddPhotos({picture("photo.png", 100)});
        ASSERT_TRUE(settled(editor));
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        // The state without a mask is checked first, so that the opposite results below can only
        // come from the mask.
        EXPECT_TRUE(editor.LabelMaskHint->isVisible());
        EXPECT_TRUE(editor.CheckBoxShadow->isEnabled());
        ASSERT_TRUE(TLayerCommands(editor).ChooseMask());
        // Loads the key frame into the controls again, so their state can be checked right away
        // without a wait.
        editor.KeyFrameToComponents();
        EXPECT_FALSE(editor.LabelMaskHint->isVisible());
        EXPECT_FALSE(editor.CheckBoxShadow->isEnabled());
        EXPECT_FALSE(editor.TrackBarAlphaShadow->isEnabled());
        EXPECT_FALSE(editor.TrackBarSoftShadow->isEnabled());
    });
}

TEST_F(SlideEditorCommandsTest, ShadowBarsSetTheShadowsOpacityAndSoftness) {
    editWith([&](TFormEditor &editor) {
        editor.AddPhotos({picture("photo.png", 100)});
        TLayer *photo = selected();
        ASSERT_NE(photo, nullptr);
        ASSERT_TRUE(settled(editor));
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        // Read under the show lock, as the preview's render thread works on the same layer; the
        // lock is released before the next try.
        const auto value = [&](TKeyFrameValues id) {
            auto lock = LockShow(SlideContainer.get());
            return photo->mKeyFrames.GetCurrent()->KeyFrameValue[id];
        };
        // Brings the box to off whatever its start was, so the click below surely switches the
        // shadow on.
        if (editor.CheckBoxShadow->isChecked())
            editor.CheckBoxShadow->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return value(KeyFrameValueShadowColorW) == 0; }));
        EXPECT_FALSE(editor.TrackBarAlphaShadow->isEnabled()) << "no shadow, nothing to tune";
        editor.CheckBoxShadow->click();
        // Switching the shadow on gives it an opacity of 0.8, which the bar shows as 80. The
        // comparison has a small tolerance because the value is a fraction.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(value(KeyFrameValueShadowColorW) - 0.8) < 1e-6; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.TrackBarAlphaShadow->isEnabled(); }));
        EXPECT_EQ(editor.TrackBarAlphaShadow->value(), 80) << "the bar shows the shadow's opacity";
        struct TRow {
            QSlider *Bar;
            int Position;
            TKeyFrameValues Value;
            double Expected;
        };
        // The two bars have different scales: position 40 of the opacity bar stands for 0.4,
        // position 50 of the softness bar for 1.5.
        const TRow rows[] = {
            {editor.TrackBarAlphaShadow, 40, KeyFrameValueShadowColorW, 0.4},
            {editor.TrackBarSoftShadow, 50, KeyFrameValueShadowContur, 1.5},
        };
        for (const TRow &row : rows) {
            SCOPED_TRACE(row.Bar->objectName().toStdString());
            row.Bar->setFocus();
            row.Bar->setValue(row.Position); // as a drag ends there
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return std::abs(value(row.Value) - row.Expected) < 1e-6; }, 2000))
                << value(row.Value);
            // After the store the bar must still stand where it was left; a refresh from the key
            // frame that rounded differently would move it.
            EXPECT_EQ(row.Bar->value(), row.Position);
        }
    });
}

TEST_F(SlideEditorCommandsTest, GlowingTextEmitsFromTheWord) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddParticlesText").trigger();
        auto *glow = dynamic_cast<TZelLayerParticles *>(selected());
        ASSERT_NE(glow, nullptr);
        ASSERT_TRUE(settled(editor));
        auto *panel = editor.findChild<TFormParticles *>();
        ASSERT_NE(panel, nullptr) << "the glow panel is docked";
        panel->ApplyMask("*TEXTMASK*HELLO||||DejaVu Sans||||1000");
        // The mask is not ready when ApplyMask returns. Equal paths show that the loaded picture
        // belongs to the mask just set, and a width above 0 that it has content.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto lock = LockShow(SlideContainer.get());
                return glow->mLoadedMaskPath == glow->mMaskPath &&
                       glow->mImageWithGradient.mWidth > 0;
            },
            5000));
        // Held to the end of the test body, so the render thread cannot move the layer or change
        // its mask between the box and the samples.
        auto lock = LockShow(SlideContainer.get());
        EXPECT_GT(glow->mImageWithGradient.mWidth, glow->mImageWithGradient.mHeight)
            << "a word is wider than high";
        TAABB2 box;
        float z = 0;
        glow->CalcTransformAABB(box, z, false);
        std::set<std::pair<int, int>> places;
        // 200 samples are enough to tell a spread along the word from a single point; each one has
        // to lie in the layer's box, with 1e-4 allowed for rounding.
        for (int i = 0; i < 200; ++i) {
            TVector2 at, direction;
            float alpha = 0;
            glow->GenerateParticlePositionAndDirection(at, direction, alpha);
            // Checked before anything else, as rounding an infinite or undefined position to an
            // integer has no meaningful result.
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
            EXPECT_GE(at.x, box.min.x - 1e-4);
            EXPECT_LE(at.x, box.max.x + 1e-4);
            EXPECT_GE(at.y, box.min.y - 1e-4);
            EXPECT_LE(at.y, box.max.y + 1e-4);
            // Positions are sorted into steps of a thousandth, so 0.1234 becomes 123 and starts
            // that differ only by noise count as one place.
            places.insert({int(std::lround(at.x * 1000)), int(std::lround(at.y * 1000))});
        }
        EXPECT_GT(places.size(), 20u) << "particles start along the letters, not at one corner";
    });
}

// Pixels of the frame far from its commonest colour: what the glow lights up.
int litPixels(const TBitmap32 &Frame) {
    // The commonest colour is taken as the background, so no colour has to be known beforehand.
    // The top byte is masked off, or equal colours with different alpha would be counted apart.
    std::map<TColor32, int> counts;
    for (int y = 0; y < Frame.Height(); ++y)
        for (int x = 0; x < Frame.Width(); ++x)
            ++counts[Frame.Pixel(x, y) & 0xFFFFFF];
    TColor32 common = 0;
    int most = 0;
    // On a tie the lower colour value wins, since the map runs in ascending order. An empty frame
    // has no entries, and the function returns 0.
    for (const auto &[colour, count] : counts)
        if (count > most)
            most = count, common = colour;
    int lit = 0;
    for (int y = 0; y < Frame.Height(); ++y)
        for (int x = 0; x < Frame.Width(); ++x) {
            const TColor32 c = Frame.Pixel(x, y);
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference += std::abs(int((c >> shift) & 0xFF) - int((common >> shift) & 0xFF));
            // The channel differences are summed: on a background of 0x101010 a pixel of 0x202020
            // differs by 48 and is not lit, one of 0x303030 differs by 96 and is.
            lit += difference > 60 ? 1 : 0;
        }
    return lit;
}

// The glow on the preview at a time the user sought, paused, lights about as much of the picture
// as the glow played up to that time and paused there: the user tunes it on the picture the show
// plays.
TEST_F(SlideEditorCommandsTest, AGlowSoughtLooksAsItPlays) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddParticlesText").trigger();
        ASSERT_NE(dynamic_cast<TZelLayerParticles *>(selected()), nullptr);
        ASSERT_TRUE(settled(editor));
        const double at = 0.5; // of the slide's length
        // Saves the frame the preview has at the moment of the call, so the time of each call
        // below decides what is compared.
        const auto frame = [&editor] {
            TBitmap32 shown;
            editor.RenderThread->saveFrame(shown);
            return shown;
        };
        // A frame while it plays, past the middle.
        editor.ButtonStop->click();
        // Started from the stopped state, so the glow builds up over the first half of the slide
        // before it is measured.
        editor.ButtonPlay->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return editor.TrackBar->Position() >= int64_t(at * editor.TrackBar->Max()); },
            30000));
        // Taken while the slide is still playing, as soon as the bar has passed the middle; the
        // pause comes after.
        const int played = litPixels(frame());
        // The same button ends the playing. The wait for it to come up keeps the playback from
        // moving the bar during the seek.
        editor.ButtonPlay->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.ButtonPlay->isChecked(); }));
        // Sought there with the bar.
        QTest::mouseClick(editor.TrackBar, Qt::LeftButton, {},
                          QPoint(editor.TrackBar->width() / 3, editor.TrackBar->height() / 2));
        // The bar was clicked at a third of its width just before, so this click at the middle is
        // a real jump to another time and not a click where the bar already stands.
        QTest::mouseClick(
            editor.TrackBar, Qt::LeftButton, {},
            QPoint(int(editor.TrackBar->width() * at), editor.TrackBar->height() / 2));
        const int sought = litPixels(frame());
        // A glow that lights almost nothing would make the ratio below meaningless, so this is
        // settled first.
        ASSERT_GT(played, 50) << "the played glow lights the picture";
        // Particles are not expected to match pixel by pixel, so a factor of two either way is
        // allowed: with 400 lit pixels while playing, 201 to 799 pass after the seek.
        EXPECT_GT(sought, played / 2) << "sought: " << sought << ", played: " << played;
        EXPECT_LT(sought, played * 2) << "sought: " << sought << ", played: " << played;
    });
}

} // namespace
