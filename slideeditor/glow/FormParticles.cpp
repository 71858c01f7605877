/*
 * Edits the glow effect of the particle layer selected on the current slide, and adds new glow
 * layers from template files. Edits to the numeric and option controls restart a short timer; when
 * it fires, a history record is added, the controls are copied through ActiveParams into the
 * layer, and the layer is read back into the controls. Picking a texture, preset, colour set or
 * mask skips the timer: the layer is changed at once under the show lock and the controls are
 * refreshed. UpdatingComponents is raised while code fills the controls, so that their change
 * signals do not start another update. TGlowPage makes the panel when it is first needed and asks
 * it to refresh when a particle layer is selected.
 */
#include "slideeditor/glow/FormParticles.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerParticles.h"
#include "layers/ShowAccess.h"
#include "layers/TextData.h"
#include "platform/imaging/Imaging.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/glow/GlowRules.h"
#include "widgets/ControlPictures.h"
#include "widgets/PositionControls.h"
#include "widgets/UserDialogs.h"
#include "widgets/WzSpinEdit.h"
#include <GL/gl.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

TFormParticles *FormParticles = nullptr;

namespace {

// The range 1 to 100 equals that of the percent edits beside the sliders, so a number passes
// between the two without being cut.
QSlider *slider(QWidget *parent) {
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(1, 100);
    return s;
}

TsWzSpinEdit *spinEdit(QWidget *parent, int low, int high, const QString &suffix,
                       const char *name) {
    auto *edit = new TsWzSpinEdit(parent);
    edit->setObjectName(name);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    edit->SetAddChar(suffix);
    edit->setMaximumWidth(80);
    return edit;
}

// Normalises both paths before comparing, so that different spellings of one stored path can
// match; ChangePicture uses this to leave the layer alone when its own texture is picked again.
bool sameFile(const std::string &a, const std::string &b) {
    return SameText(NormalizeStoredPath(a), NormalizeStoredPath(b));
}

} // namespace

// The path is fetched once, on the first call, and handed out by reference, so an assignment
// through it redirects the later lookups too. Callers append "Particles/..." directly, which means
// the value has to end with a separator.
std::string &TFormParticles::ResourcesFolder() {
    static std::string folder = GetResourcesPath();
    return folder;
}

TFormParticles::TFormParticles(TFormEditor &Editor, QWidget *Parent)
    : QWidget(Parent), mEditor(Editor) {
    setObjectName("FormParticles");
    FormParticles = this;
    // The controls must exist before loadTexturesList, which fills ComboBoxTextures. The colour
    // and preset lists stay empty until ParticlesToComponents runs with a particle layer selected.
    buildControls();
    loadTexturesList();
    LastLayer = nullptr;
    UpdatingComponents = false;
    ButtonSaveTemplate->hide();
}

// The pointer is cleared only if it still names this panel, so destroying an older panel does not
// hide a newer one.
TFormParticles::~TFormParticles() {
    if (FormParticles == this)
        FormParticles = nullptr;
}

