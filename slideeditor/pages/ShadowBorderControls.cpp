/*
 * Holds pending changes to a key frame's shadow offset, shadow colour and outline colour as
 * dynamic properties of the buttons until the editor's key-frame timer fires. Load copies the
 * selected frame into those properties, remembers the frame and clears mChanged. MoveShadow and
 * ChooseColor alter the properties, set mChanged and start the timer, whose timeout runs Store.
 * Store writes back if the same frame is still selected, so a change can't land in another frame.
 */
#include "slideeditor/pages/ShadowBorderControls.h"

#include "engine/base/Numbers.h"
#include "engine/show/KeyFrames.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "project/SlideXML.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/pages/LayerCommands.h"
#include "widgets/UserDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const kTag = "tag", *const kColor = "color";

// Keeps the colour in a property, where colorOf reads it back, and shows it through the style
// sheet. Red is the low byte: 0xFF8000 is shown as rgb(0, 128, 255).
void paint(QToolButton *swatch, uint32_t color) {
    swatch->setProperty(kColor, color);
    swatch->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                              .arg(color & 0xFF)
                              .arg((color >> 8) & 0xFF)
                              .arg((color >> 16) & 0xFF));
}

uint32_t colorOf(const QToolButton *swatch) { return swatch->property(kColor).toUInt(); }

// The three values of Id..Id+2 from a colour (red in the low byte).
void storeColor(TKeyFrameValueArray &v, TKeyFrameValues id, uint32_t color) {
    // Relies on the three enumerators from id onwards being consecutive, so callers pass the X
    // one.
    const TVector3 rgb = ColorToVector3(color);
    v[size_t(id)] = rgb.x;
    v[size_t(id) + 1] = rgb.y;
    v[size_t(id) + 2] = rgb.z;
}

} // namespace

TShadowBorderControls::TShadowBorderControls(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PanelShadowBorder");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto swatch = [&](const char *name, int which) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setFixedSize(40, 20);
        // Gives the swatch a stored colour before the first Load.
        paint(b, 0);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, which] { ChooseColor(which); });
        return b;
    };
    ShapeColorShadow = swatch("ShapeColorShadow", 0);
    ShapeColorBorder = swatch("ShapeColorBorder", 1);
    // All four arrows get a tag, but the offset is kept in those of ButtonShadow1 (vertical) and
    // ButtonShadow3 (horizontal); the other two arrows change their neighbour's counter.
    auto arrow = [&](const char *name, Qt::ArrowType type, int button) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setArrowType(type);
        b->setProperty(kTag, 0);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, button] { MoveShadow(button); });
        return b;
    };
    ButtonShadow1 = arrow("ButtonShadow1", Qt::UpArrow, 1);
    ButtonShadow2 = arrow("ButtonShadow2", Qt::DownArrow, 2);
    ButtonShadow3 = arrow("ButtonShadow3", Qt::LeftArrow, 3);
    ButtonShadow4 = arrow("ButtonShadow4", Qt::RightArrow, 4);
    layout->addStretch(1);
    // The caption over the row: beside the swatches and arrows it was cut.
    if (auto *form = qobject_cast<QFormLayout *>(Editor.PanelKeyFramesLayer->layout())) {
        mCaption = new QLabel(QString::fromUtf8("Цвет тени и контура:"));
        mCaption->setObjectName("LabelShadowBorder");
        form->addRow(mCaption);
        form->addRow(this);
    }
    // After the editor's own key-frame store, which recorded the undo step.
    connect(Editor.TimerUpdateKeyFrame, &QTimer::timeout, this, [this] { Store(); });
    // Queued, so Load runs after the handlers connected directly to the same click and reads the
    // selection they leave behind.
    connect(
        Editor.ListBoxKeyFrames, &QListWidget::itemClicked, this, [this] { Load(); },
        Qt::QueuedConnection);
}

void TShadowBorderControls::SelectionChanged(TLayer *Layer) {
    // 3D and animated text have no shadow: only the outline colour stays.
    const bool shadow = KeyFramePanelsOf(Layer).Shadow;
    // ShapeColorBorder is left out because the outline colour applies in both cases.
    for (QToolButton *b :
         {ShapeColorShadow, ButtonShadow1, ButtonShadow2, ButtonShadow3, ButtonShadow4})
        b->setVisible(shadow);
    // The caption exists only if the constructor found a form layout to put it in.
    if (mCaption)
        mCaption->setText(QString::fromUtf8(shadow ? "Цвет тени и контура:" : "Цвет контура:"));
    Load();
}

