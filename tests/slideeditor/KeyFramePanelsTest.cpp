// The key-frame page beyond the value boxes: the step buttons, the resets, the camera's 3D
// rotation, the bending and lighting of 3D and animated text, the glow boxes and the Delete key;
// the names on the bending rows and in the gradient lists.

#include "EditorWindowFixture.h"

#include "engine/show/SlideContainer.h"
#include "layers/LayerParticles.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/KeyFrameRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The fixture adds ways to reach the key-frame page's widgets and the values behind them to the
// editor window fixture. The tests act on the widgets, call stored() to let the delayed store run,
// then compare the layer's current key frame with what the boxes show.
class KeyFramePanelsTest : public EditorWindowFixture {
protected:
    // Finds the button by its object name. EXPECT is used because the ASSERT macros cannot leave a
    // function that returns a value, so a misspelt name is reported here and the caller still gets
    // a null pointer.
    QPushButton *button(const char *name) const {
        auto *found = editor->findChild<QPushButton *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Lets the 100 ms store of the key-frame page run.
    bool stored() {
        // An inactive timer is taken as the sign that the store has run. With nothing pending this
        // is true at once, so call it after the change whose store is awaited.
        return waitFor([&] { return !editor->TimerUpdateKeyFrame->isActive(); });
    }
    // Reads the stored number and not the box, so the result lags behind a click or typed text
    // until the store has run.
    double value(TLayer *layer, TKeyFrameValues id) const {
        return layer->mKeyFrames.GetCurrent()->KeyFrameValue[id];
    }
    // The captions and check texts of Panel the user sees, in reading order.
    static std::vector<std::string> shownTexts(QWidget *Panel) {
        // Labels and all kinds of buttons, check boxes and radio buttons included, give their
        // text. Line edits and sliders match neither cast, so their contents stay out of the
        // result.
        std::vector<std::pair<QPoint, std::string>> found;
        for (QWidget *w : Panel->findChildren<QWidget *>()) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            // isVisible() is true only when every ancestor is shown too, so the page holding Panel
            // must be the current tab before this is called. Positions are mapped to Panel because
            // a nested widget's own pos() is relative to its direct parent.
            if (w->isVisible() && !text.isEmpty())
                found.push_back({w->mapTo(Panel, QPoint(0, 0)), text.toStdString()});
        }
        // Sorts by y first, then by x. Two captions in one row whose tops differ by a pixel are
        // ordered by that pixel and not from left to right, so a small layout shift can change the
        // expected lists.
        std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
            return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
        });
        std::vector<std::string> texts;
        for (const auto &[at, text] : found)
            texts.push_back(text);
        return texts;
    }
    // The controls of Panel that reach past the right edge of the scrolled page.
    std::vector<std::string> pastThePage(QWidget *Panel) const {
        // The viewport is the visible part of the scroll area, without the scroll bar, so a
        // control that fits the scrolled contents but is cut off on screen is still reported.
        QWidget *page = editor->findChild<QScrollArea *>("ScrollBoxKeyFrames")->viewport();
        std::vector<std::string> past;
        // The point at x = width() is one past the control's last pixel, so a control that ends
        // exactly at the page's edge is not listed.
        for (QWidget *w : Panel->findChildren<QWidget *>())
            if (w->isVisible() && w->mapTo(page, QPoint(w->width(), 0)).x() > page->width())
                past.push_back(w->objectName().toStdString());
        return past;
    }
    // How many of the shadow colour swatch and the four offset arrows the page shows.
    int shadowControlsShown() const {
        // isVisibleTo() asks whether a control would show if PageAnimation were shown, so the
        // count works even while another tab is in front. It adds 1 for each shown control, giving
        // 0 to 5.
        int shown = 0;
        for (const char *name : {"ShapeColorShadow", "ButtonShadow1", "ButtonShadow2",
                                 "ButtonShadow3", "ButtonShadow4"})
            shown += editor->findChild<QWidget *>(name)->isVisibleTo(editor->PageAnimation);
        return shown;
    }
    // A layer of the given kind on top of the slide, selected with its first key frame.
    template <class Kind> Kind *addSelected() {
        // The raw pointer is taken before the move, because made is empty afterwards. From then on
        // the slide owns the layer, and the returned pointer is good only while the slide keeps
        // it.
        auto made = std::make_unique<Kind>();
        Kind *layer = made.get();
        {
            // The show is held while the layer is added and selected, so code that also takes the
            // lock never meets a half-prepared layer. The inner block releases it before the timer
            // handler below is called.
            auto lock = LockShow(SlideContainer.get());
            slide()->Add(std::move(made));
            layer->mKeyFrames.SetCurrent(0);
            SlideContainer->setSelectedLayer(slide()->IndexOf(layer));
        }
        // Runs the editor's periodic refresh by hand instead of waiting for its timer, so the
        // window has had a chance to take in the new selection before the test goes on.
        editor->TimerOpenGLTimer();
        return layer;
    }
};

