// The slide editor's key-frame page: the key-frame list, its commands, the value boxes and the
// strip under the preview.

#include "slideeditor/FormEditor.h"

#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerParticles.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideShowSettings.h"
#include "slideeditor/KeyFrameBrowser.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/SlideEditorHost.h"
#include "widgets/PositionControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <string_view>

namespace {

// The process-wide key-frame clipboard: the key frame and a copy of its layer, kept after the
// editor closes.
struct TKeyFrameClipboard {
    // Copying sets Frame and Layer together, so a non-null Frame means Layer is set too. Pasting
    // and the paste command's state test Frame alone and rely on this.
    std::unique_ptr<TKeyFrame> Frame;
    std::unique_ptr<TLayer> Layer;
};
// The static is built on first use and shared by all callers, so what was copied in one editor can
// be pasted in another one opened later in the same run.
TKeyFrameClipboard &KeyFrameClipboard() {
    static TKeyFrameClipboard clipboard;
    return clipboard;
}

// Used twice for the shadow's opacity: to describe its box when the page is built and to parse
// that box when it is stored.
const TBoxRange kShadowBox{0, 100, "%"};
const TBoxRange kCameraRotateBox{-180, 180, "°"}, kCameraZoomBox{-100, 100, "%"},
    kPositionBox{-999, 999, ""};

// Tests by dynamic_cast, so a class derived from Kind matches as well as Kind itself. The
// predicates below exclude whole families of layers this way.
template <class Kind> bool is(const TLayer &layer) {
    return dynamic_cast<const Kind *>(&layer) != nullptr;
}
bool always(const TLayer &) { return true; }
// 3D and animated text keep their outline eight times finer.
bool textScale(const TLayer &layer) {
    return is<TZelLayer3DText>(layer) || is<TZelLayerAnimText>(layer);
}
// One of the predicates used as TValueBox::Enabled. Answering false both greys the box out and
// keeps ComponentsToKeyFrame from storing it, so the layer's own value survives whatever text the
// box shows.
bool hasOutline(const TLayer &layer) {
    return !is<TZelLayerText>(layer) && !is<TZelLayerAnimText>(layer) && !is<TZelLayerShape>(layer);
}
bool hasMask(const TLayer &layer) {
    return !is<TLayerShape>(layer) && !is<TZelLayerShape>(layer) && !is<TZelLayerSlide>(layer);
}

// One value box of a layer's key frame: its range and unit, the default of text that is not a
// number, the two directions of the mapping and when it may be edited.
struct TValueBox {
    // Serves as the widget's object name and as its key in KeyFrameBoxes. Code that looks up a box
    // by a literal name, such as "EditMaskX", depends on this spelling.
    const char *Name;
    const char *Label;
    TBoxRange Range;
    int Default;
    // Load returns the value in the box's units and Store takes it in the same units, so the pair
    // must be exact inverses. Otherwise a frame would drift each time the page is loaded and
    // stored again. Store is called under the show lock.
    double (*Load)(const TKeyFrame &, const TLayer &);
    void (*Store)(TKeyFrame &, TLayer &, int);
    bool (*Enabled)(const TLayer &);
};

// The reference form lets Store assign into the frame; the const form below it serves Load.
double &at(TKeyFrame &k, TKeyFrameValues id) { return k.KeyFrameValue[size_t(id)]; }
double at(const TKeyFrame &k, TKeyFrameValues id) { return k.KeyFrameValue[size_t(id)]; }

// The table drives building, loading, enabling and storing, so a new value needs one row here.
// Table order is page order, except for EditSoftShadow, which is added later. The rows for Y
// rotation negate the value in both directions. The centre rows write to the layer instead of the
// frame, so they hold for all its key frames; they count from the middle: box 0 stores 0.5 and box
// -50 stores 0.
const std::vector<TValueBox> &ValueBoxes() {
    static const std::vector<TValueBox> boxes = {
        {"EditAlpha",
         "Прозрачность:",
         {0, 100, "%"},
         100,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueAlpha) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueAlpha) = n / 100.0; },
         [](const TLayer &l) { return !is<TZelLayerAnimText>(l); }},
        {"EditRotate",
         "Поворот:",
         {-9999, 9999, "°"},
         0,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueAngleOXY); },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueAngleOXY) = n; },
         always},
        {"EditRotateY",
         "Поворот Y:",
         {-9999, 9999, "°"},
         0,
         [](const TKeyFrame &k, const TLayer &) { return -at(k, KeyFrameValueAngleOYZ); },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueAngleOYZ) = -n; },
         always},
        {"EditRotateZ",
         "Поворот Z:",
         {-9999, 9999, "°"},
         0,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueAngleOXZ); },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueAngleOXZ) = n; },
         always},
        {"EditScaleX",
         "Масштаб X:",
         {1, 9999, "%"},
         300,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueScaleX) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueScaleX) = n / 100.0; },
         always},
        {"EditScaleY",
         "Масштаб Y:",
         {1, 9999, "%"},
         300,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueScaleY) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueScaleY) = n / 100.0; },
         always},
        {"EditSoftShadow",
         "Размытие тени:",
         {0, 100, "%"},
         20,
         [](const TKeyFrame &k, const TLayer &) {
             // The softness is kept as a factor of one plus the percentage: 20% is stored as 1.2
             // and read back as (1.2 - 1) * 100 = 20.
             return (at(k, KeyFrameValueShadowContur) - 1) * 100;
         },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueShadowContur) = n / 100.0 + 1; },
         always},
        {"EditSizeBorder",
         "Контур:",
         {0, 100, "%"},
         0,
         [](const TKeyFrame &k, const TLayer &l) {
             // Load and Store must pass the same textScale answer, or the outline would be read on
             // one scale and written on the other.
             return BorderToBox(at(k, KeyFrameValueBorder), textScale(l));
         },
         [](TKeyFrame &k, TLayer &l, int n) {
             at(k, KeyFrameValueBorder) = BoxToBorder(n, textScale(l));
         },
         hasOutline},
        {"EditMaskX",
         "Маска X:",
         {-999, 999, "%"},
         50,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueMaskPosX) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueMaskPosX) = n / 100.0; },
         hasMask},
        {"EditMaskY",
         "Маска Y:",
         {-9999, 9999, "%"},
         50,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueMaskPosY) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueMaskPosY) = n / 100.0; },
         hasMask},
        {"EditMaskW",
         "Ширина маски:",
         {0, 999, "%"},
         100,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueMaskScaleX) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueMaskScaleX) = n / 100.0; },
         hasMask},
        {"EditMaskH",
         "Высота маски:",
         {0, 999, "%"},
         100,
         [](const TKeyFrame &k, const TLayer &) { return at(k, KeyFrameValueMaskScaleY) * 100; },
         [](TKeyFrame &k, TLayer &, int n) { at(k, KeyFrameValueMaskScaleY) = n / 100.0; },
         hasMask},
        {"EditCenterX",
         "Центр X:",
         {-999, 999, "%"},
         0,
         [](const TKeyFrame &, const TLayer &l) { return (l.mCenterPosX - 0.5) * 100; },
         [](TKeyFrame &, TLayer &l, int n) { l.mCenterPosX = float((n + 50) / 100.0); },
         always},
        {"EditCenterY",
         "Центр Y:",
         {-999, 999, "%"},
         0,
         [](const TKeyFrame &, const TLayer &l) { return (l.mCenterPosY - 0.5) * 100; },
         [](TKeyFrame &, TLayer &l, int n) { l.mCenterPosY = float((n + 50) / 100.0); },
         always},
    };
    return boxes;
}