void TShadowBorderControls::Load() {
    TKeyFrame *frame = TLayerCommands(mEditor).SelectedKeyFrame();
    setEnabled(frame != nullptr);
    // Drops any change not stored yet: if the timer is still running, its Store finds mChanged
    // false and writes nothing.
    mChanged = false;
    mLoaded = frame;
    if (!frame)
        return;
    const auto &v = frame->KeyFrameValue;
    // Offsets become whole hundredths, so 0.12 is held as 12 and repeated steps add up without
    // rounding drift.
    ButtonShadow1->setProperty(kTag, Round(v[KeyFrameValueShadowVecY] * 100));
    ButtonShadow3->setProperty(kTag, Round(v[KeyFrameValueShadowVecX] * 100));
    paint(ShapeColorShadow,
          RGBFloatsToColor(v[KeyFrameValueShadowColorX], v[KeyFrameValueShadowColorY],
                           v[KeyFrameValueShadowColorZ]));
    paint(ShapeColorBorder,
          RGBFloatsToColor(v[KeyFrameValueConturColorX], v[KeyFrameValueConturColorY],
                           v[KeyFrameValueConturColorZ]));
}

void TShadowBorderControls::Store() {
    // The selection is looked up again because it may have moved while the timer ran. mLoaded is
    // compared as an address and not dereferenced, so it may point to a frame that is gone.
    TKeyFrame *frame = TLayerCommands(mEditor).SelectedKeyFrame();
    // Only what was changed here, and only into the key frame it was loaded from.
    if (!frame || !mChanged || frame != mLoaded || mEditor.UpdatingKeyFrame)
        return;
    mChanged = false;
    // Held to the end of the method, so the offset and both colours change under one lock.
    auto lock = LockShow(SlideContainer.get());
    auto &v = frame->KeyFrameValue;
    // Dividing by 100.0 keeps the fraction: -4 gives -0.04, where an integer division would give
    // 0.
    v[KeyFrameValueShadowVecY] = ButtonShadow1->property(kTag).toInt() / 100.0;
    v[KeyFrameValueShadowVecX] = ButtonShadow3->property(kTag).toInt() / 100.0;
    storeColor(v, KeyFrameValueShadowColorX, colorOf(ShapeColorShadow));
    storeColor(v, KeyFrameValueConturColorX, colorOf(ShapeColorBorder));
}

void TShadowBorderControls::MoveShadow(int Button) {
    if (mEditor.UpdatingKeyFrame || Button < 1 || Button > 4)
        return;
    // Up and left subtract, down and right add. From a vertical offset of 0.12 the counter is 12;
    // one press of up makes it 8, which Store writes as 0.08.
    QToolButton *counter = Button <= 2 ? ButtonShadow1 : ButtonShadow3;
    const int step = (Button == 1 || Button == 3) ? -4 : 4;
    counter->setProperty(kTag, counter->property(kTag).toInt() + step);
    mChanged = true;
    // Starting a running timer begins its interval again, so quick presses put the store off until
    // they stop.
    mEditor.TimerUpdateKeyFrame->start();
}

void TShadowBorderControls::ChooseColor(int Swatch) {
    if (mEditor.UpdatingKeyFrame)
        return;
    QToolButton *swatch = Swatch == 0 ? ShapeColorShadow : ShapeColorBorder;
    // A cancelled dialog, or the colour already shown, leaves the frame untouched and starts no
    // store.
    const auto chosen = mEditor.UserDialogs.PickColor(colorOf(swatch));
    if (!chosen || *chosen == colorOf(swatch))
        return;
    paint(swatch, *chosen);
    mChanged = true;
    QLineEdit *border = mEditor.KeyFrameBoxes["EditSizeBorder"];
    // A new outline colour would not show on an outline of zero width, so a lone key frame gets
    // 1%. toInt returns 0 for "0%" but also for "5%", since the sign makes the conversion fail;
    // the test for a leading 0 tells them apart.
    if (Swatch == 1 && border && border->text().toInt() == 0 &&
        border->text().trimmed().startsWith('0') && mEditor.ListBoxKeyFrames->count() == 1)
        border->setText("1%");
    // Started for both swatches, so the colour reaches the frame through Store as the offsets do.
    mEditor.TimerUpdateKeyFrame->start();
}