// Covers the four move buttons, the four turn buttons and the two that bring the layer back to
// zero.
TEST_F(KeyFramePanelsTest, StepButtonsMoveAndTurnTheLayerInOneStep) {
    open();
    editor->AddShape(4);
    TLayer *rectangle = selected();
    struct Case {
        const char *button;
        const char *x, *y, *rotateY, *rotateZ;
    };
    // The rows build on one another: each one lists all four boxes after its own click and those
    // before it. Top takes y from 0 to -4, Right then takes x to 4, and Bottom and Left undo both,
    // so a button that touches a foreign box fails in its own row.
    const Case cases[] = {
        {"ButtonLayerTop", "0", "-4", "0°", "0°"},   {"ButtonLayerRight", "4", "-4", "0°", "0°"},
        {"ButtonLayerBottom", "4", "0", "0°", "0°"}, {"ButtonLayerLeft", "0", "0", "0°", "0°"},
        {"ButtonRotate1", "0", "0", "5°", "0°"},     {"ButtonRotate4", "0", "0", "5°", "5°"},
        {"ButtonRotate3", "0", "0", "5°", "0°"},     {"ButtonRotate2", "0", "0", "0°", "0°"},
    };
    // Counted after AddShape, so the shape's own history entry is not mistaken for the one made by
    // the clicks.
    const int steps = editor->HistoryManager->Count();
    for (const Case &c : cases) {
        button(c.button)->click();
        EXPECT_EQ(editor->EditPosLayerX->text(), c.x) << c.button;
        EXPECT_EQ(editor->EditPosLayerY->text(), c.y) << c.button;
        EXPECT_EQ(editor->KeyFrameBoxes.at("EditRotateY")->text(), QString::fromUtf8(c.rotateY))
            << c.button;
        EXPECT_EQ(editor->KeyFrameBoxes.at("EditRotateZ")->text(), QString::fromUtf8(c.rotateZ))
            << c.button;
    }
    // The eight clicks above ended at zero, so without these two the store would have nothing to
    // show. They leave x at -4 and the Y rotation at 5°, which is the state checked after the
    // single store.
    button("ButtonLayerLeft")->click();
    button("ButtonRotate1")->click();
    ASSERT_TRUE(stored());
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueTranslateX), BoxToPositionX(-4));
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAngleOYZ), -5) << "the box shows -AngleOYZ";
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "the clicks share one store";

    // Both start from non-zero values, x = -4 and 5°, so the zeros below can only come from these
    // buttons.
    button("ButtonLayerCenter")->click();
    button("ButtonRotate5")->click();
    ASSERT_TRUE(stored());
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueTranslateX), 0);
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAngleOYZ), 0);
}

TEST_F(KeyFramePanelsTest, ResetAsksThenRestoresTheDefaultsOfTheKind) {
    open();
    editor->AddShape(4);
    TLayer *rectangle = selected();
    // Written straight into the key frame, past the boxes, to give the reset something to clear.
    // The host answers questions from a prepared list: 7 stands for No here and 6 for Yes.
    rectangle->mKeyFrames.GetCurrent()->KeyFrameValue[KeyFrameValueAngleOXY] = 40;
    host.answers = {7};
    editor->ButtonClearKeyFrame->click();
    EXPECT_EQ(host.questions.back(), "Сбросить текущие параметры ключевого кадра?");
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAngleOXY), 40) << "No keeps the values";

    const int steps = editor->HistoryManager->Count();
    host.answers = {6};
    editor->ButtonClearKeyFrame->click();
    // Read without waiting for the store: this reset has changed the key frame by the time the
    // click returns. The camera's reset, in the next test, goes through the boxes and the timer
    // instead.
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAngleOXY), 0);
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueScaleX), 2.0) << "a rectangle fills the view";
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueScaleY), 2.0);
    EXPECT_EQ(editor->KeyFrameBoxes.at("EditRotate")->text(), QString::fromUtf8("0°"));
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    editor->ButtonUndoClick();
    // The layer is looked up again after the undo instead of through rectangle, so the check does
    // not rely on the old object or on its current key frame outliving the undo.
    EXPECT_DOUBLE_EQ(selected()->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOXY], 40);
}