// Adds one captioned row at the form's end. The form takes the new edit into its widget, so the
// returned pointer is for access, not ownership.
QLineEdit *box(QFormLayout *form, const char *name, const char *label) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

// A bar in the row under Box: moving it writes "n%" into the box, which stores it as typed.
QSlider *barUnder(QFormLayout *form, QLineEdit *box, const char *name) {
    // The bar goes right below its box wherever that box stands, so the box must already be in the
    // form when this is called.
    int row = -1;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(box, &row, &role);
    auto *bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(name);
    // The bar starts at 1, so dragging it cannot reach 0%; the shadow is turned off by its check
    // box. Loading a frame with 0 clamps the bar to 1, and UpdatingKeyFrame keeps that clamped
    // value from being written into the box.
    bar->setRange(1, 100);
    form->insertRow(row + 1, QString(), bar);
    return bar;
}

void setText(QLineEdit *edit, const std::string &text) {
    // A box with the keyboard focus keeps its text, so a reload in the middle of typing does not
    // replace what the user has entered or move the cursor.
    if (!edit->hasFocus())
        edit->setText(QString::fromStdString(text));
}

// The scale boxes, which the preview's placement of a new frame sets with the position.
bool isScaleBox(const TValueBox &row) {
    // Compared as string_view because Name is a char pointer: a plain == would compare addresses
    // instead of the characters.
    return std::string_view(row.Name) == "EditScaleX" || std::string_view(row.Name) == "EditScaleY";
}

// The preview has yet to turn the frame's asked placement into its position and scale values.
bool placing(const TKeyFrame &frame) { return frame.IsFoundNewPosition || frame.IsFoundNewScale; }

// The layer's selected key frame as one copy taken under the show lock: the render thread places
// a new frame under it, and its values must be read together with the flags that say so.
std::optional<TKeyFrame> currentFrame(TLayer *layer) {
    // A result therefore also proves that the layer is not null, and callers dereference the layer
    // on the strength of it.
    if (!layer)
        return std::nullopt;
    auto lock = LockShow(SlideContainer.get());
    const TKeyFrame *frame = layer->mKeyFrames.GetCurrent();
    return frame ? std::optional<TKeyFrame>(*frame) : std::nullopt;
}

} // namespace