void TFormParticles::buildControls() {
    auto *layout = new QVBoxLayout(this);
    auto *titleType = new QLabel(QString::fromUtf8("Тип слоя:"), this);
    titleType->setObjectName("LabelTitleLayerType");
    layout->addWidget(titleType);
    ComboBoxTextures = new QComboBox(this);
    ComboBoxTextures->setObjectName("ComboBoxTextures");
    ComboBoxTextures->setMaxVisibleItems(10);
    ComboBoxTextures->setIconSize(QSize(48, 24));
    layout->addWidget(ComboBoxTextures);

    ImageMask = new QLabel(this);
    ImageMask->setObjectName("ImageMask");
    ImageMask->setFixedHeight(90);
    ImageMask->setAlignment(Qt::AlignCenter);
    ImageMask->setStyleSheet("background: black");
    ImageMask->installEventFilter(this);
    layout->addWidget(ImageMask);
    auto *maskButtons = new QHBoxLayout;
    ButtonMask = new QPushButton(QString::fromUtf8("Выбрать форму..."), this);
    ButtonText = new QPushButton(QString::fromUtf8("Ввести текст..."), this);
    maskButtons->addWidget(ButtonMask);
    maskButtons->addWidget(ButtonText);
    layout->addLayout(maskButtons);

    auto *titleMotion = new QLabel(QString::fromUtf8("Параметры движения:"), this);
    titleMotion->setObjectName("LabelTitleMotion");
    layout->addWidget(titleMotion);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QString::fromUtf8("Направление:"), this), 0, 0);
    EditDirection = spinEdit(this, -360, 360, QString::fromUtf8("°"), "EditDirection");
    // The knob of the snow panel: its pictures, so that each look can give it its own face.
    KnobDirection = new TZelKnob(this);
    KnobDirection->setObjectName("KnobAngle");
    KnobDirection->setFixedSize(62, 62);
    KnobDirection->BitmapBackground = ControlPictures::KnobBackground();
    KnobDirection->BitmapKnob = ControlPictures::KnobPointer();
    LabelNoDirection = new QLabel(QString::fromUtf8("Недоступно для текущей обводки"), this);
    LabelNoDirection->setWordWrap(true); // the panel is narrower than the sentence
    LabelNoDirection->hide();
    grid->addWidget(EditDirection, 0, 1);
    grid->addWidget(KnobDirection, 0, 2);
    grid->addWidget(LabelNoDirection, 0, 1, 1, 2);
    // The row keeps the knob's height when the wrapped sentence replaces it: both its lines
    // show and the rows below stay where they were.
    grid->setRowMinimumHeight(0, KnobDirection->height());
    grid->addWidget(new QLabel(QString::fromUtf8("Обтекание:"), this), 1, 0);
    ComboBoxOptions = new QComboBox(this);
    ComboBoxOptions->setObjectName("ComboBoxOptions");
    // The order matters: the row number is cast to TLayerParticlesOptions in ComponentsToParticles
    // and set from it in ParticlesToComponents. A new or moved entry needs the same change in the
    // enum.
    for (const char *option :
         {"Обычное", "Из фигуры", "Внутрь фигуры", "На всю фигуру", "Вне фигуры"})
        ComboBoxOptions->addItem(QString::fromUtf8(option));
    grid->addWidget(ComboBoxOptions, 1, 1, 1, 2);
    // The table holds references to the member pointers, so the loop below both creates the
    // widgets and stores them in the members.
    const struct {
        const char *caption;
        QSlider *&bar;
        TsWzSpinEdit *&edit;
        const char *name;
    } rows[] = {{"Размер частиц:", TrackBarSize, EditSize, "EditSize"},
                {"Скорость:", TrackBarSpeed, EditSpeed, "EditSpeed"},
                {"Кол-во частиц:", TrackBarNumber, EditNumber, "EditNumber"}};
    int row = 2;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, 0);
        r.bar = slider(this);
        r.edit = spinEdit(this, 1, 100, "%", r.name);
        grid->addWidget(r.bar, row, 1);
        grid->addWidget(r.edit, row, 2);
        // Plain copies of the pointers for the handlers to capture: rows and its references are
        // gone when this function returns, while the handlers live on.
        QSlider *bar = r.bar;
        TsWzSpinEdit *edit = r.edit;
        // The slider only writes the edit; the edit's textChanged handler then starts the update.
        // Dragging and typing so share one route to the layer.
        connect(bar, &QSlider::valueChanged, this, [this, edit](int v) {
            if (!UpdatingComponents)
                edit->SetValue(v);
        });
        connect(edit, &QLineEdit::textChanged, this, [this, bar, edit] {
            if (UpdatingComponents)
                return;
            // Nothing goes further until NormaliseTypedText accepts the text, so a half-typed
            // number neither moves the slider nor starts the timer.
            if (edit->NormaliseTypedText()) {
                const bool was = UpdatingComponents;
                // Without the flag the slider's valueChanged handler would write its number back
                // into the edit the user is typing in.
                UpdatingComponents = true;
                bar->setValue(edit->Value());
                UpdatingComponents = was;
                RestartUpdate();
            }
        });
        ++row;
    }
    // The colour and further rows have their own lines: in the grid the wide colour list
    // squeezed the first column, cutting its captions and wrapping "Доп. параметры:" into a
    // second line that the grid gave no height to.
    auto *colourRow = new QHBoxLayout;
    layout->addLayout(colourRow);
    colourRow->addWidget(new QLabel(QString::fromUtf8("Цвет:"), this));
    ComboBoxColors = new QComboBox(this);
    ComboBoxColors->setObjectName("ComboBoxColors");
    ComboBoxColors->setMaxVisibleItems(8);
    ComboBoxColors->setIconSize(QSize(120, 20));
    colourRow->addWidget(ComboBoxColors, 1);
    ButtonOtherColors = new QPushButton("...", this);
    ButtonOtherColors->setToolTip(QString::fromUtf8("Задать другие цвета"));
    colourRow->addWidget(ButtonOtherColors);
    auto *furtherRow = new QHBoxLayout;
    layout->addLayout(furtherRow);
    auto *further = new QLabel(QString::fromUtf8("Доп. параметры:"), this);
    further->setObjectName("LabelFurther");
    furtherRow->addWidget(further);
    ButtonFurther = new QPushButton(QString::fromUtf8("Настроить"), this);
    ButtonFurther->setObjectName("ButtonFurther");
    furtherRow->addWidget(ButtonFurther);
    furtherRow->addStretch(1);

    auto *presets = new QGroupBox(QString::fromUtf8("Пресеты"), this);
    presets->setObjectName("GroupBoxPresets");
    auto *presetLayout = new QVBoxLayout(presets);
    ListBoxPresets = new QListWidget(presets);
    ListBoxPresets->setObjectName("ListBoxPresets");
    presetLayout->addWidget(ListBoxPresets);
    auto *presetButtons = new QHBoxLayout;
    ButtonSavePreset = new QPushButton("+", presets);
    ButtonSavePreset->setToolTip(QString::fromUtf8("Сохранить как новый пресет"));
    ButtonDeletePreset = new QPushButton("-", presets);
    ButtonDeletePreset->setToolTip(QString::fromUtf8("Удалить пресет"));
    presetButtons->addWidget(ButtonSavePreset);
    presetButtons->addWidget(ButtonDeletePreset);
    presetButtons->addStretch();
    presetLayout->addLayout(presetButtons);
    layout->addWidget(presets, 1);
    ButtonSaveTemplate = new QPushButton(QString::fromUtf8("Сохранить как шаблон"), this);
    layout->addWidget(ButtonSaveTemplate);

    TimerUpdate = new QTimer(this);
    // Single shot and restarted by each change, so a burst of edits ends in one update and at most
    // one history record. Changes at 0, 50 and 100 ms give a single firing at about 300 ms.
    TimerUpdate->setSingleShot(true);
    TimerUpdate->setInterval(200);
    connect(TimerUpdate, &QTimer::timeout, this, [this] { UpdateTimerFired(); });
    // QComboBox::activated is sent for a user's choice and not for setCurrentIndex, so
    // ParticlesToComponents can set the row without loading a texture again.
    connect(ComboBoxTextures, &QComboBox::activated, this, [this](int i) { ChangePicture(i); });
    connect(ButtonMask, &QPushButton::clicked, this, [this] { ChooseMask(); });
    connect(ButtonText, &QPushButton::clicked, this, [this] { EnterText(); });
    // The knob writes the edit, whose handler starts the update. Typing an angle does not turn the
    // knob at once; it follows when ParticlesToComponents runs after the timer.
    KnobDirection->OnChangeAngle = [this](TZelKnob *knob) {
        if (!UpdatingComponents)
            EditDirection->SetValue(knob->Angle());
    };
    connect(EditDirection, &QLineEdit::textChanged, this, [this] {
        if (!UpdatingComponents && EditDirection->NormaliseTypedText())
            RestartUpdate();
    });
    // currentIndexChanged also comes when code sets the row. The visibility of the direction
    // controls must follow in that case too, so it is refreshed ahead of the UpdatingComponents
    // check.
    connect(ComboBoxOptions, &QComboBox::currentIndexChanged, this, [this] {
        refreshDirectionVisibility();
        if (!UpdatingComponents)
            RestartUpdate();
    });
    connect(ComboBoxColors, &QComboBox::activated, this, [this](int i) { ChooseColour(i); });
    connect(ButtonOtherColors, &QPushButton::clicked, this, [this] { OpenColours(); });
    connect(ButtonFurther, &QPushButton::clicked, this, [this] { OpenFurtherParams(); });
    connect(ListBoxPresets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ChoosePreset(ListBoxPresets->row(item)); });
    connect(ButtonSavePreset, &QPushButton::clicked, this, [this] { SavePreset(); });
    connect(ButtonDeletePreset, &QPushButton::clicked, this, [this] { DeletePreset(); });
    connect(ButtonSaveTemplate, &QPushButton::clicked, this, [this] { SaveTemplate(); });
}

