/*
 * Edits the extra motion, sway and picture chance settings of a snow layer in a dialog that works
 * through the FrameSnow panel. FillFormComponents shows the texture's pictures and has FrameSnow
 * fill the controls; ShowParams and ReadParams move values between the fields and a
 * TSnowLayerParams. While FrameSnow is filling, the fields' change handlers do nothing, so loading
 * does not count as editing. Applying runs FrameSnow's update at once and then closes the dialog.
 * The global FormSnowParams points to the dialog while it exists.
 */
#include "slideeditor/snow/FormSnowParams.h"

#include "layers/LayerSnow.h"
#include "platform/settings/SettingsKey.h"
#include "core/ZelUtils.h"
#include "widgets/WzSpinEdit.h"
#include "slideeditor/snow/FrameSnow.h"
#include "slideeditor/snow/SnowParams.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so test it for null before use.
TFormSnowParams *FormSnowParams = nullptr;

// The edit is returned without a parent; the caller must put it into a layout, which gives it one.
TsWzSpinEdit *MakeSnowSpinEdit(const char *Name, int Minimum, int Maximum, const char *Suffix) {
    auto *edit = new TsWzSpinEdit;
    edit->setObjectName(Name);
    edit->SetMinValue(Minimum);
    edit->SetMaxValue(Maximum);
    edit->SetAddChar(QString::fromUtf8(Suffix));
    edit->setFixedWidth(64);
    return edit;
}

namespace {

constexpr const char *kPreviewSetting = "SnowParamsPreview";

// "от" [lower] "до" [upper] unit, in a row of its own.
QWidget *pairRow(TsWzSpinEdit *lower, TsWzSpinEdit *upper, const char *unit) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromUtf8("от")));
    layout->addWidget(lower);
    layout->addWidget(new QLabel(QString::fromUtf8("до")));
    layout->addWidget(upper);
    // An empty unit adds no label. The first character is read, so unit must not be null.
    if (*unit)
        layout->addWidget(new QLabel(QString::fromUtf8(unit)));
    layout->addStretch(1);
    return row;
}

} // namespace

void SetSnowEditUnlessFocused(TsWzSpinEdit *Edit, int Value) {
    // A refill leaves the field being typed in alone, so the user's caret and half-typed number
    // survive.
    if (!Edit->hasFocus())
        Edit->SetValue(Value);
}

