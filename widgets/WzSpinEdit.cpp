/*
 * Edits numbers as text in three kinds of box, where the text itself holds the current number:
 * reading parses it, writing formats it, and a remembered last good number stands in when it does
 * not parse. The base class routes keys: a typed character must pass the kind's filter, then the
 * caret is moved out of the unit, then QLineEdit inserts it. Buttons and arrow keys go through
 * MayStep to SetValue, which clamps. Typing may leave the range; Enter and loss of focus bring the
 * number back.
 */
#include "widgets/WzSpinEdit.h"

#include "engine/base/Numbers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// The text up to the first character that is not in allowed.
QString CutAtForeign(const QString &text, const QString &allowed) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!allowed.contains(text[i]))
            return text.left(i);
    return text;
}

// With separators and the colon in this set, "1.5" reaches the integer parse whole and is refused
// there; without them it would be cut to "1" and taken as a good number.
const QString integerChars = QStringLiteral("+,-.0123456789:");
const QString decimalChars = QStringLiteral("+,-.0123456789");
const QString durationChars = QStringLiteral(",.0123456789:");

bool IsControlChar(QChar ch) { return ch.unicode() < 32; }

QString WithSuffix(const QString &number, const QString &suffix) { return number + suffix; }

} // namespace

TsBaseSpinEdit::TsBaseSpinEdit(QWidget *parent)
    : QLineEdit(parent), mUp(new QToolButton(this)), mDown(new QToolButton(this)) {
    for (QToolButton *button : {mUp, mDown}) {
        // A click on a button must not take the focus: losing it would run ClampShown in the
        // middle of editing.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
    }
    mUp->setArrowType(Qt::UpArrow);
    mDown->setArrowType(Qt::DownArrow);
    mUp->setObjectName(QStringLiteral("UpButton"));
    mDown->setObjectName(QStringLiteral("DownButton"));
    connect(mUp, &QToolButton::clicked, this, [this] { UpStep(); });
    connect(mDown, &QToolButton::clicked, this, [this] { DownStep(); });
}

void TsBaseSpinEdit::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    const int w = std::max(12, height() * 3 / 5);
    const int half = height() / 2;
    mUp->setGeometry(width() - w, 0, w, half);
    mDown->setGeometry(width() - w, half, w, height() - half);
    setTextMargins(0, 0, w, 0);
}

bool TsBaseSpinEdit::WholeTextSelected() const {
    return hasSelectedText() && selectedText().size() == text().size();
}

// A typed character replaces the selection, so a minus may replace the whole text. Otherwise it
// must land at position 0 of a text that has none.
bool TsBaseSpinEdit::RefuseMinus() const {
    if (WholeTextSelected())
        return false;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return start != 0 || text().contains(QLatin1Char('-'));
}

bool TsBaseSpinEdit::MayStep(const std::function<void(TsBaseSpinEdit *)> &handler) {
    if (isReadOnly()) {
        QApplication::beep();
        return false;
    }
    if (handler) {
        handler(this);
        return false;
    }
    return true;
}

void TsBaseSpinEdit::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Up) {
        UpStep();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        DownStep();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter never reaches the text: it takes the value within the range, and the window
        // gets the key (a dialog's OK).
        ClampShown();
        Q_EMIT editingFinished();
        event->ignore();
        return;
    }
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Shortcuts, keys without a single character and most control characters skip the filter, so
    // copying and pasting work as in a plain line edit. Pasted text is not checked here; Value
    // copes with it.
    if (typed.size() != 1 || shortcut ||
        (IsControlChar(typed[0]) && typed[0] != QChar(13) && typed[0] != QChar(8))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!AcceptTypedChar(typed[0]))
        return;
    // This has to come before the insertion: with "50%" and the caret at the end, the caret goes
    // from 3 to 2 and a typed 1 gives "501%".
    if (!IsControlChar(typed[0]))
        TypeBeforeUnit(this, Unit());
    QLineEdit::keyPressEvent(event);
}

// setText fires textChanged, which calls this method again; mKeepingSuffix blocks the nested call.
// Typing 5 over a fully selected "50%" leaves "5", and this makes it "5%" with the caret at 1. An
// empty text stays empty.
void TsBaseSpinEdit::KeepSuffix(const QString &suffix) {
    if (mKeepingSuffix || !hasFocus() || suffix.isEmpty() || text().isEmpty() ||
        text().endsWith(suffix))
        return;
    mKeepingSuffix = true;
    const int caret = cursorPosition();
    setText(text() + suffix);
    setCursorPosition(std::min(caret, static_cast<int>(text().size() - suffix.size())));
    mKeepingSuffix = false;
}

