/*
 * Shows the project settings on three pages and, on saving, writes them to the settings and
 * carries them over to the existing slides. SettingsToComponents fills the controls from the
 * host's settings and show; until Save, edits live only in the controls and in the background
 * editors' own copies. ComponentsToSettings then runs the Apply steps, several of which compare
 * the new values with the old settings to find what changed, so those settings may be overwritten
 * only afterwards. The slide time question comes before the other changes, because its answer can
 * stop the save and leave the dialog open.
 */
#include "editor/settings/FormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ZelFormUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "editor/settings/SettingsRules.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "layers/logo/WatermarkText.h"
#include "platform/settings/SettingsKey.h"
#include "project/SlideShowSettings.h"
#include "widgets/TypedNumberBox.h"

namespace {

// Unlocks the history however ComponentsToSettings ends.
struct THistoryUnlock {
    TProjectSettingsHost &Host;
    ~THistoryUnlock() { Host.UnlockHistory(); }
};

QLabel *label(const char *text, QWidget *parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

QLineEdit *timeField(QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setFixedWidth(70);
    return edit;
}

// Keeps the quality for later runs. If the key can't be opened, the value is quietly not stored
// and saving the project settings goes on.
void writeTextureQuality(int quality) {
    try {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            key.WriteInteger("OpenGLMaxTextureType", quality);
    } catch (const std::exception &) {
        // The class is set for this run; the next start reads the old value.
    }
}

// Falls back to the quality in use now when the key can't be opened, holds no such value or throws
// while being read.
int storedTextureQuality() {
    try {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            if (auto v = key.ReadInteger("OpenGLMaxTextureType"))
                return int(*v);
    } catch (const std::exception &) {
    }
    return TextureQuality.load();
}

} // namespace

TFormSettings::TFormSettings(TProjectSettingsHost &Host, QWidget *parent)
    : QDialog(parent), FHost(Host) {
    setWindowTitle(QStringLiteral("Настройки проекта"));
    setObjectName("FormSettings");
    auto *main = new QVBoxLayout(this);
    auto *body = new QHBoxLayout();
    auto *buttons = new QVBoxLayout();
    const char *pageNames[] = {"Основное", "Логотип", "Фон переходов"};
    for (int i = 0; i < 3; ++i) {
        ButtonPage[i] = new QToolButton(this);
        ButtonPage[i]->setText(QString::fromUtf8(pageNames[i]));
        ButtonPage[i]->setCheckable(true);
        // Works among buttons with the same parent, so all three belong to the dialog itself.
        ButtonPage[i]->setAutoExclusive(true);
        ButtonPage[i]->setProperty("tag", i);
        ButtonPage[i]->setFixedWidth(130);
        ButtonPage[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(ButtonPage[i], &QToolButton::clicked, this, [this, i] { ShowPage(i); });
        buttons->addWidget(ButtonPage[i]);
    }
    buttons->addStretch();
    PageControl = new QStackedWidget(this);
    PageSettings1 = new QWidget(PageControl);
    PageSettings2 = new QWidget(PageControl);
    PageSettings3 = new QWidget(PageControl);
    for (QWidget *page : {PageSettings1, PageSettings2, PageSettings3})
        PageControl->addWidget(page);
    body->addLayout(buttons);
    body->addWidget(PageControl, 1);
    main->addLayout(body, 1);

    auto *bottom = new QHBoxLayout();
    ButtonDefault = new QPushButton(QStringLiteral("Стандартные"), this);
    ButtonSave = new QPushButton(QStringLiteral("Сохранить"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonSave->setDefault(true);
    bottom->addWidget(ButtonDefault);
    bottom->addStretch();
    bottom->addWidget(ButtonSave);
    bottom->addWidget(ButtonCancel);
    main->addLayout(bottom);
    connect(ButtonDefault, &QPushButton::clicked, this, &TFormSettings::DefaultClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFormSettings::SaveClick);
    // The dialog ends with 2 when cancelled by this button and with 1 after a successful save.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });

    // The builders create the widgets that SettingsToComponents fills, so all three must run
    // before it.
    BuildPage1();
    BuildPage2();
    BuildPage3();
    ShowPage(0);
    SettingsToComponents();
    resize(820, 594);
}

TFormSettings::~TFormSettings() = default;

void TFormSettings::BuildPage1() {
    auto *layout = new QVBoxLayout(PageSettings1);
    auto *times = new QHBoxLayout();
    EditTimeLength = timeField(PageSettings1);
    EditAnimationLength = timeField(PageSettings1);
    times->addWidget(label("Длительность слайдов:", PageSettings1));
    times->addWidget(EditTimeLength);
    times->addSpacing(16);
    times->addWidget(label("Длительность переходов:", PageSettings1));
    times->addWidget(EditAnimationLength);
    times->addStretch();
    layout->addLayout(times);
    // The filter blocks unsuitable characters and tidies the times when a field loses focus. Both
    // fields exist by now, which matters because eventFilter compares against both pointers.
    for (QLineEdit *edit : {EditTimeLength, EditAnimationLength})
        edit->installEventFilter(this);

    auto *ratio = new QHBoxLayout();
    ButtonRatio1 = new QToolButton(PageSettings1);
    ButtonRatio1->setText(QStringLiteral("16:9"));
    ButtonRatio2 = new QToolButton(PageSettings1);
    ButtonRatio2->setText(QStringLiteral("4:3"));
    // Checkable but not exclusive: RatioClick and the loading code set both states themselves.
    for (QToolButton *button : {ButtonRatio1, ButtonRatio2}) {
        button->setCheckable(true);
        button->setFixedWidth(60);
        ratio->addWidget(button);
    }
    ratio->addStretch();
    connect(ButtonRatio1, &QToolButton::clicked, this, [this] { RatioClick(0); });
    connect(ButtonRatio2, &QToolButton::clicked, this, [this] { RatioClick(1); });
    layout->addLayout(ratio);

    auto *group = new QGroupBox(QStringLiteral("Настройки фона:"), PageSettings1);
    auto *groupLayout = new QVBoxLayout(group);
    // The host also serves as the pickers. True selects the slide background behaviour, where
    // picking the same gallery picture again is no change.
    Background = new TBackgroundEditor(true, FHost, group);
    groupLayout->addWidget(Background);
    layout->addWidget(group);

    auto *keyFrame = new QHBoxLayout();
    EditTimeKeyFrame = new TTypedSpinBox(PageSettings1);
    // The upper limit of 100 also makes the value fit the uint8_t it is saved as.
    EditTimeKeyFrame->setRange(10, 100);
    keyFrame->addWidget(label("Позиция второго ключевого кадра по умолчанию:", PageSettings1));
    keyFrame->addWidget(EditTimeKeyFrame);
    keyFrame->addWidget(label("%", PageSettings1));
    keyFrame->addStretch();
    layout->addLayout(keyFrame);

    auto *combos = new QGridLayout();
    ComboBoxQuality = new QComboBox(PageSettings1);
    ComboBoxQuality->addItems(
        {QStringLiteral("Обычное"), QStringLiteral("Высокое"), QStringLiteral("Максимальное")});
    ComboBoxAnimation = new QComboBox(PageSettings1);
    ComboBoxAnimation->addItems(
        {QStringLiteral("Постоянная скорость"), QStringLiteral("Плавное движение"),
         QStringLiteral("Плавное ускорение"), QStringLiteral("Плавное замедление")});
    // One row each: side by side the second caption was cut short at the dialog's width.
    combos->addWidget(label("Качество фото для видео:", PageSettings1), 0, 0);
    combos->addWidget(ComboBoxQuality, 0, 1);
    combos->addWidget(label("Тип анимации по умолчанию:", PageSettings1), 1, 0);
    combos->addWidget(ComboBoxAnimation, 1, 1);
    combos->setColumnStretch(2, 1);
    layout->addLayout(combos);
    layout->addStretch();
}

void TFormSettings::BuildPage2() {
    Watermark = new TFormWatermarkSettings(this);
    Watermark->DockToForm(PageSettings2, &FHost.LogoPictureDialogs());
    Watermark->FillWatermarkBackground(FHost.PreviewFrame());
    const QSize size = FHost.PreviewFrameSize();
    // A frame without a size is passed on as 1 x 1, so the watermark page doesn't get a zero width
    // or height.
    Watermark->FillWatermarkBackground(std::max(size.width(), 1), std::max(size.height(), 1));
}

void TFormSettings::BuildPage3() {
    auto *layout = new QVBoxLayout(PageSettings3);
    auto *group =
        new QGroupBox(QStringLiteral("Выбор фона для 3D и двойных переходов"), PageSettings3);
    auto *groupLayout = new QVBoxLayout(group);
    CheckBoxTransBackground = new QCheckBox(QStringLiteral("Использовать другой фон"), group);
    BackgroundTrans = new TBackgroundEditor(false, FHost, group);
    groupLayout->addWidget(CheckBoxTransBackground);
    groupLayout->addWidget(BackgroundTrans);
    layout->addWidget(group);
    layout->addStretch();
    // Choosing a transition background implies wanting to use it, so the box is ticked for the
    // user. SetData emits no changed signal, so loading or resetting the background doesn't tick
    // it.
    connect(BackgroundTrans, &TBackgroundEditor::changed, this, [this] {
        if (!UpdatingComponents)
            CheckBoxTransBackground->setChecked(true);
    });
}

void TFormSettings::ShowPage(int index) {
    PageControl->setCurrentIndex(index);
    // Needed when the page is set from code, as in the constructor, where no click has checked the
    // button.
    ButtonPage[index]->setChecked(true);
}

void TFormSettings::SetTimes(double slide, double transition) {
    EditTimeLength->setText(FormatTimeField(slide));
    EditAnimationLength->setText(FormatTimeField(transition));
}

// Text that can't be read as a time yields the fallback; the callers pass the stored setting, so a
// bad entry acts as no change.
double TFormSettings::FieldTime(QLineEdit *edit, double fallback) const {
    return ParseTimeField(edit->text()).value_or(fallback);
}

void TFormSettings::SettingsToComponents() {
    const TSlideShowSettings &s = *FHost.Settings();
    UpdatingComponents = true;
    SetTimes(s.DefaultTimeLength, s.DefaultAnimationLength);
    // The ratio comes from the show and not from the settings, and ApplyProportions writes it back
    // to the show.
    const TRatioButtons ratio = RatioButtonsOfAspect(FHost.Show()->GetAspectType());
    ButtonRatio1->setChecked(ratio.Wide);
    ButtonRatio2->setChecked(ratio.Standard);
    Background->SetData(s.DefaultBackgroundData);
    EditTimeKeyFrame->setValue(s.DefaultSecondKeyFrame);
    // Reads the stored quality first, so the list shows the saved choice even if the running value
    // differs.
    ComboBoxQuality->setCurrentIndex(QualityComboIndex(storedTextureQuality()));
    ComboBoxAnimation->setCurrentIndex(AnimationComboIndex(s.DefaultAnimationMode));
    LoadWatermarkLayers(Watermark->Canvas, s.WatermarkData);
    Watermark->UpdateSelection();
    CheckBoxTransBackground->setChecked(s.BackgroundDataTransEnabled);
    BackgroundTrans->SetData(s.DefaultBackgroundDataTrans);
    UpdatingComponents = false;
}

bool TFormSettings::eventFilter(QObject *watched, QEvent *event) {
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // The cast gives null for anything but a line edit, and null matches neither field, so other
    // objects go to the base class.
    if (edit != EditTimeLength && edit != EditAnimationLength)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Returning true swallows the key. Only a single printable character is tested: Backspace,
        // the arrow keys and combinations with Ctrl or Alt pass through, so editing and shortcuts
        // keep working.
        if (!shortcut && text.size() == 1 && text[0].isPrint() &&
            !TimeFieldAcceptsCharacter(text[0]))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // The times are corrected first, and the event still reaches the field below so that it
        // can finish losing focus.
        if (edit == EditTimeLength)
            EditTimeLengthExit();
        else
            EditAnimationLengthExit();
    }
    return QDialog::eventFilter(watched, event);
}

// The rule gets this field's time, the stored one as a fallback and the other field's time. It
// returns both times, so both fields are rewritten.
void TFormSettings::EditAnimationLengthExit() {
    const TShowTimes t = LeaveTransitionField(
        ParseTimeField(EditAnimationLength->text()), FHost.Settings()->DefaultAnimationLength,
        FieldTime(EditTimeLength, FHost.Settings()->DefaultTimeLength));
    SetTimes(t.Slide, t.Transition);
}

void TFormSettings::EditTimeLengthExit() {
    const TShowTimes t =
        LeaveSlideField(ParseTimeField(EditTimeLength->text()), FHost.Settings()->DefaultTimeLength,
                        FieldTime(EditAnimationLength, FHost.Settings()->DefaultAnimationLength));
    SetTimes(t.Slide, t.Transition);
}

// Clicking a checked button would switch it off and leave no ratio chosen. Setting both states
// from the click keeps exactly one on.
void TFormSettings::RatioClick(int which) {
    ButtonRatio1->setChecked(which == 0);
    ButtonRatio2->setChecked(which == 1);
}

// Resets the controls of the current page only. Nothing reaches the project until Save, so Cancel
// still drops the reset.
void TFormSettings::DefaultClick() {
    switch (PageControl->currentIndex()) {
    case 0: {
        TBackgroundData clear;
        Background->SetData(clear);
        // The ratio returns to the show's present one, not to a fixed default.
        const TRatioButtons ratio = RatioButtonsOfAspect(FHost.Show()->GetAspectType());
        ButtonRatio1->setChecked(ratio.Wide);
        ButtonRatio2->setChecked(ratio.Standard);
        SetTimes(7, 2);
        EditTimeKeyFrame->setValue(80);
        ComboBoxQuality->setCurrentIndex(1);
        ComboBoxAnimation->setCurrentIndex(0);
        break;
    }
    case 1:
        Watermark->ClearAll();
        break;
    default: {
        TBackgroundData clear;
        BackgroundTrans->SetData(clear);
        CheckBoxTransBackground->setChecked(false);
        break;
    }
    }
}

void TFormSettings::SaveClick() {
    // When the save is called off, the dialog stays open with the user's entries.
    if (ComponentsToSettings())
        done(1);
}

// Returns 0 when there is nothing to ask, otherwise the user's answer: 6 applies the times to the
// existing slides, 2 makes the caller stop the save, and any other answer leaves the slides alone
// while the defaults still change.
int TFormSettings::ApplySlideTimes(double slide, double transition) {
    TSlideShowSettings &s = *FHost.Settings();
    // Compared as float, the precision the settings are saved in. As a double, a time such as 2.1
    // would differ from its stored float and look changed at every save.
    const bool slideChanged = float(slide) != s.DefaultTimeLength;
    const bool transitionChanged = float(transition) != s.DefaultAnimationLength;
    const int cells = FHost.StripSlideCount();
    if (!(slideChanged || transitionChanged) || cells == 0)
        return 0;
    const int answer = FHost.AskSlideTime();
    if (answer == 6) {
        TSlideContainer &show = *FHost.Show();
        auto lock = LockShowOrGlobal(&show);
        for (int i = 0; i < show.Count(); ++i) {
            TSlide &slide_ = *show.GetItems(i);
            // The first slide gets its time less the transition: with 7 and 2 it is set to 5 and
            // the others to 7. A time that wasn't changed keeps each slide's own value.
            show.SetSlideLengths(
                slide_, slideChanged ? (i == 0 ? slide - transition : slide) : slide_.mTimeLength,
                transitionChanged ? transition : slide_.mAnimationLength);
        }
    }
    return answer;
}

int TFormSettings::ApplyProportions() {
    TSlideContainer &show = *FHost.Show();
    // An aspect of -1 stands for no change. It remains when the checked button matches the show's
    // present aspect, and the method then returns 0 without touching a slide.
    int aspect = -1, width = 0, height = 0;
    if (ButtonRatio1->isChecked() && show.GetAspectType() != 2)
        aspect = 2, width = 16, height = 9;
    else if (ButtonRatio2->isChecked() && show.GetAspectType() != 0)
        aspect = 0, width = 4, height = 3;
    if (aspect < 0)
        return 0;
    show.SetAspect(aspect);
    FHost.SetStripRatio(width, height);
    // The new frame shape affects every slide, so all are marked and all are counted in the
    // result.
    for (int i = 0; i < show.Count(); ++i)
        show.GetItems(i)->Modified = true;
    return show.Count();
}

int TFormSettings::ApplyBackground() {
    // A reference to the live setting, not a copy. It must keep the old background until the loop
    // is done, which is why the caller assigns the new one only after this method returns.
    const TBackgroundData &old = FHost.Settings()->DefaultBackgroundData;
    if (Background->Data.EqualsData(old))
        return 0;
    // Released before the layers' textures are updated and taken back after the loop. The return
    // for an unchanged background comes earlier, so the two calls stay paired.
    FHost.ReleasePlayerReferences();
    int changed = 0;
    TSlideContainer &show = *FHost.Show();
    for (int i = 0; i < show.Count(); ++i) {
        TSlide *slide = show.GetItems(i);
        for (int j = 0; j < slide->Count(); ++j) {
            auto *layer = dynamic_cast<TZelLayerBackground *>(slide->GetItems(j));
            if (layer == nullptr)
                continue;
            // Only a layer that still matches the old default follows the new one; a slide given
            // its own background keeps it.
            if (layer->BackgroundData.EqualsBackground(old)) {
                layer->BackgroundData.Assign(&Background->Data);
                layer->UpdateTexture(&show, true);
                slide->Modified = true;
                ++changed;
            }
            break; // only the first background layer
        }
    }
    FHost.RetakePlayerReferences();
    return changed;
}

void TFormSettings::ApplyEasing() {
    TSlideShowSettings &s = *FHost.Settings();
    // Copied before the setting is overwritten, because the loop uses the old mode to recognise
    // layers that still follow the default.
    const TOrvEasingMode old = s.DefaultAnimationMode;
    const TOrvEasingMode mode = AnimationModeOfIndex(ComboBoxAnimation->currentIndex());
    s.DefaultAnimationMode = mode;
    auto lock = LockShowOrGlobal(FHost.Show());
    for (int i = 0; i < FHost.Show()->Count(); ++i) {
        TSlide *slide = FHost.Show()->GetItems(i);
        for (int j = 0; j < slide->Count(); ++j) {
            TKeyFrames &frames = slide->GetItems(j)->mKeyFrames;
            if (frames.animation.mMode != old)
                continue;
            frames.animation.mMode = mode;
            // The mode is held both by the animation and by each key frame value, so the two are
            // changed together.
            for (TAnimationValue &value : frames.KeyFrameValue)
                value.mMode = mode;
        }
    }
}

bool TFormSettings::ComponentsToSettings() {
    TSlideShowSettings &s = *FHost.Settings();
    // Saved by Enter from a time box: its time within its range, as leaving the box shows it.
    if (EditTimeLength->hasFocus())
        EditTimeLengthExit();
    else if (EditAnimationLength->hasFocus())
        EditAnimationLengthExit();
    // Taken before the first change, so the record holds the state from before the save.
    FHost.AddUndoRecord();
    FHost.LockHistory();
    const THistoryUnlock unlock{FHost};

    // Both times are read while the settings still hold the old values, which serve as fallbacks
    // for unreadable text.
    const double slide = FieldTime(EditTimeLength, s.DefaultTimeLength);
    const double transition = FieldTime(EditAnimationLength, s.DefaultAnimationLength);
    // This answer must come before the steps below: at this point no setting has been written, so
    // stopping here leaves them as they were.
    if (ApplySlideTimes(slide, transition) == 2) {
        setResult(0);
        return false;
    }
    int modified = ApplyProportions();
    modified += ApplyBackground();

    // Follows the Apply calls above, which find their changes by comparing with these old values.
    // Written earlier, the new values would match themselves and the slides wouldn't be updated.
    s.DefaultTimeLength = float(slide);
    s.DefaultAnimationLength = float(transition);
    s.DefaultSecondKeyFrame = uint8_t(EditTimeKeyFrame->value());
    s.DefaultBackgroundData.Assign(&Background->Data);
    FHost.UpdateTime();
    FHost.UpdateProportions();
    FHost.SetModified();

    ApplyEasing();

    const int quality = QualityOfIndex(ComboBoxQuality->currentIndex());
    // The first call affects the running program, the second the next start.
    TextureQuality.store(quality);
    writeTextureQuality(quality);

    s.WatermarkData = SaveWatermarkLayers(Watermark->Canvas);
    // Watermark data that is empty or only white space means there is no watermark to bring up.
    if (!QString::fromStdString(s.WatermarkData).trimmed().isEmpty())
        FHost.ShowFirstWatermark();

    // Both settings must be in place before ApplyTransitionBackground, which is handed the
    // settings to work from.
    s.BackgroundDataTransEnabled = CheckBoxTransBackground->isChecked();
    s.DefaultBackgroundDataTrans.Assign(&BackgroundTrans->Data);
    ApplyTransitionBackground(FHost.Show(), &s);

    // The count adds both steps, so a slide changed by ratio and background counts twice: two such
    // slides give 4 and pass true, while two slides with only a new ratio give 2 and pass false.
    if (modified > 0 && FHost.StripSlideCount() > 0)
        FHost.UpdatePreviewSlides(modified > 2);
    FHost.RefreshStrip();
    return true;
}
