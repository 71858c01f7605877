/*
 * Builds the flat text and 3D text pages of the slide editor and keeps their widgets and the
 * selected layer in step. A widget change restarts a single-shot timer; when it fires, an undo
 * record is added, the widgets are written to the layer under the show lock, and a frame is drawn
 * if the render thread is stopped. Loading goes the other way with an updating flag raised, so
 * that filling the widgets does not store them again. Picked colours and textures store at once.
 * The flat size box scales the current key frame directly, while the 3D size goes with that page's
 * ordinary store. Bending and light have a panel, a flag and a timer of their own.
 */
#include "slideeditor/textpages/TextPages.h"

#include "core/GradientStyles.h"
#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/FontContainer.h"
#include "layers/LayerKeys.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/fonts/Fonts.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "widgets/ColorGlyph.h"
#include "widgets/FontsBox.h"
#include "widgets/UserDialogs.h"
#include "widgets/WzSpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr int kTextMaxLength = 800;
// Milliseconds without a further change before a page stores. Letters typed faster than this end
// up in one store and one undo step.
constexpr int kPageInterval = 400;

// The timer belongs to owner and is deleted with it. Being single-shot, it fires once after the
// last restart and then waits for the next change.
QTimer *debounceTimer(QObject *owner, const char *name) {
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setInterval(kPageInterval);
    return timer;
}

void restart(QTimer *timer) {
    timer->stop();
    timer->start();
}

QToolButton *toggleButton(const char *name, const QString &text, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    return button;
}

QSlider *bar(const char *name, int min, int max, QWidget *parent) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(min, max);
    return slider;
}

QHBoxLayout *row(QVBoxLayout *into) {
    auto *layout = new QHBoxLayout;
    into->addLayout(layout);
    return layout;
}

TWZShape *swatch(const char *name, QWidget *parent) {
    auto *shape = new TWZShape(parent);
    shape->setObjectName(name);
    shape->setFixedSize(40, 22);
    return shape;
}

// The brush is the only place where a page keeps a colour, so the stores read back exactly what
// the swatch paints. The value is a window colour, with red in the low byte.
uint32_t swatchColor(const TWZShape *shape) {
    const QColor c = shape->Brush().color();
    return RGBColor(c.red(), c.green(), c.blue());
}

void setSwatchColor(TWZShape *shape, uint32_t color) {
    shape->SetBrush(QBrush(QColor(RedOf(color), GreenOf(color), BlueOf(color))));
}

// The size boxes take at most three digits; letters never reach them. They complete nothing:
// a size acts as it is typed, so a completed "3" would store 32 and the next digit follow it.
QComboBox *sizeBox(const char *name, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kTextSizeItems)
        box->addItem(QString::number(size));
    // Zero digits are allowed as well, so the box can be emptied while a new size is typed; the
    // size rules then find no number and change nothing.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), box));
    return box;
}

// Shows Size unless the box already reads that number, so a reload while the user types
// leaves the caret and the typed text alone.
void showSize(QComboBox *box, const QString &size) {
    // An empty text and "0" both read as 0, so the comparison alone would leave a "0" standing
    // when the size is unknown; the second test makes sure the box is cleared.
    if (box->currentText().toInt() != size.toInt() || size.isEmpty())
        box->setEditText(size);
}

// The text of a memo with at most kTextMaxLength characters.
QPlainTextEdit *memo(const char *name, QWidget *parent) {
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setFixedHeight(70);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        // setPlainText below raises textChanged again; that nested call finds the text within the
        // limit and returns, which ends the recursion. Pages connect their own handler later, so
        // by the time it runs for the outer signal the text is already cut.
        const QString text = edit->toPlainText();
        if (text.size() <= kTextMaxLength)
            return;
        QTextCursor cursor = edit->textCursor();
        edit->setPlainText(text.left(kTextMaxLength));
        // Replacing the whole text resets the caret, so it is put at the end of what was kept. The
        // position is valid because the text now has exactly kTextMaxLength characters.
        cursor.setPosition(kTextMaxLength);
        edit->setTextCursor(cursor);
    });
    return edit;
}

void setMemoText(QPlainTextEdit *edit, const QString &text) {
    if (edit->toPlainText() != text) // keeps the cursor while the user types
        edit->setPlainText(text);
}

// Reads the number in front of a unit by cutting characters until the last one is a digit: "45 %"
// gives 45. "150%" is held to 100 and "-5%" to 0; an empty box or one without a number gives 0.
int percentOf(const QLineEdit *edit) {
    QString text = edit->text().trimmed();
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::clamp(value, 0, 100) : 0;
}

// A box that reads the percent already keeps the user's caret and text.
void setPercent(QLineEdit *edit, QSlider *slider, int percent) {
    // An empty box reads as 0, so it is tested on its own; otherwise a stored 0 would leave the
    // box blank. Callers raise their updating flag first, because both widgets signal the change.
    if (edit->text().isEmpty() || percentOf(edit) != percent)
        edit->setText(QString::number(percent) + "%");
    slider->setValue(percent);
}

