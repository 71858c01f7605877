/*
 * Lays out two matching halves, one for music and one for records, and carries their settings
 * between the widgets and two TTrackList objects. The constructor builds the widgets and connects
 * the signals that keep percent labels and check boxes in step with what is moved or typed. Load
 * divides the stored fade lengths by 1000 for display, and Store multiplies them back. The edited
 * values live in the widgets alone, so the lists stay as they were until the caller runs Store.
 */
#include "sounddialogs/DlgFaders.h"

#include "engine/base/Numbers.h"
#include "widgets/WzSpinEdit.h"
#include "timeline/TimeLineModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace {

// The bar never goes below 5, so no lane can be set fully silent here. Keys and page clicks move
// by 5, but dragging can stop between the ticks, for example at 37.
QSlider *VolumeBar(QWidget *parent) {
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(5, 100);
    bar->setSingleStep(5);
    bar->setPageStep(5);
    bar->setTickInterval(5);
    bar->setTickPosition(QSlider::TicksBelow);
    // This start value matches the "100%" text the labels are created with. A later setValue(100)
    // on an untouched bar emits no valueChanged, so the two have to agree from the start.
    bar->setValue(100);
    return bar;
}

// Limits and value are in seconds with one decimal: the initial 5.0 becomes 5000 when Store
// multiplies it.
TsWzDecimalSpinEdit *FadeEdit(QWidget *parent) {
    auto *edit = new TsWzDecimalSpinEdit(parent);
    edit->SetMinValue(1.0);
    edit->SetMaxValue(100.0);
    edit->Increment = 0.5;
    edit->SetDecimalPlaces(1);
    edit->SetValue(5.0);
    return edit;
}

} // namespace

TFormFaders::TFormFaders(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Громкость и эффекты"));

    auto *sound = new QGroupBox(QStringLiteral("Звук:"), this);
    // The group boxes own these widgets through Qt parenting. The pointer fields give access and
    // must not be deleted by hand.
    TrackBarVolumeMusic = VolumeBar(sound);
    TrackBarVolumeRecords = VolumeBar(sound);
    LabelVolumeMusic2 = new QLabel(QStringLiteral("100%"), sound);
    LabelVolumeRecords2 = new QLabel(QStringLiteral("100%"), sound);
    auto *soundGrid = new QGridLayout(sound);
    soundGrid->addWidget(new QLabel(QStringLiteral("Громкость основной музыки:"), sound), 0, 0);
    soundGrid->addWidget(TrackBarVolumeMusic, 0, 1);
    soundGrid->addWidget(LabelVolumeMusic2, 0, 2);
    soundGrid->addWidget(new QLabel(QStringLiteral("Громкость комментариев:"), sound), 1, 0);
    soundGrid->addWidget(TrackBarVolumeRecords, 1, 1);
    soundGrid->addWidget(LabelVolumeRecords2, 1, 2);

    auto *effects =
        new QGroupBox(QStringLiteral("Эффекты плавного появления/затухания звука:"), this);
    EditFaderIn1 = FadeEdit(effects);
    EditFaderOut1 = FadeEdit(effects);
    EditFaderIn2 = FadeEdit(effects);
    EditFaderOut2 = FadeEdit(effects);
    CheckBoxEnabled1 = new QCheckBox(QStringLiteral("Включить для музыки"), effects);
    CheckBoxEnabled2 = new QCheckBox(QStringLiteral("Включить для комментариев"), effects);
    auto *effectsGrid = new QGridLayout(effects);
    int row = 0;
    // Each pass fills three grid rows, and row moves on at the last use of a row. The music lane
    // takes rows 0 to 2, the comment lane rows 3 to 5.
    for (auto [check, in, out] : {std::tuple{CheckBoxEnabled1, EditFaderIn1, EditFaderOut1},
                                  std::tuple{CheckBoxEnabled2, EditFaderIn2, EditFaderOut2}}) {
        effectsGrid->addWidget(check, row++, 0, 1, 3);
        effectsGrid->addWidget(new QLabel(QStringLiteral("Время появления:"), effects), row, 0);
        effectsGrid->addWidget(in, row, 1);
        effectsGrid->addWidget(new QLabel(QStringLiteral("сек."), effects), row++, 2);
        effectsGrid->addWidget(new QLabel(QStringLiteral("Время затухания:"), effects), row, 0);
        effectsGrid->addWidget(out, row, 1);
        effectsGrid->addWidget(new QLabel(QStringLiteral("сек."), effects), row++, 2);
        // Typing a fade length means the user wants the fades.
        for (TsWzDecimalSpinEdit *edit : {in, out}) {
            // The signal also fires when code changes the text, so Load ticks the box too. The
            // init capture copies the pointer, because the binding ends with the loop pass while
            // the connection lives on.
            connect(edit, &QLineEdit::textChanged, check,
                    [check = check] { check->setChecked(true); });
            // Writing the value back when editing ends makes the text show the number that was
            // read from it.
            connect(edit, &QLineEdit::editingFinished, edit,
                    [edit = edit] { edit->SetValue(edit->Value()); });
        }
    }

    // Each label follows its own slider (writing both from either showed one value twice).
    for (auto [bar, label] : {std::pair{TrackBarVolumeMusic, LabelVolumeMusic2},
                              std::pair{TrackBarVolumeRecords, LabelVolumeRecords2}})
        connect(bar, &QSlider::valueChanged, label,
                [label = label](int position) { label->setText(QString::number(position) + "%"); });

    ButtonSave = new QPushButton(QStringLiteral("Сохранить"), this);
    ButtonSave->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The row is made without a parent. The addLayout call below hands it to the dialog's layout,
    // which then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sound);
    layout->addWidget(effects);
    layout->addLayout(buttons);
}

