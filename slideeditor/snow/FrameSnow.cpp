/*
 * Runs the side panel that edits the snow layer of the current slide. A change in a control
 * restarts a short timer; when it fires, the controls are written to the layer under the show lock
 * and then read back from it, so the panel shows what the layer really holds. Category, picture
 * and preset choices skip the timer and change the layer at once. ActiveParams holds the values
 * last exchanged with the layer, and UpdatingComponents marks the time when the code itself fills
 * the controls, so that their signals do not start a new edit. History records are taken before
 * the layer is touched, because they must hold the state to return to.
 */
#include "slideeditor/snow/FrameSnow.h"
#include "slideeditor/VideoLessons.h"

#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerSnow.h"
#include "layers/ShowAccess.h"
#include "platform/settings/SettingsKey.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/snow/FormGallerySnow.h"
#include "slideeditor/snow/FormSnowParams.h"
#include "widgets/ControlPictures.h"
#include "widgets/PositionControls.h"
#include "widgets/UserDialogs.h"
#include "widgets/WzSpinEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <filesystem>
#include <optional>

TFrameSnow *FrameSnow = nullptr;

namespace {

// Stores whether the hint is shown: written by the destructor, read by the constructor. With no
// stored value the hint keeps its initial visible state.
constexpr const char *kHintSetting = "FrameSnow_Hint";
constexpr const char *kLessonAddress = "/lessons/slide-effects.php";
// Caption of the extra last entry of the preset list, which stands for values that match no stored
// preset. It has no counterpart in ParamsPresets.
constexpr const char *kUserParams = "Пользовательские параметры";

// Returns the folder with its closing slash, so a file name can be appended directly: "Category
// 1/7.png" gives "Category 1/". A path without a slash gives an empty string, which AddSnow takes
// as a reason to stop.
std::string folderOf(const std::string &path) {
    const std::string normal = NormalizeStoredPath(path);
    const size_t slash = normal.rfind('/');
    return slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
}

// The preset box shows a name too long for it cut with an ellipsis, and never widens the panel.
class TPresetNameBox : public QComboBox {
public:
    // The width hint comes from eight characters instead of the longest item, so a long preset
    // name cannot push the panel wider.
    TPresetNameBox() {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(8);
    }

protected:
    // Draws the box in two steps, frame first and label second, because only the label text is to
    // be shortened. The stored item text stays whole; the cut applies to the style option of this
    // one paint.
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        // The name is cut to the width of the edit field less 2 pixels, so a field of 100 pixels
        // leaves 98 for the text with its ellipsis.
        option.currentText =
            fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

// The controls have to be built before the settings are read, since the stored flag is applied to
// PanelHint.
TFrameSnow::TFrameSnow(TFormEditor &Editor, TCommandSink &Commands, const std::string &ASnowFolder,
                       const std::string &AppDataFolder)
    : FEditor(Editor) {
    FrameSnow = this;
    setObjectName("FrameSnow");
    LoadGroups(ASnowFolder, AppDataFolder);
    buildControls();
    if (QWidget *page = Editor.LayerPage("PageSnow"))
        page->layout()->addWidget(this);
    Commands.Add("ItemAddSnow", QString::fromUtf8("Эффект снегопада"), [this] { AddSnow({}); });
    Commands.Add("ItemAddOtherSnow", QString::fromUtf8("Другие эффекты"),
                 [this] { AddOtherSnow(); });
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", false))
        if (auto shown = key.ReadBool(kHintSetting))
            PanelHint->setVisible(*shown);
}

// The hint state is saved with isHidden, which tells whether the panel itself was hidden.
// isVisible would also be false when merely a parent page is not showing, and the hint would then
// be lost for the next start.
TFrameSnow::~TFrameSnow() {
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", true))
        key.WriteBool(kHintSetting, !PanelHint->isHidden());
    // The global pointer is cleared only if it still points here, so a frame created later keeps
    // its registration.
    if (FrameSnow == this)
        FrameSnow = nullptr;
}

// Builds all controls first and connects the edits, sliders and knob at the end. Setting ranges
// and pictures during the build therefore cannot start the update timer.
void TFrameSnow::buildControls() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    PanelHint = new QWidget;
    PanelHint->setObjectName("PanelHint");
    {
        auto *row = new QHBoxLayout(PanelHint);
        row->setContentsMargins(0, 0, 0, 0);
        auto *hint = new QLabel(
            QString::fromUtf8("Добавьте анимированные эффекты для ваших фото: снег, листопад и другие."));
        hint->setWordWrap(true);
        auto *lesson = new QPushButton(QString::fromUtf8("Посмотреть видеоурок"));
        lesson->setObjectName("ButtonLesson");
        auto *close = new QToolButton;
        close->setObjectName("ButtonCloseHint");
        close->setText("×");
        row->addWidget(hint, 1);
        row->addWidget(lesson);
        ShowWhenLessonsLink(*lesson);
        row->addWidget(close);
        // Closing the hint also changes what ShowEffectsTab decides, so the tab bar is brought up
        // to date at once.
        connect(close, &QToolButton::clicked, this, [this] {
            PanelHint->hide();
            ShowEffectsTab();
        });
        connect(lesson, &QPushButton::clicked, this,
                [this] { OpenVideoLesson(FEditor.UserDialogs, kLessonAddress); });
    }
    layout->addWidget(PanelHint);