// A reflection value: the box, its bar mirroring it.
QLineEdit *percentBox(const char *name, const char *barName, QSlider *&slider, QVBoxLayout *into,
                      const QString &caption, QWidget *parent) {
    auto *layout = row(into);
    layout->addWidget(new QLabel(caption, parent));
    // The bar goes out through the reference parameter, since the return value is the box. The
    // page connects the two later.
    slider = bar(barName, 0, 100, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(60);
    KeepTypingBeforeUnit(edit, "%");
    layout->addWidget(slider);
    layout->addWidget(edit);
    return edit;
}

// Fills the struct with pointers to widgets that their Qt parents own. The prefix goes into the
// object names; "Text" selects the flat page's panel names and any other prefix the 3D ones, so
// changing it renames what is looked up by name.
void buildFill(TTextFillControls &fill, QVBoxLayout *into, QWidget *parent, const char *prefix) {
    const QString p = QString::fromLatin1(prefix);
    fill.PanelBg = new QWidget(parent);
    fill.PanelBg->setObjectName(p == "Text" ? "PanelTextBg" : "Panel3dTextBg");
    auto *outer = new QVBoxLayout(fill.PanelBg);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(0);
    outer->addLayout(radios);
    fill.Solid = new QRadioButton(QString::fromUtf8("Заливка цветом"), fill.PanelBg);
    fill.Gradient = new QRadioButton(QString::fromUtf8("Градиент"), fill.PanelBg);
    fill.Texture = new QRadioButton(QString::fromUtf8("Текстура"), fill.PanelBg);
    fill.Solid->setObjectName("RadioButton" + p + "1"); // RadioButtonText1, RadioButton3dText1
    fill.Gradient->setObjectName("RadioButton" + p + "2");
    fill.Texture->setObjectName("RadioButton" + p + "3");
    for (QRadioButton *radio : {fill.Solid, fill.Gradient, fill.Texture}) {
        radio->setAutoExclusive(false); // the click handler keeps one checked
        radios->addWidget(radio);
    }
    fill.PanelBg2 = new QWidget(fill.PanelBg);
    fill.PanelBg2->setObjectName(p == "Text" ? "PanelBgText2" : "PanelBg3dText2");
    outer->addWidget(fill.PanelBg2);
    auto *kinds = new QHBoxLayout(fill.PanelBg2);
    kinds->setContentsMargins(0, 0, 0, 0);
    fill.SolidColor = swatch(("Shape" + p.toStdString() + "Solid").c_str(), fill.PanelBg2);
    fill.GradientColor1 = swatch(("Shape" + p.toStdString() + "Gradient1").c_str(), fill.PanelBg2);
    fill.GradientColor2 = swatch(("Shape" + p.toStdString() + "Gradient2").c_str(), fill.PanelBg2);
    fill.GradientStyle = new QComboBox(fill.PanelBg2);
    fill.GradientStyle->setObjectName("ComboBox" + p + "Gradient");
    // The styles' names, as on the other pages; the longest must not widen the page.
    fill.GradientStyle->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fill.GradientStyle->setMinimumContentsLength(8);
    for (const std::string &caption : GradientStyleCaptions())
        fill.GradientStyle->addItem(QString::fromStdString(caption));
    fill.TextureName = new QLineEdit(fill.PanelBg2);
    fill.TextureName->setObjectName("Edit" + p + "Texture");
    fill.TextureName->setReadOnly(true);
    fill.ButtonTexture = new QPushButton(QString::fromUtf8("Выбрать..."), fill.PanelBg2);
    fill.ButtonTexture->setObjectName("Button" + p + "Texture");
    // The widgets of all three kinds sit in one row, and ShowKind shows just those that the chosen
    // kind uses.
    for (QWidget *w :
         {static_cast<QWidget *>(fill.SolidColor), static_cast<QWidget *>(fill.GradientColor1),
          static_cast<QWidget *>(fill.GradientColor2), static_cast<QWidget *>(fill.GradientStyle),
          static_cast<QWidget *>(fill.TextureName), static_cast<QWidget *>(fill.ButtonTexture)})
        kinds->addWidget(w);
    into->addWidget(fill.PanelBg);
}

TSlide *currentSlide() { return SlideContainer ? SlideContainer->getCurrentSlide() : nullptr; }

// The cast is what ties a page to its kind of layer: with a flat text selected, the 3D page gets
// nullptr here, and the other way round. It is also nullptr without a show or a current slide, so
// callers test the result before each use.
template <class Kind> Kind *selectedOf() {
    TSlide *slide = currentSlide();
    return slide ? dynamic_cast<Kind *>(slide->GetItems(slide->getSelected())) : nullptr;
}

void redraw(TFormEditor &editor) {
    // Asks for a single frame only when the render thread stands still. A running thread gets no
    // request from here.
    if (editor.RenderThread && editor.RenderThread->isStopped())
        editor.RenderThread->renderOneFrameAndStop();
}

// The 3D layer separates its lines with a carriage return, the memo with a line feed: "ab\ncd" is
// stored as "ab\rcd". text3DToMemo turns it back.
std::string memoToText3D(const QString &text) {
    std::string result = text.toStdString();
    std::replace(result.begin(), result.end(), '\n', '\r');
    return result;
}

QString text3DToMemo(const std::string &text) {
    QString result = QString::fromStdString(text);
    // The pair has to go first. If single carriage returns were replaced before it, "\r\n" would
    // become two line feeds and show an empty line between the two.
    result.replace("\r\n", "\n");
    result.replace('\r', '\n');
    return result;
}

} // namespace

// ---- the fill controls

namespace {

// What a page lends the fill handlers it shares with the other page.
struct TFillHooks {
    std::function<bool()> Idle;    // a layer of the page is selected and the page is not loading
    std::function<void()> Changed; // restarts the page's store timer
    std::function<void()> Reload;  // shows the stored values again
    std::function<void()> Store;   // one undo step, then a store now
};

// The fill kinds, the colour swatches (the fill's and the page's own) and the texture button.
void connectFill(QObject *owner, TTextFillControls &fill, std::initializer_list<TWZShape *> extra,
                 TFormEditor &editor, TFillHooks hooks) {
    // The handlers outlive this call and are copied into several connections, so they share one
    // set of hooks. The fill and the editor are captured by reference and must live as long as
    // those connections; fill is a member of the page that owns them.
    auto shared = std::make_shared<TFillHooks>(std::move(hooks));
    auto textureClick = [&fill, &editor, shared] {
        if (!shared->Idle())
            return;
        // The frame timer rests while the gallery is open and starts again before the result is
        // looked at, so a cancelled choice restarts it too.
        editor.TimerOpenGL->stop();
        const std::optional<std::string> file = editor.UserDialogs.PickFromGallery(
            {"Textures", fill.TextureName->text().toStdString(), false, false});
        editor.TimerOpenGL->start();
        if (!file) {
            shared->Reload(); // a cancelled choice shows the stored fill again
            return;
        }
        // No change signal of the name box is connected to the page timer, so setting the name
        // stores nothing by itself and the store is called explicitly.
        fill.TextureName->setText(QString::fromStdString(*file));
        shared->Store();
    };
    const QRadioButton *radios[] = {fill.Solid, fill.Gradient, fill.Texture};
    for (int kind = 0; kind < 3; ++kind)
        QObject::connect(radios[kind], &QRadioButton::clicked, owner,
                         [&fill, kind, shared, textureClick] {
                             // With auto-exclusion off, a click on the checked button would
                             // uncheck it and leave none; ShowKind sets all three again. It runs
                             // before the idle test so that the buttons stay consistent even when
                             // nothing may be stored.
                             fill.ShowKind(kind);
                             if (!shared->Idle())
                                 return;
                             // Texture without a file has nothing to draw, so the gallery opens at
                             // once. With a name already in the box, switching back to the texture
                             // is an ordinary change that waits for the timer.
                             if (kind == 2 && fill.TextureName->text().isEmpty())
                                 textureClick();
                             else
                                 shared->Changed();
                         });
    std::vector<TWZShape *> swatches = {fill.SolidColor, fill.GradientColor1, fill.GradientColor2};
    // The page's own swatch, the contour colour or the depth colour, gets the same handler as the
    // fill's swatches.
    swatches.insert(swatches.end(), extra);
    for (TWZShape *swatch : swatches)
        swatch->OnMouseDown = [&editor, shared](TWZShape *s) {
            if (!shared->Idle())
                return;
            editor.TimerOpenGL->stop();
            const std::optional<uint32_t> color = editor.UserDialogs.PickColor(swatchColor(s));
            editor.TimerOpenGL->start();
            // Cancelling or confirming the same colour returns before the store, so it adds no
            // undo step.
            if (!color || *color == swatchColor(s))
                return;
            setSwatchColor(s, *color);
            shared->Store();
        };
    QObject::connect(fill.ButtonTexture, &QPushButton::clicked, owner, textureClick);
}

} // namespace

void TTextFillControls::ShowKind(int Kind) {
    const QRadioButton *radios[] = {Solid, Gradient, Texture};
    // Each button is set explicitly, which leaves exactly one checked. setChecked does not raise
    // clicked, so this does not run the click handler again.
    for (int i = 0; i < 3; ++i)
        const_cast<QRadioButton *>(radios[i])->setChecked(i == Kind);
    SolidColor->setVisible(Kind == 0);
    GradientColor1->setVisible(Kind == 1);
    GradientColor2->setVisible(Kind == 1);
    GradientStyle->setVisible(Kind == 1);
    TextureName->setVisible(Kind == 2);
    ButtonTexture->setVisible(Kind == 2);
    // The gradient needs a taller row for its two swatches and the style list. The outer panel is
    // 70 higher than the inner one in both cases, which leaves room for the three radio buttons;
    // change the two heights together.
    PanelBg2->setFixedHeight(Kind == 1 ? 58 : 28);
    PanelBg->setFixedHeight(Kind == 1 ? 128 : 98);
}