// Row i of the list stands for texture number i + 1, and line i of Names.txt gives its caption.
// Missing names leave an empty caption and do not shorten the list, since the preview files decide
// how many rows there are.
void TFormParticles::loadTexturesList() {
    ComboBoxTextures->clear();
    NamesStrings.clear();
    QFile names(QString::fromStdString(ResourcesFolder() + "Particles/Textures/Names.txt"));
    if (names.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&names);
        while (!in.atEnd())
            NamesStrings.push_back(in.readLine().toStdString());
    }
    // Counting stops at the first number without a preview, so the files must be numbered without
    // gaps: with previews 1, 2 and 4 the list gets two rows.
    for (int n = 1;; ++n) {
        const std::string preview = glow::TexturePreviewPath(ResourcesFolder(), n);
        if (!FileExistsWithPath(preview))
            break;
        const QString name = size_t(n - 1) < NamesStrings.size()
                                 ? QString::fromStdString(NamesStrings[size_t(n - 1)])
                                 : QString();
        ComboBoxTextures->addItem(QIcon(QString::fromStdString(preview)), name);
    }
}

// Filled once per panel: the closing custom row is added in any case, so the count is above zero
// from then on and later calls return at once. Row i matches entry i of ActiveColorsPresets. With
// five colour sets, rows 0 to 4 are sets and row 5 is the custom entry, for which ChooseColour
// opens the dialog.
void TFormParticles::loadColorsList() {
    if (ComboBoxColors->count() > 0)
        return;
    ActiveColorsPresets.LoadParams();
    for (int i = 0; i < ActiveColorsPresets.GetCount(); ++i) {
        const QString preview =
            QString::fromStdString(glow::ColourPreviewPath(ResourcesFolder(), i + 1));
        const QString name = QString::fromStdString(ActiveColorsPresets.GetParams(i)->Name);
        if (FileExistsWithPath(preview.toStdString()))
            ComboBoxColors->addItem(QIcon(preview), QString());
        else
            ComboBoxColors->addItem(name);
    }
    ComboBoxColors->addItem(QString::fromUtf8("Пользовательские цвета"));
}

