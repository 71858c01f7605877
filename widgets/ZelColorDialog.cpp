/*
 * Lets the user choose a colour by palette cell, field, bar, typed numbers or a pixel of the
 * screen. Input goes to the form, which works out the other values and writes them to its
 * controls; the field and the bar read their state back from the form when they paint. The form
 * keeps hue, saturation, base colour and marker row beside the swatch colour, since a black or
 * grey cannot give them back. Flags keep a refresh from overwriting the edits being typed into.
 * The component at the end runs the form and takes over its result.
 */
#include "widgets/ZelColorDialog.h"

#include "core/QtText.h"
#include "core/ZelLocalization.h"
#include "engine/base/Numbers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

using namespace ZelLocalization;

namespace {

QColor ToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

int Channel(double value) { return std::clamp(Round(value), 0, 255); }

// Fades from near white towards the base in the upper rows, then to black, by repeated
// subtraction. With height 10, half is 5 and there are 4 upper rows; a base channel of 155 steps
// by 20 through 235, 215, 195, 175, then by 175 / 5 = 35 through 140, 105, 70, 35, 0, -35. The
// base need not be met exactly, and the end may fall below 0, so whoever turns a row into a colour
// clamps it.
std::vector<TBarWalkValue> BarWalkRows(TColor base, int height) {
    const double half = std::max(height / 2, 1);
    const int upperRows = (height - 1) / 2;
    std::array<double, 3> value = {255, 255, 255};
    const std::array<int, 3> baseChannels = {RedOf(base), GreenOf(base), BlueOf(base)};
    std::array<double, 3> lowerStep = {255 / half, 255 / half, 255 / half};
    std::vector<TBarWalkValue> rows;
    rows.reserve(std::max(height, 0));
    for (int row = 0; row < height; ++row) {
        if (row == upperRows) // the lower part walks from the last upper row toward black
            for (int c = 0; c < 3; ++c)
                lowerStep[c] = Round(value[c]) / half;
        for (int c = 0; c < 3; ++c)
            value[c] -= row < upperRows ? (255 - baseChannels[c]) / half : lowerStep[c];
        rows.push_back({value[0], value[1], value[2]});
    }
    return rows;
}

// The upper walk stops just short of the base, so values near the ends are snapped. With height
// 256 and base FF0000, green ends at 255 - 127 * 255 / 128, about 2, and becomes 0, which gives
// the pure red.
TColor WalkColor(const TBarWalkValue &value, bool upperPart) {
    auto channel = [upperPart](double v) {
        int c = Channel(v);
        if (upperPart && c < 3)
            return 0;
        if (upperPart && c > 253)
            return 255;
        return c;
    };
    return RGBColor(channel(value.R), channel(value.G), channel(value.B));
}

// A pipette drawn here: a slanted tube with a bulb at its upper right end.
QImage EyedropperPicture() {
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 13.5), QPointF(10, 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.drawEllipse(QPointF(11.5, 4.5), 3, 3);
    return picture;
}

} // namespace

// Anything that is not a hex number of one to eight digits gives 0, black. Blanks, line breaks and
// one closing H are dropped first. Short texts fill from the right: "80" is a blue of 128; of
// eight digits the first two are ignored.
TColor ColorFromString(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n')
            digits += c;
    if (!digits.empty() && (digits.back() == 'H' || digits.back() == 'h'))
        digits.pop_back();
    if (digits.empty() || digits.size() > 8)
        return 0;
    uint32_t number = 0;
    for (char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : c >= 'A' && c <= 'F'                      ? c - 'A' + 10
                          : c >= 'a' && c <= 'f'                      ? c - 'a' + 10
                                                                      : -1;
        if (digit < 0)
            return 0;
        number = number << 4 | uint32_t(digit);
    }
    // The text is red first; the colour value keeps red in the low byte.
    return RGBColor(int(number >> 16 & 0xFF), int(number >> 8 & 0xFF), int(number & 0xFF));
}