// The result indexes the mode tables of both stores, so 0, 1 and 2 must stay solid, gradient and
// texture. With no button checked it is 0.
int TTextFillControls::Kind() const {
    if (Gradient->isChecked())
        return 1;
    return Texture->isChecked() ? 2 : 0;
}

// ---- flat text

TTextPage::TTextPage(TFormEditor &Editor) : mEditor(Editor) {
    TimerUpdateText = debounceTimer(this, "TimerUpdateText");
    connect(TimerUpdateText, &QTimer::timeout, this, [this] { TimerUpdateTextTimer(); });
    mEditor.RegisterEditTimer(TimerUpdateText);
    build();
}

void TTextPage::build() {
    QWidget *host = mEditor.LayerPage("PageText");
    Page = new QWidget(host);
    Page->setObjectName("ScrollBoxText");
    host->layout()->addWidget(Page);
    auto *layout = new QVBoxLayout(Page);

    layout->addWidget(new QLabel(QString::fromUtf8("Текст:"), Page));
    EditText = memo("EditText", Page);
    layout->addWidget(EditText);
    auto *fontRow = row(layout);
    FontsBoxText = new TFontsBox(Page);
    FontsBoxText->setObjectName("FontsBoxText");
    FontsBoxText->UpdateFonts();
    ComboBoxTextSize = sizeBox("ComboBoxTextSize", Page);
    fontRow->addWidget(FontsBoxText, 1);
    fontRow->addWidget(ComboBoxTextSize);
    auto *styleRow = row(layout);
    ButtonTextBold = toggleButton("ButtonTextBold", QString::fromUtf8("Ж"), Page);
    ButtonTextItalic = toggleButton("ButtonTextItalic", QString::fromUtf8("К"), Page);
    ButtonTextAlign1 = toggleButton("ButtonTextAlign1", QString::fromUtf8("←"), Page);
    ButtonTextAlign2 = toggleButton("ButtonTextAlign2", QString::fromUtf8("↔"), Page);
    ButtonTextAlign3 = toggleButton("ButtonTextAlign3", QString::fromUtf8("→"), Page);
    auto *aligns = new QButtonGroup(Page);
    for (QToolButton *b :
         {ButtonTextBold, ButtonTextItalic, ButtonTextAlign1, ButtonTextAlign2, ButtonTextAlign3})
        styleRow->addWidget(b);
    // A button group is exclusive by default, so one alignment at most is down. Bold and italic
    // stay out of it because they toggle independently.
    for (QToolButton *b : {ButtonTextAlign1, ButtonTextAlign2, ButtonTextAlign3})
        aligns->addButton(b);
    styleRow->addStretch();

    buildFill(Fill, layout, Page, "Text");
    auto *contour = row(layout);
    contour->addWidget(new QLabel(QString::fromUtf8("Цвет контура:"), Page));
    ShapeContureColor = swatch("ShapeContureColor", Page);
    contour->addWidget(ShapeContureColor);
    contour->addStretch();
    // The thickness bar gets a row of its own: beside the colour it was squeezed to a sliver.
    auto *thickness = row(layout);
    thickness->addWidget(new QLabel(QString::fromUtf8("Толщина линии:"), Page));
    TrackBarContureSize = bar("TrackBarContureSize", 0, 10, Page);
    thickness->addWidget(TrackBarContureSize, 1);

    CheckBoxReflectionText = new QCheckBox(QString::fromUtf8("Отражение"), Page);
    CheckBoxReflectionText->setObjectName("CheckBoxReflectionText");
    layout->addWidget(CheckBoxReflectionText);
    EditReflectionTextValue1 = percentBox(
        "EditReflectionTextValue1", "TrackBarReflectionTextValue1", TrackBarReflectionTextValue1,
        layout, QString::fromUtf8("Размер отражения:"), Page);
    EditReflectionTextValue2 =
        percentBox("EditReflectionTextValue2", "TrackBarReflectionTextValue2",
                   TrackBarReflectionTextValue2, layout, QString::fromUtf8("Прозрачность:"), Page);
    CheckBoxRenderModeText = new QCheckBox(QString::fromUtf8("Режим свечения"), Page);
    CheckBoxRenderModeText->setObjectName("CheckBoxRenderModeText");
    layout->addWidget(CheckBoxRenderModeText);

    // The shared layer-mask section of the photo, text, clipart and video pages docks here.
    PanelMaskText = new QWidget(Page);
    PanelMaskText->setObjectName("PanelMaskText");
    auto *maskLayout = new QVBoxLayout(PanelMaskText);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    MaskText = new TLayerMaskControls(mEditor, "Text", PanelMaskText);
    maskLayout->addWidget(MaskText);
    layout->addWidget(PanelMaskText);

    ButtonTextStyles = new QPushButton(QString::fromUtf8("Выбрать стиль"), Page);
    ButtonTextStyles->setObjectName("ButtonTextStyles");
    layout->addWidget(ButtonTextStyles);
    layout->addStretch();

    // The handlers are connected after the lists are filled, so building the page starts no store.
    // This one only restarts the timer; the values are read from the widgets when it fires.
    auto change = [this] { EditTextChange(); };
    connect(EditText, &QPlainTextEdit::textChanged, this, change);
    connect(FontsBoxText, &QComboBox::currentIndexChanged, this, change);
    for (QToolButton *b :
         {ButtonTextBold, ButtonTextItalic, ButtonTextAlign1, ButtonTextAlign2, ButtonTextAlign3})
        connect(b, &QToolButton::toggled, this, change);
    connect(Fill.GradientStyle, &QComboBox::currentIndexChanged, this, change);
    connect(TrackBarContureSize, &QSlider::valueChanged, this, change);
    connect(CheckBoxReflectionText, &QCheckBox::toggled, this, change);
    connect(EditReflectionTextValue1, &QLineEdit::textChanged, this, change);
    connect(EditReflectionTextValue2, &QLineEdit::textChanged, this, change);
    // The bar does not start the timer itself: it writes the box, and the box's textChanged does.
    // During a load setPercent has already set both, so the copy is skipped.
    for (auto [slider, edit] : {std::pair{TrackBarReflectionTextValue1, EditReflectionTextValue1},
                                std::pair{TrackBarReflectionTextValue2, EditReflectionTextValue2}})
        connect(slider, &QSlider::valueChanged, this, [this, edit](int value) {
            if (!UpdatingText)
                edit->setText(QString::number(value) + "%");
        });
    // clicked comes from the user and not from setChecked. The "tag" property carries the layer's
    // render mode, which has no widget of its own; a mode other than 0 survives switching the box
    // off and on, while 0 becomes 1 when it is ticked.
    connect(CheckBoxRenderModeText, &QCheckBox::clicked, this, [this](bool checked) {
        if (UpdatingText)
            return;
        if (checked && CheckBoxRenderModeText->property("tag").toInt() == 0)
            CheckBoxRenderModeText->setProperty("tag", 1); // additive
        EditTextChange();
    });
    // The size has its own handler instead of the page timer, because it changes the key frame's
    // scale and not the text data.
    connect(ComboBoxTextSize, &QComboBox::currentTextChanged, this,
            [this] { ComboBoxTextSizeChange(); });
    connectFill(this, Fill, {ShapeContureColor}, mEditor,
                {[this] { return !UpdatingText && layer(); }, [this] { restart(TimerUpdateText); },
                 [this] { TextToComponents(); }, [this] { storeNow(); }});
    connect(ButtonTextStyles, &QPushButton::clicked, this,
            [this] { ItemLoadTextStyleClick(mEditor); });
}

