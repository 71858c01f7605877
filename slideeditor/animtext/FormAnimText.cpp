/*
 * Shows the selected animated-text layer in a panel of controls and writes edits back to it.
 * AnimTextToComponents loads the layer with UpdatingComponents set, so the change signals this
 * raises are ignored. An edit restarts TimerUpdate; when it runs out, UpdateTimerFired takes an
 * undo record and ComponentsToAnimText then writes the controls to the layer. Colours and textures
 * skip the timer and commit at once. The animation, style and preset dialogs are handed the layer
 * itself, and the panel is reloaded afterwards. TAnimTextPage builds the panel when such a layer
 * is first selected and adds new layers through the wizard.
 */
#include "slideeditor/animtext/FormAnimText.h"

#include "core/ZelUtils.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/animtext/AnimTextRules.h"
#include "slideeditor/pages/LayerCommands.h"
#include "widgets/FontsBox.h"
#include "widgets/UserDialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Null until a panel is constructed; the constructor sets it and the destructor clears it.
TFormAnimText *FormAnimText = nullptr;

namespace {

constexpr QSize kPreviewSize(200, 150);

QString qText(const std::u16string &text) { return QString::fromStdU16String(text); }

// Layer colours keep red in the lowest byte, the reverse of Qt's RGB value: 0xFF8000 is red 0,
// green 128, blue 255.
QColor fromBgr(int colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void paintSquare(QPushButton *square, int colour) {
    square->setStyleSheet(QStringLiteral("background: %1").arg(fromBgr(colour).name()));
}

QDoubleSpinBox *secondsEdit(QWidget *parent) {
    auto *edit = new QDoubleSpinBox(parent);
    edit->setRange(0, 999);
    edit->setSingleStep(0.5);
    edit->setDecimals(1);
    edit->setSuffix(QString::fromUtf8(" сек."));
    return edit;
}

// The built-in picture of an animation with user parameters.
QImage userParamsPicture() {
    QImage picture(kPreviewSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(QColor(200, 200, 200));
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, "A b C");
    return picture;
}

} // namespace

TFormAnimText::TFormAnimText(TFormEditor &Editor, TAnimTextStyleReader StyleReader, QWidget *Parent)
    : QWidget(Parent), mEditor(Editor), mStyleReader(std::move(StyleReader)) {
    setObjectName("FormAnimText");
    FormAnimText = this;
    buildControls();
}

TFormAnimText::~TFormAnimText() {
    // A panel constructed later may have taken the pointer over, and that one must stay
    // registered.
    if (FormAnimText == this)
        FormAnimText = nullptr;
}

void TFormAnimText::buildTextGroup(QVBoxLayout *Layout) {
    auto *text = new QGroupBox(QString::fromUtf8("Текст:"), this);
    auto *textLayout = new QVBoxLayout(text);
    MemoText = new QPlainTextEdit(text);
    MemoText->setObjectName("MemoText");
    MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoText->setMaximumHeight(70);
    textLayout->addWidget(MemoText);
    auto toggle = [text](const char *caption, const char *name) {
        auto *b = new QToolButton(text);
        b->setText(QString::fromUtf8(caption));
        b->setObjectName(name);
        b->setCheckable(true);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    ButtonBold = toggle("Ж", "ButtonBold");
    ButtonItalic = toggle("К", "ButtonItalic");
    buttons->addWidget(ButtonBold);
    buttons->addWidget(ButtonItalic);
    buttons->addSpacing(8);
    GroupAlign = new QButtonGroup(this);
    const char *const aligns[] = {"⇤", "≡", "⇥"};
    // The button id is the number stored as the layer's TAllign, so the order of the captions
    // matters.
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = toggle(aligns[i], "ButtonAlign");
        GroupAlign->addButton(b, i);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // The editor's zoom of the selected layer, one undo step per press.
    const std::pair<const char *, const char *> zooms[] = {
        {"ButtonZoomIn", "Увеличить размер текста"}, {"ButtonZoomOut", "Уменьшить размер текста"}};
    // These buttons act on the layer directly and bypass TimerUpdate and ComponentsToAnimText.
    for (int i = 0; i < 2; ++i) {
        auto *zoom = new QToolButton(text);
        zoom->setObjectName(zooms[i].first);
        zoom->setText(i == 0 ? "+" : "−");
        zoom->setToolTip(QString::fromUtf8(zooms[i].second));
        buttons->addWidget(zoom);
        connect(zoom, &QToolButton::clicked, this,
                [this, in = i == 0] { TLayerCommands(mEditor).Zoom(in); });
    }
    textLayout->addLayout(buttons);
    auto *fontRow = new QHBoxLayout;
    ComboBoxFont = new TFontsBox(text);
    ComboBoxFont->UpdateFonts();
    // Long family names must not push the size box out of the page.
    ComboBoxFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxFont->setMinimumContentsLength(8);
    fontRow->addWidget(ComboBoxFont, 1);
    ComboBoxSize = new QComboBox(text);
    ComboBoxSize->setObjectName("ComboBoxSize");
    ComboBoxSize->setEditable(true);
    // No completion: the size is taken after a pause, and a completed "3" would store 32.
    ComboBoxSize->setCompleter(nullptr);
    ComboBoxSize->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxSize->lineEdit()->setMaxLength(3);
    for (const char *size :
         {"6", "8", "10", "11", "12", "14", "18", "20", "22", "24", "28", "32", "48", "72"})
        ComboBoxSize->addItem(size);
    ComboBoxSize->setMinimumContentsLength(3);
    fontRow->addWidget(ComboBoxSize);
    textLayout->addLayout(fontRow);
    ButtonStyle = new QPushButton(QString::fromUtf8("Выбрать стиль"), text);
    textLayout->addWidget(ButtonStyle);
    Layout->addWidget(text);
}

// One row per fill kind: the radio button, then the controls of that kind.
void TFormAnimText::buildFillGroup(QVBoxLayout *Layout) {
    // The gradient takes two grid rows, its colour squares in row 1 and its style list in row 2,
    // which is why the texture starts at row 3.
    auto *fill = new QGroupBox(QString::fromUtf8("Заливка текста:"), this);
    auto *fillLayout = new QGridLayout(fill);
    RadioColor = new QRadioButton(QString::fromUtf8("Заливка цветом"), fill);
    RadioGradient = new QRadioButton(QString::fromUtf8("Градиент"), fill);
    RadioTexture = new QRadioButton(QString::fromUtf8("Текстура"), fill);
    fillLayout->addWidget(RadioColor, 0, 0);
    fillLayout->addWidget(RadioGradient, 1, 0);
    fillLayout->addWidget(RadioTexture, 3, 0);
    auto square = [fill](const char *name) {
        auto *b = new QPushButton(fill);
        b->setObjectName(name);
        b->setFixedSize(40, 20);
        return b;
    };
    ShapeColor = square("ShapeColor");
    ShapeGradient1 = square("ShapeGradient1");
    ShapeGradient2 = square("ShapeGradient2");
    ComboBoxGradient = new QComboBox(fill);
    ComboBoxGradient->setObjectName("ComboBoxGradient");
    // The list index is stored as GradientType, so the names must go in unsorted.
    for (const std::string &name : animtext::GradientNames())
        ComboBoxGradient->addItem(QString::fromStdString(name));
    ButtonTexture = new QPushButton(QString::fromUtf8("Выбрать..."), fill);
    auto *gradientSquares = new QHBoxLayout;
    gradientSquares->addWidget(ShapeGradient1);
    gradientSquares->addWidget(ShapeGradient2);
    gradientSquares->addStretch();
    fillLayout->addWidget(ShapeColor, 0, 1, Qt::AlignLeft);
    fillLayout->addLayout(gradientSquares, 1, 1);
    fillLayout->addWidget(ComboBoxGradient, 2, 0, 1, 2);
    fillLayout->addWidget(ButtonTexture, 3, 1, Qt::AlignLeft);
    fillLayout->setColumnStretch(1, 1);
    Layout->addWidget(fill);
}

// Each list above its row, with the seconds box beside the list when it is shown.
void TFormAnimText::buildTimeGroup(QVBoxLayout *Layout) {
    auto *time = new QGroupBox(QString::fromUtf8("Время показа:"), this);
    auto *timeLayout = new QGridLayout(time);
    timeLayout->addWidget(new QLabel(QString::fromUtf8("Старт анимации:"), time), 0, 0, 1, 2);
    ComboBoxStart = new QComboBox(time);
    ComboBoxStart->setObjectName("ComboBoxStart");
    // The index of an item is the mode stored in the layer; index 2, the fixed time, is the one
    // that shows the seconds box in timeListsChanged.
    for (const char *item : {"Сразу", "После перехода", "Задать время"})
        ComboBoxStart->addItem(QString::fromUtf8(item));
    EditStart = secondsEdit(time);
    EditStart->setObjectName("EditStart");
    timeLayout->addWidget(ComboBoxStart, 1, 0);
    timeLayout->addWidget(EditStart, 1, 1);
    timeLayout->addWidget(new QLabel(QString::fromUtf8("Длительность:"), time), 2, 0, 1, 2);
    ComboBoxDuration = new QComboBox(time);
    ComboBoxDuration->setObjectName("ComboBoxDuration");
    for (const char *item : {"До конца слайда", "До начала перехода", "Задать время"})
        ComboBoxDuration->addItem(QString::fromUtf8(item));
    EditDuration = secondsEdit(time);
    EditDuration->setObjectName("EditDuration");
    timeLayout->addWidget(ComboBoxDuration, 3, 0);
    timeLayout->addWidget(EditDuration, 3, 1);
    timeLayout->setColumnStretch(0, 1);
    Layout->addWidget(time);
}

// The groups are built and their lists filled before any signal is connected. Adding the first
// item to a combo box already changes its index, which would otherwise reach RestartUpdate before
// TimerUpdate exists.
void TFormAnimText::buildControls() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0); // the tab page keeps its own margins
    buildTextGroup(layout);
    buildFillGroup(layout);
    buildTimeGroup(layout);
    auto *animation = new QGroupBox(QString::fromUtf8("Анимация:"), this);
    auto *animationLayout = new QVBoxLayout(animation);
    ImagePreset = new QLabel(animation);
    ImagePreset->setObjectName("ImagePreset");
    ImagePreset->setFixedSize(kPreviewSize);
    ImagePreset->setAlignment(Qt::AlignCenter);
    ImagePreset->setStyleSheet("background: black");
    ImagePreset->setToolTip(QString::fromUtf8("Выбрать анимацию для текста"));
    ImagePreset->installEventFilter(this);
    // A child covering the whole of ImagePreset: while the pointer is over the movie it is still
    // inside ImagePreset, so no Leave event arrives and the hover does not flicker.
    ImageHover = new QLabel(ImagePreset);
    ImageHover->setFixedSize(kPreviewSize);
    ImageHover->setAlignment(Qt::AlignCenter);
    ImageHover->setStyleSheet("background: black");
    ImageHover->hide();
    animationLayout->addWidget(ImagePreset, 0, Qt::AlignHCenter);
    LabelUserParams =
        new QLabel(QString::fromUtf8("Пользовательские параметры анимации"), animation);
    LabelUserParams->setObjectName("LabelEditPreset"); // the name the looks table gives it
    animationLayout->addWidget(LabelUserParams);
    ButtonAnimation = new QPushButton(QString::fromUtf8("Выбрать анимацию для текста"), animation);
    ButtonParams = new QPushButton(QString::fromUtf8("Параметры анимации"), animation);
    ButtonParams->setFlat(true);
    ButtonParams->setStyleSheet("color: blue; text-decoration: underline");
    animationLayout->addWidget(ButtonAnimation);
    animationLayout->addWidget(ButtonParams);
    layout->addWidget(animation);
    layout->addStretch();