// Upper case matters: the form compares palette texts with "FFFFFF" letter by letter.
std::string ColorToString(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
    return text;
}

// H is in whole degrees from 0 to 359, S and V run from 0 to 1. Greys return early, as they have
// no hue and delta would be 0. For FF0080 the red branch gives 60 * (0 - 128) / 255, about -30,
// which becomes 330.
THsv ColorToHsv(TColor color) {
    const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    const int largest = std::max({r, g, b}), smallest = std::min({r, g, b});
    THsv hsv;
    hsv.V = largest / 255.0;
    hsv.S = largest == 0 ? 0 : double(largest - smallest) / largest;
    if (largest == smallest)
        return hsv;
    const double delta = largest - smallest;
    double hue = 0;
    if (r == largest)
        hue = 60 * (g - b) / delta;
    else if (g == largest)
        hue = 60 * (2 + (b - r) / delta);
    else
        hue = 60 * (4 + (r - g) / delta);
    hsv.H = Round(hue);
    if (hsv.H < 0)
        hsv.H += 360;
    return hsv;
}

// Takes H in degrees, S and V from 0 to 1. In each sixth of the circle one channel is largest (w),
// one smallest (p) and one moves between them (t rising, q falling). H 40 with S and V at 1 lies
// in sector 0 with f = 2/3, so t is 170 and the colour 255, 170, 0.
TColor HsvToColor(double h, double s, double v) {
    if (h == 360)
        h = 0;
    const double v255 = v * 255;
    if (s == 0) {
        const int grey = Channel(v255);
        return RGBColor(grey, grey, grey);
    }
    const int sector = std::clamp(static_cast<int>(std::floor(h / 60)), 0, 5);
    const double f = h / 60 - sector;
    const double p = std::clamp(v255 * (1 - s), 0.0, 255.0);
    const double q = std::clamp(v255 * (1 - s * f), 0.0, 255.0);
    const double t = std::clamp(v255 * (1 - s * (1 - f)), 0.0, 255.0);
    const double w = std::clamp(v255, 0.0, 255.0);
    const std::array<std::array<double, 3>, 6> channels = {
        {{w, t, p}, {q, w, p}, {p, w, t}, {p, q, w}, {t, p, w}, {w, p, q}}};
    const auto &c = channels[sector];
    return RGBColor(Channel(c[0]), Channel(c[1]), Channel(c[2]));
}

// Hue runs along x and saturation falls from 1 at the top, while the brightness drops to about two
// thirds at the bottom. That dimming is only for show: a click takes hue and saturation from the
// point, not this pixel's colour.
TColor FieldPixel(int x, int y, int width, int height) {
    return HsvToColor(x * 360.0 / width, 1 - double(y) / height, 1 - y / (3.0 * height));
}

// Throws std::out_of_range for a row outside the bar, where BarRowColor clamps it.
TBarWalkValue BarWalk(TColor base, int height, int row) {
    return BarWalkRows(base, height).at(row);
}

TColor BarRowColor(TColor base, int height, int row) {
    const auto rows = BarWalkRows(base, height);
    row = std::clamp(row, 0, height - 1);
    return WalkColor(rows[row], row < (height - 1) / 2);
}

// The walk has fractional steps, so a row counts once each channel is less than 2 away, and the
// topmost such row wins. A colour that is nowhere on the walk gives 0, the same as a match in the
// top row.
int BarMarkerRow(TColor color, TColor base, int height) {
    const auto rows = BarWalkRows(base, height);
    for (int row = 0; row < height; ++row) {
        const auto &v = rows[row];
        if (std::abs(v.R - RedOf(color)) < 2 && std::abs(v.G - GreenOf(color)) < 2 &&
            std::abs(v.B - BlueOf(color)) < 2)
            return row;
    }
    return 0;
}