TZelLayerText *TTextPage::layer() const { return selectedOf<TZelLayerText>(); }

void TTextPage::SelectionChanged(TLayer *Layer) {
    // The argument only decides whether this page is concerned. The values are loaded from the
    // layer selected on the current slide, so the slide's selection must already be up to date
    // when this is called.
    if (dynamic_cast<TZelLayerText *>(Layer))
        TextToComponents();
}

// Measures the text as it stands on the screen now: the rectangle comes from the selected key
// frame, or from the layer's current position when no key frame is selected. There is no result
// while the texture has no height.
std::optional<double> TTextPage::ScreenSize(TZelLayerText &Layer) const {
    auto lock = LockShow(SlideContainer.get());
    const TAABB2 box = ShowScreenBox(SlideContainer.get(), kSlideEditorContext);
    const int selected = Layer.mKeyFrames.getSelection();
    const TKeyFrame *frame = selected >= 0 && selected < Layer.mKeyFrames.Count()
                                 ? Layer.mKeyFrames.GetItems(selected)
                                 : nullptr;
    // A text change resizes the box at the next drawn frame, but the texture at once: the box
    // about to be taken goes with the new texture, or the size shown jumps while typing.
    const TFloatRect rect = frame && frame->IsFoundNewPosition ? frame->NewPosition
                            : frame                            ? Layer.GetPosition(selected, box)
                                                               : Layer.GetCurrentPosition(box);
    TTextData probe; // measuring changes the font height; the layer's stays
    probe.Assign(Layer.TextData);
    return FlatTextScreenSize(double(rect.Bottom) - rect.Top, probe.GetFontHeigthSize(),
                              Layer.mHeight);
}

void TTextPage::TextToComponents() {
    TZelLayerText *l = layer();
    if (!l)
        return;
    // Setting the widgets below raises their change signals, and this flag keeps the handlers from
    // storing half-loaded values. It is a plain flag, not a counter, so nothing may return before
    // it is cleared at the end.
    UpdatingText = true;
    MaskText->Load(l);
    const TTextData &data = l->TextData;
    CheckBoxRenderModeText->setProperty("tag", l->mRenderMode);
    CheckBoxRenderModeText->setChecked(l->mRenderModeEnabled);
    setMemoText(EditText, QString::fromStdString(data.Text()));
    // A document's "Arial" is shown as the installed family that stands in for it.
    int font = FontsBoxText->findText(QString::fromStdString(data.FontName()));
    // When the name itself is not listed, Qt is asked which family it really uses for the resolved
    // one. If that is missing from the list too, the index becomes -1 and ComponentsToText leaves
    // the stored name alone.
    if (font < 0)
        font = FontsBoxText->findText(
            QFontInfo(QFont(QString::fromStdString(ResolveFontFamily(data.FontName())))).family());
    FontsBoxText->setCurrentIndex(font);
    const std::optional<double> size = ScreenSize(*l);
    showSize(ComboBoxTextSize, size ? QString::number(Round(*size)) : QString());
    ButtonTextBold->setChecked(data.FontStyle() & fsBold);
    ButtonTextItalic->setChecked(data.FontStyle() & fsItalic);
    QToolButton *aligns[] = {ButtonTextAlign1, ButtonTextAlign2, ButtonTextAlign3};
    // An alignment value above 2 presses the last button instead of reading past the array.
    aligns[std::min<int>(data.CoreHAlign(), 2)]->setChecked(true);
    Fill.ShowKind(data.FillMode() == tfmGradient ? 1 : data.FillMode() == tfmTexture ? 2 : 0);
    // Flat text keeps 0xAARRGGBB colours, so each one is converted for its swatch. The 3D page
    // does without this because its background already holds window colours.
    setSwatchColor(Fill.SolidColor, Color32ToWindowColor(data.FillSolid()));
    setSwatchColor(Fill.GradientColor1, Color32ToWindowColor(data.FillGradient().Color1()));
    setSwatchColor(Fill.GradientColor2, Color32ToWindowColor(data.FillGradient().Color2()));
    Fill.GradientStyle->setCurrentIndex(data.FillGradient().Style());
    Fill.TextureName->setText(QString::fromStdString(data.FillTextureName()));
    setSwatchColor(ShapeContureColor, Color32ToWindowColor(data.ContureColor()));
    TrackBarContureSize->setValue(ContourToBar(data.ContureLength(), data.ContureEnable()));
    CheckBoxReflectionText->setChecked(l->mReflection);
    setPercent(EditReflectionTextValue1, TrackBarReflectionTextValue1,
               ReflectionSizeToPercent(l->mReflectionGradient));
    setPercent(EditReflectionTextValue2, TrackBarReflectionTextValue2,
               ReflectionAlphaToPercent(l->mReflectionAlpha));
    // This follows the stored reflection, not the check box. Ticking the box therefore enables the
    // controls only after the timer has stored the change and loaded the page again.
    for (QWidget *w : {static_cast<QWidget *>(EditReflectionTextValue1),
                       static_cast<QWidget *>(EditReflectionTextValue2),
                       static_cast<QWidget *>(TrackBarReflectionTextValue1),
                       static_cast<QWidget *>(TrackBarReflectionTextValue2)})
        w->setEnabled(l->mReflection);
    UpdatingText = false;
}