    // Single shot with a restart on each change, so a burst of typing ends as one update and one
    // undo record 400 ms after the last key.
    TimerUpdate = new QTimer(this);
    TimerUpdate->setSingleShot(true);
    TimerUpdate->setInterval(400);
    TimerLoop = new QTimer(this);
    TimerLoop->setInterval(2800);
    connect(TimerUpdate, &QTimer::timeout, this, [this] { UpdateTimerFired(); });
    // Plays the movie again from its first frame every 2.8 seconds for as long as the pointer
    // stays on the picture.
    connect(TimerLoop, &QTimer::timeout, this, [this] {
        if (ImageHover->isVisible())
            startHover();
    });
    auto restart = [this] { RestartUpdate(); };
    connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the shortened text raises textChanged again; that inner call finds exactly 800
        // characters and stops there, so the recursion is one level deep.
        if (MemoText->toPlainText().size() > 800)
            MemoText->setPlainText(MemoText->toPlainText().left(800));
        RestartUpdate();
    });
    connect(ButtonBold, &QToolButton::toggled, this, restart);
    connect(ButtonItalic, &QToolButton::toggled, this, restart);
    connect(GroupAlign, &QButtonGroup::idClicked, this, restart);
    connect(ComboBoxFont, &QComboBox::currentTextChanged, this, restart);
    connect(ComboBoxSize, &QComboBox::currentTextChanged, this, restart);
    connect(ComboBoxGradient, &QComboBox::currentIndexChanged, this, restart);
    connect(EditStart, &QDoubleSpinBox::valueChanged, this, restart);
    connect(EditDuration, &QDoubleSpinBox::valueChanged, this, restart);
    connect(ComboBoxStart, &QComboBox::currentIndexChanged, this, [this] { timeListsChanged(); });
    connect(ComboBoxDuration, &QComboBox::currentIndexChanged, this,
            [this] { timeListsChanged(); });
    // The clicked signal comes from the user only, not from setChecked, so AnimTextToComponents
    // has to call fillKindChanged itself.
    for (QRadioButton *radio : {RadioColor, RadioGradient, RadioTexture})
        connect(radio, &QRadioButton::clicked, this, [this] { fillKindChanged(); });
    connect(ShapeColor, &QPushButton::clicked, this, [this] { chooseColour(0); });
    connect(ShapeGradient1, &QPushButton::clicked, this, [this] { chooseColour(1); });
    connect(ShapeGradient2, &QPushButton::clicked, this, [this] { chooseColour(2); });
    connect(ButtonTexture, &QPushButton::clicked, this, [this] { ChooseTexture(); });
    connect(ButtonAnimation, &QPushButton::clicked, this, [this] { ChooseAnimation(); });
    connect(ButtonParams, &QPushButton::clicked, this, [this] { OpenPresetEditor(); });
    connect(ButtonStyle, &QPushButton::clicked, this, [this] {
        if (ChangeAnimTextStyle(&mEditor, GetSelectedAnimText(), mStyleReader)) {
            mEditor.IsModified = true;
            mEditor.mSelectedUpdate = 1;
            AnimTextToComponents();
        }
    });
}