// 48 texts in the RRGGBB form for the 8 by 6 main palette, row by row.
const std::vector<std::string> &DefaultMainColors() {
    static const std::vector<std::string> colors = {
        "8080FF", "80FFFF", "80FF80", "80FF00", "FFFF80", "FF8000", "C080FF", "FF80FF",
        "0000FF", "00FFFF", "00FF80", "40FF00", "FFFF00", "C08000", "C08080", "FF00FF",
        "404080", "4080FF", "00FF00", "808000", "804000", "FF8080", "400080", "8000FF",
        "000080", "0080FF", "008000", "408000", "FF0000", "A00000", "800080", "FF0080",
        "000040", "004080", "004000", "004040", "800000", "400000", "400040", "800040",
        "000000", "008080", "408080", "808080", "808040", "C0C0C0", "400040", "FFFFFF"};
    return colors;
}

// --- palette

TColorPalette::TColorPalette(int columns, int rows, QWidget *parent)
    : QWidget(parent), mColumns(columns), mRows(rows),
      mColors(size_t(columns * rows), std::string("FFFFFF")) {
    setFixedSize(columns * CellSize, rows * CellSize);
    setFocusPolicy(Qt::StrongFocus);
}

// The number of cells stays as constructed: surplus texts are dropped and missing ones become
// white.
void TColorPalette::SetColors(const std::vector<std::string> &colors) {
    for (size_t i = 0; i < mColors.size(); ++i)
        mColors[i] = i < colors.size() ? colors[i] : std::string("FFFFFF");
    update();
}

void TColorPalette::SetColorAt(int index, const std::string &color) {
    mColors.at(size_t(index)) = color;
    update();
}

void TColorPalette::SetSelected(int index) {
    mSelected = index;
    update();
}

QPoint TColorPalette::CellCentre(int index) const {
    return {index % mColumns * CellSize + CellSize / 2, index / mColumns * CellSize + CellSize / 2};
}

int TColorPalette::CellAt(QPoint point) const {
    const int column = point.x() / CellSize, row = point.y() / CellSize;
    // The signs are checked on the point itself, since -1 / CellSize is 0 and would pass for the
    // first column.
    if (point.x() < 0 || point.y() < 0 || column >= mColumns || row >= mRows)
        return -1;
    return row * mColumns + column;
}

void TColorPalette::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    for (int i = 0; i < int(mColors.size()); ++i) {
        const QRect cell(i % mColumns * CellSize, i / mColumns * CellSize, CellSize, CellSize);
        painter.fillRect(cell.adjusted(3, 3, -3, -3), ToQColor(ColorFromString(mColors[i])));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(3, 3, -4, -4));
        if (i == mSelected) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
}

void TColorPalette::mousePressEvent(QMouseEvent *event) {
    const int cell = CellAt(event->position().toPoint());
    if (cell >= 0)
        emit cellClicked(cell);
}

void TColorPalette::mouseDoubleClickEvent(QMouseEvent *event) {
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    emit cellClicked(cell); // a double click selects before it confirms
    emit cellDoubleClicked();
}

// --- field

TColorField::TColorField(TFormZelColorDialog *form)
    : QWidget(form), mForm(form), mPicture(Side, Side, QImage::Format_RGB32) {
    setFixedSize(Side, Side);
    setFocusPolicy(Qt::ClickFocus);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            mPicture.setPixelColor(x, y, ToQColor(FieldPixel(x, y, Side, Side)));
}

void TColorField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(0, 0, mPicture);
    // The ring is hidden while the button is down and comes back with the update in
    // mouseReleaseEvent.
    if (mDragging)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QPointF(mForm->CursorPoint()), 5, 5);
}

void TColorField::SetFrom(QPoint point) {
    // The mouse cannot leave the field while dragging; points outside are pulled back in.
    const int x = std::clamp(point.x(), 0, Side - 1), y = std::clamp(point.y(), 0, Side - 1);
    // The same mapping of hue and saturation as in FieldPixel. The lowest row gives 1 / Side, so
    // the field never passes a saturation of 0.
    mForm->SetFromField(Round(x * 360.0 / Side), 1 - double(y) / Side);
}

