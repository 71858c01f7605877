/*
 * Fills a combo box with font families and paints its items itself, both in the open list and in
 * the closed box. Loading the families sorts the scalable ones into three name lists, and these
 * lists later decide the face and the sample of each item. The item delegate and the box's own
 * paint event both end in the same drawing routine, so the two views agree. The second control
 * paints a plain figure fitted to its size and passes mouse presses to a callback.
 */
#include "widgets/FontsBox.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

bool Holds(const std::vector<std::string> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void AddOnce(std::vector<std::string> &list, const std::string &name) {
    if (!Holds(list, name))
        list.push_back(name);
}

// Hands each list row back to the box for drawing. The box is also its parent, so it owns the
// delegate.
class TFontsBoxDelegate : public QStyledItemDelegate {
public:
    explicit TFontsBoxDelegate(TFontsBox *box) : QStyledItemDelegate(box), mBox(box) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        mBox->DrawItem(*painter, option.rect, index.row(),
                       option.state.testFlag(QStyle::State_Selected), false);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The width is the base delegate's; the height is fixed, whatever the font.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TFontsBox::ItemHeight};
    }

private:
    TFontsBox *mBox;
};

} // namespace

std::vector<TFontFamily> SystemFontFamilies() {
    std::vector<TFontFamily> families;
    for (const QString &family : QFontDatabase::families()) {
        const auto systems = QFontDatabase::writingSystems(family);
        // Symbol and dingbat fonts name no language: Qt lists them under "other" and, as they
        // map the Latin letters to their pictures, under Latin too.
        const bool symbol =
            systems.contains(QFontDatabase::Symbol) || systems.contains(QFontDatabase::Other);
        families.push_back({family.toStdString(), QFontDatabase::isScalable(family),
                            systems.contains(QFontDatabase::Latin), symbol,
                            systems.contains(QFontDatabase::Cyrillic)});
    }
    return families;
}

TFontsBox::TFontsBox(QWidget *parent)
    : QComboBox(parent), SelectedColor(palette().color(QPalette::Highlight)),
      SelectedFontColor(palette().color(QPalette::HighlightedText)) {
    setItemDelegate(new TFontsBoxDelegate(this));
}

void TFontsBox::UpdateFonts() { UpdateFonts(SystemFontFamilies()); }

// The three lists are emptied together with the items, so they describe just the families now
// loaded. A family that does not scale is still added as an item but enters no list, so it is
// drawn in the box's font without a sample.
void TFontsBox::UpdateFonts(const std::vector<TFontFamily> &families) {
    clear();
    FAnsiFonts.clear();
    FSymbolsFonts.clear();
    FRussiansFonts.clear();
    for (const TFontFamily &family : families) {
        addItem(QString::fromStdString(family.Name));
        if (!family.Scalable)
            continue;
        if (family.Western)
            AddOnce(FAnsiFonts, family.Name);
        if (family.Symbol)
            AddOnce(FSymbolsFonts, family.Name);
        if (family.Cyrillic)
            AddOnce(FRussiansFonts, family.Name);
    }
    // Without an exact "Arial" the search gives -1, which leaves nothing selected.
    setCurrentIndex(findText(QStringLiteral("Arial"), Qt::MatchExactly));
}

TFontsBox::TItemLook TFontsBox::ItemLook(const QString &name) const {
    const std::string key = name.toStdString();
    TItemLook look;
    // A symbol font's own face would draw its name as pictures.
    look.NameInOwnFace = Holds(FAnsiFonts, key) && !Holds(FSymbolsFonts, key);
    if (Holds(FSymbolsFonts, key))
        look.Sample = QStringLiteral("Abcd");
    // Tested last, so a family that is both symbol and Cyrillic shows the Russian sample instead
    // of "Abcd".
    if (ShowRussiansCaption && Holds(FRussiansFonts, key))
        look.Sample = QStringLiteral("Русский");
    return look;
}