void TTextPage::ComponentsToText() {
    TZelLayerText *l = layer();
    if (!l)
        return;
    TSlideContainer *show = SlideContainer.get();
    {
        // One lock covers the whole change, from measuring the old text to updating the texture,
        // and ends with this block, before the redraw.
        auto lock = LockShowOrGlobal(show);
        TTextData &data = l->TextData;
        TTextData before;
        before.Assign(data);
        // The natural size of the old text is needed to rescale the key frames and has to be taken
        // before the setters below replace the text. It is measured on a copy, since measuring may
        // change the font height.
        TTextData probe;
        probe.Assign(data);
        const TPoint size0 = probe.GetTextSizeForFont96();

        data.SetText(EditText->toPlainText().toStdString());
        // Without a listed family selected, the layer keeps its font name, so a document's unknown
        // font is not replaced by an empty one.
        if (FontsBoxText->currentIndex() >= 0)
            data.SetFontName(FontsBoxText->currentText().toStdString());
        data.SetFontStyle(TFontStyles((ButtonTextBold->isChecked() ? fsBold : 0) |
                                      (ButtonTextItalic->isChecked() ? fsItalic : 0)));
        data.SetCoreHAlign(ButtonTextAlign1->isChecked()   ? tahLeft
                           : ButtonTextAlign3->isChecked() ? tahRight
                                                           : tahCenter);
        const TGR32_TextFillMode modes[] = {tfmSolid, tfmGradient, tfmTexture};
        data.SetFillMode(modes[Fill.Kind()]);
        data.SetFillSolid(WindowColorToColor32(swatchColor(Fill.SolidColor)));
        data.FillGradient().SetColor1(WindowColorToColor32(swatchColor(Fill.GradientColor1)));
        data.FillGradient().SetColor2(WindowColorToColor32(swatchColor(Fill.GradientColor2)));
        data.FillGradient().SetStyle(
            TGR32_GradientStyle(std::max(0, Fill.GradientStyle->currentIndex())));
        if (Fill.TextureName->text().toStdString() != data.FillTextureName())
            data.SetFillTextureName(Fill.TextureName->text().toStdString());
        data.SetContureColor(WindowColorToColor32(swatchColor(ShapeContureColor)));
        data.SetContureLength(BarToContourLength(TrackBarContureSize->value()));
        // Position 0 is the bar's way of saying that there is no contour: it stores length 0 and
        // switches the contour off, and ContourToBar shows a disabled one as 0 again.
        data.SetContureEnable(TrackBarContureSize->value() > 0);
        l->mReflection = CheckBoxReflectionText->isChecked();
        // The boxes are read, not the bars: a typed percent reaches its bar only with the reload
        // after the store. 50 percent is stored as 50 / 100 * 3 - 2 = -0.5.
        l->mReflectionGradient = PercentToReflectionSize(percentOf(EditReflectionTextValue1));
        l->mReflectionAlpha = PercentToReflectionAlpha(percentOf(EditReflectionTextValue2));
        l->mRenderMode = CheckBoxRenderModeText->property("tag").toInt();
        l->mRenderModeEnabled = CheckBoxRenderModeText->isChecked();

        probe.Assign(data);
        const TPoint size1 = probe.GetTextSizeForFont96();
        // A longer text in the same rectangle would be squeezed, so every key frame's rectangle
        // follows the natural size. If a second line takes the text from 200 x 100 to 200 x 200,
        // each rectangle doubles its height around its centre and the letters keep theirs.
        if (!(size0 == size1)) {
            const TAABB2 box = ShowScreenBox(show, kSlideEditorContext);
            for (int k = 0; k < l->mKeyFrames.Count(); ++k)
                SetKeyFrameNewPositionRel(l,
                                          RescaleKeepingCentre(l->GetPosition(k, box), size0.X,
                                                               size0.Y, size1.X, size1.Y),
                                          k);
        }
        // When the text data compares equal to the copy taken at the start, what changed lies in
        // the layer's own fields, such as the reflection or the render mode, and new geometry is
        // enough. Otherwise the texture is made again.
        if (data.EqualsEx(&before))
            l->createGeometry(false);
        else
            l->UpdateTexture(show, true);
    }
    mEditor.IsModified = true;
    redraw(mEditor);
}

void TTextPage::EditTextChange() {
    if (!UpdatingText)
        restart(TimerUpdateText);
}

void TTextPage::TimerUpdateTextTimer() {
    TimerUpdateText->stop();
    // The selection may have moved to another kind of layer, or to none, between the change and
    // the timeout; there is then nothing to store into.
    if (UpdatingText || !layer())
        return;
    // The undo record comes before the write, so that it can hold the state the user wants back.
    // The reload afterwards refreshes what depends on the stored result: the measured size, the
    // bars beside typed percents and whether the reflection controls are enabled.
    mEditor.HistoryManager->AddRecord();
    ComponentsToText();
    TextToComponents();
}

// The path for finished choices, such as a picked colour, which need no pause. It writes all
// widgets of the page, so edits still waiting for the timer are stored along with it.
void TTextPage::storeNow() {
    mEditor.HistoryManager->AddRecord();
    ComponentsToText();
    TextToComponents();
}

void TTextPage::ComboBoxTextSizeChange() {
    if (UpdatingText)
        return;
    TZelLayerText *l = layer();
    // An empty text has no size to compare with, and without a current key frame there is no scale
    // to change.
    if (!l || l->TextData.Text().empty() || !l->mKeyFrames.GetCurrent())
        return;
    // This runs on each keystroke, against the size measured at that moment. Typing 36 over 24
    // first applies the 3, a factor of 0.125, and then 36 / 3 = 12, which together make the wanted
    // 1.5.
    const std::optional<double> factor =
        FlatTextSizeFactor(ScreenSize(*l), ComboBoxTextSize->currentText().toStdString());
    if (!factor)
        return;
    mEditor.HistoryManager->AddRecord();
    {
        auto lock = LockShow(SlideContainer.get());
        auto &v = l->mKeyFrames.GetCurrent()->KeyFrameValue;
        // One factor for both directions keeps the proportions of the letters. Only the current
        // key frame is scaled; the others keep their size, unlike after a change of the text
        // itself.
        v[KeyFrameValueScaleX] *= *factor;
        v[KeyFrameValueScaleY] *= *factor;
    }
    // The scale is also shown among the key frame's own controls, which are loaded again here so
    // that they do not keep the old value.
    mEditor.KeyFrameToComponents();
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
    redraw(mEditor);
}

// ---- 3D text

TText3DPage::TText3DPage(TFormEditor &Editor) : mEditor(Editor) {
    TimerUpdate3dText = debounceTimer(this, "TimerUpdate3dText");
    connect(TimerUpdate3dText, &QTimer::timeout, this, [this] { TimerUpdate3dTextTimer(); });
    mEditor.RegisterEditTimer(TimerUpdate3dText);
    // Bending and light get a second timer and flag because they take another way: they go to the
    // layer's form and the current key frame, without the texture update that ComponentsToText3D
    // makes.
    TimerUpdate3dTextForm = debounceTimer(this, "TimerUpdate3dTextForm");
    TimerUpdate3dTextForm->setInterval(100); // as the key frames
    connect(TimerUpdate3dTextForm, &QTimer::timeout, this, [this] {
        TimerUpdate3dTextForm->stop();
        // Deselecting the layer or losing the current key frame during the pause drops the pending
        // change before an undo record is made.
        if (UpdatingForm || !layer() || !layer()->mKeyFrames.GetCurrent())
            return;
        mEditor.HistoryManager->AddRecord();
        ComponentsToKeyFrame3dText();
        KeyFrame3dTextToComponents();
    });
    build();
    buildFormPanel();
}