// --- whole numbers

TsWzSpinEdit::TsWzSpinEdit(QWidget *parent) : TsBaseSpinEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { KeepSuffix(FAddChar); });
}

// Equal bounds mean no range at all, and both start at 0, so a new edit takes any number.
int TsWzSpinEdit::Clamp(int value) const {
    if (FMinValue == FMaxValue)
        return value;
    return std::clamp(value, FMinValue, FMaxValue);
}

void TsWzSpinEdit::ShowValue(int value) { setText(WithSuffix(QString::number(value), FAddChar)); }

QString TsWzSpinEdit::TextTrim() const { return CutAtForeign(text(), decimalChars); }

// An empty text, or one that starts with a foreign character, reads as FMinValue. The parse must
// use up the whole prefix: "12 %" gives 12, while "12." or a number too large for int fails, and
// the last good number is clamped, written back and returned. A parsed number is returned
// unclamped, so 150 can be seen in a 0 to 100 box.
int TsWzSpinEdit::Value() {
    if (text().isEmpty())
        return FMinValue;
    const std::string rest = CutAtForeign(text(), integerChars).toStdString();
    if (rest.empty())
        return FMinValue;
    // std::from_chars accepts a leading minus but not a plus.
    const char *begin = rest.data() + (rest[0] == '+' ? 1 : 0);
    int parsed = 0;
    const auto [end, error] = std::from_chars(begin, rest.data() + rest.size(), parsed);
    if (error == std::errc() && end == rest.data() + rest.size() && begin != end) {
        FLastGoodValue = parsed;
        return parsed;
    }
    const int fallback = Clamp(FLastGoodValue);
    ShowValue(fallback);
    return fallback;
}

void TsWzSpinEdit::SetValue(int value) {
    if (value == Value())
        return;
    FLastGoodValue = Clamp(value);
    ShowValue(FLastGoodValue);
}

void TsWzSpinEdit::SetAddChar(const QString &suffix) {
    if (suffix == FAddChar)
        return;
    // The number is shown with ShowValue because SetValue would return early on an unchanged
    // number and leave the old suffix. A suffix of one zero character stands for none.
    const int value = Value();
    FAddChar = suffix == QString(QChar(0)) ? QString() : suffix;
    ShowValue(Clamp(value));
}

void TsWzSpinEdit::UpStep() {
    if (MayStep(OnUpClick))
        SetValue(Value() + Increment);
}

void TsWzSpinEdit::DownStep() {
    if (MayStep(OnDownClick))
        SetValue(Value() - Increment);
}

bool TsWzSpinEdit::AcceptTypedChar(QChar ch) {
    const bool minus = ch == QLatin1Char('-');
    if (!(minus || ch.isDigit() || (IsControlChar(ch) && ch != QChar(13))))
        return false;
    if (minus && RefuseMinus())
        return false;
    if (!EditorEnabled && (!IsControlChar(ch) || ch == QChar(8)))
        return false;
    if (minus && !NegativeAllowed()) {
        QApplication::beep();
        return false;
    }
    return true;
}

void TsWzSpinEdit::ClampShown() {
    const int value = Value();
    // The clamped number has to be passed: SetValue(value) would find 150 already shown and
    // return, leaving it above a maximum of 100.
    if (value != Clamp(value))
        SetValue(Clamp(value));
}

void TsWzSpinEdit::focusOutEvent(QFocusEvent *event) {
    TsBaseSpinEdit::focusOutEvent(event);
    ClampShown();
}

void TsWzSpinEdit::wheelEvent(QWheelEvent *event) {
    // A usual wheel notch is 120 units. The integer division comes first, so 240 gives two
    // increments and a movement below 120 none.
    SetValue(Value() + event->angleDelta().y() / 120 * Increment);
    event->accept();
}

// --- decimal numbers

TsWzDecimalSpinEdit::TsWzDecimalSpinEdit(QWidget *parent) : TsBaseSpinEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!mWriting)
            NextUpExists = false;
        KeepSuffix(FAddChar);
    });
}