TEST_F(KeyFramePanelsTest, CameraButtonsTurnAndMoveAndTheResetZeroesEverything) {
    open();
    editor->ButtonCameraMode->click();
    TLayer *camera = selected();
    ASSERT_NE(dynamic_cast<TLayerCamera *>(camera), nullptr);
    // The camera boxes become enabled some time after the mode is switched. Qt ignores click() on
    // a disabled button, so clicking too early would leave the values unchanged.
    ASSERT_TRUE(waitFor([&] { return editor->EditCameraRotateY->isEnabled(); }));
    // ButtonCameraAngle1 is listed twice on purpose: two steps of 5° give the 10° expected below
    // and show that the clicks add up.
    for (const char *name : {"ButtonCameraAngle1", "ButtonCameraAngle1", "ButtonCameraAngle4",
                             "ButtonCameraTop", "ButtonCameraRight"})
        button(name)->click();
    editor->TrackBarCameraScaleZ->setValue(50);
    EXPECT_EQ(editor->EditCameraRotateY->text(), QString::fromUtf8("10°"));
    EXPECT_EQ(editor->EditCameraRotateZ->text(), QString::fromUtf8("5°"));
    ASSERT_TRUE(stored());
    // The Y rotation is stored with its sign turned, so 10° in the box becomes -10, while the Z
    // rotation keeps its sign and 5° stays 5.
    EXPECT_DOUBLE_EQ(value(camera, KeyFrameValueAngleOYZ), -10);
    EXPECT_DOUBLE_EQ(value(camera, KeyFrameValueAngleOXZ), 5);
    EXPECT_DOUBLE_EQ(value(camera, KeyFrameValueTranslateY), BoxToPositionY(-4));
    EXPECT_DOUBLE_EQ(value(camera, KeyFrameValueTranslateX), BoxToPositionX(4));
    EXPECT_DOUBLE_EQ(value(camera, KeyFrameValueTranslateZ), BoxToCameraZoom(50));

    // In camera mode the key-frame reset is the camera's: it asks its own question, and the
    // zeroed boxes are stored by the next tick of the store.
    host.answers = {6};
    editor->ButtonClearKeyFrame->click();
    EXPECT_EQ(host.questions.back(), "Сбросить текущие параметры камеры?");
    EXPECT_EQ(editor->TrackBarCameraScaleZ->value(), 0);
    EXPECT_TRUE(editor->TimerUpdateKeyFrame->isActive());
    ASSERT_TRUE(stored());
    for (TKeyFrameValues id :
         {KeyFrameValueAngleOXY, KeyFrameValueAngleOYZ, KeyFrameValueAngleOXZ,
          KeyFrameValueTranslateX, KeyFrameValueTranslateY, KeyFrameValueTranslateZ})
        EXPECT_DOUBLE_EQ(value(camera, id), 0) << id;
}

