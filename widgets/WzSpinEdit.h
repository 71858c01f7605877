#pragma once
// Edit boxes with an up/down button pair that edit a number as text with an optional unit
// suffix ("%", "°", " сек."): whole numbers, decimal numbers, and durations in milliseconds
// shown as [h:][m:]s.fff. Reading `Value` parses the text and may rewrite a text that does not
// parse; no other getter changes anything. User-interface thread only.

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QToolButton;

// The skinned single-line edit with its button pair; the Up and Down keys and the buttons call
// the two step operations.
class TsBaseSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TsBaseSpinEdit(QWidget *parent = nullptr);

    bool EditorEnabled = true; // typing allowed
    // Called instead of stepping when set (the control as argument).
    std::function<void(TsBaseSpinEdit *)> OnUpClick, OnDownClick;

    virtual void UpStep() = 0;
    virtual void DownStep() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The key filter of each kind: true lets the typed character reach the text.
    virtual bool AcceptTypedChar(QChar ch) = 0;
    // Whether the base check lets "-" through.
    virtual bool NegativeAllowed() const = 0;
    // The unit shown after the number, which typed characters never follow.
    virtual QString Unit() const { return {}; }
    bool WholeTextSelected() const;
    bool RefuseMinus() const;
    // Calls the up/down handler if set; false when it did (or the edit is read-only).
    bool MayStep(const std::function<void(TsBaseSpinEdit *)> &handler);
    // Appends the suffix while the user types, with the caret before it.
    void KeepSuffix(const QString &suffix);
    // Shows the typed value within the range, as leaving the box or Enter takes it.
    virtual void ClampShown() = 0;

private:
    QToolButton *mUp;
    QToolButton *mDown;
    bool mKeepingSuffix = false;
};

// Moves the caret of Edit, whose text ends with Unit, before the unit when a character typed
// now would land in or after it: the unit stays last, so the edit shows the number it reads.
void TypeBeforeUnit(QLineEdit *Edit, const QString &Unit);
// Lets every character typed into Edit land before its Unit (TypeBeforeUnit on each key).
void KeepTypingBeforeUnit(QLineEdit *Edit, const QString &Unit);

// A whole-number spin edit's text normalised as the user types it: "°", "%" and blanks removed,
// the integer (-1 when the rest is not one) followed by Suffix, the caret before the suffix;
// nothing for an empty text or a lone "-" (the user is still typing).
struct TSpinText {
    QString Text;
    int Caret = 0;
};
std::optional<TSpinText> NormaliseSpinText(const QString &Text, const QString &Suffix);

class TsWzSpinEdit : public TsBaseSpinEdit {
    Q_OBJECT
public:
    explicit TsWzSpinEdit(QWidget *parent = nullptr);

    int Value();
    void SetValue(int value);
    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    void SetMinValue(int value) { FMinValue = value; }
    void SetMaxValue(int value) { FMaxValue = value; }
    const QString &AddChar() const { return FAddChar; }
    void SetAddChar(const QString &suffix);
    int Increment = 1;
    QString TextTrim() const;
    // Rewrites the typed text in its normal form (NormaliseSpinText with this edit's suffix)
    // without firing a change; false, and nothing changed, while the user is still typing.
    bool NormaliseTypedText();

    void UpStep() override;
    void DownStep() override;

protected:
    bool AcceptTypedChar(QChar ch) override;
    bool NegativeAllowed() const override { return FMinValue < 0 || FMinValue == FMaxValue; }
    QString Unit() const override { return FAddChar; }
    void ClampShown() override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int Clamp(int value) const;
    void ShowValue(int value);

    QString FAddChar;
    int FMinValue = 0;
    int FMaxValue = 0;
    int FLastGoodValue = 0;
};

class TsWzDecimalSpinEdit : public TsBaseSpinEdit {
    Q_OBJECT
public:
    explicit TsWzDecimalSpinEdit(QWidget *parent = nullptr);

    double Value();
    void SetValue(double value);
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMinValue(double value) { FMinValue = value; }
    void SetMaxValue(double value) { FMaxValue = value; }
    int DecimalPlaces() const { return fDecimalPlaces; }
    void SetDecimalPlaces(int places);
    const QString &AddChar() const { return FAddChar; }
    void SetAddChar(const QString &suffix);
    double Increment = 1.0;
    QString TextTrim() const;

    void UpStep() override;
    void DownStep() override;

protected:
    bool AcceptTypedChar(QChar ch) override;
    bool NegativeAllowed() const override { return FMinValue < 0 || FMinValue == FMaxValue; }
    QString Unit() const override { return FAddChar; }
    void ClampShown() override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double Clamp(double value) const;
    bool BoundsInForce() const { return FMinValue != FMaxValue; }

    QString FAddChar;
    double FOldValue = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    int fDecimalPlaces = 2;
    bool NextUpExists = false;
    double NextUpValue = 0;
    bool mWriting = false;
};

class TsDurationSpinEdit : public TsBaseSpinEdit {
    Q_OBJECT
public:
    explicit TsDurationSpinEdit(QWidget *parent = nullptr);

    int64_t Value();
    void SetValue(int64_t ms);
    int64_t MinValue() const { return FMinValue; }
    int64_t MaxValue() const { return FMaxValue; }
    void SetMinValue(int64_t value) { FMinValue = value; }
    void SetMaxValue(int64_t value) { FMaxValue = value; }
    int64_t Increment = 1; // kept for the forms; the steps go by the part under the caret

    // "1:30" -> 90000, "2.5" -> 2500, ":45" -> 45000; empty for "1::2" or "1:".
    static std::optional<int64_t> StrToDuration(const std::string &text);
    // 0 -> "0.0", 61250 -> "1:01.25", 3600000 -> "1:00:00.0".
    static std::string DurationToStr(int64_t ms);
    int GetOptimalWidth();

    void UpStep() override;
    void DownStep() override;

protected:
    bool AcceptTypedChar(QChar ch) override;
    bool NegativeAllowed() const override { return false; }
    void ClampShown() override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int64_t Clamp(int64_t value) const;
    void Step(int direction);

    int64_t FMinValue = 0;
    int64_t FMaxValue = 0;
    int64_t FLastGoodValue = 0;
};