TFormSnowParams::TFormSnowParams(QWidget *Parent) : QDialog(Parent) {
    FormSnowParams = this;
    setObjectName("FormSnowParams");
    setWindowTitle(QString::fromUtf8("Дополнительные параметры"));
    auto *layout = new QVBoxLayout(this);

    auto *motion = new QGroupBox(QString::fromUtf8("Тип движения:"));
    {
        auto *box = new QVBoxLayout(motion);
        RadioRotate = new QRadioButton(QString::fromUtf8("Кружение"));
        RadioRotate->setObjectName("RadioRotate");
        EditAngleSpeedMin = MakeSnowSpinEdit("EditAngleSpeedMin", 0, 100, "");
        EditAngleSpeedMax = MakeSnowSpinEdit("EditAngleSpeedMax", 0, 100, "");
        PanelRotate = pairRow(EditAngleSpeedMin, EditAngleSpeedMax, "оборотов");
        RadioVibr = new QRadioButton(QString::fromUtf8("Колебательное"));
        RadioVibr->setObjectName("RadioVibr");
        EditVibrAngleMin = MakeSnowSpinEdit("EditVibrAngleMin", -180, 180, "°");
        EditVibrAngleMax = MakeSnowSpinEdit("EditVibrAngleMax", -180, 180, "°");
        PanelVibr = pairRow(EditVibrAngleMin, EditVibrAngleMax, "градусов");
        EditVibrSpeedMin = MakeSnowSpinEdit("EditVibrSpeedMin", 0, 100, "");
        EditVibrSpeedMax = MakeSnowSpinEdit("EditVibrSpeedMax", 0, 100, "");
        PanelVibrSpeed = pairRow(EditVibrSpeedMin, EditVibrSpeedMax, "колебаний");
        box->addWidget(RadioRotate);
        box->addWidget(PanelRotate);
        box->addWidget(RadioVibr);
        box->addWidget(PanelVibr);
        box->addWidget(PanelVibrSpeed);
    }
    layout->addWidget(motion);

    auto *sway = new QGroupBox(QString::fromUtf8("Раскачивания:"));
    {
        auto *grid = new QGridLayout(sway);
        EditAmplitudeMin = MakeSnowSpinEdit("EditAmplitudeMin", 0, 100, "%");
        EditAmplitudeMax = MakeSnowSpinEdit("EditAmplitudeMax", 0, 100, "%");
        EditPeriodMin = MakeSnowSpinEdit("EditPeriodMin", 0, 100, "%");
        EditPeriodMax = MakeSnowSpinEdit("EditPeriodMax", 0, 100, "%");
        grid->addWidget(new QLabel(QString::fromUtf8("Размах:")), 0, 0);
        grid->addWidget(pairRow(EditAmplitudeMin, EditAmplitudeMax, ""), 0, 1);
        grid->addWidget(new QLabel(QString::fromUtf8("Скорость:")), 1, 0);
        grid->addWidget(pairRow(EditPeriodMin, EditPeriodMax, ""), 1, 1);
    }
    layout->addWidget(sway);

    auto *chances = new QGroupBox(QString::fromUtf8("Вероятность появления:"));
    {
        auto *row = new QHBoxLayout(chances);
        for (int i = 0; i < 3; ++i) {
            PanelChances[i] = new QWidget;
            PanelChances[i]->setObjectName(QString("PanelChance%1").arg(i + 1));
            auto *column = new QVBoxLayout(PanelChances[i]);
            ImageChances[i] = new QLabel;
            ImageChances[i]->setObjectName(QString("ImageChance%1").arg(i + 1));
            ImageChances[i]->setFixedSize(48, 48);
            ImageChances[i]->setScaledContents(true);
            // The temporary string behind qPrintable lives to the end of this statement, long
            // enough for setObjectName to copy the name.
            EditChances[i] =
                MakeSnowSpinEdit(qPrintable(QString("EditChance%1").arg(i + 1)), 0, 100, "%");
            column->addWidget(ImageChances[i], 0, Qt::AlignHCenter);
            column->addWidget(EditChances[i], 0, Qt::AlignHCenter);
            row->addWidget(PanelChances[i]);
            // Hidden until ShowPictures knows how many pictures the texture holds.
            PanelChances[i]->hide();
        }
        row->addStretch(1);
    }
    layout->addWidget(chances);

    auto *bottom = new QHBoxLayout;
    CheckBoxPreview = new QCheckBox(QString::fromUtf8("Просмотр"));
    CheckBoxPreview->setObjectName("CheckBoxPreview");
    CheckBoxPreview->setChecked(true);
    ButtonApply = new QPushButton(QString::fromUtf8("Применить"));
    ButtonApply->setObjectName("ButtonApply");
    ButtonApply->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Отмена"));
    ButtonCancel->setObjectName("ButtonCancel");
    bottom->addWidget(CheckBoxPreview);
    bottom->addStretch(1);
    bottom->addWidget(ButtonApply);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    // Read before toggled is connected below, so restoring the setting does not restart the
    // preview. With no stored value the box stays checked.
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", false))
        if (auto preview = key.ReadBool(kPreviewSetting))
            CheckBoxPreview->setChecked(*preview);

    // Puts the radio buttons and panels into one consistent state, rotation, before any layer is
    // shown.
    SetVibrEnabled(false);
    // clicked is used because SetVibrEnabled checks both radio buttons itself; that raises toggled
    // but not clicked, so it isn't entered again.
    connect(RadioRotate, &QRadioButton::clicked, this, [this] { SetVibrEnabled(false); });
    connect(RadioVibr, &QRadioButton::clicked, this, [this] { SetVibrEnabled(true); });
    for (TsWzSpinEdit *edit : {EditAngleSpeedMin, EditAngleSpeedMax, EditVibrAngleMin,
                               EditVibrAngleMax, EditVibrSpeedMin, EditVibrSpeedMax,
                               EditAmplitudeMin, EditAmplitudeMax, EditPeriodMin, EditPeriodMax})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { editChanged(edit); });
    // Both steps hang on one signal and in this order: the typed text is normalised first, then
    // the three chances are balanced from it.
    for (int i = 0; i < 3; ++i)
        connect(EditChances[i], &QLineEdit::textChanged, this, [this, i] {
            editChanged(EditChances[i]);
            chanceChanged(i);
        });
    // These pairs are put in order when a field is left, not at each keystroke. Typing 50 as the
    // upper bound over a lower bound of 20 passes through 5, which would be corrected too early.
    const std::pair<TsWzSpinEdit *, TsWzSpinEdit *> ordered[] = {
        {EditAngleSpeedMin, EditAngleSpeedMax},
        {EditVibrAngleMin, EditVibrAngleMax},
        {EditAmplitudeMin, EditAmplitudeMax},
        {EditPeriodMin, EditPeriodMax}};
    for (auto [lower, upper] : ordered)
        for (TsWzSpinEdit *edit : {lower, upper})
            connect(edit, &QLineEdit::editingFinished, this,
                    [=, this] { pairLeft(edit, lower, upper); });
    // Switching the preview on starts an update straight away, but not when the change comes while
    // FrameSnow is filling the controls.
    connect(CheckBoxPreview, &QCheckBox::toggled, this, [this](bool on) {
        if (on && FrameSnow && !filling())
            FrameSnow->RestartTimer(1);
    });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The preview choice is saved however the dialog was closed, by applying or by cancelling.