TEST_F(KeyFramePanelsTest, BendingAndLightingOf3DText) {
    open();
    editor->AddShape(4);
    // Checked on a shape first, so that the zero expected further down means the page has hidden
    // the controls and not that they were never there.
    EXPECT_EQ(shadowControlsShown(), 5) << "a shape's shadow colour and offset";
    auto *solid = addSelected<TZelLayer3DText>();
    solid->fForm = TLayerTextFormIzgib;
    solid->fUseLighting = true;
    // A reference into the layer's own key frame, so the checks after each store read the new
    // values through it without fetching the frame again.
    TKeyFrame &frame = *solid->mKeyFrames.GetCurrent();
    // The numbering of values and controls is crossed: FormValue2 is the bending strength and
    // shows in Edit3dTextFormValue1 as 30%, while FormValue1 is shown by TrackBar3dTextFormValue2.
    // Mixing them up would put 7 where 0.3 belongs.
    frame.KeyFrameValue[KeyFrameValueFormValue2] = 0.3;
    frame.KeyFrameValue[KeyFrameValueFormValue1] = 7;
    frame.KeyFrameValue[KeyFrameValueLightDirPhi] = 30;
    // The values above were set behind the page's back, so the page has to be filled from the key
    // frame before its controls can be checked.
    editor->KeyFrameToComponents();
    EXPECT_TRUE(editor->Panel3dTextForm->isVisibleTo(editor->PageAnimation));
    EXPECT_FALSE(editor->RadioButtonForm[3]->isVisibleTo(editor->PageAnimation))
        << "\"По вертикали\" is for animated text";
    EXPECT_TRUE(editor->CheckBox3dTextTypes->isChecked());
    EXPECT_TRUE(editor->RadioButtonForm[0]->isChecked()) << "\"Изгиб\" is kind 3";
    EXPECT_EQ(editor->Edit3dTextFormValue1->text(), "30%");
    EXPECT_EQ(editor->TrackBar3dTextFormValue2->value(), 7);
    EXPECT_TRUE(editor->CheckBoxLight->isChecked());
    EXPECT_EQ(editor->Edit3dTextLight1->text(), QString::fromUtf8("30°"));

    EXPECT_EQ(shadowControlsShown(), 0) << "no shadow for 3D text";

    editor->RadioButtonForm[1]->click(); // "Волна"
    editor->CheckBoxLight->click();
    editor->TrackBar3dTextLight2->setValue(90);
    ASSERT_TRUE(stored());
    EXPECT_EQ(solid->fForm, TLayerTextFormSin);
    EXPECT_FALSE(solid->fUseLighting);
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueLightDirTheta], 90);
    // The strength was not touched, yet the store ran. It must come back from the "30%" box as the
    // same 0.3.
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueFormValue2], 0.3);

    // Unticking the bending clears the kind; ticking it again starts with a wave at 50 %.
    editor->CheckBox3dTextTypes->click();
    ASSERT_TRUE(stored());
    EXPECT_EQ(solid->fForm, TLayerTextFormSimple);
    editor->CheckBox3dTextTypes->click();
    ASSERT_TRUE(stored());
    EXPECT_EQ(solid->fForm, TLayerTextFormSin);
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueFormValue2], 0.5);
}

TEST_F(KeyFramePanelsTest, AnimatedTextBendsVerticallyWithoutLighting) {
    open();
    auto *anim = addSelected<TZelLayerAnimText>();
    anim->mForm = atfSin;
    editor->KeyFrameToComponents();
    // shownTexts() and pastThePage() count only what is really visible, so the tab has to be in
    // front and its panel shown first. The isVisibleTo() checks would pass without this.
    editor->PageControl->setCurrentWidget(editor->PageAnimation);
    ASSERT_TRUE(waitFor([&] { return editor->Panel3dTextForm->isVisible(); }));
    EXPECT_TRUE(editor->RadioButtonForm[3]->isVisibleTo(editor->PageAnimation));
    EXPECT_FALSE(editor->CheckBoxLight->isVisibleTo(editor->PageAnimation));
    EXPECT_EQ(shownTexts(editor->Panel3dTextForm),
              (std::vector<std::string>{"Искривление", "Изгиб", "Волна", "Выпуклый", "По вертикали",
                                        "Сила искривления:", "Кол-во волн:"}))
        << "no caption of the lighting rows is left";
    EXPECT_EQ(pastThePage(editor->Panel3dTextForm), std::vector<std::string>{});
    EXPECT_EQ(shadowControlsShown(), 0) << "no shadow for animated text";
    EXPECT_TRUE(editor->RadioButtonForm[1]->isChecked());
    editor->RadioButtonForm[3]->click(); // "По вертикали"
    ASSERT_TRUE(stored());
    EXPECT_EQ(anim->mForm, atfVertikal);
}