void TColorField::mousePressEvent(QMouseEvent *event) {
    setFocus();
    mDragging = true;
    SetFrom(event->position().toPoint());
    update();
}

void TColorField::mouseMoveEvent(QMouseEvent *event) {
    if (mDragging)
        SetFrom(event->position().toPoint());
}

void TColorField::mouseReleaseEvent(QMouseEvent *) {
    mDragging = false;
    update();
}

// --- bar

TLightnessBar::TLightnessBar(TFormZelColorDialog *form) : QWidget(form), mForm(form) {
    setFixedSize(BarWidth + StripWidth, BarHeight);
    setFocusPolicy(Qt::ClickFocus);
}

void TLightnessBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const auto rows = BarWalkRows(mForm->BaseColor(), BarHeight);
    for (int y = 0; y < BarHeight; ++y) {
        const auto &v = rows[y];
        // Painted straight from the walk, without WalkColor's snapping, so a picked channel can
        // differ by up to 2 from the painted row.
        painter.fillRect(0, y, BarWidth, 1, QColor(Channel(v.R), Channel(v.G), Channel(v.B)));
    }
    const int y = mForm->MarkerRow();
    const QPointF marker[3] = {
        {BarWidth + 1.0, double(y)}, {BarWidth + 7.0, y - 3.0}, {BarWidth + 7.0, y + 3.0}};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawPolygon(marker, 3);
}

void TLightnessBar::mousePressEvent(QMouseEvent *event) {
    setFocus();
    mDragging = true;
    mForm->SetFromBar(std::clamp(event->position().toPoint().y(), 0, BarHeight - 1));
}

void TLightnessBar::mouseMoveEvent(QMouseEvent *event) {
    if (mDragging) // the cursor is held to the strip: one row less than the bar
        mForm->SetFromBar(std::clamp(event->position().toPoint().y(), 0, BarHeight - 2));
}

void TLightnessBar::mouseReleaseEvent(QMouseEvent *) { mDragging = false; }

// --- eyedropper

namespace {

// Shows a still picture of the screen and takes the pixel the user clicks. Its preview label
// follows the colour under the mouse, which needs mouse tracking because no button is held.
// Closing the window without a click leaves Picked empty.
class TEyedropperWindow : public QDialog {
public:
    TEyedropperWindow(const QPixmap &screen, QRect swatchOnScreen)
        : mPicture(screen.toImage()), mScale(screen.devicePixelRatio()) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setCursor(Qt::CrossCursor);
        setMouseTracking(true);
        mPreview = new QLabel(this);
        mPreview->setFrameStyle(QFrame::Box | QFrame::Plain);
        mPreview->setAutoFillBackground(true);
        // The swatch position is global, the label's is relative to the window, so the screen's
        // origin is subtracted: global x 2000 on a screen starting at 1920 becomes 80.
        mPreview->setGeometry(
            QRect(swatchOnScreen.topLeft() - screenOrigin(), swatchOnScreen.size()));
    }
    std::optional<TColor> Picked;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.drawImage(rect(), mPicture);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        QPalette colours = mPreview->palette();
        colours.setColor(QPalette::Window, ToQColor(ColorAt(event->position().toPoint())));
        mPreview->setPalette(colours);
    }
    void mousePressEvent(QMouseEvent *event) override {
        Picked = ColorAt(event->position().toPoint());
        accept();
    }

private:
    QPoint screenOrigin() const {
        const QScreen *s = screen();
        return s ? s->geometry().topLeft() : QPoint();
    }
    TColor ColorAt(QPoint point) const {
        // Mouse positions are logical, the picture is in device pixels: at a ratio of 1.5 the
        // point 100 reads pixel 150.
        const QPoint pixel(int(point.x() * mScale), int(point.y() * mScale));
        if (!mPicture.rect().contains(pixel))
            return 0;
        const QColor c = mPicture.pixelColor(pixel);
        return RGBColor(c.red(), c.green(), c.blue());
    }

    QImage mPicture;
    double mScale;
    QLabel *mPreview;
};

} // namespace

