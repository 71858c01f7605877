#pragma once
// The program's own colour picker: a hue and saturation field, a lightness bar, HSB, RGB and
// hexadecimal edits, a main and a user palette and a screen eyedropper. Colours are the
// program's colour values (red in the low byte). User-interface thread only.

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

using TColor = uint32_t; // 0x00BBGGRR

inline constexpr int RedOf(TColor c) { return c & 0xFF; }
inline constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
inline constexpr TColor RGBColor(int r, int g, int b) {
    return TColor(r & 0xFF) | TColor(g & 0xFF) << 8 | TColor(b & 0xFF) << 16;
}

// Colour strings are six hexadecimal digits, red first ("FF0000" is red). Reading ignores blanks,
// carriage returns and line feeds and drops a trailing "H"; a text that is not hexadecimal reads
// as black; a shorter text is a number ("FF" is blue).
TColor ColorFromString(std::string_view text);
std::string ColorToString(TColor color);

struct THsv {
    int H = 0;    // whole degrees 0..359
    double S = 0; // 0..1
    double V = 0; // 0..1
};
THsv ColorToHsv(TColor color);
TColor HsvToColor(double h, double s, double v);

// The field's pixel at (x, y) of a width x height field: hue across, saturation and value down.
TColor FieldPixel(int x, int y, int width, int height);

// The lightness bar of a given height runs from white down to the base colour, then to black.
// BarWalk gives a row's unrounded channel values; BarRowColor the colour a click on that row
// picks; BarMarkerRow the first row within 2 of the colour in every channel (0 when none).
struct TBarWalkValue {
    double R, G, B;
};
TBarWalkValue BarWalk(TColor base, int height, int row);
TColor BarRowColor(TColor base, int height, int row);
int BarMarkerRow(TColor color, TColor base, int height);

// The 48 colour strings of the main palette, row by row.
const std::vector<std::string> &DefaultMainColors();

class TFormZelColorDialog;

// A grid of colour cells; a click selects a cell, a double click confirms the dialog.
class TColorPalette : public QWidget {
    Q_OBJECT
public:
    TColorPalette(int columns, int rows, QWidget *parent = nullptr);
    static constexpr int CellSize = 22;

    // Fewer strings than cells leave the rest "FFFFFF".
    void SetColors(const std::vector<std::string> &colors);
    const std::vector<std::string> &Colors() const { return mColors; }
    void SetColorAt(int index, const std::string &color);
    int Selected() const { return mSelected; }
    void SetSelected(int index);
    QPoint CellCentre(int index) const;

signals:
    void cellClicked(int index);
    void cellDoubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int CellAt(QPoint point) const;

    int mColumns, mRows;
    std::vector<std::string> mColors;
    int mSelected = -1;
};

// The hue and saturation field: its picture is drawn once.
class TColorField : public QWidget {
public:
    explicit TColorField(TFormZelColorDialog *form);
    static constexpr int Side = 260;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetFrom(QPoint point);

    TFormZelColorDialog *mForm;
    QImage mPicture;
    bool mDragging = false;
};

// The lightness bar with the marker strip right of it; a press or drag on either picks a row.
class TLightnessBar : public QWidget {
public:
    explicit TLightnessBar(TFormZelColorDialog *form);
    static constexpr int BarWidth = 20, StripWidth = 8, BarHeight = 260;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TFormZelColorDialog *mForm;
    bool mDragging = false;
};

class TFormZelColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormZelColorDialog(QWidget *parent = nullptr);
    ~TFormZelColorDialog() override;

    // Sets the current colour as the palettes, edits and eyedropper do.
    void SetCurrentColor(TColor color);
    TColor CurrentColor() const { return mSwatchColor; }
    THsv Hsv() const { return {mH, mS, mV}; }
    TColor BaseColor() const { return mBase; }
    QPoint CursorPoint() const { return mCursor; }
    int MarkerRow() const { return mMarkerRow; }
    int NextFreeSlot() const { return mNextFree; }

    TColorPalette *MainPal = nullptr;
    TColorPalette *AddPal = nullptr;
    TColorField *ColorPanel = nullptr;
    TLightnessBar *GradPanel = nullptr;
    QLabel *SelectedPanel = nullptr;
    QLineEdit *sHEdit = nullptr, *sSEdit = nullptr, *sVEdit = nullptr;
    QLineEdit *sREdit = nullptr, *sGEdit = nullptr, *sBEdit = nullptr;
    QLineEdit *sEditHex = nullptr;
    QToolButton *sSpeedButton1 = nullptr; // eyedropper
    QPushButton *sBitBtn1 = nullptr;      // OK
    QPushButton *sBitBtn2 = nullptr;      // cancel
    QPushButton *sBitBtn3 = nullptr;      // add to the user palette
    QPushButton *sBitBtn5 = nullptr;      // help
    std::function<void()> OnHelp;

    // Picks a colour from a still picture of the screen; the eyedropper button passes a grab of
    // the monitor that shows the dialog. Returns the picked colour, or nothing on Escape.
    std::optional<TColor> PickFromPicture(const QPixmap &screen);

    // The field and the bar call these.
    void SetFromField(int hue, double saturation);
    void SetFromBar(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void ShowColor(TColor color, bool fromBar, int barRow);
    void DeselectOthers();
    void HsvEdited();
    void RgbEdited();
    void HexEdited();
    void AddToSet();
    void RunEyedropper();
    void ShowSwatch(TColor color);

    int mH = 0;
    double mS = 0, mV = 0;
    TColor mBase = 0x0000FF;
    TColor mSwatchColor = 0;
    QPoint mCursor;
    int mMarkerRow = 0;
    bool mUpdating = false;
    bool mTypingHsv = false, mTypingRgb = false, mTypingHex = false;
    int mNextFree = 0;
};

// The component the user's dialogs run: Execute shows the picker.
class TZelColorDialog {
public:
    enum TOption { cdFullOpen = 1, cdShowHelp = 2 };

    TColor Color = 0;
    std::vector<std::string> CustomColors;
    std::vector<std::string> MainColors; // replaces the main palette when not empty
    unsigned Options = cdFullOpen;
    int HelpContext = 0;
    std::function<void()> OnShow, OnClose;
    std::function<void(int helpContext)> OnHelp;
    QWidget *Parent = nullptr;

    bool Execute();
};
