// The slide editor's key-frame panels beside the value boxes: the bending and lighting of 3D and
// animated text, the boxes of glow layers, the camera's 3D rotation, the position and rotation
// step buttons, and the resets of a key frame and of the camera.

#include "slideeditor/FormEditor.h"

#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerParticles.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/SlideEditorHost.h"
#include "widgets/WzSpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Rotations may go past a full turn: 9999° is more than 27 turns either way. The strength is shown
// in percent but stored as a fraction, so -100 to 100 becomes -1 to 1. The strength and light
// ranges equal those of the sliders beside their boxes, which lets a slider's number be copied
// straight into its box.
const TBoxRange kRotateBox{-9999, 9999, "°"}, kFormStrengthBox{-100, 100, "%"},
    kLightBox{0, 360, "°"};

// The bending kind of each radio: "Изгиб", "Волна", "Выпуклый", "По вертикали".
constexpr int kFormOfRadio[4] = {3, 1, 2, 4};

// The glow boxes and the main boxes whose formulas they share.
struct TParticleBox {
    // Name is both the object name and the key in KeyFrameBoxes; Main is the name that mainBox
    // resolves to the box whose limits and text are shared.
    const char *Name, *Label, *Main;
};
// The order of the rows is the order on the panel. The two positions must stay first, because
// buildParticlesPanel inserts their step buttons at row 2, right below them.
constexpr TParticleBox kParticleBoxes[] = {
    {"EditParticlesLayerX", "Положение X:", "EditPosLayerX"},
    {"EditParticlesLayerY", "Положение Y:", "EditPosLayerY"},
    {"EditParticlesAlpha", "Прозрачность:", "EditAlpha"},
    {"EditParticlesRotate", "Поворот:", "EditRotate"},
    {"EditZoomParticlesX", "Масштаб X:", "EditScaleX"},
    {"EditZoomParticlesY", "Масштаб Y:", "EditScaleY"},
    {"EditParticlesCenterX", "Центр X:", "EditCenterX"},
    {"EditParticlesCenterY", "Центр Y:", "EditCenterY"},
};

// A dynamic_cast of a null pointer gives null, so these three tests answer false when no layer is
// selected and can be called without a check.
bool isSolidText(const TLayer *layer) { return dynamic_cast<const TZelLayer3DText *>(layer); }
bool isAnimText(const TLayer *layer) { return dynamic_cast<const TZelLayerAnimText *>(layer); }
bool isGlow(const TLayer *layer) { return dynamic_cast<const TLayerParticles *>(layer); }

// The slider has no parent yet; it gets one, and with it an owner, when it is added to a layout
// that belongs to a widget.
QSlider *slider(int min, int max) {
    auto *bar = new QSlider(Qt::Horizontal);
    bar->setRange(min, max);
    return bar;
}

QLineEdit *edit(const char *name) {
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setMaximumWidth(70);
    return box;
}

// Puts several widgets into one field of a form. They become children of the returned panel, and
// that panel is what the form knows as the row's field: applyKeyFramePanels has to ask a slider
// for its parentWidget() to hide the row.
QWidget *row(std::initializer_list<QWidget *> widgets) {
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return panel;
}

QPushButton *stepButton(const char *name, const char *sign, const char *caption) {
    auto *button = new QPushButton(QString::fromUtf8(sign));
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(caption));
    // Inside a dialog a push button is auto-default, so Enter pressed in a value box could click
    // it. Enter is meant to clamp the box, see boxKeyPress.
    button->setAutoDefault(false);
    button->setFixedWidth(34);
    return button;
}

// Adds Step to an integer box with its unit, within the box's range.
void stepBox(QLineEdit *box, const TBoxRange &range, int step) {
    // The text is read with 0 as the fallback, stepped, and clamped before the unit is put back:
    // with kRotateBox and a step of 5, "10°" becomes "15°" and "9997°" stops at "9999°".
    const int value = GetSpinEditInt(box->text().toStdString(), range, 0);
    box->setText(QString::fromStdString(
        BoxText(std::clamp(value + step, range.MinValue, range.MaxValue), range.Unit)));
}

// Keeps a refresh from overwriting a number the user is still typing.
void setUnlessFocused(QLineEdit *box, const QString &text) {
    if (!box->hasFocus())
        box->setText(text);
}

} // namespace