void TFontsBox::DrawItem(QPainter &painter, const QRect &rect, int index, bool selected,
                         bool editPart) const {
    // The closed box passes its current index, which is -1 while nothing is selected.
    if (index < 0 || index >= count())
        return;
    const QString name = itemText(index);
    const TItemLook look = ItemLook(name);
    painter.save();
    painter.fillRect(rect, selected ? SelectedColor : palette().color(QPalette::Base));
    painter.setPen(!isEnabled() ? palette().color(QPalette::Disabled, QPalette::Text)
                   : selected   ? SelectedFontColor
                                : palette().color(QPalette::Text));
    // Made even when the name keeps the box's font, because the sample is drawn in the family's
    // face.
    QFont ownFace = font();
    ownFace.setFamily(name);
    painter.setFont(look.NameInOwnFace ? ownFace : font());
    const QFontMetrics metrics = painter.fontMetrics();
    // The whole-pixel width rounds a fractional advance down, and the eliding then cut a name
    // that has the room: the width is rounded up.
    const int advance = int(std::ceil(QFontMetricsF(painter.font()).horizontalAdvance(name)));
    // The name gets its own width plus one pixel, but leaves out the 4 pixels of left margin. In a
    // row 120 wide an advance of 60 gives 61, and one of 150 is held to 116 and cut with an
    // ellipsis.
    const int nameWidth = std::min(advance + 1, rect.width() - 4);
    const QRect nameRect(4, rect.top(), std::max(nameWidth, 0), rect.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
    // QRect::right() is the last pixel inside, hence the +1. In a row from 0 to 119 with a name
    // width of 61, the name ends at 64, and the sample takes 69 to 119 with a gap of 4 between
    // them.
    const QRect sampleRect(nameRect.right() + 1 + 4, rect.top(),
                           rect.right() - nameRect.right() - 4, rect.height());
    if (!editPart && !look.Sample.isEmpty() && sampleRect.width() > 4) {
        painter.setFont(ownFace);
        painter.drawText(
            sampleRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(look.Sample, Qt::ElideRight, sampleRect.width()));
    }
    painter.restore();
}

// The style draws the frame and the arrow with the text emptied; the current item is then painted
// over the edit field, in the selected colours while the box has the focus and without its sample.
void TFontsBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect edit =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, edit, currentIndex(), hasFocus(), true);
}

// --- shape

TWZShape::TWZShape(QWidget *parent) : QWidget(parent) { resize(65, 65); }

void TWZShape::SetShape(TShapeType value) {
    FShape = value;
    update();
}
void TWZShape::SetBrush(const QBrush &value) {
    FBrush = value;
    update();
}

// An outline is centred on its path, so the box moves in by half the pen. A 65 x 65 control with a
// pen of 3 gives 63 x 63 at (1, 1). For the square kinds the shorter side wins: 100 x 60 with a
// pen of 1 gives 60 x 60 at (20, 0).
QRect TWZShape::FigureRect(TShapeType shape, int width, int height, int penWidth) {
    int x = penWidth / 2, y = penWidth / 2;
    int w = width - penWidth + 1, h = height - penWidth + 1;
    // Without a pen the +1 above would make the box one pixel larger than the control.
    if (penWidth == 0) {
        --w;
        --h;
    }
    const int side = std::min(w, h);
    if (shape == stSquare || shape == stRoundSquare || shape == stCircle) {
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    return {x, y, w, h};
}

void TWZShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QPen pen = FPen;
    QBrush brush = FBrush;
    if (!isEnabled()) { // a disabled swatch is grey whatever its colour
        pen.setColor(palette().color(QPalette::Disabled, QPalette::Mid));
        brush.setColor(palette().color(QPalette::Disabled, QPalette::Button));
    }
    // Qt draws a pen of width 0 as a one-pixel line, so no outline has to be asked for explicitly.
    painter.setPen(pen.width() == 0 ? QPen(Qt::NoPen) : pen);
    painter.setBrush(brush);
    // The box's right and bottom edges lie outside the figure, as the original drawing has it.
    const QRect box = FigureRect(FShape, width(), height(), pen.width());
    const QRect figure(box.topLeft(), box.size() - QSize(1, 1));
    // The first division is a whole-number one: a side of 65 gives 16, then a corner radius of 8.
    const double corner = std::min(box.width(), box.height()) / 4 / 2.0;
    switch (FShape) {
    case stRectangle:
    case stSquare:
        painter.drawRect(figure);
        break;
    case stRoundRect:
    case stRoundSquare:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(figure, corner, corner);
        break;
    case stEllipse:
    case stCircle:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(figure);
        break;
    }
}

// The event is not examined, so a press of any mouse button calls the handler.
void TWZShape::mousePressEvent(QMouseEvent *) {
    if (OnMouseDown)
        OnMouseDown(this);
}