TEST_F(KeyFramePanelsTest, GlowLayersUseTheirOwnBoxes) {
    open();
    auto *glow = addSelected<TZelLayerParticles>();
    // 8.4 is the position that the X box shows as 100, so the box below can be compared with a
    // round number.
    glow->mKeyFrames.GetCurrent()->KeyFrameValue[KeyFrameValueTranslateX] = 8.4;
    editor->KeyFrameToComponents();
    EXPECT_TRUE(editor->PanelKeyFramesParticles->isVisibleTo(editor->PageAnimation));
    EXPECT_FALSE(editor->PanelKeyFramesLayer->isVisibleTo(editor->PageAnimation));
    EXPECT_EQ(editor->KeyFrameBoxes.at("EditParticlesLayerX")->text(), "100");
    // Lowered first, so that a 1 at the end can only have been set after this point.
    glow->EffectUpdate.store(0);
    // The preview's render thread rebuilds the emitter, and lowers the flag, on its next frame;
    // it takes the show for each frame, so while the show is held here the raised flag stays.
    auto hold = LockShow(SlideContainer.get());
    editor->KeyFrameBoxes.at("EditParticlesAlpha")->setText("40%");
    editor->KeyFrameBoxes.at("EditZoomParticlesX")->setText("150%");
    ASSERT_TRUE(stored());
    EXPECT_DOUBLE_EQ(value(glow, KeyFrameValueAlpha), 0.4);
    EXPECT_DOUBLE_EQ(value(glow, KeyFrameValueScaleX), 1.5);
    // The X box was not edited, but it is stored with the others: its 100 has to turn back into
    // 8.4 without drift.
    EXPECT_DOUBLE_EQ(value(glow, KeyFrameValueTranslateX), 8.4) << "the position stays";
    EXPECT_EQ(glow->EffectUpdate.load(), 1) << "the emitter is rebuilt";
}

TEST_F(KeyFramePanelsTest, DeleteKeyOnTheListDeletesTheKeyFrame) {
    open();
    editor->AddShape(4);
    TLayer *rectangle = selected();
    // A second key frame is needed because the first one cannot be deleted, as the end of this
    // test shows.
    editor->ButtonAddKeyFrameClick();
    ASSERT_EQ(rectangle->mKeyFrames.Count(), 2);
    editor->TimerOpenGLTimer();
    editor->ListBoxKeyFrames->setCurrentRow(1);
    editor->KeyFrameToComponents();
    ASSERT_TRUE(editor->ButtonDelKeyFrame->isEnabled());
    host.answers = {6};
    editor->ListBoxKeyFrames->setFocus();
    QTest::keyClick(editor->ListBoxKeyFrames, Qt::Key_Delete);
    EXPECT_EQ(host.questions.back(), "Удалить текущий ключевой кадр?");
    EXPECT_EQ(rectangle->mKeyFrames.Count(), 1);

    // With only the first key frame the button is off and the key does nothing.
    editor->TimerOpenGLTimer();
    // The number of questions is compared, and not just the number of key frames, because a
    // question answered with No would also leave the one key frame in place.
    const size_t asked = host.questions.size();
    QTest::keyClick(editor->ListBoxKeyFrames, Qt::Key_Delete);
    EXPECT_EQ(host.questions.size(), asked);
}

// Drives the boxes with real key events, so it checks how the page wires its boxes to the stepping
// and key rules as well as the rules themselves.
TEST_F(KeyFramePanelsTest, BoxKeysStepWithinTheRangeAndDropWhatTheBoxCannotHold) {
    open();
    editor->AddShape(4);
    struct Case {
        const char *box, *start;
        std::vector<Qt::Key> keys;
        const char *typed, *result;
    };
    // Down stops at 0 except in rotations and centres; "-" reaches only boxes that go below 0.
    const Case cases[] = {
        {"EditMaskX", "1%", {Qt::Key_Down, Qt::Key_Down}, "", "0%"},
        {"EditCenterX", "1%", {Qt::Key_Down, Qt::Key_Down}, "", "-1%"},
        {"EditRotate", "0°", {Qt::Key_Down}, "", "-1°"},
        {"EditAlpha", "99%", {Qt::Key_Up, Qt::Key_Up}, "", "100%"},
        {"EditAlpha", "", {}, "-5x", "5"},
        {"EditRotate", "", {}, "-5x", "-5"},
    };
    // An empty typed text or key list means that this part is skipped. In "-5x" the alpha box
    // refuses both "-" and "x" and keeps "5"; the rotation box takes the minus and gives "-5". The
    // unit is not added while typing.
    for (const Case &c : cases) {
        QLineEdit *box = editor->KeyFrameBoxes.at(c.box);
        box->setFocus();
        box->setText(QString::fromUtf8(c.start));
        for (Qt::Key key : c.keys)
            QTest::keyClick(box, key);
        if (*c.typed)
            QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.result)) << c.box << " from " << c.start;
    }
}