    layout->addWidget(new QLabel(QString::fromUtf8("Тип слоя:")));
    auto *types = new QHBoxLayout;
    ButtonsType = new QButtonGroup(this);
    ButtonsType->setExclusive(true);
    for (int i = 0; i < kSnowCategoryCount; ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QString("ButtonType%1").arg(i + 1));
        button->setText(QString::fromUtf8(kSnowCategoryCaptions[i]));
        button->setCheckable(true);
        // The button id is the category index. GetActiveGroup relies on this when it uses the
        // checked id to index GroupSnow.
        ButtonsType->addButton(button, i);
        TypeButtons.push_back(button);
        types->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { CategoryClick(i); });
    }
    layout->addLayout(types);

    layout->addWidget(new QLabel(QString::fromUtf8("Выбор картинки:")));
    ComboBoxImages = new QComboBox;
    ComboBoxImages->setObjectName("ComboBoxImages");
    ComboBoxImages->setIconSize(QSize(290, 28));
    ComboBoxImages->setMaxVisibleItems(10);
    layout->addWidget(ComboBoxImages);
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // selects an entry itself has to call PictureChange or PresetChange when it wants their
    // effect.
    connect(ComboBoxImages, &QComboBox::activated, this, [this] { PictureChange(false); });

    auto *presets = new QGroupBox(QString::fromUtf8("Пресеты"));
    {
        auto *row = new QHBoxLayout(presets);
        ComboBoxParams = new TPresetNameBox;
        ComboBoxParams->setObjectName("ComboBoxParams");
        ButtonSavePreset = new QToolButton;
        ButtonSavePreset->setObjectName("ButtonSavePreset");
        ButtonSavePreset->setText("+");
        ButtonSavePreset->setToolTip(QString::fromUtf8("Сохранить как новый пресет"));
        ButtonDelPreset = new QToolButton;
        ButtonDelPreset->setObjectName("ButtonDelPreset");
        ButtonDelPreset->setText("−");
        ButtonDelPreset->setToolTip(QString::fromUtf8("Удалить пресет"));
        row->addWidget(ComboBoxParams, 1);
        row->addWidget(ButtonSavePreset);
        row->addWidget(ButtonDelPreset);
        connect(ComboBoxParams, &QComboBox::activated, this, [this] { PresetChange(); });
        connect(ButtonSavePreset, &QToolButton::clicked, this, [this] { SavePresetClick(); });
        connect(ButtonDelPreset, &QToolButton::clicked, this, [this] { DeletePresetClick(); });
    }
    layout->addWidget(presets);

    auto *main = new QGroupBox(QString::fromUtf8("Основное"));
    {
        auto *grid = new QGridLayout(main);
        grid->addWidget(new QLabel(QString::fromUtf8("Параметры движения:")), 0, 0, 1, 3);
        EditDirection = MakeSnowSpinEdit("EditDirection", -360, 360, "°");
        Knob = new TZelKnob;
        Knob->setObjectName("Knob");
        Knob->setFixedSize(62, 62);
        Knob->BitmapBackground = ControlPictures::KnobBackground();
        Knob->BitmapKnob = ControlPictures::KnobPointer();
        grid->addWidget(new QLabel(QString::fromUtf8("Направление:")), 1, 0);
        grid->addWidget(EditDirection, 1, 1);
        grid->addWidget(Knob, 1, 2);
        EditCount = MakeSnowSpinEdit("EditCount", 10, 700, "");
        TrackBarCount = new QSlider(Qt::Horizontal);
        TrackBarCount->setObjectName("TrackBarCount");
        // The slider starts at 0 although the count edit starts at 10; ComponentsToSnow clamps the
        // count, so a position of 3 still gives the layer 10 objects.
        TrackBarCount->setRange(0, 700);
        grid->addWidget(new QLabel(QString::fromUtf8("Кол-во объектов:")), 2, 0);
        grid->addWidget(EditCount, 2, 1);
        grid->addWidget(TrackBarCount, 2, 2);
        EditSize = MakeSnowSpinEdit("EditSize", 1, 100, "%");
        TrackBarSize = new QSlider(Qt::Horizontal);
        TrackBarSize->setObjectName("TrackBarSize");
        TrackBarSize->setRange(0, 100);
        grid->addWidget(new QLabel(QString::fromUtf8("Средний размер:")), 3, 0);
        grid->addWidget(EditSize, 3, 1);
        grid->addWidget(TrackBarSize, 3, 2);
        EditSpeedMin = MakeSnowSpinEdit("EditSpeedMin", 1, 100, "%");
        EditSpeedMax = MakeSnowSpinEdit("EditSpeedMax", 1, 100, "%");
        auto *speeds = new QHBoxLayout;
        speeds->addWidget(EditSpeedMin);
        speeds->addWidget(new QLabel("-"));
        speeds->addWidget(EditSpeedMax);
        speeds->addStretch(1);
        grid->addWidget(new QLabel(QString::fromUtf8("Скорость:")), 4, 0);
        grid->addLayout(speeds, 4, 1, 1, 2);
        EditAlphaHeight = MakeSnowSpinEdit("EditAlphaHeight", 10, 80, "%");
        grid->addWidget(new QLabel(QString::fromUtf8("Высота таяния:")), 5, 0);
        grid->addWidget(EditAlphaHeight, 5, 1);
        ButtonParams = new QPushButton(QString::fromUtf8("Настроить"));
        ButtonParams->setObjectName("ButtonParams");
        auto *other = new QLabel(QString::fromUtf8("Другие параметры:"));
        other->setWordWrap(true); // the panel is narrower than the caption
        grid->addWidget(other, 6, 0);
        grid->addWidget(ButtonParams, 6, 1, 1, 2);
    }
    layout->addWidget(main);

    ButtonBackToLayers = new QPushButton(QString::fromUtf8("Вернуться к слоям"));
    ButtonBackToLayers->setObjectName("ButtonBackToLayers");
    layout->addWidget(ButtonBackToLayers);
    ButtonSaveTemplate = new QPushButton(QString::fromUtf8("Сохранить в другие эффекты"));
    ButtonSaveTemplate->setObjectName("ButtonSaveTemplate");
    ButtonSaveTemplate->hide();
    layout->addWidget(ButtonSaveTemplate);
    layout->addStretch(1);

    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName("TimerUpdate");
    // Single shot with a restart on each change makes one update out of a burst. Digits typed 200
    // ms apart lead to one write to the layer, 400 ms after the last of them.
    TimerUpdate->setSingleShot(true);
    TimerUpdate->setInterval(400);
    connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });

    for (TsWzSpinEdit *edit :
         {EditDirection, EditCount, EditSize, EditSpeedMin, EditSpeedMax, EditAlphaHeight})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { editChanged(edit); });
    for (TsWzSpinEdit *edit : {EditSpeedMin, EditSpeedMax})
        connect(edit, &QLineEdit::editingFinished, this, [this] { SnowToComponents(); });
    // Sliders and knob do not write to the layer. They set their edit, whose text change starts
    // the timer, so typing and dragging share one path. The guard stops the echo when
    // SnowToComponents moves the slider.
    connect(TrackBarCount, &QSlider::valueChanged, this, [this](int value) {
        if (!UpdatingComponents)
            EditCount->SetValue(value);
    });
    connect(TrackBarSize, &QSlider::valueChanged, this, [this](int value) {
        if (!UpdatingComponents)
            EditSize->SetValue(value);
    });
    Knob->OnChangeAngle = [this](TZelKnob *knob) {
        if (!UpdatingComponents)
            EditDirection->SetValue(knob->Angle());
    };
    connect(ButtonParams, &QPushButton::clicked, this, [this] { ParamsClick(); });
    connect(ButtonBackToLayers, &QPushButton::clicked, this, [this] { ToggleSnowMode(); });
    connect(ButtonSaveTemplate, &QPushButton::clicked, this, [this] { SaveTemplateClick(); });
}

