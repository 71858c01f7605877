/*
 * Provides a list whose rows are painted and whose clicks are handled by callbacks of its owner,
 * together with the shared row background and small pictures. The delegate passes painting on to
 * OnDrawItem, and the mouse handlers let QListWidget do its part first, then call OnClickItem or
 * choose the cursor.
 */
#include "sounddialogs/AudioListBox.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 26;

// Hands every row's painting to the list's owner.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent, so Qt deletes the delegate with it and FList stays valid
    // for the delegate's use.
    explicit TOwnerDrawDelegate(TAudioListBox *list) : QStyledItemDelegate(list), FList(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (!FList->OnDrawItem)
            return;
        // The owner may change pen, brush or font freely; restoring the painter keeps that from
        // reaching the next row.
        painter->save();
        FList->OnDrawItem(FList, *painter, index.row(), option.rect,
                          option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {100, kRowHeight};
    }

private:
    TAudioListBox *FList;
};

QImage Canvas() {
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before the pictures are drawn on it.
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

void PaintAudioRow(QPainter &Painter, const QRect &Rect, bool Selected, const QWidget &List,
                   QColor ListColor) {
    // Both branches leave a pen on the painter, so callers draw the row's text after this call.
    if (!Selected) {
        Painter.fillRect(Rect, ListColor);
        Painter.setPen(List.palette().color(QPalette::Text));
        return;
    }
    QLinearGradient gradient(Rect.topLeft(), Rect.bottomLeft());
    const bool white = ListColor == QColor(Qt::white);
    gradient.setColorAt(0, white ? QColor(154, 234, 253) : QColor(255, 232, 144));
    gradient.setColorAt(1, white ? QColor(72, 157, 242) : QColor(245, 160, 80));
    Painter.fillRect(Rect, gradient);
    Painter.setPen(Qt::black);
}

QImage DrawPlayPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 60));
    p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(14, 8), QPointF(3, 14)}));
    return picture;
}

QImage DrawStopPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.fillRect(QRect(3, 3, 10, 10), QColor(200, 40, 40));
    return picture;
}

QImage DrawCutPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
    p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    p.drawLine(QPointF(5.5, 10), QPointF(12, 1));
    p.drawLine(QPointF(10.5, 10), QPointF(4, 1));
    return picture;
}

TAudioListBox::TAudioListBox(QWidget *parent) : QListWidget(parent) {
    // setItemDelegate does not take ownership; the parent passed to the constructor does.
    setItemDelegate(new TOwnerDrawDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking Qt sends move events only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColor(Qt::white);
}

void TAudioListBox::SetItemIndex(int Index) {
    if (Index < 0 || Index >= count()) {
        clearSelection();
        // Clearing the selection leaves the current row in place, and ItemIndex reports the
        // current row, so both are reset.
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(Index);
}

int TAudioListBox::ItemAt(QPoint At) const {
    const QListWidgetItem *item = itemAt(At);
    return item ? row(item) : -1;
}

void TAudioListBox::SetColor(QColor Color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Color);
    setPalette(palette);
    viewport()->update();
}

void TAudioListBox::mouseReleaseEvent(QMouseEvent *event) {
    QListWidget::mouseReleaseEvent(event);
    // A click below the last row is reported too; the owner can tell by ItemAt returning -1.
    if (event->button() == Qt::LeftButton && OnClickItem)
        OnClickItem(this, event->position().toPoint());
}

void TAudioListBox::mouseMoveEvent(QMouseEvent *event) {
    QListWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // The hand appears only over a row: with a viewport 400 wide, at x below 35 or, if the right
    // zone is on, above 316.
    const bool zone = ItemAt(at) >= 0 &&
                      (at.x() < 35 || (HandCursorAtRight && at.x() > viewport()->width() - 84));
    // The viewport covers the list's area, so the cursor is set there and not on the list.
    viewport()->setCursor(zone ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
