#pragma once
// The wizard's owner-drawn list rows: the template categories (folder picture and name, the
// first row and a last "User" row a little taller under a separator) and the music tracks
// (play or stop mark, file name, cut mark and kept length). A selected row of either list is
// filled with a vertical two-colour gradient.
//
// User-interface thread only.

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

// The selected row's gradient, top and bottom, for a list of this base colour.
std::pair<QColor, QColor> WizardSelectionColours(const QColor &ListColour);

class TWizardCategoryRows : public QStyledItemDelegate {
public:
    static constexpr int RowHeight = 24, SeparatedExtra = 2;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    // Row 1 and a last row named exactly "User" stand apart.
    static bool IsSeparated(const QModelIndex &Index);
};

class TWizardMusicRows : public QStyledItemDelegate {
public:
    // Items carry the file name (display role) and the kept length text (LengthRole).
    static constexpr int LengthRole = Qt::UserRole + 1;
    static constexpr int RowHeight = 28;
    // IsPlaying: whether the preview player plays the row's file for this list.
    TWizardMusicRows(std::function<bool(int Row)> IsPlaying, QObject *Parent);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    const std::function<bool(int Row)> FIsPlaying;
};