// Builds four arrows and a reset for one pair of boxes. Each object name is the prefix plus a
// suffix, so "ButtonCamera" and "Top" give ButtonCameraTop. The clicks keep the two box pointers,
// so both boxes must exist before the call and live as long as the buttons.
QWidget *TFormEditor::positionButtons(const char *Prefix, QLineEdit *BoxX, QLineEdit *BoxY) {
    struct TStep {
        const char *Suffix, *Sign, *Caption;
        // Only a direction: ButtonCameraTopClick multiplies it by 4. Up is -1 in Dy, and zero in
        // both marks the reset button.
        int Dx, Dy;
    };
    static const TStep steps[] = {
        {"Top", "↑", "Сдвинуть вверх", 0, -1},  {"Bottom", "↓", "Сдвинуть вниз", 0, 1},
        {"Left", "←", "Сдвинуть влево", -1, 0}, {"Right", "→", "Сдвинуть вправо", 1, 0},
        {"Center", "0", "Сбросить", 0, 0},
    };
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const TStep &step : steps) {
        QPushButton *button = stepButton("", step.Sign, step.Caption);
        button->setObjectName(QString(Prefix) + step.Suffix);
        // The reset button shows its caption in place of the sign. stepButton fixed the width at
        // 34, which sets both limits, so both are changed here to let the word fit.
        if (step.Dx == 0 && step.Dy == 0) {
            button->setText(QString::fromUtf8(step.Caption));
            button->setMinimumWidth(70);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // The step is captured as a copy, so the click does not depend on the loop variable.
        connect(button, &QPushButton::clicked, this,
                [this, BoxX, BoxY, step] { ButtonCameraTopClick(BoxX, BoxY, step.Dx, step.Dy); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return panel;
}

// Taking the array by reference with its size makes the compiler reject a list of any other length
// than five. Names go with the buttons by position, not by tag: the second name belongs to the
// button that turns down with tag 2, the last one to the reset with tag 0.
QWidget *TFormEditor::rotationButtons(const char *const (&Names)[5],
                                      const std::function<void(int)> &Run) {
    struct TTurn {
        const char *Sign, *Caption;
        // The number is handed to Run on a click and is understood by turn() below, so the two
        // must agree.
        int Tag;
    };
    static const TTurn turns[5] = {
        {"⤒", "Повернуть вверх", 1},       {"⤓", "Повернуть вниз", 2},
        {"⇥", "Повернуть вправо", 3},      {"⇤", "Повернуть влево", 4},
        {"Сбросить 3D", "Сбросить 3D", 0},
    };
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        QPushButton *button = stepButton(Names[i], turns[i].Sign, turns[i].Caption);
        if (turns[i].Tag == 0) {
            button->setMinimumWidth(90);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // Run is copied into each connection, so the caller may pass a temporary lambda, as
        // buildCameraButtons does.
        connect(button, &QPushButton::clicked, this, [Run, tag = turns[i].Tag] { Run(tag); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return panel;
}

// Creates the controls for bending and lighting without wiring them; connectKeyFramePanels does
// that and needs them to exist. The panel stays hidden until applyKeyFramePanels finds a 3D or
// animated text layer. Page must already have a layout, as the panel is appended to it.
void TFormEditor::buildTextFormPanel(QWidget *Page) {
    Panel3dTextForm = new QWidget;
    Panel3dTextForm->setObjectName("Panel3dTextForm");
    auto *form = new QFormLayout(Panel3dTextForm);
    form->setContentsMargins(0, 0, 0, 0);
    CheckBox3dTextTypes = new QCheckBox(QString::fromUtf8("Искривление"));
    CheckBox3dTextTypes->setObjectName("CheckBox3dTextTypes");
    form->addRow(CheckBox3dTextTypes);
    const char *const radios[4] = {"Изгиб", "Волна", "Выпуклый", "По вертикали"};
    // Two by two: in one row the four kinds are wider than the page.
    auto *kinds = new QWidget;
    auto *kindsLayout = new QGridLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        RadioButtonForm[i] = new QRadioButton(QString::fromUtf8(radios[i]));
        RadioButtonForm[i]->setObjectName(QString("RadioButtonForm%1").arg(i + 1));
        // Unticking the bending box clears all four.
        RadioButtonForm[i]->setAutoExclusive(false);
        // Row is i / 2 and column i % 2, so the third radio, i = 2, starts the second row.
        kindsLayout->addWidget(RadioButtonForm[i], i / 2, i % 2);
    }
    form->addRow(kinds);
    TrackBar3dTextFormValue1 = slider(-100, 100);
    TrackBar3dTextFormValue1->setObjectName("TrackBar3dTextFormValue1");
    Edit3dTextFormValue1 = edit("Edit3dTextFormValue1");
    form->addRow(QString::fromUtf8("Сила искривления:"),
                 row({TrackBar3dTextFormValue1, Edit3dTextFormValue1}));
    // The number of waves has no value box, so the slider itself is the source that
    // storeKeyFramePanels reads.
    TrackBar3dTextFormValue2 = slider(0, 24);
    TrackBar3dTextFormValue2->setObjectName("TrackBar3dTextFormValue2");
    form->addRow(QString::fromUtf8("Кол-во волн:"), TrackBar3dTextFormValue2);
    CheckBoxLight = new QCheckBox(QString::fromUtf8("Освещение"));
    CheckBoxLight->setObjectName("CheckBoxLight");
    form->addRow(CheckBoxLight);
    TrackBar3dTextLight1 = slider(0, 360);
    TrackBar3dTextLight1->setObjectName("TrackBar3dTextLight1");
    Edit3dTextLight1 = edit("Edit3dTextLight1");
    TrackBar3dTextLight2 = slider(0, 360);
    TrackBar3dTextLight2->setObjectName("TrackBar3dTextLight2");
    Edit3dTextLight2 = edit("Edit3dTextLight2");
    // Gives the boxes their limits and the editor's event filter; without it clampBox and
    // boxKeyPress would pass them by.
    describeBox(Edit3dTextFormValue1, kFormStrengthBox, false);
    describeBox(Edit3dTextLight1, kLightBox, false);
    describeBox(Edit3dTextLight2, kLightBox, false);
    form->addRow(QString::fromUtf8("Угол по X:"), row({TrackBar3dTextLight1, Edit3dTextLight1}));
    form->addRow(QString::fromUtf8("Угол по Y:"), row({TrackBar3dTextLight2, Edit3dTextLight2}));
    Panel3dTextForm->hide();
    Page->layout()->addWidget(Panel3dTextForm);
}

// Glow layers get boxes of their own that borrow limits, unit and decimal setting from the main
// boxes. The main boxes must therefore have been created and passed through describeBox first,
// otherwise the properties copied here would be empty.
void TFormEditor::buildParticlesPanel(QWidget *Page) {
    PanelKeyFramesParticles = new QWidget;
    PanelKeyFramesParticles->setObjectName("PanelKeyFramesParticles");
    auto *form = new QFormLayout(PanelKeyFramesParticles);
    form->setContentsMargins(0, 0, 0, 0);
    for (const TParticleBox &box : kParticleBoxes) {
        QLineEdit *particle = edit(box.Name);
        particle->setMaximumWidth(QWIDGETSIZE_MAX);
        KeyFrameBoxes[box.Name] = particle;
        QLineEdit *main = mainBox(box.Main);
        describeBox(particle,
                    {main->property("boxMin").toInt(), main->property("boxMax").toInt(),
                     main->property("boxUnit").toString().toStdString()},
                    main->property("boxDecimal").toBool());
        form->addRow(QString::fromUtf8(box.Label), particle);
    }
    // Rows 0 and 1 are the X and Y positions, so index 2 puts the arrows directly under them. The
    // loop above has to finish first, as it creates both boxes.
    form->insertRow(2, positionButtons("ButtonParticles", KeyFrameBoxes["EditParticlesLayerX"],
                                       KeyFrameBoxes["EditParticlesLayerY"]));
    PanelKeyFramesParticles->hide();
    Page->layout()->addWidget(PanelKeyFramesParticles);
}

void TFormEditor::buildCameraButtons(QWidget *Panel) {
    // The cast is not checked at run time: Panel has to carry a QFormLayout.
    auto *form = static_cast<QFormLayout *>(Panel->layout());
    form->addRow(positionButtons("ButtonCamera", EditPosCameraX, EditPosCameraY));
    EditCameraRotateY = edit("EditCameraRotateY");
    EditCameraRotateZ = edit("EditCameraRotateZ");
    describeBox(EditCameraRotateY, kRotateBox, false);
    describeBox(EditCameraRotateZ, kRotateBox, false);
    // Listed in the order of the buttons, up, down, right, left and reset, which is why Angle3
    // stands before Angle2. The tag passed on a click comes from the button and not from the digit
    // in its name: ButtonCameraAngle3 sends 2.
    static const char *const names[5] = {"ButtonCameraAngle1", "ButtonCameraAngle3",
                                         "ButtonCameraAngle2", "ButtonCameraAngle4",
                                         "ButtonCameraAngle5"};
    QWidget *buttons = rotationButtons(names, [this](int tag) { ButtonCameraAngle1Click(tag); });
    form->addRow(QString::fromUtf8("3D поворот:"), row({EditCameraRotateY, EditCameraRotateZ}));
    form->addRow(buttons);
    ComboBoxAnimation6 = new QComboBox;
    ComboBoxAnimation6->setObjectName("ComboBoxAnimation6");
    for (const TEasingChoice &choice : EasingChoices())
        ComboBoxAnimation6->addItem(QString::fromUtf8(choice.Caption));
    form->addRow(QString::fromUtf8("Тип анимации:"), ComboBoxAnimation6);
    // activated is emitted only when the user picks an item, not when code sets the index, so
    // showing a key frame's value does not count as an edit. The index is the position in
    // EasingChoices(), whose order filled the list.
    connect(ComboBoxAnimation6, &QComboBox::activated, this,
            [this](int item) { ComboBoxAnimation1Change(item); });
}

// Keeps the limits on the widget itself, where rangeOf reads them back. A valid "boxMax" is also
// the mark of a described box, which clampBox and boxKeyPress test before doing anything. The
// event filter lets this editor see the box's keys before the box does.
void TFormEditor::describeBox(QLineEdit *Box, const TBoxRange &Range, bool Decimal) {
    Box->setProperty("boxMin", Range.MinValue);
    Box->setProperty("boxMax", Range.MaxValue);
    Box->setProperty("boxUnit", QString::fromStdString(Range.Unit));
    Box->setProperty("boxDecimal", Decimal);
    Box->installEventFilter(this);
}

namespace {

TBoxRange rangeOf(const QLineEdit *Box) {
    return {Box->property("boxMin").toInt(), Box->property("boxMax").toInt(),
            Box->property("boxUnit").toString().toStdString()};
}

} // namespace

void TFormEditor::clampBox(QLineEdit *Box) {
    if (!Box->property("boxMax").isValid())
        return;
    // The text is replaced only when ClampedBoxText returns one; an empty result leaves the box
    // and its cursor alone.
    if (const auto text = ClampedBoxText(Box->text().toStdString(), rangeOf(Box),
                                         Box->property("boxDecimal").toBool()))
        Box->setText(QString::fromStdString(*text));
}

// True means the key was dealt with here and must not reach the box; false lets the usual handling
// go on. Boxes without limits always get false.
bool TFormEditor::boxKeyPress(QLineEdit *Box, const QKeyEvent &Key) {
    if (!Box->property("boxMax").isValid())
        return false;
    const TBoxRange range = rangeOf(Box);
    const bool decimal = Box->property("boxDecimal").toBool();
    if (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) {
        // The value is clamped first, then the key goes on its way as if nothing had been done to
        // it.
        clampBox(Box);
        return false;
    }
    if (Key.key() == Qt::Key_Tab || Key.key() == Qt::Key_Backtab)
        return false; // on to the next control, which clamps this box as it leaves

    if (Key.key() == Qt::Key_Up || Key.key() == Qt::Key_Down) {
        // Only rotations, the camera's zoom and the centres step below 0 with the down key.
        const QString name = Box->objectName();
        const bool keepsNegative = range.Unit == "°" || name == "EditCameraScaleZ" ||
                                   name.contains("CenterX") || name.contains("CenterY");
        // The arrow keys move the value by 1, less than the 4 or 5 of the step buttons.
        Box->setText(QString::fromStdString(StepBoxText(
            Box->text().toStdString(), range, Key.key() == Qt::Key_Up ? 1 : -1, keepsNegative)));
        return true;
    }
    const QString text = Key.text();
    if (text.isEmpty() || Key.modifiers() & Qt::ControlModifier || !text.at(0).isPrint())
        return false; // moves, deletes, shortcuts and Escape, which reaches the window
    // A character that does not suit the range is swallowed: true keeps it from being inserted.
    if (!AcceptsBoxKey(text.at(0).unicode(), range, decimal))
        return true;
    // Has to come before the return, because false lets the box insert the character itself, and
    // it should land ahead of the unit.
    TypeBeforeUnit(Box, QString::fromStdString(range.Unit));
    return false;
}

// Sends every edit of these panels to Debounce, which is copied into the connections. textChanged
// also fires for setText, so sliders and step buttons that merely write into a box connected here
// get their change stored by the same path.
void TFormEditor::connectKeyFramePanels(const std::function<void()> &Debounce) {
    for (QLineEdit *box : {Edit3dTextFormValue1, Edit3dTextLight1, Edit3dTextLight2,
                           EditCameraRotateY, EditCameraRotateZ})
        connect(box, &QLineEdit::textChanged, this, Debounce);
    for (QCheckBox *check : {CheckBoxLight})
        connect(check, &QCheckBox::toggled, this, Debounce);
    // clicked is used and not toggled, so ticking a radio from code does not run this handler.
    for (QRadioButton *radio : RadioButtonForm)
        connect(radio, &QRadioButton::clicked, this, [this, radio, Debounce] {
            if (UpdatingKeyFrame)
                return;
            // With auto-exclusion off, the other three are unticked by hand. The loop also ticks
            // the clicked radio again, since a click on one already ticked would have cleared it.
            for (QRadioButton *other : RadioButtonForm)
                other->setChecked(other == radio);
            CheckBox3dTextTypes->setChecked(true);
            Debounce();
        });
    connect(CheckBox3dTextTypes, &QCheckBox::toggled, this, [this, Debounce](bool on) {
        if (UpdatingKeyFrame)
            return;
        // Ticking the box starts with kind 1, "Волна", the second radio; unticking makes the
        // condition false for all four. While UpdatingKeyFrame is set this is skipped, so a loaded
        // bending is not replaced by the default.
        for (int i = 0; i < 4; ++i)
            RadioButtonForm[i]->setChecked(on && kFormOfRadio[i] == 1);
        // Gives the new bending a visible strength: the slider's signal writes "50%" into the box.
        if (on)
            TrackBar3dTextFormValue1->setValue(50);
        Debounce();
    });
    connect(TrackBar3dTextFormValue2, &QSlider::valueChanged, this, Debounce);
    // One-way link from slider to box; the box's own textChanged then reaches Debounce. The unit
    // is kept as a bare pointer, so it must be a string literal or live as long as the editor.
    auto follow = [this](QSlider *bar, QLineEdit *box, const char *unit) {
        connect(bar, &QSlider::valueChanged, this, [this, box, unit](int value) {
            if (!UpdatingKeyFrame)
                box->setText(QString::number(value) + QString::fromUtf8(unit));
        });
    };
    follow(TrackBar3dTextFormValue1, Edit3dTextFormValue1, "%");
    follow(TrackBar3dTextLight1, Edit3dTextLight1, "°");
    follow(TrackBar3dTextLight2, Edit3dTextLight2, "°");
}

// The two position boxes are members of their own, the other main boxes sit in KeyFrameBoxes. An
// unknown name makes at() throw instead of quietly adding a null entry.
QLineEdit *TFormEditor::mainBox(const std::string &Name) {
    if (Name == "EditPosLayerX")
        return EditPosLayerX;
    if (Name == "EditPosLayerY")
        return EditPosLayerY;
    return KeyFrameBoxes.at(Name);
}

// Picks the panels that fit the selection. Camera mode hides all three, glow layers swap the main
// panel for their own, and text adds the form panel below the main one.
void TFormEditor::applyKeyFramePanels(const TLayer *Layer) {
    TSlide *slide = GetCurrentSlide();
    const bool camera = slide && slide->UseCamera;
    const bool glow = isGlow(Layer);
    const bool solid = isSolidText(Layer), anim = isAnimText(Layer);
    PanelKeyFramesLayer->setVisible(!camera && !glow);
    PanelKeyFramesParticles->setVisible(!camera && glow);
    Panel3dTextForm->setVisible(!camera && (solid || anim));
    // "По вертикали" exists only for animated text. The radio may stay ticked while hidden, so
    // storeKeyFramePanels checks visibility too.
    RadioButtonForm[3]->setVisible(anim);
    // Animated text has no lighting: its rows go with their captions.
    auto *textForm = qobject_cast<QFormLayout *>(Panel3dTextForm->layout());
    for (QWidget *w :
         std::initializer_list<QWidget *>{CheckBoxLight, TrackBar3dTextLight1->parentWidget(),
                                          TrackBar3dTextLight2->parentWidget()})
        textForm->setRowVisible(w, !anim);
    const TKeyFramePanels panels = KeyFramePanelsOf(Layer);
    auto *form = qobject_cast<QFormLayout *>(PanelKeyFramesLayer->layout());
    for (QWidget *w : std::initializer_list<QWidget *>{
             CheckBoxShadow, KeyFrameBoxes["EditAlphaShadow"], TrackBarAlphaShadow,
             KeyFrameBoxes["EditSoftShadow"], TrackBarSoftShadow})
        form->setRowVisible(w, panels.Shadow);
    for (const char *mask : {"EditMaskX", "EditMaskY", "EditMaskW", "EditMaskH"})
        form->setRowVisible(KeyFrameBoxes[mask], panels.Mask);
}

// Shows a key frame in the panels and is the mirror of storeKeyFramePanels. The glow boxes copy
// the text of the main boxes, so those must already show this frame when it is called.
void TFormEditor::loadKeyFramePanels(const TLayer &Layer, const TKeyFrame &Frame) {
    const auto &v = Frame.KeyFrameValue;
    // The sign is turned here and turned back on storing: a stored -15 reads "15°".
    setUnlessFocused(EditCameraRotateY,
                     QString::fromStdString(BoxText(-v[KeyFrameValueAngleOYZ], "°")));
    setUnlessFocused(EditCameraRotateZ,
                     QString::fromStdString(BoxText(v[KeyFrameValueAngleOXZ], "°")));
    for (const TParticleBox &box : kParticleBoxes) {
        setUnlessFocused(KeyFrameBoxes[box.Name], mainBox(box.Main)->text());
    }
    // -1 stands for a layer that is not text and ends the method below; 0 is text without bending,
    // and 1 to 4 are the kinds in kFormOfRadio. Because 0 is not in that array, unbent text leaves
    // all four radios clear.
    int form = -1;
    bool lighting = false;
    if (auto *solid = dynamic_cast<const TZelLayer3DText *>(&Layer)) {
        form = solid->fForm;
        lighting = solid->fUseLighting;
    } else if (auto *anim = dynamic_cast<const TZelLayerAnimText *>(&Layer)) {
        form = anim->mForm;
    }
    if (form < 0)
        return;
    CheckBox3dTextTypes->setChecked(form != 0);
    for (int i = 0; i < 4; ++i)
        RadioButtonForm[i]->setChecked(kFormOfRadio[i] == form);
    const int strength = Round(v[KeyFrameValueFormValue2] * 100);
    TrackBar3dTextFormValue1->setValue(strength);
    // Read back from the slider, which holds the value within its range: a stored 1.3 gives 130,
    // and both show 100. The light angles below are written the same way.
    Edit3dTextFormValue1->setText(QString::number(TrackBar3dTextFormValue1->value()) + "%");
    TrackBar3dTextFormValue2->setValue(Round(v[KeyFrameValueFormValue1]));
    CheckBoxLight->setChecked(lighting);
    TrackBar3dTextLight1->setValue(Round(v[KeyFrameValueLightDirPhi]));
    TrackBar3dTextLight2->setValue(Round(v[KeyFrameValueLightDirTheta]));
    Edit3dTextLight1->setText(QString::number(TrackBar3dTextLight1->value()) +
                              QString::fromUtf8("°"));
    Edit3dTextLight2->setText(QString::number(TrackBar3dTextLight2->value()) +
                              QString::fromUtf8("°"));
}

// Writes the panels back by layer type: glow through the main boxes, the camera as two angles,
// text as bending and lighting. Other layers have nothing here and are left unchanged.
void TFormEditor::storeKeyFramePanels(TLayer &Layer, TKeyFrame &Frame) {
    auto &v = Frame.KeyFrameValue;
    auto number = [](QLineEdit *box, const TBoxRange &range, int fallback) {
        return GetSpinEditInt(box->text().toStdString(), range, fallback);
    };
    if (isGlow(&Layer)) {
        // The glow boxes replace the main ones, through the same formulas.
        UpdatingKeyFrame = true;
        // Frame is not touched on this path, so the main boxes have to be read after this call for
        // the glow values to count. The flag keeps handlers that test it from taking these writes
        // for user edits.
        for (const TParticleBox &box : kParticleBoxes)
            mainBox(box.Main)->setText(KeyFrameBoxes[box.Name]->text());
        UpdatingKeyFrame = false;
        return;
    }
    if (dynamic_cast<TLayerCamera *>(&Layer)) {
        v[KeyFrameValueAngleOYZ] = -number(EditCameraRotateY, kRotateBox, 100);
        v[KeyFrameValueAngleOXZ] = number(EditCameraRotateZ, kRotateBox, 100);
        return;
    }
    auto *solid = dynamic_cast<TZelLayer3DText *>(&Layer);
    auto *anim = dynamic_cast<TZelLayerAnimText *>(&Layer);
    if (!solid && !anim)
        return;
    int form = 0;
    // With no radio ticked the form stays 0, no bending. isVisibleTo asks about the radio within
    // the panel, so it works even while the panel itself is hidden, and a "По вертикали" left over
    // from animated text is not given to solid text.
    for (int i = 0; i < 4; ++i)
        if (RadioButtonForm[i]->isChecked() && RadioButtonForm[i]->isVisibleTo(Panel3dTextForm))
            form = kFormOfRadio[i];
    // "50%" is stored as 0.5; dividing by 100.0 and not 100 keeps the fraction.
    v[KeyFrameValueFormValue2] = number(Edit3dTextFormValue1, kFormStrengthBox, 0) / 100.0;
    v[KeyFrameValueFormValue1] = TrackBar3dTextFormValue2->value();
    if (solid) {
        v[KeyFrameValueLightDirPhi] = number(Edit3dTextLight1, kLightBox, 0);
        v[KeyFrameValueLightDirTheta] = number(Edit3dTextLight2, kLightBox, 0);
        const bool lighting = CheckBoxLight->isChecked();
        // Form and lighting belong to the layer, not to the key frame, and the geometry depends on
        // them. It is rebuilt only when one of them differs, after both have been set, so that
        // moving a light angle does not cost a rebuild.
        if (solid->fForm != form || solid->fUseLighting != lighting) {
            solid->fForm = TLayerTextForm(form);
            solid->fUseLighting = lighting;
            solid->createGeometry(false);
        }
    } else if (anim->mForm != form) {
        anim->mForm = TAnimTextForm(form);
        anim->UpdateTexture(SlideContainer.get(), true);
    }
}

void TFormEditor::ButtonCameraTopClick(QLineEdit *BoxX, QLineEdit *BoxY, int Dx, int Dy) {
    if (UpdatingKeyFrame)
        return;
    auto step = [](QLineEdit *box, int by) {
        // A step of 0 means reset, not "add nothing". Otherwise "12" with the up arrow becomes 12
        // + 4 * -1 = 8. Fractions survive, as the box is read as a decimal.
        const double value = by == 0 ? 0 : GetDecimalBox(box->text().toStdString(), 0) + by;
        box->setText(QString::fromStdString(BoxText(value, "")));
    };
    if (Dx == 0 && Dy == 0) {
        step(BoxX, 0);
        step(BoxY, 0);
    } else if (Dx != 0) {
        step(BoxX, 4 * Dx);
    } else {
        step(BoxY, 4 * Dy);
    }
}

namespace {

// Tag 0 resets both boxes, 1 and 2 turn about Y up and down, 3 and 4 about Z right and left.
void turn(QLineEdit *boxY, QLineEdit *boxZ, int tag) {
    // Each click turns by 5 degrees within kRotateBox. Right lowers Z, so "0°" becomes "-5°", and
    // left raises it. Any other tag changes nothing.
    switch (tag) {
    case 0:
        boxY->setText(QString::fromUtf8("0°"));
        boxZ->setText(QString::fromUtf8("0°"));
        break;
    case 1:
        stepBox(boxY, kRotateBox, 5);
        break;
    case 2:
        stepBox(boxY, kRotateBox, -5);
        break;
    case 3:
        stepBox(boxZ, kRotateBox, -5);
        break;
    case 4:
        stepBox(boxZ, kRotateBox, 5);
        break;
    }
}

} // namespace

// Turns the selected layer through its main rotation boxes; ButtonCameraAngle1Click does the same
// with the camera's pair. Both ignore clicks while the boxes are being filled from code.
void TFormEditor::ButtonRotate5Click(int Tag) {
    if (!UpdatingKeyFrame)
        turn(KeyFrameBoxes["EditRotateY"], KeyFrameBoxes["EditRotateZ"], Tag);
}

void TFormEditor::ButtonCameraAngle1Click(int Tag) {
    if (!UpdatingKeyFrame)
        turn(EditCameraRotateY, EditCameraRotateZ, Tag);
}

void TFormEditor::ButtonResetCameraClick() {
    if (Host->Ask("Сбросить текущие параметры камеры?", TMsgFlags::YesNoQuestion) != 6)
        return;
    // The flag is up for the whole group, so handlers that test it do not react to a half-reset
    // camera. It is lowered before the timer starts, and the zeros are then stored together.
    UpdatingKeyFrame = true;
    TrackBarCameraScaleZ->setValue(0);
    TrackBarCameraRotate->setValue(0);
    EditCameraScaleZ->setText("0%");
    EditCameraRotate->setText(QString::fromUtf8("0°"));
    EditCameraRotateY->setText(QString::fromUtf8("0°"));
    EditCameraRotateZ->setText(QString::fromUtf8("0°"));
    EditPosCameraX->setText("0");
    EditPosCameraY->setText("0");
    UpdatingKeyFrame = false;
    TimerUpdateKeyFrame->start(); // the zeroed values are stored with the next tick
}

// Resets either the camera or the selected layer's current key frame. In camera mode the camera's
// own method asks its own question, so only one is shown.
void TFormEditor::ButtonClearKeyFrameClick() {
    TSlide *slide = GetCurrentSlide();
    if (slide && slide->UseCamera) {
        ButtonResetCameraClick();
        return;
    }
    TLayer *layer = selectedLayer();
    TKeyFrame *frame = layer ? layer->mKeyFrames.GetCurrent() : nullptr;
    // The frame is tested first, so without a layer or a current key frame the user is not asked
    // at all.
    if (!frame ||
        Host->Ask("Сбросить текущие параметры ключевого кадра?", TMsgFlags::YesNoQuestion) != 6)
        return;
    // Called before anything changes, while the key frame still has its old values.
    recordStep();
    {
        // The show stays locked while the frame is emptied and refitted, so the half-done state is
        // not open to others who take the lock. The block ends before the controls are refreshed
        // and a frame is rendered.
        auto lock = LockShow(SlideContainer.get());
        frame->Assign(nullptr, false);
        // Assign has cleared the frame, so some types need a sensible size again: pictures and
        // clipart are fitted, sunlight fills the screen, rectangles get scale 2 on both axes.
        // Other layers keep what Assign left.
        if (dynamic_cast<TZelLayerImage *>(layer) || dynamic_cast<TZelLayerClipart *>(layer))
            FitLayerToScreen(kSlideEditorContext, layer, 0.4);
        else if (dynamic_cast<TZelLayerSunlight *>(layer))
            FillLayerToScreen(kSlideEditorContext, layer, 1);
        else if (dynamic_cast<TZelLayerRectangle *>(layer))
            frame->KeyFrameValue[KeyFrameValueScaleX] = frame->KeyFrameValue[KeyFrameValueScaleY] =
                2.0;
    }
    // The controls still show the old numbers and would be out of step with the frame without this
    // reload.
    KeyFrameToComponents();
    // A stopped render thread would leave the old picture in the preview, so it is asked for a
    // single frame; a running one needs no request.
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
    IsModified = true;
}