// Builds the page from top to bottom, then connects it at the end, so setting up the widgets
// triggers no store. TrackBar and KeyFrameBrowser must exist before this is called, because the
// page connects to them. The handlers share one pattern: a change made by the user goes through a
// box's text, and UpdatingKeyFrame silences them while a frame is being loaded.
QWidget *TFormEditor::buildAnimationPage() {
    auto *page = new QWidget;
    page->setObjectName("PageAnimation");
    auto *layout = new QVBoxLayout(page);
    LabelKeyFrames = new QLabel(QString::fromUtf8("Ключевые кадры для анимации:"));
    LabelKeyFrames->setObjectName("LabelKeyFrames");
    LabelKeyFrames->setCursor(Qt::PointingHandCursor);
    LabelKeyFrames->setToolTip(QString::fromUtf8("Показать или скрыть список ключевых кадров"));
    // A QLabel has no clicked signal, so the form has to watch its events to notice a click.
    LabelKeyFrames->installEventFilter(this);
    layout->addWidget(LabelKeyFrames);

    auto *listPanel = new QWidget;
    PanelKeyFramesList = listPanel;
    listPanel->setObjectName("PanelKeyFramesList");
    auto *listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    ListBoxKeyFrames = new QListWidget;
    ListBoxKeyFrames->setObjectName("ListBoxKeyFrames");
    ListBoxKeyFrames->setMaximumHeight(110);
    listLayout->addWidget(ListBoxKeyFrames);
    // Two rows of three: the captions stay whole on the narrow page.
    auto *buttons = new QGridLayout;
    // Target is a reference to the member pointer, so each call both creates a button and fills in
    // the member.
    auto button = [&](QPushButton *&target, const char *name, const char *caption) {
        target = new QPushButton(QString::fromUtf8(caption));
        target->setObjectName(name);
        // In a dialog an auto-default button would react to Enter, so finishing a value with Enter
        // could press one of these.
        target->setAutoDefault(false);
        // The count before the button is added is its index: the fourth button has index 3 and
        // lands in row 1, column 0.
        const int index = buttons->count();
        buttons->addWidget(target, index / 3, index % 3);
    };
    button(ButtonAddKeyFrame, "ButtonAddKeyFrame", "Добавить");
    button(ButtonDelKeyFrame, "ButtonDelKeyFrame", "Удалить");
    button(ButtonCopyKeyFrame, "ButtonCopyKeyFrame", "Копировать");
    button(ButtonPasteKeyFrame, "ButtonPasteKeyFrame", "Вставить");
    button(ButtonClearKeyFrame, "ButtonClearKeyFrame", "Сбросить");
    listLayout->addLayout(buttons);
    layout->addWidget(listPanel);
    // The values scroll under the list: on a low screen their rows are never squeezed.
    auto *scroll = new QScrollArea;
    scroll->setObjectName("ScrollBoxKeyFrames");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    buildTextFormPanel(body);

    PanelKeyFramesLayer = new QWidget;
    auto *form = new QFormLayout(PanelKeyFramesLayer);
    form->setContentsMargins(0, 0, 0, 0); // the page has margins; the scroll bar needs the room
    EditPosLayerX = box(form, "EditPosLayerX", "Положение X:");
    EditPosLayerY = box(form, "EditPosLayerY", "Положение Y:");
    form->addRow(positionButtons("ButtonLayer", EditPosLayerX, EditPosLayerY));
    describeBox(EditPosLayerX, kPositionBox, true);
    describeBox(EditPosLayerY, kPositionBox, true);
    // The shadow's softness joins the shadow's rows further down.
    const auto softness = std::string_view("EditSoftShadow");
    // Registers the box in KeyFrameBoxes under its table name, which is how the loading and
    // storing loops find it again.
    const auto addValueBox = [&](const TValueBox &row) {
        KeyFrameBoxes[row.Name] = box(form, row.Name, row.Label);
        describeBox(KeyFrameBoxes[row.Name], row.Range, false);
    };
    // The comparison with softness is between string_views, so it goes by the characters of the
    // name.
    for (const TValueBox &row : ValueBoxes())
        if (row.Name != softness)
            addValueBox(row);
    static const char *const turns[5] = {"ButtonRotate1", "ButtonRotate2", "ButtonRotate3",
                                         "ButtonRotate4", "ButtonRotate5"};
    // Under the three rotation boxes.
    int lastTurn = -1;
    QFormLayout::ItemRole turnRole{};
    // The row is looked up after the boxes are in place, so the turn buttons stay below the Z
    // rotation even if rows are added to the table above it.
    form->getWidgetPosition(KeyFrameBoxes["EditRotateZ"], &lastTurn, &turnRole);
    form->insertRow(lastTurn + 1,
                    rotationButtons(turns, [this](int tag) { ButtonRotate5Click(tag); }));
    LabelMaskHint = new QLabel(QString::fromUtf8("Выберите маску\nдля слоя"));
    LabelMaskHint->setObjectName("LabelMaskHint");
    LabelMaskHint->setAlignment(Qt::AlignCenter);
    LabelMaskHint->hide();
    {
        // The hint is placed above the first mask box. It starts hidden, and applyMaskState
        // decides when it is shown.
        int maskRow = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(KeyFrameBoxes["EditMaskX"], &maskRow, &role);
        if (maskRow >= 0)
            form->insertRow(maskRow, LabelMaskHint);
    }
    CheckBoxShadow = new QCheckBox(QString::fromUtf8("Тень"));
    CheckBoxShadow->setObjectName("CheckBoxShadow");
    form->addRow(CheckBoxShadow);
    KeyFrameBoxes["EditAlphaShadow"] = box(form, "EditAlphaShadow", "Прозрачность тени:");
    describeBox(KeyFrameBoxes["EditAlphaShadow"], kShadowBox, false);
    TrackBarAlphaShadow = barUnder(form, KeyFrameBoxes["EditAlphaShadow"], "TrackBarAlphaShadow");
    // A second pass over the same table adds the one row skipped above, now that the shadow's
    // check box, opacity box and bar are in the form. The bar created next needs this box to find
    // its row.
    for (const TValueBox &row : ValueBoxes())
        if (row.Name == softness)
            addValueBox(row);
    TrackBarSoftShadow = barUnder(form, KeyFrameBoxes["EditSoftShadow"], "TrackBarSoftShadow");
    ComboBoxAnimation1 = new QComboBox;
    ComboBoxAnimation1->setObjectName("ComboBoxAnimation1");
    // The longest easing name must not widen the page past its scroll bar.
    ComboBoxAnimation1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxAnimation1->setMinimumContentsLength(8);
    for (const TEasingChoice &choice : EasingChoices())
        ComboBoxAnimation1->addItem(QString::fromUtf8(choice.Caption));
    form->addRow(QString::fromUtf8("Тип анимации:"), ComboBoxAnimation1);
    bodyLayout->addWidget(PanelKeyFramesLayer);
    buildParticlesPanel(body);

    PanelKeyFramesCamera = new QWidget;
    PanelKeyFramesCamera->setObjectName("PanelKeyFramesCamera");
    auto *camera = new QFormLayout(PanelKeyFramesCamera);
    TrackBarCameraScaleZ = new QSlider(Qt::Horizontal);
    TrackBarCameraScaleZ->setRange(-100, 100);
    camera->addRow(QString::fromUtf8("Приближение:"), TrackBarCameraScaleZ);
    EditCameraScaleZ = box(camera, "EditCameraScaleZ", "");
    TrackBarCameraRotate = new QSlider(Qt::Horizontal);
    TrackBarCameraRotate->setRange(-180, 180);
    camera->addRow(QString::fromUtf8("Поворот:"), TrackBarCameraRotate);
    EditCameraRotate = box(camera, "EditCameraRotate", "");
    EditPosCameraX = box(camera, "EditPosCameraX", "Положение X:");
    EditPosCameraY = box(camera, "EditPosCameraY", "Положение Y:");
    describeBox(EditCameraScaleZ, kCameraZoomBox, false);
    describeBox(EditCameraRotate, kCameraRotateBox, false);
    describeBox(EditPosCameraX, kPositionBox, true);
    describeBox(EditPosCameraY, kPositionBox, true);
    buildCameraButtons(PanelKeyFramesCamera);
    CheckBoxCameraWithBg = new QCheckBox(QString::fromUtf8("Применять камеру к фону"));
    camera->addRow(CheckBoxCameraWithBg);
    PanelKeyFramesCamera->hide();
    bodyLayout->addWidget(PanelKeyFramesCamera);
    bodyLayout->addStretch(1);

    // Restarts TimerUpdateKeyFrame at each change, so a run of keystrokes leads to one expiry
    // instead of one per character. Text judged unfinished does not start the timer. The position
    // and particle boxes are flagged separately in that test because they are parsed as a
    // different kind of number. A sender that is not a line edit, such as a check box, skips the
    // test.
    auto debounce = [this] {
        if (UpdatingKeyFrame)
            return;
        auto *edit = qobject_cast<QLineEdit *>(sender());
        if (edit && IsUnfinishedBoxText(edit->text().toStdString(),
                                        edit == EditPosLayerX || edit == EditPosLayerY ||
                                            edit == EditPosCameraX || edit == EditPosCameraY ||
                                            edit->objectName().startsWith("EditParticlesLayer")))
            return;
        TimerUpdateKeyFrame->start();
    };
    for (QLineEdit *edit : {EditPosLayerX, EditPosLayerY, EditCameraScaleZ, EditCameraRotate,
                            EditPosCameraX, EditPosCameraY})
        connect(edit, &QLineEdit::textChanged, this, debounce);
    // Goes over the boxes registered so far, so it has to stay after the code that fills
    // KeyFrameBoxes: a box added later would not be connected here.
    for (const auto &[name, edit] : KeyFrameBoxes)
        connect(edit, &QLineEdit::textChanged, this, debounce);
    connect(CheckBoxCameraWithBg, &QCheckBox::toggled, this, debounce);
    connectKeyFramePanels(debounce);
    // The switch does not store anything itself. It writes 80% or 0% into the opacity box, whose
    // text change starts the usual delayed store. Without the flag's test, loading a frame with a
    // shadow of 35% would tick the check box and replace the 35 with 80.
    connect(CheckBoxShadow, &QCheckBox::toggled, this, [this](bool on) {
        if (!UpdatingKeyFrame)
            KeyFrameBoxes["EditAlphaShadow"]->setText(on ? "80%" : "0%");
    });
    // Both bars work through their box as well, so typing and dragging end in the same store.
    for (auto [bar, name] : {std::pair{TrackBarAlphaShadow, "EditAlphaShadow"},
                             std::pair{TrackBarSoftShadow, "EditSoftShadow"}})
        connect(bar, &QSlider::valueChanged, this, [this, name](int value) {
            if (!UpdatingKeyFrame)
                KeyFrameBoxes[name]->setText(QString::number(value) + "%");
        });
    connect(TrackBarCameraScaleZ, &QSlider::valueChanged, this, [this](int value) {
        if (!UpdatingKeyFrame)
            EditCameraScaleZ->setText(QString::number(value) + "%");
    });
    connect(TrackBarCameraRotate, &QSlider::valueChanged, this, [this](int value) {
        if (!UpdatingKeyFrame)
            EditCameraRotate->setText(QString::number(value) + QString::fromUtf8("°"));
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // selecting an item in code does not change the layer.
    connect(ComboBoxAnimation1, &QComboBox::activated, this,
            [this](int item) { ComboBoxAnimation1Change(item); });
    ListBoxKeyFrames->installEventFilter(this);
    // The clicked frame becomes current first, then the bar moves to its time, and the boxes are
    // loaded last, because KeyFrameToComponents reads whichever frame is current.
    connect(ListBoxKeyFrames, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        TLayer *layer = selectedLayer();
        if (!layer)
            return;
        const int row = ListBoxKeyFrames->row(item);
        {
            auto lock = LockShow(SlideContainer.get());
            layer->mKeyFrames.SetCurrent(row);
        }
        if (TKeyFrame *frame = layer->mKeyFrames.GetCurrent()) {
            // The frame's time is a fraction of the bar: with a maximum of 1000, a time of 0.25
            // puts the bar at 250.
            TrackBar->SetPosition(Round64(frame->time * double(TrackBar->Max())));
            applyBarPosition();
        }
        KeyFrameToComponents();
    });
    // Passing false marks the request as coming from the strip, where a double click on an
    // existing key frame must not add another one.
    connect(KeyFrameBrowser, &TKeyFrameBrowser::DblClick, this,
            [this](TKeyFrameBrowser *) { ButtonAddKeyFrameClick(false); });
    TrackBar->installEventFilter(this);
    // The step is recorded once, when a change begins, and not at each ChangeKeyFrame report that
    // follows.
    connect(KeyFrameBrowser, &TKeyFrameBrowser::BeginChangeKeyFrame, this,
            [this](TKeyFrameBrowser *) { recordStep(); });
    connect(KeyFrameBrowser, &TKeyFrameBrowser::ChangeKeyFrame, this,
            [this](TKeyFrameBrowser *strip) {
                const double span = double(TrackBar->Max() - TrackBar->Min());
                TKeyFrames *frames = strip->KeyFrames();
                const int active = strip->ActiveKeyFrame();
                // Without a valid active frame the bar follows the mouse; otherwise it follows the
                // frame's own time. On a bar from 0 to 1000, a frame at 0.4 gives position 400.
                // The index is checked against Count because the strip may have no frames at all.
                if (!frames || active < 0 || active >= frames->Count()) {
                    TrackBar->SetPosition(Round64(span * strip->MousePosition()) + TrackBar->Min());
                } else {
                    TrackBar->SetPosition(Round64(frames->GetItems(active)->time * span) +
                                          TrackBar->Min());
                    if (ListBoxKeyFrames->currentRow() != active)
                        ListBoxKeyFrames->setCurrentRow(active);
                }
                applyBarPosition();
                IsModified = true;
            });
    return page;
}

void TFormEditor::LabelKeyFramesClick() {
    // isHidden tells whether the panel itself was hidden, unlike isVisible, which is also false
    // while a parent is not shown. The toggle therefore works whatever the state of the page
    // around it.
    PanelKeyFramesList->setVisible(PanelKeyFramesList->isHidden());
}

// Called when an edit finds no current key frame. Yes adds a frame at the bar's time; any other
// answer moves to the nearest existing frame. Both ways return false, so the caller learns nothing
// about the choice from the result.
bool TFormEditor::askAddKeyFrame(TLayer *Layer) {
    TSlide *slide = GetCurrentSlide();
    if (Host->Ask("Добавить ключевой кадр для данного времени?", TMsgFlags::YesNoQuestion) == 6) {
        // ButtonAddKeyFrameClick takes no layer and works on the selected one, so Layer has to be
        // selected first. Passing true skips the check for an active frame on the strip.
        SlideContainer->setSelectedLayer(slide->IndexOf(Layer));
        ButtonAddKeyFrameClick(true);
        return false;
    }
    {
        auto lock = LockShow(SlideContainer.get());
        std::vector<double> times;
        for (int i = 0; i < Layer->mKeyFrames.Count(); ++i)
            times.push_back(Layer->mKeyFrames.GetItems(i)->time);
        // The times are fractions and the bar has its own units, so the bar's limits are passed
        // along. A negative result leaves the bar where it is; otherwise the fraction is scaled
        // back to the bar: 0.25 on a bar from 0 to 1000 gives 250.
        const int nearest =
            NearestKeyFrame(times, TrackBar->Position(), TrackBar->Min(), TrackBar->Max());
        Layer->mKeyFrames.SetCurrent(nearest);
        if (nearest >= 0)
            TrackBar->SetPosition(
                Round64(times[size_t(nearest)] * double(TrackBar->Max() - TrackBar->Min())) +
                TrackBar->Min());
        SlideContainer->setSelectedLayer(slide->IndexOf(Layer));
    }
    // Comes after the locked block, once the current frame, the bar and the selected layer agree
    // with each other.
    applyBarPosition();
    mSelectedUpdate = 1;
    return false;
}

// Adds a key frame to the selected layer at the bar's position, then moves the bar to the time the
// frame really got. Slides with UseSnow set and the layers named "background" and "ramka" take no
// key frames. The refusals all come before recordStep, so a refused request records no step.
void TFormEditor::ButtonAddKeyFrameClick(bool FromButton) {
    PauseAudioPreview();
    TSlide *slide = GetCurrentSlide();
    TLayer *layer = selectedLayer();
    if (!slide || slide->UseSnow)
        return;
    if (!layer) {
        Host->Ask("Для добавления анимации выберите нужный слой.", TMsgFlags::IconInformation);
        return;
    }
    if (layer->name == "background" || layer->name == "ramka")
        return;
    // A double click on an existing key frame of the strip selects it and adds nothing; the button
    // and askAddKeyFrame pass true and go on.
    if (!FromButton && KeyFrameBrowser->ActiveKeyFrame() >= 0)
        return;
    recordStep();
    double time = 0;
    {
        auto lock = LockShow(SlideContainer.get());
        const TSlideShowSettings *settings = Host->ShowSettings();
        // The position is handed over as a fraction: 300 on a bar with a maximum of 1000 gives
        // 0.3. Without settings 80 is used. The returned time may differ from the one asked for,
        // so the bar is set from it afterwards.
        time = AddKeyFrameToLayer(*layer, settings ? settings->DefaultSecondKeyFrame : 80,
                                  double(TrackBar->Position()) / double(TrackBar->Max()));
    }
    TrackBar->SetPosition(Round64(double(TrackBar->Max()) * time));
    applyBarPosition();
    mSelectedUpdate = 1;
    PageControl->setCurrentWidget(PageAnimation);
    IsModified = true;
}

void TFormEditor::ButtonDelKeyFrameClick() {
    PauseAudioPreview();
    TLayer *layer = selectedLayer();
    if (!layer || layer->name == "background" || layer->name == "ramka")
        return;
    if (Host->Ask("Удалить текущий ключевой кадр?", TMsgFlags::YesNoQuestion) != 6)
        return;
    recordStep(); // also when the key frame stays
    // The row is read before the list selection moves, so the deletion below still addresses the
    // frame the user asked to delete.
    const int row = ListBoxKeyFrames->currentRow();
    // The selection leaves the last row before that row disappears. A single remaining row has
    // nothing above it and is left alone.
    if (row > 0 && row == ListBoxKeyFrames->count() - 1)
        ListBoxKeyFrames->setCurrentRow(row - 1);
    bool deleted = false;
    {
        auto lock = LockShow(SlideContainer.get());
        deleted = DeleteKeyFrameOfLayer(*layer, row);
        // Selects the frame that moved into the gap, or the new last one. With three frames,
        // deleting row 1 leaves two and selects min(1, 1) = 1, the former third; deleting row 2
        // selects min(2, 1) = 1.
        if (deleted)
            layer->mKeyFrames.SetCurrent(std::min(row, layer->mKeyFrames.Count() - 1));
    }
    if (deleted)
        mSelectedUpdate = 1;
    IsModified = true;
}

void TFormEditor::ButtonCopyKeyFrameClick() {
    TLayer *layer = selectedLayer();
    TKeyFrame *frame = layer ? layer->mKeyFrames.GetCurrent() : nullptr;
    if (!frame)
        return;
    {
        auto lock = LockShow(SlideContainer.get());
        TKeyFrameClipboard &clipboard = KeyFrameClipboard();
        clipboard.Frame = std::make_unique<TKeyFrame>();
        clipboard.Frame->Assign(frame, false);
        // A new layer is allocated from the source and then filled, so the clipboard has a layer
        // of its own to pass to PasteKeyFrameValues later. Assigning the pointers frees the
        // previous contents.
        clipboard.Layer = layer->Allocate();
        clipboard.Layer->Copy(*layer, true);
    }
    // Nothing on the layer has changed; the reload is here to enable the paste command, whose
    // state depends on the clipboard being filled.
    KeyFrameToComponents();
}

// Overwrites the values of the current key frame and does not add one, so it needs both a filled
// clipboard and a selected frame. The step is recorded after these checks and before the first
// change.
void TFormEditor::ButtonPasteKeyFrameClick() {
    TKeyFrameClipboard &clipboard = KeyFrameClipboard();
    TLayer *layer = selectedLayer();
    TKeyFrame *target = layer ? layer->mKeyFrames.GetCurrent() : nullptr;
    if (!clipboard.Frame || !target)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        // A true result asks for a new texture. The two text classes below build theirs through
        // UpdateTexture, still under the show lock; for other layers there is nothing more to do.
        if (PasteKeyFrameValues(*layer, *target, *clipboard.Frame, *clipboard.Layer)) {
            if (auto *solid = dynamic_cast<TZelLayer3DText *>(layer))
                solid->UpdateTexture(SlideContainer.get(), true);
            else if (auto *anim = dynamic_cast<TZelLayerAnimText *>(layer))
                anim->UpdateTexture(SlideContainer.get(), true);
        }
    }
    // Follows the locked block, as currentFrame takes the show lock for its own copy.
    KeyFrameToComponents();
    mSelectedUpdate = 1;
    IsModified = true;
}