// Gives null when there is no current slide or the selected item is of another type. The methods
// here that work on the layer look it up afresh through this call and return early on null, so no
// layer pointer has to stay valid between events.
TZelLayerParticles *TFormParticles::GetSelectedParticles() const {
    TSlide *slide = mEditor.GetCurrentSlide();
    return slide ? dynamic_cast<TZelLayerParticles *>(slide->GetItems(slide->getSelected()))
                 : nullptr;
}

// Rebuilds the preset list for the selected layer and also sets the texture row and ActiveParams.
// ParticlesToComponents calls it just for an empty list or another layer, so code that changes the
// texture or the stored presets must call it itself.
void TFormParticles::loadPresetsList() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    const std::string texture =
        TextureContainerGroups[kSlideEditorContext].getPath(layer->mParticlesTexture);
    // Texture numbers start at 1 and rows at 0, so texture 3 selects row 2. A number of 0 would
    // give row -1, which is Qt's "nothing selected"; the preset methods refuse to work in that
    // state.
    ComboBoxTextures->setCurrentIndex(glow::TextureNumber(texture) - 1);
    ListBoxPresets->clear();
    ActiveParams.LoadFromLayer(layer);
    ActiveGroupPresets.ClearParams();
    ActiveGroupPresets.LoadParams();
    for (int i = 0; i < ActiveGroupPresets.GetCount(); ++i)
        ListBoxPresets->addItem(QString::fromStdString(ActiveGroupPresets.GetParams(i)->Name));
    // This last row has no entry in ActiveGroupPresets. It stands for values that match no preset,
    // and the click and delete handlers stop when GetParams gives null.
    ListBoxPresets->addItem(QString::fromUtf8("Пользовательские параметры"));
}

// Reads the selected layer into ActiveParams and from there into the controls and any open colour
// or parameter dialog. It does not change the layer, so it can be called after any edit to show
// what the layer really holds.
void TFormParticles::ParticlesToComponents() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    // The earlier value is kept and put back at the end rather than set to false, so a call made
    // while the flag is already raised does not lower it too soon.
    const bool was = UpdatingComponents;
    UpdatingComponents = true;
    loadColorsList();
    std::vector<const TFireColorsParams *> colours;
    for (const auto &c : ActiveColorsPresets.ParamsList)
        colours.push_back(c.get());
    ComboBoxColors->setCurrentIndex(glow::ChooseColourRow(colours, *layer));

    // LastLayer is only compared by address to notice that another layer is selected; it is not
    // used to reach the layer.
    if (ListBoxPresets->count() == 0 || layer != LastLayer)
        loadPresetsList();
    LastLayer = layer;
    ComboBoxTextures->setCurrentIndex(
        glow::TextureNumber(
            TextureContainerGroups[kSlideEditorContext].getPath(layer->mParticlesTexture)) -
        1);
    ActiveParams.LoadFromLayer(layer);
    std::vector<const TFireLayerParams *> presets;
    for (const auto &p : ActiveGroupPresets.ParamsList)
        presets.push_back(p.get());
    const int row = glow::ChoosePresetRow(presets, ActiveParams);
    ListBoxPresets->setCurrentRow(row);
    // The closing custom row cannot be deleted. With four presets the list has five rows: rows 0
    // to 3 enable the button, row 4 disables it.
    ButtonDeletePreset->setEnabled(row < ListBoxPresets->count() - 1);

    ComboBoxOptions->setCurrentIndex(int(ActiveParams.Options));
    const int angle = Round(ActiveParams.DirectionAngle);
    KnobDirection->SetAngle(angle);
    EditDirection->SetValue(angle);
    // Called directly because currentIndexChanged is not sent when the row stays the same.
    refreshDirectionVisibility();

    // The slider takes the number first and the edit copies what the slider kept. A layer value
    // that converts to 120 is cut to 100 by the slider's range, and both controls then show 100.
    // Speed and number go the other way round, through the edit, for the same agreement.
    TrackBarSize->setValue(glow::SizeFromLayer(ActiveParams.Properties[lpMaxSizeX]));
    EditSize->SetValue(TrackBarSize->value());
    EditSpeed->SetValue(glow::SpeedFromLayer(ActiveParams.Properties[lpVelocityMax]));
    TrackBarSpeed->setValue(EditSpeed->Value());
    EditNumber->SetValue(glow::NumberFromLayer(ActiveParams.ParticlesNum));
    TrackBarNumber->setValue(EditNumber->Value());

    // The mask picture is redrawn only for another path. mMaskDrawn covers the first call, where
    // an empty mask path would equal the still empty mLastMaskPath and the label would stay
    // without a picture.
    if (layer->mMaskPath != mLastMaskPath || !mMaskDrawn)
        drawMaskPreview(layer->mMaskPath);
    // The dialogs are filled under their own UpdatingComponents flag, as this panel's flag does
    // not belong to them.
    if (FormFireColors) {
        FormFireColors->UpdatingComponents = true;
        FormFireColors->SetEdits(glow::ColourEditsFromParams(ActiveParams));
        FormFireColors->UpdatingComponents = false;
    }
    if (FormFireParams) {
        FormFireParams->UpdatingComponents = true;
        FormFireParams->SetValues(glow::FurtherFromParams(ActiveParams));
        FormFireParams->UpdatingComponents = false;
    }
    UpdatingComponents = was;
}