// Null when there is no current slide or the selected layer is of another type; callers use that
// as the test for having something to edit.
TZelLayerAnimText *TFormAnimText::GetSelectedAnimText() const {
    TSlide *slide = mEditor.GetCurrentSlide();
    return slide ? dynamic_cast<TZelLayerAnimText *>(slide->GetItems(slide->getSelected()))
                 : nullptr;
}

// Fills the controls from the selected layer and leaves them alone when there is none. It is also
// the way to throw away control changes that were not applied, as ChooseTexture does after a
// cancel.
void TFormAnimText::AnimTextToComponents() {
    TZelLayerAnimText *layer = GetSelectedAnimText();
    if (!layer)
        return;
    // The earlier value is put back at the end instead of false, so a call made during another
    // load does not end that load's protection.
    const bool was = UpdatingComponents;
    UpdatingComponents = true;
    // Setting the text moves the caret to the start, so it is set only when it differs from what
    // the user already sees.
    if (MemoText->toPlainText() != qText(layer->mText))
        MemoText->setPlainText(qText(layer->mText));
    const int font = ComboBoxFont->findText(qText(layer->mFont));
    if (font >= 0)
        ComboBoxFont->setCurrentIndex(font);
    if (const TKeyFrame *current = layer->mKeyFrames.GetCurrent()) {
        const int size =
            animtext::ShownTextSize(layer->mFontSize, current->KeyFrameValue[KeyFrameValueScaleY]);
        // A box that reads the size already keeps the user's caret and text.
        if (ComboBoxSize->currentText().isEmpty() || ComboBoxSize->currentText().toInt() != size)
            ComboBoxSize->setCurrentText(QString::number(size));
    }
    ButtonBold->setChecked(layer->mBold);
    ButtonItalic->setChecked(layer->mItalic);
    if (QAbstractButton *align = GroupAlign->button(int(layer->mAllign)))
        align->setChecked(true);
    ComboBoxStart->setCurrentIndex(std::clamp(layer->mStartTimeMode, 0, 2));
    EditStart->setValue(layer->mStartTime);
    ComboBoxDuration->setCurrentIndex(std::clamp(layer->mDurationTimeMode, 0, 2));
    const TSlide *slide = mEditor.GetCurrentSlide();
    EditDuration->setValue(
        animtext::ShownDuration(layer->mDurationTime, slide ? slide->mTimeLength : 0));
    // Called directly because a list whose index did not change sends no signal, and the seconds
    // boxes must still match. Its RestartUpdate does nothing while UpdatingComponents is set.
    timeListsChanged();
    const TBackgroundData &fill = layer->BackgroundData;
    RadioColor->setChecked(fill.BackgroundType == btColor);
    RadioGradient->setChecked(fill.BackgroundType == btGradient);
    RadioTexture->setChecked(fill.BackgroundType == btTexture);
    // Index 0 is the plain colour, 1 and 2 the gradient ends. SetFillColour and chooseColour use
    // the same numbering.
    mColours = {fill.SingleColor, fill.GradientColor1, fill.GradientColor2};
    paintSquare(ShapeColor, mColours[0]);
    paintSquare(ShapeGradient1, mColours[1]);
    paintSquare(ShapeGradient2, mColours[2]);
    // A stored value outside the range shows as the nearest end, so 30 selects entry 23.
    ComboBoxGradient->setCurrentIndex(std::clamp(fill.GradientType, 0, 23));
    mTextureFile = fill.TextureFile;
    fillKindChanged();
    showPresetPreview(layer->Preset.FileNamePreset);
    // Without a style reader a chosen style would change nothing, so the button is disabled.
    ButtonStyle->setEnabled(bool(mStyleReader));
    UpdatingComponents = was;
}