// Unlike the value boxes, the easing is stored at once, without the timer. Item indexes
// EasingChoices, in the same order in which the page filled the combo box, so the two must not be
// sorted apart. The easing is set through the layer, not through its current key frame.
void TFormEditor::ComboBoxAnimation1Change(int Item) {
    TLayer *layer = selectedLayer();
    if (UpdatingKeyFrame || !dynamic_cast<TLayerImage *>(layer) || Item < 0 ||
        Item >= int(EasingChoices().size()))
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        SetLayerEasing(*layer, EasingChoices()[size_t(Item)].Mode);
    }
    IsModified = true;
}

// Brings the strip in line with the selected slide and layer. The slide's times are in seconds and
// the strip takes milliseconds: a begin time of 12.5 becomes 12500. With no layer selected the
// strip gets a null list, which the ChangeKeyFrame handler allows for.
void TFormEditor::UpdateKeyFrameBrowser() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    TLayer *layer = selectedLayer();
    KeyFrameBrowser->SetKeyFrames(layer ? &layer->mKeyFrames : nullptr);
    KeyFrameBrowser->SetStartTime(Round(slide->mBeginTime * 1000));
    KeyFrameBrowser->SetEndTime(Round((slide->mBeginTime + slide->mTimeLength) * 1000));
    const int index = SlideContainer->IndexOf(slide);
    // The left offset is the transition length of the slide before, and the right one is this
    // slide's own. The first slide has none before it and gets 0.
    TSlide *previous = index > 0 ? SlideContainer->GetItems(index - 1) : nullptr;
    KeyFrameBrowser->SetOffsetLeftTime(previous ? Round(previous->mAnimationLength * 1000) : 0);
    KeyFrameBrowser->SetOffsetRightTime(Round(slide->mAnimationLength * 1000));
    KeyFrameBrowser->update();
    refreshLengthBoxes();
}