// A number beyond the box's range, typed and left (by Tab or Enter), is shown and stored as the
// nearest end of the range.
TEST_F(KeyFramePanelsTest, ANumberOutOfRangeIsTakenToTheRangeWhenTheUserLeavesTheBox) {
    open();
    editor->AddShape(4);
    TLayer *rectangle = selected();
    // A widget gets keyboard focus only in an active window, and the clamping checked here happens
    // when focus leaves the box or Enter is pressed.
    ASSERT_TRUE(activateWindowNow(*editor));
    struct Case {
        const char *box, *typed;
        Qt::Key leave;
        const char *shown;
    };
    const Case cases[] = {
        {"EditAlpha", "150", Qt::Key_Tab, "100%"},
        {"EditRotate", "12345", Qt::Key_Return, "9999°"},
        {"EditCenterX", "-2000", Qt::Key_Tab, "-999%"},
        {"EditPosLayerX", "1500", Qt::Key_Enter, "999"},
    };
    for (const Case &c : cases) {
        // EditPosLayerX is reached through its own member and not through KeyFrameBoxes. The name
        // is made a std::string so that the characters are compared and not two pointers.
        QLineEdit *box = c.box == std::string("EditPosLayerX") ? editor->EditPosLayerX
                                                               : editor->KeyFrameBoxes.at(c.box);
        box->setFocus();
        ASSERT_TRUE(waitFor([&] { return box->hasFocus(); })) << c.box;
        // Selecting the old text makes the first typed key replace it; otherwise "150" would be
        // added to what the box already holds.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, c.leave);
        // Checked before the store runs, so the corrected text comes from leaving the box and not
        // from the page being refilled later.
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown)) << c.box;
    }
    ASSERT_TRUE(stored());
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAlpha), 1.0);
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueAngleOXY), 9999);
    EXPECT_DOUBLE_EQ(value(rectangle, KeyFrameValueTranslateX), BoxToPositionX(999));
    EXPECT_EQ(editor->KeyFrameBoxes.at("EditAlpha")->text(), "100%") << "as the store left it";
}

// The captions the user reads where text is bent and lit, and the gradient lists of every page:
// the style names, the same on the text and 3D-text pages as on the slide and shape pages.
TEST_F(KeyFramePanelsTest, FormRowsAndGradientListsShowTheirNames) {
    open();
    auto *solid = addSelected<TZelLayer3DText>();
    solid->fForm = TLayerTextFormIzgib;
    solid->fUseLighting = true;
    editor->KeyFrameToComponents();
    editor->PageControl->setCurrentWidget(editor->PageAnimation);
    ASSERT_TRUE(waitFor([&] { return editor->Panel3dTextForm->isVisible(); }));
    EXPECT_EQ(shownTexts(editor->Panel3dTextForm),
              (std::vector<std::string>{"Искривление", "Изгиб", "Волна", "Выпуклый",
                                        "Сила искривления:", "Кол-во волн:", "Освещение",
                                        "Угол по X:", "Угол по Y:"}));
    EXPECT_EQ(pastThePage(editor->Panel3dTextForm), std::vector<std::string>{});

    // A list that cannot be found gives an empty result, which then fails the comparison with the
    // slide page's names instead of crashing the test.
    const auto items = [&](const char *name) {
        std::vector<std::string> texts;
        if (auto *list = editor->findChild<QComboBox *>(name))
            for (int i = 0; i < list->count(); ++i)
                texts.push_back(list->itemText(i).toStdString());
        return texts;
    };
    const std::vector<std::string> slidePage = items("ComboBoxBgGradient");
    // ASSERT and not EXPECT: front() and back() on an empty vector are undefined, so the test must
    // stop here if the list is missing.
    ASSERT_EQ(slidePage.size(), 24u);
    EXPECT_EQ(slidePage.front(), "Диагональный двусторонний");
    EXPECT_EQ(slidePage.back(), "В форме бабочки");
    for (const char *list :
         {"BoxShapeBgGradient", "ComboBoxTextGradient", "ComboBox3dTextGradient"})
        EXPECT_EQ(items(list), slidePage) << list;
}

} // namespace
