/*
 * Paints one folder row in three layers: background, folder picture, then the name cut to the room
 * left. Everything is placed from the row's rectangle, and the colours come from the palette and
 * the selection state, so the delegate keeps no state.
 */
#include "widgets/FolderRowDelegate.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include <algorithm>

QSize TFolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return {100, 26};
}

void TFolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    const QRect r = option.rect;
    const QColor listColor = option.palette.color(QPalette::Base);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        const bool white = listColor == QColor(Qt::white);
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, white ? QColor(154, 234, 253) : QColor(255, 232, 144));
        gradient.setColorAt(1, white ? QColor(72, 157, 242) : QColor(245, 160, 80));
        painter->fillRect(r, gradient);
    } else {
        painter->fillRect(r, listColor);
    }
    const QPixmap folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16);
    // The pixmap counts device pixels: 32 of them at a ratio of 2 take 16 units in the row.
    const int pictureWidth = int(folder.width() / std::max(1.0, folder.devicePixelRatio()));
    painter->drawPixmap(r.left() + 8, r.top() + (r.height() - pictureWidth) / 2, folder);
    QFont font = option.font;
    font.setPointSize(10);
    painter->setFont(font);
    painter->setPen(selected ? QColor(Qt::black) : option.palette.color(QPalette::Text));
    // With a 16-unit picture the text begins at 32, leaving 8 on each side of the picture; the
    // width shrinks by the same 32, so the text ends at the row's right edge.
    const QRect textRect(r.left() + pictureWidth + 16, r.top(), r.width() - pictureWidth - 16,
                         r.height());
    const QString text =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}