void TFormEditor::refreshLengthBoxes() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // Both boxes show the slide (after an undo too), so the next write-back stores no stale
    // length; only a box the user is typing into keeps its text.
    const bool typing = TimerHelper->isActive();
    // The earlier value is put back at the end instead of false, so a call made while another
    // loader has the flag set does not unmute the handlers too early.
    const bool wasUpdating = UpdatingKeyFrame;
    UpdatingKeyFrame = true;
    const bool transition = slide->mAnimation != TSlideAnimation(0);
    EditDurationTransition->setEnabled(transition);
    if (!(typing && EditDurationSlide->hasFocus()))
        EditDurationSlide->setText(QString::number(slide->mTimeLength));
    if (!(typing && EditDurationTransition->hasFocus()))
        EditDurationTransition->setText(QString::number(slide->mAnimationLength));
    UpdatingKeyFrame = wasUpdating;
}

// Loads the current frame into the page, the reverse of ComponentsToKeyFrame. UpdatingKeyFrame
// stays set throughout, because setting texts, bars and check boxes emits the same signals as the
// user does. The enabling steps go from general to specific: first everything by whether a frame
// exists, then each box by layer class, then the shadow and the mask. Changing that order would
// switch on controls which a later rule has to keep off.
void TFormEditor::KeyFrameToComponents() {
    if (UpdatingKeyFrame)
        return;
    UpdatingKeyFrame = true;
    TSlide *slide = GetCurrentSlide();
    TLayer *layer = selectedLayer();
    const std::optional<TKeyFrame> frame = currentFrame(layer);
    const bool d = frame.has_value();
    const int row = ListBoxKeyFrames->currentRow();
    // Row 0 cannot be deleted or edited, and neither can a sole key frame: with two rows, only row
    // 1 qualifies.
    const bool deletable = row >= 1 && d && ListBoxKeyFrames->count() > 1;
    auto enabled = [](bool on) { return TCommandState{.Enabled = on}; };
    Commands.ApplyStates({
        {"ActionAddKeyFrame", enabled(!(slide && slide->UseSnow))},
        {"ActionDeleteKeyFrame", enabled(deletable)},
        {"ActionEditKeyFrame", enabled(deletable)},
        {"ActionClearKeyFrame", enabled(row >= 0 && d)},
        {"ActionCopyKeyFrame", enabled(row >= 0 && d)},
        {"ActionPasteKeyFrame", enabled(row >= 0 && d && KeyFrameClipboard().Frame != nullptr)},
    });
    ComboBoxAnimation1->setEnabled(row >= 0 && d);
    for (QWidget *w : std::initializer_list<QWidget *>{
             EditPosLayerX, EditPosLayerY, CheckBoxShadow, EditCameraScaleZ, EditCameraRotate,
             EditPosCameraX, EditPosCameraY, TrackBarCameraScaleZ, TrackBarCameraRotate,
             EditCameraRotateY, EditCameraRotateZ, ComboBoxAnimation6, Panel3dTextForm,
             PanelKeyFramesParticles, KeyFrameBoxes["EditAlphaShadow"], TrackBarAlphaShadow,
             TrackBarSoftShadow})
        w->setEnabled(d);
    applyKeyFramePanels(layer);
    LabelMaskHint->hide();
    // The test of d comes first for a reason: without a frame the layer may be null, and Enabled
    // takes it by reference.
    for (const TValueBox &value : ValueBoxes())
        KeyFrameBoxes[value.Name]->setEnabled(d && value.Enabled(*layer));
    if (d) {
        const auto &v = frame->KeyFrameValue;
        setText(EditPosLayerX, BoxText(PositionXToBox(v[KeyFrameValueTranslateX]), ""));
        setText(EditPosLayerY, BoxText(PositionYToBox(v[KeyFrameValueTranslateY]), ""));
        for (const TValueBox &value : ValueBoxes())
            setText(KeyFrameBoxes[value.Name],
                    BoxText(value.Load(*frame, *layer), value.Range.Unit));
        // The opacity doubles as the switch: 0 means no shadow and leaves the check box clear, and
        // with it the opacity and softness controls are disabled.
        const double shadow = v[KeyFrameValueShadowColorW];
        CheckBoxShadow->setChecked(shadow > 0);
        setText(KeyFrameBoxes["EditAlphaShadow"], BoxText(shadow * 100, "%"));
        KeyFrameBoxes["EditAlphaShadow"]->setEnabled(shadow > 0);
        KeyFrameBoxes["EditSoftShadow"]->setEnabled(shadow > 0);
        TrackBarAlphaShadow->setValue(Round(shadow * 100));
        TrackBarSoftShadow->setValue(Round((v[KeyFrameValueShadowContur] - 1) * 100));
        TrackBarAlphaShadow->setEnabled(shadow > 0);
        TrackBarSoftShadow->setEnabled(shadow > 0);
        // Has to follow the shadow's enabling above, since it only switches these controls off for
        // a masked picture.
        applyMaskState(*layer);
        // The camera boxes show the same frame fields as the layer boxes: position X and Y and the
        // OXY angle are loaded into both panels. Which set is written back depends on the layer's
        // class.
        const double zoom = CameraZoomToBox(v[KeyFrameValueTranslateZ]);
        setText(EditCameraScaleZ, BoxText(zoom, "%"));
        TrackBarCameraScaleZ->setValue(Round(zoom));
        setText(EditCameraRotate, BoxText(v[KeyFrameValueAngleOXY], "°"));
        TrackBarCameraRotate->setValue(Round(v[KeyFrameValueAngleOXY]));
        setText(EditPosCameraX, BoxText(PositionXToBox(v[KeyFrameValueTranslateX]), ""));
        setText(EditPosCameraY, BoxText(PositionYToBox(v[KeyFrameValueTranslateY]), ""));
        CheckBoxCameraWithBg->setChecked(slide && slide->mLayerCameraWithBackground);
        loadKeyFramePanels(*layer, *frame);
    }
    // From the copy the boxes were loaded from: a placement made meanwhile is still to be shown.
    mPlacementPending = frame && placing(*frame);
    UpdatingKeyFrame = false;
}

