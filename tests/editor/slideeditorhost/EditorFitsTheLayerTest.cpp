// The slide editor shows what belongs to the layer in hand: the key-frame page's panels and hint
// by the layer's kind, a list row with the kind's picture and its current caption, the key frame
// the picture shows after an undo and a redo, and both looks reaching the controls they name.
// Each layer kind is also saved as a gallery picture in both looks.

#include "SlideEditorFixture.h"

#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/glow/FormParticles.h"
#include "tests/widgets/skins/SkinCheck.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/RecolourTable.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <set>

namespace {

using EditorFitsTheLayerTest = SlideEditorFixture;

// One layer kind as the add menu gives it.
struct TKindRow {
    const char *Name;
    std::function<void(TFormEditor &)> Add;
};

std::vector<TKindRow> kindRows(const std::string &photo) {
    auto item = [](const char *name) {
        return [name](TFormEditor &editor) { editor.Commands.Require(name).trigger(); };
    };
    return {
        {"photo", [photo](TFormEditor &editor) { editor.AddPhotos({photo}); }},
        {"text", item("ItemAddText")},
        {"3d-text", item("ItemAdd3DText")},
        {"animated-text", item("ItemAnimText")},
        {"glowing-text", item("ItemAddParticlesText")},
        {"rectangle", [](TFormEditor &editor) { editor.AddShape(4); }},
    };
}

TEST_F(EditorFitsTheLayerTest, TheKeyFramePageShowsThePanelsAndHintOfTheLayersKind) {
    dialogAnswers["TFormAnimTextWizard"] = answerAnimTextWizard;
    struct TRow {
        const char *Kind;
        bool Shadow, Mask, Hint, Bending;
    };
    // A 3D or animated text has neither shadow nor mask; shapes take no mask of their own.
    const TRow rows[] = {
        {"photo", true, true, true, false},      {"text", true, true, true, false},
        {"3d-text", false, false, false, true},  {"animated-text", false, false, false, true},
        {"rectangle", true, true, false, false},
    };
    const std::vector<TKindRow> kinds = kindRows(picture("photo.png", 100));
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Kind);
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const TKindRow &k) {
            return std::string(k.Name) == row.Kind;
        });
        ASSERT_NE(kind, kinds.end());
        editWith([&](TFormEditor &editor) {
            kind->Add(editor);
            ASSERT_NE(selected(), nullptr);
            ASSERT_TRUE(settled(editor));
            editor.PageControl->setCurrentWidget(editor.PageAnimation);
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor.EditPosLayerX->isVisible(); }));
            EXPECT_EQ(editor.CheckBoxShadow->isVisible(), row.Shadow);
            EXPECT_EQ(editor.TrackBarSoftShadow->isVisible(), row.Shadow);
            EXPECT_EQ(editor.KeyFrameBoxes.at("EditAlphaShadow")->isVisible(), row.Shadow);
            EXPECT_EQ(editor.KeyFrameBoxes.at("EditMaskX")->isVisible(), row.Mask);
            EXPECT_EQ(editor.KeyFrameBoxes.at("EditMaskH")->isVisible(), row.Mask);
            EXPECT_EQ(editor.LabelMaskHint->isVisible(), row.Hint);
            EXPECT_EQ(editor.Panel3dTextForm->isVisible(), row.Bending);
        });
    }
}

// The row of the layer in the editor's list.
QListWidgetItem *rowOf(TFormEditor &editor, const TLayer *layer) {
    for (int i = 0; i < editor.ListBoxLayers->count(); ++i)
        if (editor.ListBoxLayers->item(i)->data(Qt::UserRole).value<quintptr>() == quintptr(layer))
            return editor.ListBoxLayers->item(i);
    return nullptr;
}