void TText3DPage::build() {
    QWidget *host = mEditor.LayerPage("Page3dText");
    Page = new QWidget(host);
    Page->setObjectName("ScrollBox3dText");
    host->layout()->addWidget(Page);
    auto *layout = new QVBoxLayout(Page);
    layout->addWidget(new QLabel(QString::fromUtf8("Текст:"), Page));
    Memo3dText = memo("Memo3dText", Page);
    layout->addWidget(Memo3dText);
    auto *fontRow = row(layout);
    // A plain list instead of the flat page's font box: 3D text draws with the names that
    // VectorFonts reports, and Text3DToComponents fills them in at each load.
    FontsBox3dText = new QComboBox(Page);
    FontsBox3dText->setObjectName("FontsBox3dText");
    ComboBox3dTextSize = sizeBox("ComboBox3dTextSize", Page);
    fontRow->addWidget(FontsBox3dText, 1);
    fontRow->addWidget(ComboBox3dTextSize);
    auto *styleRow = row(layout);
    Button3dTextBold = toggleButton("Button3dTextBold", QString::fromUtf8("Ж"), Page);
    Button3dTextItalic = toggleButton("Button3dTextItalic", QString::fromUtf8("К"), Page);
    Button3dTextUnderline = toggleButton("Button3dTextUnderline", QString::fromUtf8("Ч"), Page);
    Button3dTextAlign1 = toggleButton("Button3dTextAlign1", QString::fromUtf8("←"), Page);
    Button3dTextAlign2 = toggleButton("Button3dTextAlign2", QString::fromUtf8("↔"), Page);
    Button3dTextAlign3 = toggleButton("Button3dTextAlign3", QString::fromUtf8("→"), Page);
    auto *aligns = new QButtonGroup(Page);
    for (QToolButton *b : {Button3dTextBold, Button3dTextItalic, Button3dTextUnderline,
                           Button3dTextAlign1, Button3dTextAlign2, Button3dTextAlign3})
        styleRow->addWidget(b);
    for (QToolButton *b : {Button3dTextAlign1, Button3dTextAlign2, Button3dTextAlign3})
        aligns->addButton(b);
    styleRow->addStretch();
    buildFill(Fill, layout, Page, "3dText");
    auto *depth = row(layout);
    depth->addWidget(new QLabel(QString::fromUtf8("Глубина:"), Page));
    TrackBar3dTextDepth = bar("TrackBar3dTextDepth", 0, 40, Page);
    depth->addWidget(TrackBar3dTextDepth);
    depth->addWidget(new QLabel(QString::fromUtf8("Цвет объема:"), Page));
    ShapeColorDepth3dText = swatch("ShapeColorDepth3dText", Page);
    depth->addWidget(ShapeColorDepth3dText);
    ButtonTextStyles = new QPushButton(QString::fromUtf8("Выбрать стиль"), Page);
    ButtonTextStyles->setObjectName("Button3dTextStyles");
    layout->addWidget(ButtonTextStyles);
    layout->addStretch();

    // The size box shares this handler, unlike on the flat page: ComponentsToText3D turns a typed
    // size into a scale as part of the same store and the same undo step.
    auto change = [this] { Memo3dTextChange(); };
    connect(Memo3dText, &QPlainTextEdit::textChanged, this, change);
    connect(FontsBox3dText, &QComboBox::currentIndexChanged, this, change);
    connect(ComboBox3dTextSize, &QComboBox::currentTextChanged, this, change);
    for (QToolButton *b : {Button3dTextBold, Button3dTextItalic, Button3dTextUnderline,
                           Button3dTextAlign1, Button3dTextAlign2, Button3dTextAlign3})
        connect(b, &QToolButton::toggled, this, change);
    connect(Fill.GradientStyle, &QComboBox::currentIndexChanged, this, change);
    connect(TrackBar3dTextDepth, &QSlider::valueChanged, this, change);
    connectFill(this, Fill, {ShapeColorDepth3dText}, mEditor,
                {[this] { return !Updating3dText && layer(); },
                 [this] { restart(TimerUpdate3dText); }, [this] { Text3DToComponents(); },
                 [this] { storeNow(); }});
    connect(ButtonTextStyles, &QPushButton::clicked, this,
            [this] { ItemLoadTextStyleClick(mEditor); });
}

TZelLayer3DText *TText3DPage::layer() const { return selectedOf<TZelLayer3DText>(); }

void TText3DPage::SelectionChanged(TLayer *Layer) {
    // The bending and light of a 3D text are the key-frame page's one set of controls; this
    // page's own set would store over them on another scale, so it stays hidden.
    PanelKeyFrame3dText->hide();
    if (dynamic_cast<TZelLayer3DText *>(Layer))
        Text3DToComponents();
}

void TText3DPage::buildFormPanel() {
    // Created without a parent; addRow puts it into the key-frame page, which then owns it. If
    // that page has another kind of layout, the cast gives nullptr and no row is added.
    PanelKeyFrame3dText = new QWidget;
    PanelKeyFrame3dText->setObjectName("PanelKeyFrame3dText");
    if (auto *form = qobject_cast<QFormLayout *>(mEditor.PanelKeyFramesLayer->layout()))
        form->addRow(PanelKeyFrame3dText);
    auto *layout = new QVBoxLayout(PanelKeyFrame3dText);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel3dTextForm = new QWidget(PanelKeyFrame3dText);
    Panel3dTextForm->setObjectName("Panel3dTextForm");
    auto *formLayout = new QVBoxLayout(Panel3dTextForm);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    formLayout->addLayout(buttons);
    // The position in this table plus one is the button number that formButton, FormButtonToForm
    // and FormPanelHeights work with, so the order of the buttons and their captions must not
    // change on its own.
    QRadioButton **forms[] = {&Button3dTextForm1, &Button3dTextForm2, &Button3dTextForm3,
                              &Button3dTextForm4};
    const char *captions[] = {"Изгиб", "Волна", "Выпуклый", "По вертикали"};
    for (int i = 0; i < 4; ++i) {
        *forms[i] = new QRadioButton(QString::fromUtf8(captions[i]), Panel3dTextForm);
        (*forms[i])->setObjectName(QString("Button3dTextForm%1").arg(i + 1));
        buttons->addWidget(*forms[i]);
        // clicked is used because checking a button from code does not raise it;
        // KeyFrame3dTextToComponents calls the handler itself once the panel is loaded.
        connect(*forms[i], &QRadioButton::clicked, this, [this] { Button3dTextFormClick(); });
    }
    // Builds a caption, a bar and optionally a box in a panel that can be hidden as a whole. The
    // panel and the bar go out through references; a null edit leaves out the box, as for the wave
    // count.
    auto valueRow = [&](QWidget *&panel, const char *name, const char *caption, QLineEdit **edit,
                        QSlider *&slider, const char *barName, int min, int max, QVBoxLayout *into,
                        QWidget *parent) {
        panel = new QWidget(parent);
        panel->setObjectName(name);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QString::fromUtf8(caption), panel));
        slider = bar(barName, min, max, panel);
        row->addWidget(slider);
        if (edit) {
            *edit = new QLineEdit(panel);
            (*edit)->setFixedWidth(60);
            row->addWidget(*edit);
        }
        into->addWidget(panel);
    };
    valueRow(Panel3dTextForm1, "Panel3dTextForm1", "Сила искривления:", &Edit3dTextFormValue1,
             TrackBar3dTextFormValue1, "TrackBar3dTextFormValue1", -100, 100, formLayout,
             Panel3dTextForm);
    Edit3dTextFormValue1->setObjectName("Edit3dTextFormValue1");
    valueRow(Panel3dTextForm2, "Panel3dTextForm2", "Кол-во волн:", nullptr,
             TrackBar3dTextFormValue2, "TrackBar3dTextFormValue2", 0, 24, formLayout,
             Panel3dTextForm);
    layout->addWidget(Panel3dTextForm);
    GroupBox3dTextLight = new QGroupBox(QString::fromUtf8("Освещение"), PanelKeyFrame3dText);
    GroupBox3dTextLight->setObjectName("GroupBox3dTextLight");
    auto *light = new QVBoxLayout(GroupBox3dTextLight);
    // The two row panels belong to the group box and are not needed again, so local pointers are
    // enough; the light rows are shown and hidden together with their group.
    QWidget *lightRow1 = nullptr, *lightRow2 = nullptr;
    valueRow(lightRow1, "PanelLight1", "Угол по X:", &Edit3dTextLight1, TrackBar3dTextLight1,
             "TrackBar3dTextLight1", 0, 360, light, GroupBox3dTextLight);
    valueRow(lightRow2, "PanelLight2", "Угол по Y:", &Edit3dTextLight2, TrackBar3dTextLight2,
             "TrackBar3dTextLight2", 0, 360, light, GroupBox3dTextLight);
    Edit3dTextLight1->setObjectName("Edit3dTextLight1");
    Edit3dTextLight2->setObjectName("Edit3dTextLight2");
    layout->addWidget(GroupBox3dTextLight);
    PanelKeyFrame3dText->hide();
    // Another key frame picked in the list shows its own form values.
    connect(mEditor.ListBoxKeyFrames, &QListWidget::currentRowChanged, this, [this] {
        // The zero delay lets the other handlers of the row change finish first, so the values are
        // read after the editor has dealt with the new row.
        QTimer::singleShot(0, this, [this] {
            if (layer() && !TimerUpdate3dTextForm->isActive()) // keeps edits not yet stored
                KeyFrame3dTextToComponents();
        });
    });

    // A bar writes its value with its unit into its box; a box change stores.
    for (auto [slider, edit, unit] :
         {std::tuple{TrackBar3dTextFormValue1, Edit3dTextFormValue1, "%"},
          std::tuple{TrackBar3dTextLight1, Edit3dTextLight1, "°"},
          std::tuple{TrackBar3dTextLight2, Edit3dTextLight2, "°"}}) {
        connect(slider, &QSlider::valueChanged, this, [this, edit, unit](int value) {
            if (!mEditor.UpdatingKeyFrame && !UpdatingForm)
                edit->setText(QString::number(value) + QString::fromUtf8(unit));
        });
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!UpdatingForm)
                restart(TimerUpdate3dTextForm);
        });
    }
    // The wave count has no box to pass its change on, so its bar starts the timer directly.
    connect(TrackBar3dTextFormValue2, &QSlider::valueChanged, this, [this] {
        if (!UpdatingForm)
            restart(TimerUpdate3dTextForm);
    });
}