// --- form

TFormZelColorDialog::TFormZelColorDialog(QWidget *parent) : QDialog(parent) {
    // SetCurrentColor writes to the edits and panels, so they have to exist first.
    BuildForm();
    SetCurrentColor(0xFFFFFF);
}

TFormZelColorDialog::~TFormZelColorDialog() = default;

void TFormZelColorDialog::BuildForm() {
    setWindowTitle(ToQ(sColorDialogTitle));
    setFixedSize(545, 360);
    auto label = [this](const QString &text, int x, int y) {
        auto *l = new QLabel(text, this);
        l->move(x, y);
        return l;
    };
    label(ToQ(sColorMainColors), 8, 6);
    MainPal = new TColorPalette(8, 6, this);
    MainPal->move(8, 24);
    MainPal->SetColors(DefaultMainColors());
    label(ToQ(sColorAdditionalColors), 8, 162);
    // Two rows of eight make 16 slots; AddToSet counts on this with its last index 15.
    AddPal = new TColorPalette(8, 2, this);
    AddPal->move(8, 180);
    sBitBtn3 = new QPushButton(ToQ(sColorAddToSet), this);
    sBitBtn3->setGeometry(8, 230, 176, 26);

    ColorPanel = new TColorField(this);
    ColorPanel->move(200, 8);
    GradPanel = new TLightnessBar(this);
    GradPanel->move(466, 8);

    SelectedPanel = new QLabel(this);
    SelectedPanel->setGeometry(8, 262, 119, 69);
    SelectedPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    SelectedPanel->setAutoFillBackground(true);
    sSpeedButton1 = new QToolButton(this);
    sSpeedButton1->setIcon(QIcon(QPixmap::fromImage(EyedropperPicture())));
    sSpeedButton1->setToolTip(ToQ(sColorEyedropperHint));
    sSpeedButton1->setGeometry(134, 262, 50, 26);

    // The validator only limits the text to three digits; the range is applied to the number when
    // it is used and, on leaving the edit, to the text.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
    // x: the label's left edge; labelWidth: room for the label before the edit.
    auto edit = [&](const QString &caption, const QString &unit, int x, int labelWidth, int y) {
        label(caption, x, y + 4);
        auto *e = new QLineEdit(this);
        e->setGeometry(x + labelWidth, y, 40, 22);
        e->setMaxLength(3);
        e->setValidator(digits);
        if (!unit.isEmpty())
            label(unit, x + labelWidth + 44, y + 4);
        return e;
    };
    const int top = 274, row = 26;
    sHEdit = edit(QStringLiteral("H :"), QStringLiteral("o"), 200, 28, top);
    sSEdit = edit(QStringLiteral("S :"), QStringLiteral("%"), 200, 28, top + row);
    // Labelled B, but this is the V of HSV; the blue channel is sBEdit.
    sVEdit = edit(QStringLiteral("B :"), QStringLiteral("%"), 200, 28, top + 2 * row);
    sREdit = edit(ToQ(sColorRed), {}, 300, 64, top);
    sGEdit = edit(ToQ(sColorGreen), {}, 300, 64, top + row);
    sBEdit = edit(ToQ(sColorBlue), {}, 300, 64, top + 2 * row);
    label(ToQ(sColorHex), 134, 292);
    sEditHex = new QLineEdit(this);
    // Six digits in the desktop's font, up to the gap before the "H :" label.
    const int hexWidth = sEditHex->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDD")) + 12;
    sEditHex->setGeometry(134, 309, std::clamp(hexWidth, 50, 62), 22);
    sEditHex->setMaxLength(6);
    sEditHex->installEventFilter(this);

    sBitBtn1 = new QPushButton(ToQ(sColorOK), this);
    sBitBtn1->setDefault(true);
    sBitBtn2 = new QPushButton(ToQ(sMsgButtonCancel), this);
    sBitBtn5 = new QPushButton(QStringLiteral("&Help"), this);
    sBitBtn1->setGeometry(420, 274, 110, 26);
    sBitBtn2->setGeometry(420, 304, 110, 26);
    sBitBtn5->setGeometry(420, 334, 110, 26);
    sBitBtn5->hide();

    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(sBitBtn5, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp();
    });
    connect(sBitBtn3, &QPushButton::clicked, this, [this] { AddToSet(); });
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { RunEyedropper(); });
    for (TColorPalette *pal : {MainPal, AddPal}) {
        connect(pal, &TColorPalette::cellDoubleClicked, sBitBtn1, &QPushButton::click);
        connect(pal, &TColorPalette::cellClicked, this, [this, pal](int index) {
            const std::string &color = pal->Colors()[size_t(index)];
            if (pal == AddPal && color == "FFFFFF")
                return; // an empty slot
            // The mark is set before the colour: DeselectOthers, reached through SetCurrentColor,
            // then finds the cell equal to the swatch and keeps it, but drops a differing mark in
            // the other palette.
            pal->SetSelected(index);
            SetCurrentColor(ColorFromString(color));
            // ShowColor moves the field's cursor without repainting the field, so that is done
            // here.
            ColorPanel->update();
        });
    }
    for (QLineEdit *e : {sHEdit, sSEdit, sVEdit}) {
        // textEdited fires for typing but not for setText, so the form's own writes into the edits
        // do not come back as input.
        connect(e, &QLineEdit::textEdited, this, [this] { HsvEdited(); });
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            const int limit = e == sHEdit ? 359 : 100;
            // An empty edit becomes 0 and a hue of 400 becomes 359. The colour needs no refresh,
            // as HsvEdited has used the same limits.
            e->setText(QString::number(std::clamp(e->text().toInt(), 0, limit)));
        });
    }
    for (QLineEdit *e : {sREdit, sGEdit, sBEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this] { RgbEdited(); });
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(QString::number(std::clamp(e->text().toInt(), 0, 255))); });
    }
    connect(sEditHex, &QLineEdit::textEdited, this, [this] { HexEdited(); });
}