// Writes the whole panel to the layer selected at the time of the call, not just the control that
// changed. It takes no undo record; callers do that first, while the layer still holds its old
// state.
void TFormAnimText::ComponentsToAnimText() {
    TZelLayerAnimText *layer = GetSelectedAnimText();
    if (!layer || UpdatingComponents)
        return;
    {
        // The lock covers only the field writes. The block ends before UpdateTexture so that the
        // call runs without this lock, and the lock is taken again for the key frame.
        auto lock = LockShow(SlideContainer.get());
        layer->mText = MemoText->toPlainText().toStdU16String();
        layer->mFont = ComboBoxFont->currentText().toStdU16String();
        layer->mBold = ButtonBold->isChecked();
        layer->mItalic = ButtonItalic->isChecked();
        // checkedId is -1 when no button is pressed, which is stored as alignment 0.
        layer->mAllign = TAllign(std::max(0, GroupAlign->checkedId()));
        layer->mStartTimeMode = ComboBoxStart->currentIndex();
        layer->mStartTime = float(EditStart->value());
        layer->mDurationTimeMode = ComboBoxDuration->currentIndex();
        layer->mDurationTime = float(EditDuration->value());
        TBackgroundData &fill = layer->BackgroundData;
        fill.BackgroundType = RadioTexture->isChecked()    ? btTexture
                              : RadioGradient->isChecked() ? btGradient
                                                           : btColor;
        fill.SingleColor = mColours[0];
        fill.GradientColor1 = mColours[1];
        fill.GradientColor2 = mColours[2];
        fill.GradientType = ComboBoxGradient->currentIndex();
        fill.TextureFile = mTextureFile;
    }
    layer->UpdateTexture(SlideContainer.get(), true);
    auto lock = LockShow(SlideContainer.get());
    if (TKeyFrame *current = layer->mKeyFrames.GetCurrent()) {
        // A typed size never changes mFontSize; it scales the current key frame. With mFontSize 60
        // and ScaleY 1.0, typing 30 multiplies both scales by 1.5, which keeps the proportions of
        // the text. Other key frames keep their scales.
        const auto factor = animtext::SizeChangeFactor(layer->mFontSize,
                                                       current->KeyFrameValue[KeyFrameValueScaleY],
                                                       ComboBoxSize->currentText().toStdString());
        if (factor) {
            current->KeyFrameValue[KeyFrameValueScaleX] *= *factor;
            current->KeyFrameValue[KeyFrameValueScaleY] *= *factor;
        }
    }
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
}