// Fills GroupSnow with one group per category, or leaves it empty when the effects folder does not
// exist. The order matches the category buttons, so one index serves both. Paths are joined by
// plain appending, so both folder arguments must end with a slash.
void TFrameSnow::LoadGroups(const std::string &ASnowFolder, const std::string &AppDataFolder) {
    GroupSnow.clear();
    SnowFolder = ASnowFolder.empty() ? SnowEffectsFolder() : ASnowFolder;
    const std::string userFolder =
        AppDataFolder.empty() ? GetAppDataFolder() + "Resources/SnowEffects/" : AppDataFolder;
    // With an error code is_directory reports failure by returning false instead of throwing, so
    // an unreadable folder counts as absent.
    std::error_code error;
    if (std::filesystem::is_directory(SnowFolder, error))
        for (int i = 0; i < kSnowCategoryCount; ++i)
            GroupSnow.push_back(
                std::make_unique<TSnowGroup>(SnowFolder + SnowCategoryFolderName(i) + "/",
                                             userFolder + SnowCategoryFolderName(i) + "/"));
}

TSlide *TFrameSnow::slide() const { return FEditor.GetCurrentSlide(); }

// Looks the layer up anew on each call instead of keeping a pointer, so the result follows slide
// changes and undo. Gives nullptr without a slide or when the item found is not a snow layer;
// callers have to check.
TLayerSnow *TFrameSnow::SnowLayer() const {
    TSlide *current = slide();
    return current ? dynamic_cast<TLayerSnow *>(current->GetItems(current->FoundSnowLayer()))
                   : nullptr;
}