double TsWzDecimalSpinEdit::Clamp(double value) const {
    if (!BoundsInForce())
        return value;
    return std::clamp(value, FMinValue, FMaxValue);
}

QString TsWzDecimalSpinEdit::TextTrim() const { return CutAtForeign(text(), decimalChars); }

// Unlike the whole-number edit this does not rewrite the text: an empty or unreadable one yields
// the last number read, clamped. Comma and point both become the point std::from_chars needs, so
// "1,5" gives 1.5, while "1.5.2" falls back.
double TsWzDecimalSpinEdit::Value() {
    const double fallback = Clamp(FOldValue);
    const QString rest = CutAtForeign(text(), decimalChars);
    if (rest.isEmpty())
        return fallback;
    std::string number;
    for (QChar ch : rest) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            number += '.';
        else
            number += static_cast<char>(ch.unicode());
    }
    const char *begin = number.data() + (number[0] == '+' ? 1 : 0);
    double parsed = 0;
    const auto [end, error] = std::from_chars(begin, number.data() + number.size(), parsed);
    if (error != std::errc() || end != number.data() + number.size() || begin == end)
        return fallback;
    FOldValue = parsed;
    return parsed;
}

void TsWzDecimalSpinEdit::SetValue(double value) {
    NextUpExists = false;
    mWriting = true;
    setText(WithSuffix(QString::number(Clamp(value), 'f', std::max(0, fDecimalPlaces)), FAddChar));
    mWriting = false;
}

void TsWzDecimalSpinEdit::SetDecimalPlaces(int places) {
    if (places == fDecimalPlaces)
        return;
    // The text is the store, so digits rounded away here do not come back when the places are
    // raised again.
    const double value = Value();
    fDecimalPlaces = places;
    SetValue(value);
}

void TsWzDecimalSpinEdit::SetAddChar(const QString &suffix) {
    if (suffix == FAddChar)
        return;
    const double value = Value();
    FAddChar = suffix == QString(QChar(0)) ? QString() : suffix;
    SetValue(value);
}

void TsWzDecimalSpinEdit::UpStep() {
    if (!MayStep(OnUpClick))
        return;
    const bool back = NextUpExists;
    const double remembered = NextUpValue;
    SetValue(back ? remembered : Value() + Increment);
    NextUpExists = false;
}

void TsWzDecimalSpinEdit::DownStep() {
    if (!MayStep(OnDownClick))
        return;
    const double value = Value();
    // Remembers a number the lower bound cuts short. With a minimum of 0 and an Increment of 1, a
    // step down from 0.7 shows 0, and the next step up returns to 0.7 instead of 1.
    const bool remember = BoundsInForce() && value - Increment < FMinValue && value != FMinValue;
    SetValue(value - Increment);
    // Set only after SetValue, which clears NextUpExists.
    if (remember) {
        NextUpExists = true;
        NextUpValue = value;
    }
}

bool TsWzDecimalSpinEdit::AcceptTypedChar(QChar ch) {
    const bool minus = ch == QLatin1Char('-');
    const bool separator = ch == QLatin1Char('.') || ch == QLatin1Char(',');
    if (!(minus || separator || ch.isDigit() || (IsControlChar(ch) && ch != QChar(13))))
        return false;
    if (separator) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        // A separator is refused with no decimal places, when the text has one already, or before
        // a sign, because "1.5.2" and ".-5" would not parse.
        const QString after = text().mid(start);
        if (fDecimalPlaces <= 0 || text().contains(QLatin1Char('.')) ||
            text().contains(QLatin1Char(',')) || after.contains(QLatin1Char('+')) ||
            after.contains(QLatin1Char('-')))
            return false;
    }
    if (minus && (RefuseMinus() || !NegativeAllowed()))
        return false;
    if (!EditorEnabled && (!IsControlChar(ch) || ch == QChar(8)))
        return false;
    return true;
}

void TsWzDecimalSpinEdit::ClampShown() {
    const double value = Value();
    if (value != Clamp(value))
        SetValue(value);
}

void TsWzDecimalSpinEdit::focusOutEvent(QFocusEvent *event) {
    TsBaseSpinEdit::focusOutEvent(event);
    ClampShown();
}

void TsWzDecimalSpinEdit::wheelEvent(QWheelEvent *event) {
    SetValue(Value() + event->angleDelta().y() / 120 * Increment);
    event->accept();
}

// --- durations