// Finishes the loading of a new frame once the preview has placed it. While the placement is still
// open it just leaves mPlacementPending set for another try; if the frame is gone, the wait ends.
// Afterwards storing may write position and scale again.
void TFormEditor::PlacementToBoxes() {
    if (UpdatingKeyFrame)
        return; // the next tick tries again
    TLayer *layer = selectedLayer();
    const std::optional<TKeyFrame> frame = currentFrame(layer);
    mPlacementPending = frame && placing(*frame);
    if (!frame || mPlacementPending)
        return;
    // Only the boxes the placement sets: an edit of another box waiting to be stored stays.
    UpdatingKeyFrame = true;
    const auto &v = frame->KeyFrameValue;
    setText(EditPosLayerX, BoxText(PositionXToBox(v[KeyFrameValueTranslateX]), ""));
    setText(EditPosLayerY, BoxText(PositionYToBox(v[KeyFrameValueTranslateY]), ""));
    // The scale rows go through the table's own Load and unit, so they read the same as after a
    // full load.
    for (const TValueBox &value : ValueBoxes())
        if (isScaleBox(value))
            setText(KeyFrameBoxes[value.Name],
                    BoxText(value.Load(*frame, *layer), value.Range.Unit));
    UpdatingKeyFrame = false;
}

// Looks at the live frame under the show lock, while mPlacementPending remembers what was true
// when the boxes were loaded. Comparing the two shows whether the preview has placed the frame
// since then.
bool TFormEditor::placementPending() const {
    auto lock = LockShow(SlideContainer.get());
    TLayer *layer = selectedLayer();
    const TKeyFrame *frame = layer ? layer->mKeyFrames.GetCurrent() : nullptr;
    return frame && placing(*frame);
}