// Gives -1 when no button is checked and also when the checked id has no group, as happens when
// LoadGroups found no effects folder. A result of 0 or more can be used on GroupSnow without a
// further check.
int TFrameSnow::GetActiveGroup() const {
    const int id = ButtonsType->checkedId();
    return id >= 0 && id < int(GroupSnow.size()) ? id : -1;
}

void TFrameSnow::recordStep() { FEditor.HistoryManager->AddRecord(); }

// Reloads the panel when no layer is selected and the slide is in snow mode. Other selections just
// bring the tab bar up to date.
void TFrameSnow::SelectionChanged(TLayer *Layer) {
    TSlide *current = slide();
    ShowEffectsTab();
    if (Layer || !current || !current->UseSnow)
        return;
    // An edit waiting for the timer survives a reload of the same values; a layer changed
    // elsewhere (undo) wins over it.
    if (TimerUpdate->isActive()) {
        // ActiveParams does not yet contain the waiting edit, as the controls are read when the
        // timer fires. Equal values therefore mean the layer is unchanged since the last exchange,
        // and the edit may go on waiting.
        TSnowLayerParams now;
        now.LoadFromLayer(SnowLayer());
        if (now.EqualsParams(&ActiveParams))
            return;
        TimerUpdate->stop();
    }
    UpdateActiveGroup();
}

// ---------------------------------------------------------------------------------------------
// Layer and controls

void TFrameSnow::SnowToComponents() {
    // Shows the layer's values and takes them into ActiveParams. The flag is cleared at the end
    // even when there is no layer, and it also ends an update begun by a caller: UpdateActiveGroup
    // sets the flag and relies on this method to drop it.
    UpdatingComponents = true;
    if (TLayerSnow *layer = SnowLayer()) {
        ActiveParams.LoadFromLayer(layer);
        SetSnowEditUnlessFocused(EditCount, ActiveParams.Count);
        TrackBarCount->setValue(ActiveParams.Count);
        SetSnowEditUnlessFocused(EditSize, ActiveParams.Size);
        TrackBarSize->setValue(ActiveParams.Size);
        SetSnowEditUnlessFocused(EditAlphaHeight, ActiveParams.AlphaHeight);
        // The dial shows the wind angle turned by half a circle, and ComponentsToSnow subtracts
        // the same 180. A wind angle of -90 is shown as 90 and read back as 90 - 180 = -90. Both
        // places have to change together.
        Knob->SetAngle(ActiveParams.WindAngle + 180);
        SetSnowEditUnlessFocused(EditDirection, Knob->Angle() % 360);
        SetSnowEditUnlessFocused(EditSpeedMin, ActiveParams.SpeedMin);
        SetSnowEditUnlessFocused(EditSpeedMax, ActiveParams.SpeedMax);
        if (FormSnowParams)
            FormSnowParams->ShowParams(ActiveParams);
        if (GetActiveGroup() >= 0) {
            const int found = GroupSnow[GetActiveGroup()]->FindParamsForLayer(layer);
            // Values that match no preset select the last entry, the one for user parameters. With
            // four presets the entries are 0 to 3 and the user entry is 4, so deleting is enabled
            // for an index below 4.
            ComboBoxParams->setCurrentIndex(found >= 0 ? found : ComboBoxParams->count() - 1);
            ButtonDelPreset->setEnabled(ComboBoxParams->currentIndex() <
                                        ComboBoxParams->count() - 1);
        }
    }
    UpdatingComponents = false;
}

