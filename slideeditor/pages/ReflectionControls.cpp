/*
 * Carries the reflection switch, size and transparency between a layer and the page's controls.
 * The edits hold the values: a moved bar writes its edit, the edit's text change calls Changed,
 * and Store reads the edits and the switch but not the bars. Typed text does not move the bar by
 * itself; the next Load does that.
 */
#include "slideeditor/pages/ReflectionControls.h"

#include "engine/show/Layer.h"
#include "slideeditor/pages/PageRules.h"
#include "widgets/WzSpinEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QString percent(int value) { return QString::number(value) + "%"; }

// A box that reads the value already keeps the user's caret and text.
void showPercent(QLineEdit *edit, int value) {
    // The fallback for unreadable text is value + 1, which can't equal value. With value 40, a box
    // holding "40" is left alone, while one without a number reads as 41 and is rewritten to
    // "40%".
    if (PercentBoxValue(edit->text().toStdString(), value + 1) != value)
        edit->setText(percent(value));
}

} // namespace

TReflectionControls::TReflectionControls(QVBoxLayout *Layout, const QString &Suffix,
                                         std::function<void()> Changed,
                                         std::function<bool()> Updating, QObject *Parent)
    : QObject(Parent), mUpdating(std::move(Updating)) {
    CheckBox = new QCheckBox(QString::fromUtf8("Отражение"));
    CheckBox->setObjectName("CheckBoxReflection" + Suffix);
    Layout->addWidget(CheckBox);
    auto *grid = new QGridLayout;
    // Fills the members passed by reference for the zero-based row r; object names count from 1,
    // so row 1 gives names ending in "Value2".
    auto row = [&](int r, const char *caption, QLabel *&label, QLineEdit *&edit, QSlider *&bar) {
        label = new QLabel(QString::fromUtf8(caption));
        edit = new QLineEdit;
        edit->setObjectName(QString("EditReflection%1Value%2").arg(Suffix).arg(r + 1));
        edit->setMaximumWidth(56);
        KeepTypingBeforeUnit(edit, "%");
        bar = new QSlider(Qt::Horizontal);
        bar->setObjectName(QString("TrackBarReflection%1Value%2").arg(Suffix).arg(r + 1));
        bar->setRange(0, 100);
        grid->addWidget(label, r, 0);
        grid->addWidget(bar, r, 1);
        grid->addWidget(edit, r, 2);
        // Writing the edit raises its textChanged, which reports the change, so the bar needs no
        // call to Changed. During a load the edit is already filled and must not be rewritten.
        connect(bar, &QSlider::valueChanged, this, [this, edit](int value) {
            if (!mUpdating())
                edit->setText(percent(value));
        });
    };
    row(0, "Размер отражения:", LabelSize, EditSize, BarSize);
    row(1, "Прозрачность:", LabelAlpha, EditAlpha, BarAlpha);
    Layout->addLayout(grid);
    // clicked is not raised by setChecked, so Load does not report the switch. The edits'
    // textChanged below is raised by setText too, so Changed can run during a load.
    connect(CheckBox, &QCheckBox::clicked, this, [Changed] { Changed(); });
    for (QLineEdit *edit : {EditSize, EditAlpha})
        connect(edit, &QLineEdit::textChanged, this, [Changed] { Changed(); });
}

void TReflectionControls::enableValues(bool On) {
    // The list type is spelled out because the pointers are of three different classes and no
    // common type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{EditSize, EditAlpha, BarSize, BarAlpha,
                                                       LabelSize, LabelAlpha})
        w->setEnabled(On);
}

void TReflectionControls::Load(const TLayer &Layer) {
    CheckBox->setChecked(Layer.mReflection);
    enableValues(Layer.mReflection);
    const int size = ReflectionSizeToBox(Layer.mReflectionGradient);
    const int alpha = ReflectionAlphaToBox(Layer.mReflectionAlpha);
    showPercent(EditSize, size);
    showPercent(EditAlpha, alpha);
    BarSize->setValue(size);
    BarAlpha->setValue(alpha);
}

void TReflectionControls::Store(TLayer &Layer) const {
    Layer.mReflection = CheckBox->isChecked();
    // The layer's present value, converted to box units, is the fallback, so an empty or
    // half-typed edit doesn't impose a value of its own.
    Layer.mReflectionGradient = BoxToReflectionSize(PercentBoxValue(
        EditSize->text().toStdString(), ReflectionSizeToBox(Layer.mReflectionGradient)));
    Layer.mReflectionAlpha = BoxToReflectionAlpha(PercentBoxValue(
        EditAlpha->text().toStdString(), ReflectionAlphaToBox(Layer.mReflectionAlpha)));
}