// The common entry for control signals. The guard keeps a load from scheduling a write of the
// values it has just read.
void TFormAnimText::RestartUpdate() {
    if (!UpdatingComponents)
        TimerUpdate->start();
}

void TFormAnimText::UpdateTimerFired() {
    TimerUpdate->stop();
    if (UpdatingComponents)
        return;
    // The record must come before the write, otherwise the undo step would hold the new state.
    mEditor.HistoryManager->AddRecord();
    ComponentsToAnimText();
}

void TFormAnimText::timeListsChanged() {
    EditStart->setVisible(ComboBoxStart->currentIndex() == 2);
    EditDuration->setVisible(ComboBoxDuration->currentIndex() == 2);
    RestartUpdate();
}

// Shows only the controls of the chosen fill. The visibility is set even during a load; what
// follows the guard is for user clicks.
void TFormAnimText::fillKindChanged() {
    ShapeColor->setVisible(RadioColor->isChecked());
    ShapeGradient1->setVisible(RadioGradient->isChecked());
    ShapeGradient2->setVisible(RadioGradient->isChecked());
    ComboBoxGradient->setVisible(RadioGradient->isChecked());
    ButtonTexture->setVisible(RadioTexture->isChecked());
    // Without this return, loading a texture-filled layer that has no file would open the gallery.
    if (UpdatingComponents)
        return;
    // A texture fill needs a file, so the first switch to it asks for one at once, and
    // SetTextureFile then commits. With a file already known the change goes through the timer
    // like other edits.
    if (RadioTexture->isChecked() && mTextureFile.empty())
        ChooseTexture();
    else
        RestartUpdate();
}