// Collects the controls into ActiveParams first and takes the show lock just for the write to the
// layer. Values that have no control here keep what ActiveParams held, unless the parameter dialog
// is showing and supplies them.
void TFrameSnow::ComponentsToSnow() {
    TLayerSnow *layer = SnowLayer();
    if (!layer)
        return;
    ActiveParams.Count = std::clamp(EditCount->Value(), 10, 700);
    ActiveParams.Size = EditSize->Value();
    ActiveParams.WindAngle = EditDirection->Value() - 180;
    ActiveParams.AlphaHeight = EditAlphaHeight->Value();
    const bool special = IsSpecialSnowPicture(SnowLayerTexturePath(*layer));
    // For the special picture the swing range follows the wind: a wind angle of 30 gives a swing
    // from 30 to 31. This has to come after WindAngle is set, and the dialog is told of the
    // special case so that it does not replace these angles.
    if (special) {
        ActiveParams.VibrAngleMin = ActiveParams.WindAngle;
        ActiveParams.VibrAngleMax = ActiveParams.WindAngle + 1;
    }
    // The pair is read together with the focus state of the lower edit, so the pair rule knows
    // which end the user is working on.
    std::tie(ActiveParams.SpeedMin, ActiveParams.SpeedMax) =
        ReadSnowPair(EditSpeedMin->Value(), EditSpeedMax->Value(), EditSpeedMin->hasFocus());
    if (FormSnowParams && FormSnowParams->isVisible())
        FormSnowParams->ReadParams(ActiveParams, special);
    auto lock = LockShow(SlideContainer.get());
    ActiveParams.ApplyToLayer(layer, special);
}

// Reacts to text changes made by the user, by a slider or by the knob. Changes made while the
// panel fills itself are ignored, and text that NormaliseTypedText turns down does not start the
// timer.
void TFrameSnow::editChanged(TsWzSpinEdit *Edit) {
    if (UpdatingComponents)
        return;
    if (!Edit->NormaliseTypedText())
        return;
    if (Edit == EditDirection) {
        // Without the guard the knob's callback would write its angle back into the edit the user
        // is typing in.
        UpdatingComponents = true;
        Knob->SetAngle(Edit->Value());
        UpdatingComponents = false;
    }
    RestartTimer();
}

// Starts the wait from the beginning. The tag travels with the timer: with 1 the coming update
// records no history step, with other values it does. A later restart replaces the tag of an
// earlier one.
void TFrameSnow::RestartTimer(int Tag) {
    TimerUpdate->stop();
    TimerUpdate->setProperty("tag", Tag);
    TimerUpdate->start();
}

// Carries a waiting edit to the layer. The order matters: the history step is taken while the
// layer still has its old values, then the controls are written, then the layer is read back so
// that corrected values and the matching preset appear.
void TFrameSnow::TimerUpdateTimer() {
    TimerUpdate->stop();
    if (UpdatingComponents) {
        // The tag returns to 0 on both ways out, so a preview without a history step does not
        // silence the record of the next normal edit.
        TimerUpdate->setProperty("tag", 0);
        return;
    }
    if (TimerUpdate->property("tag").toInt() != 1)
        recordStep();
    ComponentsToSnow();
    SnowToComponents();
    FEditor.IsModified = true;
    TimerUpdate->setProperty("tag", 0);
    // A stopped render thread would not show the new values by itself, so it is asked for a single
    // frame.
    if (FEditor.RenderThread && FEditor.RenderThread->isStopped())
        FEditor.RenderThread->renderOneFrameAndStop();
}

// ---------------------------------------------------------------------------------------------
// Categories, pictures and presets

void TFrameSnow::fillLists(int Category) {
    ComboBoxImages->clear();
    ComboBoxParams->clear();
    if (Category < 0 || Category >= int(GroupSnow.size()))
        return;
    const TSnowGroup &group = *GroupSnow[Category];
    for (const QImage &preview : group.TexturePreviews)
        ComboBoxImages->addItem(QIcon(QPixmap::fromImage(preview)), QString());
    for (const auto &preset : group.ParamsPresets)
        ComboBoxParams->addItem(QString::fromStdString(preset->Name));
    ComboBoxParams->addItem(QString::fromUtf8(kUserParams));
}

// Finds the category from the folder of the layer's picture and brings buttons, lists and values
// in line with it. The layer itself is not changed: the flag is set throughout, so PresetChange
// just updates the delete button. The closing SnowToComponents call clears the flag and must stay
// on every path.
void TFrameSnow::UpdateActiveGroup() {
    UpdatingComponents = true;
    TLayerSnow *layer = SnowLayer();
    const std::string path = layer ? SnowLayerTexturePath(*layer) : std::string();
    if (!path.empty() && FileExists(path)) {
        // Folders are compared normalised and in lower case, so a stored path that differs in
        // letter case still finds its category.
        const std::string folder = ToLower(folderOf(path));
        for (size_t i = 0; i < GroupSnow.size(); ++i) {
            if (ToLower(NormalizeStoredPath(GroupSnow[i]->MainFolder)) != folder)
                continue;
            TypeButtons[i]->setChecked(true);
            fillLists(int(i));
            bool ok = false;
            const int number = QString::fromStdString(ExtractFileNameNoExt(path)).toInt(&ok);
            // Pictures are expected to be numbered from 1 while list entries count from 0, so
            // "7.png" selects entry 6. A name that is not a number gives 0 - 1 = -1, which leaves
            // the list without a selection.
            ComboBoxImages->setCurrentIndex((ok ? number : 0) - 1);
            const int found = GroupSnow[i]->FindParamsForLayer(layer);
            ComboBoxParams->setCurrentIndex(found >= 0 ? found : ComboBoxParams->count() - 1);
            PresetChange();
            break;
        }
    }
    SnowToComponents();
}