void TFormEditor::applyMaskState(const TLayer &Layer) {
    // A masked picture casts no shadow; one without a mask is told where its mask comes from.
    const auto *picture = dynamic_cast<const TLayerImage *>(&Layer);
    // Only where the page has the mask boxes: 3D text has a picture but no mask to choose.
    const bool maskable = picture && hasMask(Layer) && KeyFramePanelsOf(&Layer).Mask;
    // A picture counts as masked when it has a mask id. This is tested apart from maskable, so the
    // shadow is also switched off where the page offers no mask boxes.
    const bool masked = picture && !picture->mMaskId.empty();
    if (masked)
        for (QWidget *w : std::initializer_list<QWidget *>{
                 CheckBoxShadow, KeyFrameBoxes["EditAlphaShadow"], KeyFrameBoxes["EditSoftShadow"],
                 TrackBarAlphaShadow, TrackBarSoftShadow})
            w->setEnabled(false);
    LabelMaskHint->setVisible(maskable && !masked);
}

// Writes the page into the current key frame: one recorded step, then all values in one locked
// block, so the render thread does not see a half-written frame. The extra panels go first, then
// either the camera's boxes or the layer's, according to the layer's class.
void TFormEditor::ComponentsToKeyFrame() {
    TSlide *slide = GetCurrentSlide();
    TLayer *layer = selectedLayer();
    if (!layer)
        return;
    if (!layer->mKeyFrames.GetCurrent()) {
        askAddKeyFrame(layer); // the edit itself is dropped
        return;
    }
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        TKeyFrame *frame = layer->mKeyFrames.GetCurrent();
        auto &v = frame->KeyFrameValue;
        auto text = [](QLineEdit *edit) { return edit->text().toStdString(); };
        storeKeyFramePanels(*layer, *frame);
        // A camera stores its own boxes and skips the layer's. Both sets map to the same position
        // and OXY angle, so storing both would let the hidden boxes overwrite what the user
        // entered.
        if (dynamic_cast<TLayerCamera *>(layer)) {
            v[KeyFrameValueAngleOXY] =
                GetSpinEditInt(text(EditCameraRotate), kCameraRotateBox, 100);
            v[KeyFrameValueTranslateZ] =
                BoxToCameraZoom(GetSpinEditInt(text(EditCameraScaleZ), kCameraZoomBox, 0));
            v[KeyFrameValueTranslateX] = BoxToPositionX(GetDecimalBox(text(EditPosCameraX), 0));
            v[KeyFrameValueTranslateY] = BoxToPositionY(GetDecimalBox(text(EditPosCameraY), 0));
            // This switch belongs to the slide and not to the key frame, so it holds for all of
            // the camera's key frames.
            slide->mLayerCameraWithBackground = CheckBoxCameraWithBg->isChecked();
        } else {
            // Boxes loaded before the preview placed the frame hold the default position and
            // scale: the frame keeps what the preview placed or is about to place.
            const bool placed = !mPlacementPending;
            if (placed) {
                v[KeyFrameValueTranslateX] = BoxToPositionX(GetDecimalBox(text(EditPosLayerX), 0));
                v[KeyFrameValueTranslateY] = BoxToPositionY(GetDecimalBox(text(EditPosLayerY), 0));
            }
            // Skipped rows keep the value in the frame: those not enabled for this class of layer,
            // and the two scales while a placement is open. Text that is not a number stores the
            // row's default, so for a scale box 300, that is 3.0.
            for (const TValueBox &row : ValueBoxes())
                if (row.Enabled(*layer) && (placed || !isScaleBox(row)))
                    row.Store(
                        *frame, *layer,
                        GetSpinEditInt(text(KeyFrameBoxes[row.Name]), row.Range, row.Default));
            // A cleared check box stores 0 whatever the opacity box says; when it is ticked, 80%
            // becomes 0.8.
            v[KeyFrameValueShadowColorW] =
                CheckBoxShadow->isChecked()
                    ? GetSpinEditInt(text(KeyFrameBoxes["EditAlphaShadow"]), kShadowBox, 2) / 100.0
                    : 0;
        }
    }
    // The preview may have placed the frame after the boxes were loaded. Showing the result now
    // also clears mPlacementPending, so the next edit of position or scale is stored and not
    // skipped.
    if (mPlacementPending && !placementPending())
        PlacementToBoxes();
    if (auto *glow = dynamic_cast<TLayerParticles *>(layer))
        glow->EffectUpdate.store(1); // the render thread rebuilds the emitter
    // A stopped render thread draws nothing by itself, so one frame is requested to make the edit
    // visible in the preview.
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
    IsModified = true;
}