// Picking the colour already shown returns early and so leaves no empty undo step. A real change
// is committed at once, without waiting for the timer.
void TFormAnimText::SetFillColour(int Square, int Colour) {
    if (Square < 0 || Square > 2 || mColours[size_t(Square)] == Colour)
        return;
    mColours[size_t(Square)] = Colour;
    paintSquare(std::array{ShapeColor, ShapeGradient1, ShapeGradient2}[size_t(Square)], Colour);
    mEditor.HistoryManager->AddRecord();
    ComponentsToAnimText();
}

void TFormAnimText::chooseColour(int Square) {
    if (UpdatingComponents)
        return;
    if (const auto picked = mEditor.UserDialogs.PickColor(uint32_t(mColours[size_t(Square)])))
        SetFillColour(Square, int(*picked));
}

// mTextureFile is set first because ComponentsToAnimText reads the file name from it.
void TFormAnimText::SetTextureFile(const std::string &File) {
    mTextureFile = File;
    mEditor.HistoryManager->AddRecord();
    ComponentsToAnimText();
}

void TFormAnimText::ChooseTexture() {
    if (UpdatingComponents)
        return;
    // The current file is passed along with the request, and an empty result means the user
    // cancelled.
    if (const auto chosen = mEditor.UserDialogs.PickFromGallery({"", mTextureFile, false, false})) {
        SetTextureFile(*chosen);
        return;
    }
    // Cancelled: the fill stays as the layer has it.
    AnimTextToComponents();
}

// Playing is paused before the dialog opens. No undo record is taken here because
// ChangeAnimTextAnimation makes its own, and a false result leaves the editor unmarked.
void TFormAnimText::ChooseAnimation() {
    TZelLayerAnimText *layer = GetSelectedAnimText();
    if (!layer)
        return;
    mEditor.PausePlaying();
    if (!ChangeAnimTextAnimation(&mEditor, layer))
        return;
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
    mEditor.TimerOpenGLTimer();
    AnimTextToComponents();
}

// The dialog gets a borrowed pointer to the editor's history before Ask runs it. The panel is
// reloaded whatever the answer was, so it shows the preset the layer ends up with.
void TFormAnimText::OpenPresetEditor() {
    TZelLayerAnimText *layer = GetSelectedAnimText();
    if (!layer)
        return;
    TFormPresetAnimText editor(mEditor.UserDialogs, &mEditor);
    editor.HistoryManager = mEditor.HistoryManager.get();
    editor.SetLayer(layer);
    mEditor.UserDialogs.Ask(editor);
    AnimTextToComponents();
}

