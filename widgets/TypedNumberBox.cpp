/*
 * Lets the user type numbers into a combo box or a spin box and pulls an out-of-range one to the
 * nearest end once editing finishes. The combo box works through a validator and a handler on its
 * line edit, the spin box through Qt's validate and fixup calls.
 */
#include "widgets/TypedNumberBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <limits>

namespace {

double typedNumber(const QString &Text, bool *Ok) {
    QString text = Text.trimmed();
    text.replace(',', '.');
    return text.toDouble(Ok);
}

// Shows the typed number within the range of the listed ones.
void clampTyped(QComboBox *Box) {
    bool ok = false;
    const double typed = typedNumber(Box->currentText(), &ok);
    if (!ok)
        return;
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (int i = 0; i < Box->count(); ++i) {
        bool listed = false;
        const double value = typedNumber(Box->itemText(i), &listed);
        if (listed) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    // A list without numbers leaves low above high, so the text stays. With 24 to 60 listed, 29
    // stays too, while 75 goes on to become 60.
    if (low > high || (typed >= low && typed <= high))
        return;
    const double nearest = std::clamp(typed, low, high);
    for (int i = 0; i < Box->count(); ++i) {
        bool listed = false;
        if (typedNumber(Box->itemText(i), &listed) == nearest && listed) {
            Box->setEditText(Box->itemText(i));
            return;
        }
    }
}

} // namespace

void MakeTypedNumberBox(QComboBox *Box, bool Decimal) {
    // Comes first because it creates the line edit that the validator and the connection below
    // need.
    Box->setEditable(true);
    Box->setCompleter(nullptr);
    Box->setInsertPolicy(QComboBox::NoInsert);
    const QString pattern =
        Decimal ? QStringLiteral("[0-9]{0,7}([.,][0-9]{0,3})?") : QStringLiteral("[0-9]{0,7}");
    Box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), Box));
    QObject::connect(Box->lineEdit(), &QLineEdit::editingFinished, Box, [Box] { clampTyped(Box); });
}

TTypedSpinBox::TTypedSpinBox(QWidget *Parent) : QSpinBox(Parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

namespace {

// The digits of a spin box's text without its prefix and suffix; empty when it holds others.
QString spinDigits(const QSpinBox &Box, const QString &Text) {
    QString number = Text;
    if (number.startsWith(Box.prefix()))
        number.remove(0, Box.prefix().size());
    if (number.endsWith(Box.suffix()))
        number.chop(Box.suffix().size());
    number = number.trimmed();
    // The limit of nine digits keeps toInt in fixup from overflowing: 999999999 fits a 32-bit int.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(number).hasMatch() ? number : QString();
}

} // namespace

QValidator::State TTypedSpinBox::validate(QString &Text, int &Pos) const {
    const QValidator::State state = QSpinBox::validate(Text, Pos);
    if (state != QValidator::Invalid || minimum() < 0)
        return state;
    // Digits only, at most nine of them: too large for now, the nearest end once left.
    return spinDigits(*this, Text).isEmpty() ? QValidator::Invalid : QValidator::Intermediate;
}

// Qt calls this when editing ends on text that validate did not find Acceptable. In a box from 0
// to 100, "9999" becomes 100; text without plain digits goes to the base class.
void TTypedSpinBox::fixup(QString &Text) const {
    const QString digits = spinDigits(*this, Text);
    if (digits.isEmpty()) {
        QSpinBox::fixup(Text);
        return;
    }
    Text = textFromValue(std::clamp(digits.toInt(), minimum(), maximum()));
}