// Returning true swallows a key, false hands it to the edit. Enter and Escape go through so that
// the dialog can confirm or cancel. A typed "a" is swallowed and "A" inserted in its place; other
// printable characters that are no hex digits are dropped.
bool TFormZelColorDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched != sEditHex || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
        return false;
    if (key->key() == Qt::Key_Backspace)
        return true;
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint())
        return false; // arrows, Delete and the like are not characters
    const QChar c = text[0].toUpper();
    if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
        return true;
    if (text[0] != c) { // the edit shows upper case
        sEditHex->insert(QString(c));
        HexEdited();
        return true;
    }
    return false;
}

void TFormZelColorDialog::ShowSwatch(TColor color) {
    mSwatchColor = color;
    QPalette colours = SelectedPanel->palette();
    colours.setColor(QPalette::Window, ToQColor(color));
    SelectedPanel->setPalette(colours);
}

void TFormZelColorDialog::SetCurrentColor(TColor color) { ShowColor(color, false, 0); }

// A colour taken from the bar leaves mH, mS and mBase as they are: near white or black it could no
// longer tell its hue, and the bar would change under the mouse. Any other colour sets them anew;
// 800000, for example, gets the base FF0000, and the lower part of the bar then fades from that
// through the colour to black.
void TFormZelColorDialog::ShowColor(TColor color, bool fromBar, int barRow) {
    const int h = TLightnessBar::BarHeight, half = h / 2;
    mUpdating = true;
    ShowSwatch(color);
    if (!fromBar) {
        const THsv hsv = ColorToHsv(color);
        mH = hsv.H;
        mS = hsv.S;
        mV = hsv.V;
        mBase = HsvToColor(mH, mS, 1);
    }
    // The group being typed into is left alone, otherwise a half-typed number would be rewritten
    // under the caret.
    if (!mTypingHsv) {
        sHEdit->setText(QString::number(mH));
        // Upper rows mix white into the base, so the shown saturation grows down to mS: with h 200
        // and mS 0.8, row 49 gives 80 * 2 / 200 * 50 = 40. Lower rows fade to black and set the
        // brightness: row 150 gives 1 - 50 / 100, shown as 50.
        if (fromBar && barRow < half) {
            sSEdit->setText(QString::number(Round(mS * 100 * 2 / h * (barRow + 1))));
        } else if (fromBar) {
            sVEdit->setText(
                QString::number(Round((1 - std::abs(half - barRow) / double(half)) * 100)));
        } else {
            sSEdit->setText(QString::number(Round(mS * 100)));
            sVEdit->setText(QString::number(Round(mV * 100)));
        }
    }
    if (!mTypingRgb) {
        sREdit->setText(QString::number(RedOf(color)));
        sGEdit->setText(QString::number(GreenOf(color)));
        sBEdit->setText(QString::number(BlueOf(color)));
    }
    if (!mTypingHex)
        sEditHex->setText(QString::fromStdString(ColorToString(color)));
    if (!fromBar)
        mCursor = QPoint(TColorField::Side * mH / 360, Round((1 - mS) * TColorField::Side));
    mMarkerRow = BarMarkerRow(mSwatchColor, mBase, h);
    GradPanel->update();
    DeselectOthers();
    mUpdating = false;
}