TsDurationSpinEdit::TsDurationSpinEdit(QWidget *parent) : TsBaseSpinEdit(parent) {}

namespace {

std::optional<double> ParseNumber(const std::string &text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Minutes and hours count only as whole numbers: "1.5:30" gives 30000, the 1.5 being taken as 0.
int64_t WholeOrZero(const std::string &part) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size() ? value : 0;
}

} // namespace

// Scans from the right, so parts[0] is the seconds however many colons there are. "1:02.5" gives
// the parts "02.5" and "1", thus 2500 + 60000 = 62500. Parts beyond the hours are ignored, and an
// empty text gives 0.
std::optional<int64_t> TsDurationSpinEdit::StrToDuration(const std::string &text) {
    std::vector<std::string> parts; // seconds first
    std::string current;
    for (size_t i = text.size(); i-- > 0;) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
            current.insert(current.begin(), ch);
        else if (ch == '.' || ch == ',')
            current.insert(current.begin(), '.');
        else if (ch == ':') {
            if (current.empty())
                return std::nullopt;
            parts.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        parts.push_back(current);
    int64_t ms = 0;
    const int64_t scale[] = {60000, 3600000};
    for (size_t i = 0; i < parts.size() && i < 3; ++i) {
        std::string part = parts[i];
        if (part == ".")
            part.assign(1, '0');
        else if (part[0] == '.')
            part = "0" + part;
        if (i == 0)
            ms += Round64(ParseNumber(part).value_or(0) * 1000);
        else
            ms += WholeOrZero(part) * scale[i - 1];
    }
    return ms;
}

std::string TsDurationSpinEdit::DurationToStr(int64_t ms) {
    if (ms < 0)
        return std::string("-").append(DurationToStr(-ms));
    std::string text;
    int64_t rest = ms;
    const bool hours = rest >= 3600000;
    if (hours) {
        text += std::to_string(rest / 3600000) + ":";
        rest %= 3600000;
    }
    // Once hours are shown the minutes are too, even at 0. 3661050 leaves 61050 after the hour,
    // then 1050 after the minute, and ends as "1:01:01.05".
    const bool minutes = rest > 59999 || hours;
    if (minutes) {
        const int64_t m = rest / 60000;
        // Appended piece by piece: a literal added before a temporary string makes GCC 12 warn
        // of an overlapping copy that cannot happen.
        if (hours && m < 10)
            text += '0';
        text += std::to_string(m);
        text += ':';
        rest %= 60000;
    }
    const int64_t s = rest / 1000;
    if (minutes && s < 10)
        text += '0';
    text += std::to_string(s);
    const int64_t m = rest % 1000;
    // Adding 1000 and dropping the first digit keeps the leading zeros: 50 gives "050". Zeros at
    // the end then go, leaving "05", but one digit stays for 0.
    std::string fraction = std::to_string(1000 + m).substr(1);
    if (m % 100 == 0)
        fraction.resize(1);
    else if (m % 10 == 0)
        fraction.resize(2);
    return text + "." + fraction;
}

int64_t TsDurationSpinEdit::Clamp(int64_t value) const {
    if (FMinValue == FMaxValue)
        return value;
    return std::clamp(value, FMinValue, FMaxValue);
}

int64_t TsDurationSpinEdit::Value() {
    if (text().isEmpty())
        return FMinValue;
    const std::optional<int64_t> parsed =
        StrToDuration(CutAtForeign(text(), durationChars).toStdString());
    if (parsed) {
        FLastGoodValue = *parsed;
        return *parsed;
    }
    const int64_t fallback = Clamp(FLastGoodValue);
    setText(QString::fromStdString(DurationToStr(fallback)));
    return fallback;
}

void TsDurationSpinEdit::SetValue(int64_t ms) {
    // The text is compared too, so "90" is rewritten as "1:30.0" when 90000 is set.
    if (ms == Value() && text() == QString::fromStdString(DurationToStr(ms)))
        return;
    FLastGoodValue = Clamp(ms);
    setText(QString::fromStdString(DurationToStr(FLastGoodValue)));
}

int TsDurationSpinEdit::GetOptimalWidth() {
    return fontMetrics().horizontalAdvance(QString::fromStdString(DurationToStr(Value()))) + 26;
}

// The colons to the right of the caret or selection pick the step: none gives half a second, one a
// minute, more an hour. The caret then keeps its distance from the end of the text. In "9:59.5"
// with the caret after the 9, a step up gives "10:59.5", and 7 + 1 - 6 puts the caret at 2, still
// behind the minutes.
void TsDurationSpinEdit::Step(int direction) {
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const int oldLength = static_cast<int>(text().size());
    const int colons = std::min<int>(
        2, static_cast<int>(text().mid(selStart + selLength).count(QLatin1Char(':'))));
    const int64_t steps[] = {500, 60000, 3600000};
    SetValue(Value() + direction * steps[colons]);
    const int newLength = static_cast<int>(text().size());
    setCursorPosition(std::max(0, newLength + selStart + selLength - oldLength));
    const int optimal = GetOptimalWidth();
    if (width() >= optimal)
        return;
    // A right-aligned box grows to the left: x 100 and width 60 with an optimal width of 70 moves
    // x to 90.
    if (alignment() & Qt::AlignRight)
        setGeometry(geometry().right() + 1 - optimal, y(), optimal, height());
    else
        resize(optimal, height());
}

void TsDurationSpinEdit::UpStep() {
    if (MayStep(OnUpClick))
        Step(+1);
}

void TsDurationSpinEdit::DownStep() {
    if (MayStep(OnDownClick))
        Step(-1);
}

bool TsDurationSpinEdit::AcceptTypedChar(QChar ch) {
    return ch.isDigit() || durationChars.contains(ch) || (IsControlChar(ch) && ch != QChar(13));
}

void TsDurationSpinEdit::ClampShown() {
    const int64_t value = Value();
    if (value != Clamp(value))
        SetValue(Clamp(value));
}

void TsDurationSpinEdit::focusOutEvent(QFocusEvent *event) {
    TsBaseSpinEdit::focusOutEvent(event);
    ClampShown();
}

void TsDurationSpinEdit::wheelEvent(QWheelEvent *event) {
    const int steps = event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i)
        Step(steps > 0 ? +1 : -1);
    event->accept();
}