QImage iconPicture(const QListWidgetItem *row, int size) {
    return row->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(EditorFitsTheLayerTest, EachRowShowsItsKindsPictureInBothViews) {
    editWith([&](TFormEditor &editor) {
        editor.AddPhotos({picture("photo.png", 100)});
        TLayer *photo = selected();
        editor.Commands.Require("ItemAddText").trigger();
        TLayer *text = selected();
        editor.AddShape(4);
        TLayer *shape = selected();
        ASSERT_TRUE(photo && text && shape);
        ASSERT_TRUE(settled(editor));
        std::set<QRgb> middles;
        for (const TLayer *layer : {photo, text, shape}) {
            QListWidgetItem *row = rowOf(editor, layer);
            ASSERT_NE(row, nullptr);
            EXPECT_GT(editor.ListBoxLayers->iconSize().width(), 0) << "the list shows pictures";
            const QImage icon = iconPicture(row, 16);
            ASSERT_FALSE(icon.isNull()) << "the row has its kind's picture";
            EXPECT_GT(qAlpha(icon.pixel(8, 8)), 0);
            // The kinds differ in colour: the badge's corner inside its rim.
            middles.insert(icon.pixel(3, 13));
        }
        EXPECT_EQ(middles.size(), 3u) << "a photo, a text and a shape look different";
        saveEditorPicture(editor, "layer-list-kinds");
        editor.ButtonListLayersView->click(); // thumbnails: the kind waits in the grey box
        QListWidgetItem *row = rowOf(editor, text);
        ASSERT_NE(row, nullptr);
        const QImage square = iconPicture(row, 48);
        ASSERT_FALSE(square.isNull());
        EXPECT_NE(square.pixelColor(24, 24), QColor(234, 234, 234))
            << "the text's kind picture in the middle of its square";
    });
}

TEST_F(EditorFitsTheLayerTest, ARowsCaptionFollowsTheTextTypedOnItsPage) {
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddText").trigger();
        TLayer *text = selected();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(settled(editor));
        auto *memo = editor.findChild<QPlainTextEdit *>("EditText");
        ASSERT_NE(memo, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return memo->isVisible(); }));
        memo->setPlainText(QString::fromUtf8("Привет\nмир"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QListWidgetItem *row = rowOf(editor, text);
            return row && row->text() == QString::fromUtf8("Привет мир");
        })) << "the row names the new text without the list being rebuilt";
    });
}

// Key frame 1 at Y -26, key frame 2 at Y 24; an undo and a redo of key frame 2's move leave the
// list, the boxes and the time cursor on the same key frame.
TEST_F(EditorFitsTheLayerTest, UndoAndRedoKeepTheKeyFrameListWithTheTimeCursor) {
    editWith([&](TFormEditor &editor) {
        editor.AddShape(4);
        TLayer *shape = selected();
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(settled(editor));
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        const auto storedY = [&](int frame) {
            auto lock = LockShow(SlideContainer.get());
            return frame < shape->mKeyFrames.Count()
                       ? shape->mKeyFrames.GetItems(frame)->KeyFrameValue[KeyFrameValueTranslateY]
                       : -100.0;
        };
        const auto typeY = [&](int frame, const char *text, double value) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor.EditPosLayerY->isEnabled(); }));
            editor.EditPosLayerY->setText(text);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return std::abs(storedY(frame) - value) < 1e-6; }, 3000))
                << "stored " << storedY(frame);
        };
        typeY(0, "-26", -1.3);
        editor.ButtonAddKeyFrameClick();
        ASSERT_TRUE(settled(editor));
        ASSERT_EQ(shape->mKeyFrames.Count(), 2);
        ASSERT_EQ(editor.ListBoxKeyFrames->currentRow(), 1);
        typeY(1, "24", 1.2);
        const int64_t atSecond = editor.TrackBar->Position();
        ASSERT_GT(atSecond, editor.TrackBar->Min());
        const auto shownTogether = [&](const char *y) {
            return editor.ListBoxKeyFrames->currentRow() == 1 &&
                   editor.TrackBar->Position() == atSecond &&
                   editor.EditPosLayerY->text() == QString::fromUtf8(y);
        };
        editor.ButtonUndoClick();
        EXPECT_TRUE(QTest::qWaitFor([&] { return settled(editor) && shownTogether("-26"); }, 3000))
            << "undo: row " << editor.ListBoxKeyFrames->currentRow() << ", Y "
            << editor.EditPosLayerY->text().toStdString();
        editor.ButtonRedoClick();
        EXPECT_TRUE(QTest::qWaitFor([&] { return settled(editor) && shownTogether("24"); }, 3000))
            << "redo: row " << editor.ListBoxKeyFrames->currentRow() << ", Y "
            << editor.EditPosLayerY->text().toStdString();
        // The next frames keep it so: the preview draws the key frame the list shows.
        EXPECT_TRUE(ticked(editor, 10));
        EXPECT_TRUE(shownTogether("24"));
    });
}

// Every window or panel of the editor with a row in the looks table, open at that moment.
std::vector<QWidget *> skinnedParts(TFormEditor &editor) {
    std::vector<QWidget *> parts = {&editor};
    for (QWidget *w : editor.findChildren<QWidget *>())
        if (FindRecolourRow(w))
            parts.push_back(w);
    return parts;
}