// Switches the layer to the first picture of another category. A click on the category already in
// use just keeps its button down and records nothing.
void TFrameSnow::CategoryClick(int Category) {
    TLayerSnow *layer = SnowLayer();
    if (Category < 0 || Category >= int(GroupSnow.size()) || !layer)
        return;
    const TSnowGroup &group = *GroupSnow[Category];
    if (ToLower(folderOf(SnowLayerTexturePath(*layer))) ==
        ToLower(NormalizeStoredPath(group.MainFolder))) {
        TypeButtons[Category]->setChecked(true);
        return;
    }
    recordStep();
    // PictureChange and PresetChange call recordStep themselves. The one record for the whole
    // click is taken before Lock, and their calls fall between Lock and Unlock.
    FEditor.HistoryManager->Lock();
    TypeButtons[Category]->setChecked(true);
    fillLists(Category);
    if (!group.TextureFiles.empty()) {
        ComboBoxImages->setCurrentIndex(0);
        PictureChange(true);
    }
    // The panel is set again from the layer and not from the click. If the category has no
    // pictures, the layer keeps its old one and the button goes back to the old category.
    UpdateActiveGroup();
    FEditor.HistoryManager->Unlock();
}

// Returns true when the layer got a new picture. A missing layer, an index outside the list, the
// picture already in use or a failed load give false and leave the geometry alone.
bool TFrameSnow::setLayerTexture(int Index) {
    const int category = GetActiveGroup();
    TLayerSnow *layer = SnowLayer();
    if (category < 0 || !layer || Index < 0 ||
        Index >= int(GroupSnow[category]->TextureFiles.size()))
        return false;
    const std::string &file = GroupSnow[category]->TextureFiles[Index];
    if (ToLower(SnowLayerTexturePath(*layer)) == ToLower(file))
        return false;
    // The lock lasts to the end of the method, so the show cannot draw between the new texture,
    // the new values and the new geometry.
    auto lock = LockShow(SlideContainer.get());
    if (!layer->loadImage(file, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE))
        return false;
    // The count of the special picture is tripled on the layer.
    ActiveParams.ApplyToLayer(layer, IsSpecialSnowPicture(file));
    layer->createGeometry(false);
    return true;
}

// Changes the picture and then the preset that goes with it as one step of the user. The record
// comes before Lock for the same reason as in CategoryClick.
void TFrameSnow::PictureChange(bool FromCategoryChange) {
    if (UpdatingComponents || GetActiveGroup() < 0)
        return;
    recordStep();
    FEditor.HistoryManager->Lock();
    // The values are taken from the layer before the picture changes, because setLayerTexture
    // writes ActiveParams back under the rule for the new picture.
    if (TLayerSnow *layer = SnowLayer())
        ActiveParams.LoadFromLayer(layer);
    setLayerTexture(ComboBoxImages->currentIndex());
    selectFittingPreset(FromCategoryChange);
    FEditor.IsModified = true;
    FEditor.HistoryManager->Unlock();
    ComboBoxParams->update();
}

// A negative index from SelectActualPresetIndex keeps the present choice. PresetChange is called
// in both cases, since setCurrentIndex does not raise activated, and so a kept preset is applied
// to the new picture as well. Needs an active category; PictureChange checks that.
void TFrameSnow::selectFittingPreset(bool FromCategoryChange) {
    const int category = GetActiveGroup();
    const int index =
        SelectActualPresetIndex(category, ComboBoxImages->currentIndex(), FromCategoryChange,
                                int(GroupSnow[category]->ParamsPresets.size()));
    if (index >= 0)
        ComboBoxParams->setCurrentIndex(index);
    PresetChange();
}

// Applies the selected preset to the layer. The user entry lies one past the last preset, so for
// it just the delete button is disabled and the layer keeps its values.
void TFrameSnow::PresetChange() {
    const int category = GetActiveGroup();
    const int index = ComboBoxParams->currentIndex();
    const bool isPreset =
        category >= 0 && index >= 0 && index < int(GroupSnow[category]->ParamsPresets.size());
    ButtonDelPreset->setEnabled(isPreset);
    if (UpdatingComponents || !isPreset)
        return;
    TLayerSnow *layer = SnowLayer();
    if (!layer)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        GroupSnow[category]->ParamsPresets[index]->ApplyToLayer(layer);
    }
    FEditor.IsModified = true;
    SnowToComponents();
}