void TypeBeforeUnit(QLineEdit *Edit, const QString &Unit) {
    const QString text = Edit->text();
    if (Unit.isEmpty() || !text.endsWith(Unit))
        return;
    const int unitStart = int(text.size() - Unit.size());
    const int start = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();
    // A selection that starts at the unit is dropped, since typing would replace the unit; one
    // that starts before it stays and is replaced.
    if (start > unitStart || (start == unitStart && Edit->hasSelectedText()))
        Edit->setCursorPosition(unitStart);
}

namespace {

// The edit is the filter's parent and deletes it. The filter sees a key before the edit does,
// moves the caret, and returns false so that the edit still inserts the character.
class TUnitKeeper : public QObject {
public:
    TUnitKeeper(QLineEdit *Edit, QString Unit) : QObject(Edit), mUnit(std::move(Unit)) {
        Edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override {
        if (Event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(Event)->text();
            if (typed.size() == 1 && typed[0].isPrint())
                TypeBeforeUnit(static_cast<QLineEdit *>(Watched), mUnit);
        }
        return false;
    }

private:
    QString mUnit;
};

} // namespace

void KeepTypingBeforeUnit(QLineEdit *Edit, const QString &Unit) { new TUnitKeeper(Edit, Unit); }

std::optional<TSpinText> NormaliseSpinText(const QString &Text, const QString &Suffix) {
    QString bare = Text;
    bare.remove(QChar(0x00B0)).remove('%');
    bare.remove(' ');
    bare = bare.trimmed();
    if (bare.isEmpty() || bare == "-")
        return std::nullopt;
    // A rest such as "5-" becomes -1. With the suffix "°", "045 °" is stripped to "045" and
    // returned as "45°" with the caret at 2.
    bool ok = false;
    const int value = bare.toInt(&ok);
    const QString number = QString::number(ok ? value : -1);
    return TSpinText{number + Suffix, int(number.size())};
}

bool TsWzSpinEdit::NormaliseTypedText() {
    const auto normal = NormaliseSpinText(text(), FAddChar);
    if (!normal)
        return false;
    // An already normal text is not touched, so its caret stays. Blocked signals keep KeepSuffix
    // from running; the new text carries the suffix already.
    if (normal->Text != text()) {
        const QSignalBlocker block(this);
        setText(normal->Text);
        setCursorPosition(normal->Caret);
    }
    return true;
}