// Writes the controls over ActiveParams and applies the result to the layer. Values that have no
// control keep what LoadFromLayer last put there, so ActiveParams must come from this same layer;
// otherwise the other layer's values would be carried over. No history record is made here: the
// caller does that first.
void TFormParticles::ComponentsToParticles() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    // A combo box without a selection reports -1; it is raised to 0 so that the cast gives the
    // first option.
    ActiveParams.Options = TLayerParticlesOptions(std::max(0, ComboBoxOptions->currentIndex()));
    ActiveParams.DirectionAngle = float(EditDirection->Value());
    // One edit drives two properties: width and height get the same size, and below the lowest and
    // highest speed get the same value. Reading back uses lpMaxSizeX and lpVelocityMax alone, so a
    // layer with differing pairs has them made equal by the first update.
    ActiveParams.Properties[lpMaxSizeX] = ActiveParams.Properties[lpMaxSizeY] =
        glow::SizeToLayer(EditSize->Value());
    ActiveParams.Properties[lpVelocityMax] = ActiveParams.Properties[lpVelocityMin] =
        glow::SpeedToLayer(EditSpeed->Value());
    ActiveParams.ParticlesNum =
        glow::NumberToLayer(glow::NumberFromText(EditNumber->text().toStdString()));
    if (FormFireColors)
        glow::ColourEditsToParams(FormFireColors->Edits(), ActiveParams);
    if (FormFireParams)
        glow::FurtherToParams(FormFireParams->Values(), ActiveParams);
    {
        auto lock = LockShow(SlideContainer.get());
        ActiveParams.ApplyToLayer(layer);
    }
    mEditor.IsModified = true;
}

// Tag 1 makes the pending update run without its own history record. The mark stays until the
// timer fires or OpenColours clears it: a plain call made while it is set restarts the 200 ms but
// does not bring the record back.
void TFormParticles::RestartUpdate(int Tag) {
    if (Tag == 1)
        TimerUpdate->setProperty("tag", 1);
    TimerUpdate->start();
}

// The history record is added before the layer is written, so that it holds the state to return
// to. The read-back afterwards shows the values as the layer took them, and the tag is reset last
// so the next edit is recorded again.
void TFormParticles::UpdateTimerFired() {
    TimerUpdate->stop();
    if (TimerUpdate->property("tag").toInt() != 1)
        recordStep();
    ComponentsToParticles();
    ParticlesToComponents();
    TimerUpdate->setProperty("tag", 0);
}

// Must be called before the layer is touched, and only after the checks that can still abandon the
// change; otherwise the history would gain a step with no effect.
void TFormParticles::recordStep() { mEditor.HistoryManager->AddRecord(); }

void TFormParticles::layerChanged() {
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
}

// Flow into or out of the figure has no single direction, so for those two options the sentence
// takes the place of the knob and the edit. EditDirection keeps its value while hidden, and
// ComponentsToParticles still writes it.
void TFormParticles::refreshDirectionVisibility() {
    const int option = ComboBoxOptions->currentIndex();
    const bool none = option == poDirectionIn || option == poDirectionOut;
    LabelNoDirection->setVisible(none);
    KnobDirection->setVisible(!none);
    EditDirection->setVisible(!none);
}