void TFrameSnow::SavePresetClick() {
    const int category = GetActiveGroup();
    if (category < 0)
        return;
    TSnowGroup &group = *GroupSnow[category];
    // A new name is accepted at once; a name already in the group is accepted only after the user
    // agrees to replace it.
    auto check = [&](const std::string &name) {
        if (group.IsFoundParams(name) < 0)
            return true;
        return FEditor.Host->Ask("Пресет с таким именем уже существует. Заменить?",
                                 TMsgFlags::YesNoQuestion) == 6;
    };
    const auto name = FEditor.UserDialogs.AskName(
        {"Сохранить параметры", "Введите имя пресета:", "Сохранить", "Новый пресет", check});
    if (!name)
        return;
    // The name is set on a copy, so ActiveParams, which describes the layer, is not renamed along
    // with the preset.
    TSnowLayerParams copy = ActiveParams;
    copy.Name = *name;
    group.AddLayerParams(&copy);
    group.SaveParamsPresets();
    UpdateActiveGroup();
}

void TFrameSnow::DeletePresetClick() {
    const int category = GetActiveGroup();
    const int index = ComboBoxParams->currentIndex();
    // The check also turns away the user entry, which is in the list but has no preset behind it.
    if (category < 0 || index < 0 || index >= int(GroupSnow[category]->ParamsPresets.size()))
        return;
    if (FEditor.Host->Ask("Удалить выбранный пресет?", TMsgFlags::YesNoQuestion) != 6)
        return;
    TSnowGroup &group = *GroupSnow[category];
    group.DelLayerParams(group.ParamsPresets[index].get());
    group.SaveParamsPresets();
    // The lists are rebuilt because the indexes after the deleted preset have moved. The layer
    // keeps its values and is shown under another matching preset or as user parameters.
    UpdateActiveGroup();
}

// ---------------------------------------------------------------------------------------------
// Adding snow and the snow mode

void TFrameSnow::AddSnow(const std::string &PreviewName) {
    TSlide *current = slide();
    if (!current)
        return;
    const std::string preview =
        PreviewName.empty() ? SnowFolder + "Category 1/Default.jpg" : PreviewName;
    const std::string folder = folderOf(preview);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    TSnowLayerPreset preset;
    // A template is a preview and a settings file with the same base name in one folder: "Category
    // 2/Leaves.jpg" leads to "Category 2/Leaves.stf". The texture named inside is looked for in
    // that folder too.
    preset.LoadFromFile(folder + ExtractFileNameNoExt(preview) + ".stf");
    const std::string picture = folder + preset.TextureName;
    if (!FileExists(picture))
        return;
    TLayerSnow *layer = SnowLayer();
    if (layer && FEditor.Host->Ask("Текущий слой с эффектами будет заменен. Продолжить?",
                                   TMsgFlags::YesNoQuestion) != 6)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        if (!layer) {
            auto made = std::make_unique<TLayerSnow>();
            if (!made->loadImage(picture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                 GL_UNSIGNED_BYTE))
                return;
            made->createGeometry(true);
            int top = 0;
            for (int i = 0; i < current->Count(); ++i)
                top = std::max(top, current->GetItems(i)->renderLevel);
            // The new layer goes above the rest: with levels 2, 5 and 3 it gets 6. The search
            // starts at 0, so on an empty slide it gets 1.
            made->renderLevel = top + 1;
            // The plain pointer has to be taken before the move, which leaves made empty. The
            // values are applied through it after the slide has received the layer.
            layer = made.get();
            current->Add(std::move(made));
        } else if (layer->loadImage(picture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                    GL_UNSIGNED_BYTE)) {
            layer->createGeometry(false);
        }
        preset.LayerParams.ApplyToLayer(layer, IsSpecialSnowPicture(picture));
    }
    FEditor.IsModified = true;
    if (!current->UseSnow)
        FEditor.SetSnowMode(true);
    ShowEffectsTab();
    UpdateActiveGroup();
    if (FEditor.RenderThread && FEditor.RenderThread->isStopped())
        FEditor.RenderThread->renderOneFrameAndStop();
}

void TFrameSnow::AddOtherSnow() {
    FEditor.PausePlaying();
    TFormGallerySnow gallery(SnowFolder, &FEditor);
    // An empty answer must not reach AddSnow, which would read it as a request for the default
    // template.
    if (const std::string preview = FEditor.UserDialogs.Ask(gallery); !preview.empty())
        AddSnow(preview);
}

// Without a snow layer there is nothing to edit, so the gallery opens instead. If a template is
// chosen there, AddSnow turns snow mode on itself.
void TFrameSnow::ShowSnowMode() {
    FEditor.PausePlaying();
    TSlide *current = slide();
    if (!current)
        return;
    if (!SnowLayer()) {
        AddOtherSnow();
        return;
    }
    FEditor.SetSnowMode(true);
    ShowEffectsTab();
    UpdateActiveGroup();
}