// Shows the preset's still picture and prepares its hover movie. An empty name or a picture that
// cannot be read gives the built-in picture and the user-parameters label instead.
void TFormAnimText::showPresetPreview(const std::string &File) {
    // Reloading the panel is frequent, so the same file is not read from disk again. The pixmap
    // test lets the very first call through, when both names may be empty.
    if (File == LastPreviewPresetFile && ImagePreset->pixmap().width() > 0)
        return;
    LastPreviewPresetFile = File;
    ImageHover->hide();
    mHoverMovie.reset();
    const QImage picture = File.empty() ? QImage() : QImage(QString::fromStdString(File));
    if (!File.empty() && !picture.isNull()) {
        ImagePreset->setPixmap(QPixmap::fromImage(
            picture.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        LabelUserParams->hide();
        // The movie lies beside the picture under the same name: "Wave.2.png" leads to
        // "Wave.2.preview", since completeBaseName drops only the last suffix.
        const QString gif = QFileInfo(QString::fromStdString(File)).path() + "/" +
                            QFileInfo(QString::fromStdString(File)).completeBaseName() + ".preview";
        if (QFileInfo::exists(gif)) {
            // The format is named because the extension does not tell it. A file that is not a
            // readable GIF is dropped, and the preset then has no hover.
            mHoverMovie = std::make_unique<QMovie>(gif, "gif");
            if (!mHoverMovie->isValid())
                mHoverMovie.reset();
        }
        return;
    }
    ImagePreset->setPixmap(QPixmap::fromImage(userParamsPicture()));
    LabelUserParams->show();
}

// Does nothing for a preset without a movie. Stopping before starting rewinds to the first frame,
// and starting TimerLoop again begins a full interval, so this serves both the pointer's arrival
// and each repeat.
void TFormAnimText::startHover() {
    if (!mHoverMovie)
        return;
    mHoverMovie->stop();
    ImageHover->setMovie(mHoverMovie.get());
    ImageHover->show();
    mHoverMovie->start();
    TimerLoop->start();
}

// ImagePreset is a plain label, so its hover and click are caught here. Leave stops both the timer
// and the movie; a press opens the animation wizard and is consumed.
bool TFormAnimText::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == ImagePreset) {
        if (Event->type() == QEvent::Enter)
            startHover();
        else if (Event->type() == QEvent::Leave) {
            ImageHover->hide();
            TimerLoop->stop();
            if (mHoverMovie)
                mHoverMovie->stop();
        } else if (Event->type() == QEvent::MouseButtonPress) {
            ChooseAnimation();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// The page.

TAnimTextPage::TAnimTextPage(TFormEditor &Editor, TCommandSink &Commands,
                             TAnimTextStyleReader StyleReader)
    : mEditor(Editor), mStyleReader(std::move(StyleReader)) {
    // The command captures this, so the page must outlive any use of it.
    Commands.Add("ItemAnimText", QString::fromUtf8("Анимированный текст"),
                 [this] { AddAnimText(); });
}

TAnimTextPage::~TAnimTextPage() = default;

// Other layer types are ignored. The panel is created on the first animated-text selection and
// reused from then on, so each later selection only reloads it.
void TAnimTextPage::SelectionChanged(TLayer *Layer) {
    if (!dynamic_cast<TZelLayerAnimText *>(Layer))
        return;
    if (!mPanel) {
        QWidget *page = mEditor.LayerPage("PageAnimText");
        // mPanel owns the panel although the tab page is also its Qt parent, so this object must
        // be destroyed before that page.
        mPanel = std::make_unique<TFormAnimText>(mEditor, mStyleReader, page);
        page->layout()->addWidget(mPanel.get());
    }
    mPanel->AnimTextToComponents();
}

// Playback is stopped before the wizard opens. Returns null, with the selection untouched, when no
// layer was added.
TLayer *TAnimTextPage::AddAnimText() {
    mEditor.ButtonStopClick();
    TLayer *added = AddAnimTextFromWizard(&mEditor, mStyleReader);
    if (added)
        mEditor.SelectAddedLayer(added);
    return added;
}
