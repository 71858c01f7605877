#pragma once
// The rows of the galleries' folder lists: 26 pixels high, the selected one on a vertical
// gradient (blue on a white list, amber on a dark one) in black, each with the folder picture at
// x = 8 and the name after it, cut with an ellipsis.
// User-interface thread only.

#include <QStyledItemDelegate>

class TFolderRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