void TFormParticles::drawMaskPreview(const std::string &MaskPath) {
    mLastMaskPath = MaskPath;
    mMaskDrawn = true;
    // A label that has not been laid out yet can be very narrow; the lower limit of 160 keeps the
    // picture usable then.
    const QSize size(std::max(ImageMask->width(), 160), ImageMask->height());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // A mask path starting with '*' is passed on as it stands; any other is a stored path and has
    // to be resolved to a real file first. An empty path, or a null bitmap, leaves the picture
    // plain black.
    const std::string source =
        !MaskPath.empty() && MaskPath[0] == '*' ? MaskPath : ResolveStoredPath(MaskPath);
    if (auto mask = MaskPath.empty() ? nullptr : CreateTextMaskBitmap(source, size.width())) {
        const QImage drawn =
            mask->ToQImage().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Centres the scaled mask: on a 200 by 90 picture a 90 by 90 mask starts at x = 55, y = 0.
        // The painter is a temporary that ends with this statement, so it has let go of the
        // picture before the conversion to a pixmap.
        QPainter(&picture).drawImage((size.width() - drawn.width()) / 2,
                                     (size.height() - drawn.height()) / 2, drawn);
    }
    ImageMask->setPixmap(QPixmap::fromImage(picture));
}

void TFormParticles::ChangePicture(int Index) {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer || Index < 0)
        return;
    const std::string file = glow::TexturePath(ResourcesFolder(), Index + 1);
    const std::string current =
        TextureContainerGroups[kSlideEditorContext].getPath(layer->mParticlesTexture);
    // A missing file or the texture already in use ends here, before a history record is added.
    if (!FileExistsWithPath(file) || sameFile(file, current))
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        // The geometry is rebuilt only after a successful load, and under the same lock, so the
        // show does not get in between the new texture and its geometry.
        if (layer->loadImage(file, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE))
            layer->createGeometry(false);
    }
    layerChanged();
    // ParticlesToComponents would keep the old preset list because the layer is the same, so the
    // list is reloaded here after the texture change.
    loadPresetsList();
    ParticlesToComponents();
}

void TFormParticles::ChoosePreset(int Row) {
    TZelLayerParticles *layer = GetSelectedParticles();
    TFireLayerParams *preset = ActiveGroupPresets.GetParams(Row);
    // The closing custom row has no preset, so a click on it changes nothing and adds no history
    // record.
    if (!layer || !preset || ComboBoxTextures->currentIndex() < 0)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        preset->ApplyToLayer(layer);
    }
    layerChanged();
    ParticlesToComponents();
}

void TFormParticles::ChooseColour(int Row) {
    if (UpdatingComponents)
        return;
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    const TFireColorsParams *colours = ActiveColorsPresets.GetParams(Row);
    // No colour set belongs to the custom row, so choosing it opens the dialog, which makes its
    // own history record.
    if (!colours) {
        OpenColours();
        return;
    }
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        colours->ApplyToLayer(layer);
        // Raised under the same lock as the new colours, so whoever takes the lock next sees both
        // together.
        layer->EffectUpdate.exchange(1);
    }
    layerChanged();
    ActiveParams.LoadFromLayer(layer);
    ParticlesToComponents();
}

void TFormParticles::ChooseMask() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    if (const auto chosen = mEditor.UserDialogs.PickFromGallery(
            {"Resources\\Particles\\Masks", layer->mMaskPath, false, true}))
        ApplyMask(*chosen);
}

// Both the gallery and the text dialog end here, so a mask is recorded, applied and shown in one
// way whatever its source.
void TFormParticles::ApplyMask(const std::string &MaskPath) {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        // These steps run before mMaskPath is overwritten: the current text mask is saved while
        // the layer still has it, and UpdateKeyFramesScale gets the new path while the layer still
        // holds the old one. Assigning first would lose the old value for both.
        layer->SaveCurrentTextMask();
        layer->UpdateKeyFramesScale(kSlideEditorContext, MaskPath);
        layer->mMaskPath = MaskPath;
        layer->EffectUpdate.exchange(1);
    }
    layerChanged();
    ParticlesToComponents();
}

void TFormParticles::EnterText() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    TFormParticlesText dialog(this);
    // The dialog starts from the layer's last text mask, so text entered earlier can be edited
    // again. Cancel returns no mask and the layer stays as it was.
    dialog.LoadParamsFromString(layer->GetLastTextMask());
    const std::optional<std::string> mask = mEditor.UserDialogs.Ask(dialog);
    if (!mask)
        return;
    ApplyMask(*mask);
}

void TFormParticles::OpenFurtherParams() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    // The dialog must exist before ParticlesToComponents, which fills it through FormFireParams,
    // and must still exist when ComponentsToParticles reads its values after OK.
    TFormFireParams dialog(&mEditor);
    ParticlesToComponents();
    dialog.FillTextures(
        TextureContainerGroups[kSlideEditorContext].getPath(layer->mParticlesTexture));
    if (mEditor.UserDialogs.Ask(dialog)) {
        recordStep();
        ComponentsToParticles();
    }
}