TFormSnowParams::~TFormSnowParams() {
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", true))
        key.WriteBool(kPreviewSetting, CheckBoxPreview->isChecked());
    // If a newer dialog has taken over the pointer, destroying this one must not clear it.
    if (FormSnowParams == this)
        FormSnowParams = nullptr;
}

// Without a FrameSnow nobody is filling, so changes count as the user's.
bool TFormSnowParams::filling() const { return FrameSnow && FrameSnow->UpdatingComponents; }

void TFormSnowParams::SetVibrEnabled(bool Vibr) {
    // Both radio buttons and all three panels are set here together, so the fields on view match
    // the chosen motion whether the call comes from a click or from ShowParams.
    RadioVibr->setChecked(Vibr);
    RadioRotate->setChecked(!Vibr);
    PanelRotate->setVisible(!Vibr);
    PanelVibr->setVisible(Vibr);
    PanelVibrSpeed->setVisible(Vibr);
}

void TFormSnowParams::ShowPictures(const QImage &Strip) {
    // The strip holds square pictures side by side, with its height as their side. In a strip 192
    // by 64 counted as three squares, the pictures start at x = 0, 64 and 128. A null image counts
    // as none and hides all three panels.
    const int squares = Strip.isNull() ? 0 : SnowPictureSquares(Strip.width(), Strip.height());
    for (int i = 0; i < 3; ++i) {
        PanelChances[i]->setVisible(i < squares);
        if (i >= squares)
            continue;
        const int side = Strip.height();
        QImage square(side, side, QImage::Format_ARGB32);
        // Filled with the label's own background first, so transparent parts of the picture blend
        // into the dialog.
        square.fill(ImageChances[i]->palette().color(QPalette::Window));
        QPainter painter(&square);
        painter.drawImage(QPoint(0, 0), Strip, QRect(i * side, 0, side, side));
        // Painting has to be finished before the image is turned into a pixmap.
        painter.end();
        ImageChances[i]->setPixmap(QPixmap::fromImage(square));
    }
}

void TFormSnowParams::FillFormComponents() {
    if (FrameSnow) {
        // With no snow layer, or a texture file that isn't there, the pictures stay as they were;
        // the fields are still filled below.
        if (TLayerSnow *layer = FrameSnow->SnowLayer()) {
            const std::string path = SnowLayerTexturePath(*layer);
            if (FileExists(path))
                ShowPictures(QImage(QString::fromStdString(path)));
        }
        FrameSnow->SnowToComponents();
    }
    // Cleared last, so nothing set off by the filling leaves the dialog marked as modified.
    IsModified = false;
}

void TFormSnowParams::ShowParams(const TSnowLayerParams &Params) {
    // Done first, so the panels for this motion are on view before their fields are filled.
    SetVibrEnabled(Params.VibrEnabled);
    SetSnowEditUnlessFocused(EditAngleSpeedMin, Params.AngleSpeedMin);
    SetSnowEditUnlessFocused(EditAngleSpeedMax, Params.AngleSpeedMax);
    SetSnowEditUnlessFocused(EditVibrAngleMin, Params.VibrAngleMin);
    SetSnowEditUnlessFocused(EditVibrAngleMax, Params.VibrAngleMax);
    SetSnowEditUnlessFocused(EditVibrSpeedMin, Params.VibrSpeedMin);
    SetSnowEditUnlessFocused(EditVibrSpeedMax, Params.VibrSpeedMax);
    SetSnowEditUnlessFocused(EditAmplitudeMin, Params.AmplitudeMin);
    SetSnowEditUnlessFocused(EditAmplitudeMax, Params.AmplitudeMax);
    SetSnowEditUnlessFocused(EditPeriodMin, Params.PeriodMin);
    SetSnowEditUnlessFocused(EditPeriodMax, Params.PeriodMax);
    // The chances belong together, so they are written even into a focused field. Call this while
    // FrameSnow is marked as updating: otherwise a changed first chance would run chanceChanged
    // and rebalance the set before the other two have their new values.
    EditChances[0]->SetValue(Params.Chance1);
    EditChances[1]->SetValue(Params.Chance2);
    EditChances[2]->SetValue(Params.Chance3);
}