// A mark holds only while its cell has the swatch's colour, so mSwatchColor must be set before the
// call. An additional slot that loses its mark becomes the next one to fill: select slot 3, change
// the colour, and AddToSet overwrites slot 3.
void TFormZelColorDialog::DeselectOthers() {
    for (TColorPalette *pal : {MainPal, AddPal}) {
        const int selected = pal->Selected();
        if (selected < 0 || ColorFromString(pal->Colors()[size_t(selected)]) == mSwatchColor)
            continue;
        pal->SetSelected(-1);
        if (pal == AddPal)
            mNextFree = selected;
    }
}

// Keeps the marker row and changes the base under it; the new colour is the one the marker now
// points at. ShowColor would work the hue out of that colour again and lose it with the marker on
// a black row. mBase must be set before BarRowColor, and ShowSwatch must run before
// DeselectOthers, which reads the swatch colour.
void TFormZelColorDialog::SetFromField(int hue, double saturation) {
    const int h = TLightnessBar::BarHeight, half = h / 2;
    mUpdating = true;
    mH = hue;
    mS = saturation;
    mBase = HsvToColor(hue, saturation, 1);
    sHEdit->setText(QString::number(hue));
    sSEdit->setText(QString::number(Round(saturation * 100)));
    sVEdit->setText(QString::number(
        mMarkerRow < half ? 100 : Round((1 - std::abs(half - mMarkerRow) / double(half)) * 100)));
    GradPanel->update();
    const TColor color = BarRowColor(mBase, h, mMarkerRow);
    sREdit->setText(QString::number(RedOf(color)));
    sGEdit->setText(QString::number(GreenOf(color)));
    sBEdit->setText(QString::number(BlueOf(color)));
    sEditHex->setText(QString::fromStdString(ColorToString(color)));
    ShowSwatch(color);
    mCursor = QPoint(TColorField::Side * hue / 360, Round((1 - saturation) * TColorField::Side));
    DeselectOthers();
    ColorPanel->update();
    mUpdating = false;
}

void TFormZelColorDialog::SetFromBar(int row) {
    mMarkerRow = row;
    ShowColor(BarRowColor(mBase, TLightnessBar::BarHeight, row), true, row);
}