int TText3DPage::formButton() const {
    const QRadioButton *forms[] = {Button3dTextForm1, Button3dTextForm2, Button3dTextForm3,
                                   Button3dTextForm4};
    for (int i = 0; i < 4; ++i)
        if (forms[i]->isChecked())
            return i + 1;
    // Without a checked button the form counts as upright, the same fallback that FormToFormButton
    // uses for an unknown form.
    return 4;
}

void TText3DPage::Button3dTextFormClick() {
    // isHidden asks for the group box's own state. isVisible would also be false whenever the
    // panel around it is hidden, and the height would then be computed without the light.
    const TFormPanelHeights h = FormPanelHeights(formButton(), !GroupBox3dTextLight->isHidden());
    Panel3dTextForm1->setVisible(h.Strength);
    Panel3dTextForm2->setVisible(h.Waves);
    Panel3dTextForm->setFixedHeight(h.Form);
    PanelKeyFrame3dText->setFixedHeight(h.KeyFrame);
    // A load also comes through here to set the heights; the flags keep it from starting a store.
    if (!UpdatingForm && !mEditor.UpdatingKeyFrame)
        restart(TimerUpdate3dTextForm);
}

void TText3DPage::KeyFrame3dTextToComponents() {
    TZelLayer3DText *l = layer();
    if (!l)
        return;
    UpdatingForm = true;
    const QRadioButton *forms[] = {Button3dTextForm1, Button3dTextForm2, Button3dTextForm3,
                                   Button3dTextForm4};
    const int button = FormToFormButton(l->fForm);
    // An exclusive group refuses to uncheck its current button, so clearing the old one may do
    // nothing at first; checking the wanted button then clears it.
    for (int i = 0; i < 4; ++i)
        const_cast<QRadioButton *>(forms[i])->setChecked(i + 1 == button);
    // This has to come before Button3dTextFormClick below, which takes the panel's height from
    // whether the light group is hidden.
    GroupBox3dTextLight->setVisible(l->fUseLighting);
    const TKeyFrame *frame = l->mKeyFrames.GetCurrent();
    // The form belongs to the layer, but strength, waves and light belong to a key frame. Without
    // a current one the controls are disabled and keep the numbers they last showed.
    Panel3dTextForm->setEnabled(frame != nullptr);
    GroupBox3dTextLight->setEnabled(frame != nullptr);
    if (frame) {
        const auto &v = frame->KeyFrameValue;
        // The numbering crosses over: FormValue2 holds the strength of the first bar and
        // FormValue1 the waves of the second. A stored 0.45 shows as 45 percent.
        const int strength = FormValueToStrength(v[KeyFrameValueFormValue2]);
        TrackBar3dTextFormValue1->setValue(strength);
        // The box is written here as well, because the bar does not copy its value into it while
        // UpdatingForm is set.
        Edit3dTextFormValue1->setText(QString::number(strength) + "%");
        TrackBar3dTextFormValue2->setValue(FormValueToWaves(v[KeyFrameValueFormValue1]));
        // The bar and the box get the same held value: a stored angle of 400 shows as 360 in both.
        const int x = std::clamp(Round(v[KeyFrameValueLightDirPhi]), 0, 360);
        const int y = std::clamp(Round(v[KeyFrameValueLightDirTheta]), 0, 360);
        TrackBar3dTextLight1->setValue(x);
        Edit3dTextLight1->setText(QString::number(x) + QString::fromUtf8("°"));
        TrackBar3dTextLight2->setValue(y);
        Edit3dTextLight2->setText(QString::number(y) + QString::fromUtf8("°"));
    }
    // Called while the flag is still raised, so it only adjusts the visible rows and heights and
    // starts no timer.
    Button3dTextFormClick();
    UpdatingForm = false;
}

void TText3DPage::ComponentsToKeyFrame3dText() {
    TZelLayer3DText *l = layer();
    if (!l)
        return;
    // Cuts the unit like percentOf, but keeps the sign and falls back to the bar: "-30%" gives
    // -30, while a lone "-" or an empty box gives the bar's position. The range is left to the
    // callers below.
    auto number = [](const QLineEdit *edit, int fallback) {
        QString text = edit->text().trimmed();
        while (!text.isEmpty() && !text.back().isDigit())
            text.chop(1);
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? value : fallback;
    };
    {
        auto lock = LockShow(SlideContainer.get());
        // The form is written even without a current key frame and holds for the whole layer. The
        // values below go to the current key frame alone, so a bend can differ from one key frame
        // to the next.
        l->fForm = static_cast<TLayerTextForm>(FormButtonToForm(formButton()));
        if (TKeyFrame *frame = l->mKeyFrames.GetCurrent()) {
            auto &v = frame->KeyFrameValue;
            // StrengthToFormValue limits the typed number, so 150 percent is stored as 1.0.
            v[KeyFrameValueFormValue2] = StrengthToFormValue(
                number(Edit3dTextFormValue1, TrackBar3dTextFormValue1->value()));
            v[KeyFrameValueFormValue1] = WavesToFormValue(TrackBar3dTextFormValue2->value());
            v[KeyFrameValueLightDirPhi] =
                std::clamp(number(Edit3dTextLight1, TrackBar3dTextLight1->value()), 0, 360);
            v[KeyFrameValueLightDirTheta] =
                std::clamp(number(Edit3dTextLight2, TrackBar3dTextLight2->value()), 0, 360);
        }
    }
    mEditor.IsModified = true;
    redraw(mEditor);
}