void TFormParticles::OpenColours() {
    TZelLayerParticles *layer = GetSelectedParticles();
    if (!layer)
        return;
    TFormFireColors dialog(&mEditor);
    ParticlesToComponents();
    // The slide is captured before the dialog opens, because the preview can change the layer
    // while it is open. Adding a record only after OK would store the already changed colours.
    // After Cancel the record is simply dropped.
    auto record = std::make_unique<THistoryRecord>();
    record->FillFromSlide(kSlideEditorContext, mEditor.GetCurrentSlide(), &mEditor);
    const bool ok = mEditor.UserDialogs.Ask(dialog);
    // Read before the timer is stopped below, as a stopped timer no longer tells whether a change
    // was waiting.
    const bool pending = TimerUpdate->isActive();
    if (ok)
        mEditor.HistoryManager->AddRecord(std::move(record));
    // Without the preview (or with its change still pending) the values reach the layer now;
    // after Cancel without either the layer was never touched.
    if (pending || (ok && !dialog.CheckView->isChecked())) {
        // The waiting update is carried out here instead, while the dialog still exists to supply
        // its values. Left running, the timer would fire after the dialog is gone; clearing the
        // tag lets the next edit make its own record.
        TimerUpdate->stop();
        TimerUpdate->setProperty("tag", 0);
        ComponentsToParticles();
    }
    ParticlesToComponents();
}

// True lets the name prompt accept the text. A new name passes without a question; for an existing
// one only the answer 6 counts as consent, and anything else keeps the name from being accepted.
bool TFormParticles::CheckPresetName(const std::string &Text) {
    if (ActiveGroupPresets.IsFoundParams(Text) < 0)
        return true;
    return mEditor.Host->Ask("Пресет с таким именем уже существует. Заменить?",
                             TMsgFlags::YesNoQuestion) == 6;
}

void TFormParticles::SavePreset() {
    if (ComboBoxTextures->currentIndex() < 0)
        return;
    const std::optional<std::string> name = mEditor.UserDialogs.AskName(
        {"Сохранить параметры", "Введите имя пресета:", "Сохранить", "Новый пресет",
         [this](const std::string &text) { return CheckPresetName(text); }});
    if (name)
        SavePresetAs(*name);
    else {
        loadPresetsList();
        ParticlesToComponents();
    }
}

void TFormParticles::SavePresetAs(const std::string &Name) {
    // The name is set on a copy, so ActiveParams, which goes on describing the selected layer, is
    // not renamed.
    TFireLayerParams copy;
    copy.Assign(&ActiveParams);
    copy.Name = Name;
    ActiveGroupPresets.AddParams(&copy);
    // SaveParams returns an empty string on success and the message otherwise. In both cases the
    // list is then cleared and loaded again rather than patched, so the rows and
    // ActiveGroupPresets stay in step.
    const std::string error = ActiveGroupPresets.SaveParams();
    if (!error.empty())
        mEditor.Host->Ask(error, TMsgFlags::IconError);
    loadPresetsList();
    ParticlesToComponents();
}

void TFormParticles::DeletePreset() {
    const int row = ListBoxPresets->currentRow();
    // The custom row has no preset, so it is turned away here before the question is asked, even
    // if the button was enabled.
    if (ComboBoxTextures->currentIndex() < 0 || !ActiveGroupPresets.GetParams(row))
        return;
    if (mEditor.Host->Ask("Удалить выбранный пресет?", TMsgFlags::YesNoQuestion) != 6)
        return;
    ActiveGroupPresets.DelParams(row);
    const std::string error = ActiveGroupPresets.SaveParams();
    if (!error.empty())
        mEditor.Host->Ask(error, TMsgFlags::IconError);
    loadPresetsList();
    ParticlesToComponents();
}

// Takes the first folder that ListSubFolders reports and adds the closing slash, so callers can
// append a file name directly. An empty result means that there is no gallery folder to save into.
std::string TFormParticles::TemplateFolder() const {
    std::vector<std::string> folders;
    const std::string gallery = ResourcesFolder() + "Particles/Gallery/";
    ListSubFolders(gallery, folders);
    return folders.empty() ? std::string() : gallery + folders.front() + "/";
}

// The returned string has two meanings: with Written true it is the path of the saved template,
// otherwise the message to show. Written is cleared first, so each early return counts as a
// failure.
std::string TFormParticles::SaveTemplateAs(const std::string &Name, const TBitmap32 &Picture,
                                           bool &Written) {
    Written = false;
    TZelLayerParticles *layer = GetSelectedParticles();
    const std::string folder = TemplateFolder();
    if (!layer || folder.empty())
        return "Нет папки для шаблонов эффектов свечения.";
    if (std::string error = glow::TemplateSaveError(folder, Name, ".ftf"); !error.empty())
        return error;
    TFirePreset preset;
    {
        // The lock covers only the copying of the layer into preset. The files are written after
        // it is released, so slow disk work does not hold up the show.
        auto lock = LockShow(SlideContainer.get());
        preset.LoadFromLayer(layer);
    }
    const std::string file = folder + Name + ".ftf";
    try {
        preset.SaveToFile(file);
        platform::imaging::saveFile(Picture, folder + Name + ".jpg");
    } catch (const std::exception &error) {
        return error.what();
    }
    Written = true;
    return file;
}

