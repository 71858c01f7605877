#pragma once
// Boxes the user types a number into: an editable list of numbers (a frame rate, a sample rate,
// an audio bitrate) and a spin box. User-interface thread only.

#include <QSpinBox>

class QComboBox;

// Makes Box take typed digits (and a decimal point when Decimal) and complete nothing: a typed
// "29" stays 29, not the listed "29.97". When the user leaves the box or presses Enter, a typed
// number beyond the numbers listed is shown as the nearest end of the list, before the box's own
// editingFinished handlers connected later read it.
void MakeTypedNumberBox(QComboBox *Box, bool Decimal);

// A spin box that takes a typed number beyond its range and shows the nearest end of the range
// when the user leaves it or presses Enter; a plain one refuses the key, so that "9999" typed
// into a box up to 100 read 99.
class TTypedSpinBox : public QSpinBox {
public:
    explicit TTypedSpinBox(QWidget *Parent = nullptr);

protected:
    QValidator::State validate(QString &Text, int &Pos) const override;
    void fixup(QString &Text) const override;
};