void TText3DPage::Text3DToComponents() {
    TZelLayer3DText *l = layer();
    if (!l)
        return;
    Updating3dText = true;
    setMemoText(Memo3dText, text3DToMemo(l->fText));
    std::vector<std::string> names;
    VectorFonts.GetFontNames(&names);
    // The list is built anew at each load. Clearing and filling it changes the current index,
    // which would count as an edit if Updating3dText were not set.
    FontsBox3dText->clear();
    for (const std::string &name : names)
        FontsBox3dText->addItem(QString::fromStdString(name));
    // A font missing from the list gives index -1, and ComponentsToText3D then keeps the layer's
    // font name.
    FontsBox3dText->setCurrentIndex(FontsBox3dText->findText(QString::fromStdString(l->fFont)));
    Button3dTextBold->setChecked(l->fBold);
    Button3dTextItalic->setChecked(l->fItalic);
    Button3dTextUnderline->setChecked(l->fUnderline);
    QToolButton *aligns[] = {Button3dTextAlign1, Button3dTextAlign2, Button3dTextAlign3};
    aligns[std::clamp<int>(l->fAlignment, 0, 2)]->setChecked(true);
    const TBackgroundData &bg = l->BackgroundData;
    Fill.ShowKind(bg.BackgroundType == btGradient ? 1 : bg.BackgroundType == btTexture ? 2 : 0);
    setSwatchColor(Fill.SolidColor, bg.SingleColor);
    setSwatchColor(Fill.GradientColor1, bg.GradientColor1);
    setSwatchColor(Fill.GradientColor2, bg.GradientColor2);
    // The stored style is held to the list's range, so an unknown number still selects an entry.
    Fill.GradientStyle->setCurrentIndex(std::clamp(bg.GradientType, 0, GradientStyleCount - 1));
    Fill.TextureName->setText(QString::fromStdString(bg.TextureFile));
    TrackBar3dTextDepth->setValue(DepthToBar(l->fZ));
    // Depth colour and size are read from the current key frame. Without one, the swatch and the
    // size box keep what they showed before.
    if (const TKeyFrame *frame = l->mKeyFrames.GetCurrent()) {
        const auto &v = frame->KeyFrameValue;
        setSwatchColor(ShapeColorDepth3dText,
                       RgbToWindowColor({v[KeyFrameValueColorZX], v[KeyFrameValueColorZY],
                                         v[KeyFrameValueColorZZ]}));
        showSize(ComboBox3dTextSize,
                 QString::number(Round(Text3DScreenSize(l->fHigh, v[KeyFrameValueScaleY]))));
    }
    Updating3dText = false;
}

void TText3DPage::ComponentsToText3D() {
    TZelLayer3DText *l = layer();
    if (!l)
        return;
    TSlideContainer *show = SlideContainer.get();
    {
        auto lock = LockShowOrGlobal(show);
        l->fText = memoToText3D(Memo3dText->toPlainText());
        if (FontsBox3dText->currentIndex() >= 0)
            l->fFont = FontsBox3dText->currentText().toStdString();
        l->fBold = Button3dTextBold->isChecked();
        l->fItalic = Button3dTextItalic->isChecked();
        l->fUnderline = Button3dTextUnderline->isChecked();
        l->fAlignment = Button3dTextAlign1->isChecked()   ? TLayerTextAlignmentSimple
                        : Button3dTextAlign3->isChecked() ? TLayerTextAlignmentRight
                                                          : TLayerTextAlignmentCenter;
        TBackgroundData &bg = l->BackgroundData;
        const TBackgroundType kinds[] = {btColor, btGradient, btTexture};
        // Fill.Kind() gives 0 to 2, in the order of this table.
        bg.BackgroundType = kinds[Fill.Kind()];
        bg.SingleColor = int32_t(swatchColor(Fill.SolidColor));
        bg.GradientColor1 = int32_t(swatchColor(Fill.GradientColor1));
        bg.GradientColor2 = int32_t(swatchColor(Fill.GradientColor2));
        bg.GradientType = std::max(0, Fill.GradientStyle->currentIndex());
        bg.TextureFile = Fill.TextureName->text().toStdString();
        l->fZ = float(BarToDepth(TrackBar3dTextDepth->value()));
        const TRgb depth = WindowColorToRgb(swatchColor(ShapeColorDepth3dText));
        // The page has one depth swatch for the whole layer, so its colour goes into every key
        // frame; writing only the current one would let the colour change along the animation.
        for (int k = 0; k < l->mKeyFrames.Count(); ++k) {
            auto &v = l->mKeyFrames.GetItems(k)->KeyFrameValue;
            v[KeyFrameValueColorZX] = depth.R;
            v[KeyFrameValueColorZY] = depth.G;
            v[KeyFrameValueColorZZ] = depth.B;
        }
        if (TKeyFrame *frame = l->mKeyFrames.GetCurrent()) {
            auto &v = frame->KeyFrameValue;
            // With a High of 60 and a scale of 1 the size is 20, so a typed 30 gives 1.5. This
            // runs at every store, also when the size was not touched: a size of 20.4 shows as 20,
            // and that difference of 0.4 is ignored, so other edits do not shift the scale.
            if (const std::optional<double> factor =
                    Text3DSizeFactor(Text3DScreenSize(l->fHigh, v[KeyFrameValueScaleY]),
                                     ComboBox3dTextSize->currentText().toStdString())) {
                v[KeyFrameValueScaleX] *= *factor;
                v[KeyFrameValueScaleY] *= *factor;
            }
        }
        // The texture is updated after all fields are written and while the lock is still held.
        // There is no comparison with the former state as on the flat page, so each store does
        // this.
        l->UpdateTexture(show, true);
    }
    mEditor.IsModified = true;
    redraw(mEditor);
}

void TText3DPage::Memo3dTextChange() {
    if (!Updating3dText)
        restart(TimerUpdate3dText);
}

void TText3DPage::TimerUpdate3dTextTimer() {
    TimerUpdate3dText->stop();
    // A change left over from a layer that is no longer selected is dropped when no 3D text is
    // selected now.
    if (Updating3dText || !layer())
        return;
    // The widgets are not loaded again afterwards, so the font list is not rebuilt after each
    // pause in typing; storeNow does reload.
    mEditor.HistoryManager->AddRecord();
    ComponentsToText3D();
}

void TText3DPage::storeNow() {
    mEditor.HistoryManager->AddRecord();
    ComponentsToText3D();
    // Shows the values as the layer now holds them, including the size after a factor was applied.
    Text3DToComponents();
}

bool SlideHas3DText(const TSlide *Slide) {
    if (!Slide)
        return false;
    // Goes by the real type of each item in the slide's list and stops at the first match; a slide
    // without items gives false.
    for (int i = 0; i < Slide->Count(); ++i)
        if (dynamic_cast<const TZelLayer3DText *>(Slide->GetItems(i)))
            return true;
    return false;
}