// Each layer kind in both looks: the editor's rows and its panels' rows reach their controls,
// and a picture of each is kept for the gallery.
TEST_F(EditorFitsTheLayerTest, BothLooksReachTheControlsTheyNameWithEachLayerKind) {
    dialogAnswers["TFormAnimTextWizard"] = answerAnimTextWizard;
    const std::vector<TKindRow> kinds = kindRows(picture("photo.png", 100));
    for (const bool dark : {false, true}) {
        form->Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        for (const TKindRow &kind : kinds) {
            SCOPED_TRACE(std::string(kind.Name) + (dark ? " dark" : " light"));
            editWith([&](TFormEditor &editor) {
                kind.Add(editor);
                ASSERT_NE(selected(), nullptr);
                ASSERT_TRUE(settled(editor));
                // The docked panels take their look at their first show.
                ASSERT_TRUE(ticked(editor, 2));
                std::set<std::string> seen;
                for (QWidget *part : skinnedParts(editor)) {
                    const TRecolourRow *row = FindRecolourRow(part);
                    seen.insert(row->ClassName);
                    for (const TRecolourStep &step : row->Steps) {
                        const char *value = dark ? step.Dark : step.Light;
                        const char *name =
                            step.Kind == TRecolourKind::Title ? step.Dark : step.Control;
                        EXPECT_NE(SkinCheckControl(part, name), nullptr)
                            << row->ClassName << " names " << name;
                        if (value) {
                            EXPECT_EQ(CheckRecolourStep(part, step, dark).toStdString(), "")
                                << row->ClassName << " " << name;
                        }
                    }
                }
                if (std::string(kind.Name) == "glowing-text") {
                    EXPECT_TRUE(seen.count("TFormParticles"));
                    auto *knob = editor.findChild<TZelKnob *>("KnobAngle");
                    ASSERT_NE(knob, nullptr) << "the glow panel's direction knob";
                    // The knob's face, taken whole, follows the look.
                    const QImage face = knob->grab().toImage();
                    double lightness = 0;
                    for (int y = 0; y < face.height(); ++y)
                        for (int x = 0; x < face.width(); ++x)
                            lightness += face.pixelColor(x, y).lightness();
                    lightness /= std::max(1, face.width() * face.height());
                    EXPECT_EQ(lightness < 128, dark) << "knob lightness " << lightness;
                }
                saveEditorPicture(editor,
                                  std::string("kind-") + kind.Name + (dark ? "-dark" : "-light"));
            });
        }
    }
}

// The strongest ink of a tool button's sign: the pixel farthest in lightness from its face.
int signLightness(QToolButton *button) {
    const QImage face = button->grab().toImage();
    const int back = face.pixelColor(3, face.height() / 2).lightness();
    int sign = back;
    for (int y = face.height() / 4; y < face.height() * 3 / 4; ++y)
        for (int x = face.width() / 4; x < face.width() * 3 / 4; ++x) {
            const int l = face.pixelColor(x, y).lightness();
            if (std::abs(l - back) > std::abs(sign - back))
                sign = l;
        }
    return sign;
}

// A command that cannot run looks it in both looks: its sign is dimmer than a working one's.
TEST_F(EditorFitsTheLayerTest, DisabledToolButtonsLookDisabledInBothLooks) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        form->Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        editWith([&](TFormEditor &editor) {
            editor.AddPhotos({picture("photo.png", 100)});
            ASSERT_TRUE(settled(editor));
            // The buttons follow the history on the preview's timer.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return editor.ButtonUndo->isEnabled() && !editor.ButtonRedo->isEnabled(); }));
            const int working = signLightness(editor.ButtonUndo);
            const int idle = signLightness(editor.ButtonRedo);
            const int back = editor.ButtonRedo->grab().toImage().pixelColor(3, 10).lightness();
            EXPECT_GT(std::abs(working - back) - std::abs(idle - back), 60)
                << "undo sign " << working << ", redo sign " << idle << ", face " << back;
        });
    }
}

// The animated-text wizard's "Стили" page spreads its styles over the page's width.
TEST_F(EditorFitsTheLayerTest, TheAnimatedTextStylesPageFillsItsRowsSideBySide) {
    bool checked = false;
    dialogAnswers["TFormAnimTextWizard"] = [&](QDialog *dialog) {
        auto *wizard = qobject_cast<TFormAnimTextWizard *>(dialog);
        if (!wizard || !wizard->isVisible())
            return;
        if (wizard->PageControl->currentWidget() == wizard->PageStyles && !checked) {
            checked = true;
            TThumbnailView *styles = wizard->ThumbStyles;
            // The page's first layout puts the styles side by side.
            (void)QTest::qWaitFor(
                [&] {
                    return styles->Count() >= 2 &&
                           styles->ThumbnailRect(0).top() == styles->ThumbnailRect(1).top();
                },
                5000);
            ASSERT_GE(styles->Count(), 2);
            const QRect first = styles->ThumbnailRect(0), second = styles->ThumbnailRect(1);
            EXPECT_EQ(first.top(), second.top()) << "the second style beside the first";
            EXPECT_LT(second.left() - first.right(), first.width())
                << "no gap wider than a style between two styles";
            QDir().mkpath("gallery");
            wizard->grab().save("gallery/slideeditor-gallery-animated-text-styles.png");
        }
        answerAnimTextWizard(dialog);
    };
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAnimText").trigger();
        EXPECT_NE(selected(), nullptr);
    });
    EXPECT_TRUE(checked) << "the wizard showed its styles";
}

} // namespace