void TFormFaders::Load(const TTrackList &Music, const TTrackList &Records) {
    // Moving the bar updates its percent label through valueChanged. A stored volume under 5 is
    // clamped to 5 by the slider's range.
    TrackBarVolumeMusic->setValue(Music.Volume);
    // The divisor is a double so that the fraction survives: 2500 gives 2.5, where an integer
    // division would give 2.
    EditFaderIn1->SetValue(Music.FadersStart / 1000.0);
    EditFaderOut1->SetValue(Music.FadersEnd / 1000.0);
    // Set after the two edits, since a changed text ticks the box. With fades off and a stored
    // 3000, the edit goes from 5.0 to 3.0 and ticks it, and this line clears it again.
    CheckBoxEnabled1->setChecked(Music.FadersEnabled);
    TrackBarVolumeRecords->setValue(Records.Volume);
    EditFaderIn2->SetValue(Records.FadersStart / 1000.0);
    EditFaderOut2->SetValue(Records.FadersEnd / 1000.0);
    CheckBoxEnabled2->setChecked(Records.FadersEnabled);
}

// The lengths are written even when the fades are switched off, so they are still there at the
// next Load.
void TFormFaders::Store(TTrackList &Music, TTrackList &Records) const {
    const auto store = [](TTrackList &List, const QSlider *Volume, TsWzDecimalSpinEdit *In,
                          TsWzDecimalSpinEdit *Out, const QCheckBox *Enabled) {
        // The slider's range of 5 to 100 fits into uint8_t, so the cast loses nothing.
        List.Volume = static_cast<uint8_t>(Volume->value());
        List.FadersEnabled = Enabled->isChecked();
        // Decimals such as 2.3 have no exact binary form, so the product may lie just beside the
        // whole number. Rounding it avoids losing one.
        List.FadersStart = Round(In->Value() * 1000);
        List.FadersEnd = Round(Out->Value() * 1000);
    };
    store(Music, TrackBarVolumeMusic, EditFaderIn1, EditFaderOut1, CheckBoxEnabled1);
    store(Records, TrackBarVolumeRecords, EditFaderIn2, EditFaderOut2, CheckBoxEnabled2);
}