void TFormSnowParams::ReadParams(TSnowLayerParams &Params, bool Special) const {
    // Passes on whether the lower field has the focus, so ReadSnowPair can take account of the
    // side being typed in. tie writes its two results straight into the fields of Params.
    auto pair = [](TsWzSpinEdit *lower, TsWzSpinEdit *upper, int &low, int &high) {
        std::tie(low, high) = ReadSnowPair(lower->Value(), upper->Value(), lower->hasFocus());
    };
    Params.VibrEnabled = RadioVibr->isChecked();
    pair(EditAngleSpeedMin, EditAngleSpeedMax, Params.AngleSpeedMin, Params.AngleSpeedMax);
    // With Special the swing angles keep what Params already held, so the caller must pass a
    // filled Params.
    if (!Special)
        pair(EditVibrAngleMin, EditVibrAngleMax, Params.VibrAngleMin, Params.VibrAngleMax);
    pair(EditVibrSpeedMin, EditVibrSpeedMax, Params.VibrSpeedMin, Params.VibrSpeedMax);
    pair(EditAmplitudeMin, EditAmplitudeMax, Params.AmplitudeMin, Params.AmplitudeMax);
    pair(EditPeriodMin, EditPeriodMax, Params.PeriodMin, Params.PeriodMax);
    Params.Chance1 = EditChances[0]->Value();
    Params.Chance2 = EditChances[1]->Value();
    Params.Chance3 = EditChances[2]->Value();
}

void TFormSnowParams::editChanged(TsWzSpinEdit *Edit) {
    if (filling() || UpdatingChances)
        return;
    // Text that can't be normalised, such as a number still being typed, does not mark the dialog
    // as modified.
    if (!Edit->NormaliseTypedText())
        return;
    IsModified = true;
}

void TFormSnowParams::chanceChanged(int Index) {
    // A box without a usable number must not push the other two about, so balancing waits until
    // there is one.
    if (filling() || UpdatingChances || !NormaliseSpinText(EditChances[Index]->text(), "%"))
        return;
    // Writing the balanced values raises textChanged on these same boxes. The flag makes both
    // handlers return at once, which stops the balancing from starting itself again.
    UpdatingChances = true;
    std::array<int, 3> chances{};
    for (int i = 0; i < 3; ++i)
        chances[i] = EditChances[i]->Value();
    // Index says which chance the user has just changed.
    BalanceSnowChances(chances, Index);
    for (int i = 0; i < 3; ++i)
        EditChances[i]->SetValue(chances[i]);
    UpdatingChances = false;
    // Asks for an update only after all three boxes agree, so the preview isn't started from a
    // half-written set.
    if (CheckBoxPreview->isChecked() && FrameSnow)
        FrameSnow->RestartTimer(1);
    IsModified = true;
}

void TFormSnowParams::pairLeft(TsWzSpinEdit *Edit, TsWzSpinEdit *Lower, TsWzSpinEdit *Upper) {
    // The field being left gives way to the other one. With a lower bound of 70 and an upper of
    // 50, leaving the lower field sets it to 50, while leaving the upper field raises it to 70.
    // Equal bounds are allowed.
    if (Edit == Lower && Lower->Value() > Upper->Value())
        Lower->SetValue(Upper->Value());
    else if (Edit == Upper && Upper->Value() < Lower->Value())
        Upper->SetValue(Lower->Value());
}

void TFormSnowParams::applyClick() {
    if (FrameSnow) {
        // The tag is set first because the handler is called directly here, without waiting for
        // the timer; the update has run by the time the dialog closes. Without a FrameSnow the
        // dialog just closes as accepted.
        FrameSnow->TimerUpdate->setProperty("tag", 1);
        FrameSnow->TimerUpdateTimer();
    }
    accept();
}