void TFormParticles::SaveTemplate() {
    if (!GetSelectedParticles() || TemplateFolder().empty())
        return;
    const int selected = SlideContainer->getSelectedLayer();
    // The frame is taken with no layer selected, and the selection is put back straight
    // afterwards, before the picture dialog opens.
    SlideContainer->setSelectedLayer(-1);
    TBitmap32 frame;
    if (mEditor.RenderThread)
        mEditor.RenderThread->saveFrame(frame);
    SlideContainer->setSelectedLayer(selected);
    const std::optional<TBitmap32> picture = mEditor.UserDialogs.PickPreview(frame);
    if (!picture)
        return;
    // The prompt saves each name typed; a refused one keeps it open.
    std::string written;
    // Returning false keeps the prompt open for another name. The lambda works on locals by
    // reference, which is sound because AskName calls it while this function is still running.
    const auto save = [&](const std::string &name) {
        bool ok = false;
        written = SaveTemplateAs(name, *picture, ok);
        if (!ok)
            mEditor.Host->Ask(written, TMsgFlags::IconError);
        return ok;
    };
    mEditor.UserDialogs.AskName(
        {"Создание шаблона", "Введите имя шаблона:", "Сохранить", "Новый шаблон", save});
    // After a refused name and then Cancel, written still holds the message and not a path; the
    // file check keeps that from being reported as a saved template.
    if (!written.empty() && FileExistsWithPath(written))
        mEditor.Host->Ask("Шаблон сохранен:\r\n" + written, TMsgFlags::IconInformation);
}

// The page.

TGlowPage::TGlowPage(TFormEditor &Editor, TCommandSink &Commands) : mEditor(Editor) {
    // The handler captures this page, so the page must outlive any use of the command.
    Commands.Add("ItemAddParticles", QString::fromUtf8("Эффекты свечения"),
                 [this] { AddGlowLayer(); });
}

TGlowPage::~TGlowPage() = default;

// The panel has a Qt parent as well as a unique_ptr owner. It therefore has to be destroyed before
// the page widget: a deleted child takes itself off its parent, whereas a page deleted first would
// delete the panel under mPanel.
TFormParticles &TGlowPage::EnsurePanel() {
    if (!mPanel) {
        QWidget *page = mEditor.LayerPage("PageParticles");
        mPanel = std::make_unique<TFormParticles>(mEditor, page);
        page->layout()->addWidget(mPanel.get());
    }
    return *mPanel;
}

// Layer is used only to test the type. The panel finds the layer again through the slide's
// selection, so that must already be up to date when this is called. Other layer types do not
// cause the panel to be made.
void TGlowPage::SelectionChanged(TLayer *Layer) {
    if (!dynamic_cast<TZelLayerParticles *>(Layer))
        return;
    EnsurePanel().ParticlesToComponents();
}

TLayer *TGlowPage::AddGlowLayer() {
    mEditor.PausePlaying();
    TFormGalleryFire gallery(mEditor.UserDialogs,
                             TFormParticles::ResourcesFolder() + "Particles/Gallery/", &mEditor);
    const std::optional<std::string> preset = mEditor.UserDialogs.Ask(gallery);
    if (!preset)
        return nullptr;
    return AddGlowLayerFrom(*preset);
}

// Returns the new layer, or null when there is no slide or the template cannot be used; the last
// two failures are also shown to the user.
TLayer *TGlowPage::AddGlowLayerFrom(const std::string &TemplateFile) {
    TSlide *slide = mEditor.GetCurrentSlide();
    if (!slide)
        return nullptr;
    TFirePreset preset;
    // The template is read into a local preset first as a check: a bad file ends here before the
    // history or the slide is touched. The layer itself is made by AddParticlesLayer from the file
    // name.
    if (const std::string error = preset.LoadFromFile(TemplateFile); !error.empty()) {
        mEditor.Host->Ask(error, TMsgFlags::IconError);
        return nullptr;
    }
    mEditor.HistoryManager->AddRecord();
    TLayer *added = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        added = AddParticlesLayer(kSlideEditorContext, slide, TemplateFile,
                                  mEditor.Host->ShowSettings());
    }
    if (!added) {
        mEditor.Host->Ask("Не удалось открыть шаблон эффекта свечения:\n" + TemplateFile,
                          TMsgFlags::IconError);
        return nullptr;
    }
    // Selection waits until the lock has been released and the layer is known to exist.
    mEditor.SelectAddedLayer(added);
    return added;
}