// Decides whether the tab bar is seen: it is hidden only in snow mode with the hint open and the
// camera off. To be called after a change of snow mode, slide or hint.
void TFrameSnow::ShowEffectsTab() {
    TSlide *current = slide();
    const bool snow = current && current->UseSnow && !current->UseCamera;
    // While the hint tells what the page is for, the page stands without its tab. Snow mode
    // shows no other tab, so the bar goes: a hidden current tab would hide its page too.
    FEditor.PageControl->tabBar()->setVisible(!snow || PanelHint->isHidden());
}

void TFrameSnow::HideSnowMode() {
    FEditor.PausePlaying();
    if (slide())
        FEditor.SetSnowMode(false);
    ShowEffectsTab();
}

// The mode is read from the slide and not from a flag here, so the button does the right thing
// after a slide change too.
void TFrameSnow::ToggleSnowMode() {
    TSlide *current = slide();
    if (current && current->UseSnow)
        HideSnowMode();
    else
        ShowSnowMode();
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void TFrameSnow::ParamsClick() {
    if (!SnowLayer())
        return;
    const TSnowLayerParams before = ActiveParams;
    TFormSnowParams dialog(&FEditor);
    auto record = std::make_unique<THistoryRecord>();
    {
        auto lock = LockShow(SlideContainer.get());
        record->FillFromSlide(FEditor.HistoryManager->GpuNum, slide(), &FEditor);
    }
    dialog.FillFormComponents();
    if (FEditor.UserDialogs.Ask(dialog)) {
        FEditor.HistoryManager->AddRecord(std::move(record));
        return;
    }
    // FillFormComponents clears IsModified, so a false value here means nothing was changed in the
    // dialog and there is nothing to put back.
    if (!dialog.IsModified)
        return;
    // The previewed values go back, recording nothing.
    TimerUpdate->stop();
    TimerUpdate->setProperty("tag", 0);
    ActiveParams = before;
    if (TLayerSnow *layer = SnowLayer()) {
        auto lock = LockShow(SlideContainer.get());
        ActiveParams.ApplyToLayer(layer);
    }
    SnowToComponents();
}

// Saves the layer as a template in the folder of the active category, with a preview cut by the
// user from the current frame. Steps that can be cancelled come before the first file is written.
void TFrameSnow::SaveTemplateClick() {
    const int category = GetActiveGroup();
    TLayerSnow *layer = SnowLayer();
    if (category < 0 || !layer)
        return;
    TBitmap32 frame;
    if (!FEditor.RenderThread || !FEditor.RenderThread->saveFrame(frame) || frame.Width() == 0)
        return;
    const std::optional<TBitmap32> preview = FEditor.UserDialogs.PickPreview(frame);
    if (!preview)
        return;
    const TBitmap32 &cropped = *preview;
    const std::string folder = SnowFolder + SnowCategoryFolderName(category) + "/";
    // A name that cannot be used is explained to the user and refused; an empty error text means
    // the name is fine.
    auto check = [&](const std::string &name) {
        const std::string error = SnowTemplateNameError(name, folder);
        if (error.empty())
            return true;
        FEditor.Host->Ask(error, TMsgFlags::IconInformation);
        return false;
    };
    const auto name = FEditor.UserDialogs.AskName(
        {"Создание шаблона", "Введите имя шаблона:", "Сохранить", "Новый шаблон", check});
    if (!name)
        return;
    TSnowLayerPreset preset;
    // Just the file name is stored, because AddSnow joins it to the folder of the template.
    preset.TextureName = ExtractFileName(SnowLayerTexturePath(*layer));
    preset.LayerParams.LoadFromLayer(layer);
    const std::string file = folder + *name + ".stf";
    // QImage does not copy these pixels, so the preview bitmap must live as long as the picture.
    // Rows are 4 bytes per pixel: a width of 320 gives 1280 bytes.
    const QImage picture(reinterpret_cast<const uchar *>(cropped.Bits()), cropped.Width(),
                         cropped.Height(), cropped.Width() * 4, QImage::Format_RGB32);
    // The conditions run from left to right, so the preview is written only after the settings
    // file was saved.
    const bool written = cropped.Width() > 0 && preset.SaveToFile(file) &&
                         picture.save(QString::fromStdString(folder + *name + ".jpg"), "JPG");
    if (!written) {
        std::error_code ignored;
        // If the preview could not be saved, the settings file goes too, so no template is left
        // without its picture. The error code keeps remove from throwing when the file was never
        // made.
        std::filesystem::remove(file, ignored);
        FEditor.Host->Ask("Не удалось сохранить шаблон в папку \"" + folder + "\".",
                          TMsgFlags::IconError);
        return;
    }
    FEditor.Host->Ask("Шаблон эффекта сохранен в \"" + file + "\"", TMsgFlags::IconInformation);
}