namespace {
// RAII for the flag that says which edit group the user is typing into.
struct TTyping {
    explicit TTyping(bool &flag) : mFlag(flag) { mFlag = true; }
    ~TTyping() { mFlag = false; }
    bool &mFlag;
};
} // namespace

void TFormZelColorDialog::HsvEdited() {
    if (mUpdating)
        return;
    // The flag stays set to the end of the method, so ShowColor leaves these three edits alone.
    // ShowColor works the hue out of the colour again: with S at 0 the colour is grey, and the
    // typed hue survives only as text.
    TTyping typing(mTypingHsv);
    const int h = std::clamp(sHEdit->text().toInt(), 0, 359);
    const int s = std::clamp(sSEdit->text().toInt(), 0, 100);
    const int b = std::clamp(sVEdit->text().toInt(), 0, 100);
    SetCurrentColor(HsvToColor(h, s / 100.0, b / 100.0));
    MainPal->SetSelected(-1);
    ColorPanel->update();
}

void TFormZelColorDialog::RgbEdited() {
    if (mUpdating)
        return;
    TTyping typing(mTypingRgb);
    auto channel = [](QLineEdit *e) { return std::clamp(e->text().toInt(), 0, 255); };
    SetCurrentColor(RGBColor(channel(sREdit), channel(sGEdit), channel(sBEdit)));
    MainPal->SetSelected(-1);
    ColorPanel->update();
}

void TFormZelColorDialog::HexEdited() {
    if (mUpdating)
        return;
    TTyping typing(mTypingHex);
    SetCurrentColor(ColorFromString(sEditHex->text().remove(QLatin1Char(' ')).toStdString()));
    MainPal->SetSelected(-1);
    ColorPanel->update();
}

void TFormZelColorDialog::AddToSet() {
    const std::string text = sEditHex->text().toStdString();
    // A marked slot is overwritten in place. Otherwise the slots fill in order, and mNextFree
    // stops at 15, so further colours replace the last one. A stored white later reads as an empty
    // slot.
    if (AddPal->Selected() >= 0) {
        AddPal->SetColorAt(AddPal->Selected(), text);
        return;
    }
    AddPal->SetColorAt(mNextFree, text);
    mNextFree = std::min(mNextFree + 1, 15);
}

std::optional<TColor> TFormZelColorDialog::PickFromPicture(const QPixmap &screen) {
    const QRect swatch(SelectedPanel->mapToGlobal(QPoint()), SelectedPanel->size());
    TEyedropperWindow window(screen, swatch);
    window.setWindowModality(Qt::ApplicationModal);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
    return window.Picked;
}

void TFormZelColorDialog::RunEyedropper() {
    QScreen *monitor = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!monitor)
        return;
    const QRect area = monitor->geometry();
    // The picture is grabbed before the eyedropper window opens, so it still shows the desktop
    // with this dialog on it.
    const auto picked =
        PickFromPicture(monitor->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
    if (picked) {
        SetCurrentColor(*picked);
        ColorPanel->update();
    }
}

// --- component

bool TZelColorDialog::Execute() {
    TFormZelColorDialog form(Parent);
    if (!CustomColors.empty())
        form.AddPal->SetColors(CustomColors);
    if (!MainColors.empty())
        form.MainPal->SetColors(MainColors);
    form.sBitBtn5->setVisible((Options & cdShowHelp) != 0);
    form.OnHelp = [this] {
        if (OnHelp)
            OnHelp(HelpContext);
    };
    form.SetCurrentColor(Color);
    if (OnShow)
        OnShow();
    const bool confirmed = form.exec() == QDialog::Accepted;
    // The additional colours are kept even after Cancel, while Color changes only on OK. OnClose
    // runs in between: it sees the new CustomColors but still the old Color.
    CustomColors = form.AddPal->Colors();
    if (OnClose)
        OnClose();
    if (confirmed)
        Color = form.CurrentColor();
    return confirmed;
}
