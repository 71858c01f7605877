/*
 * Paints the rows of the wizard's category and music lists with two item delegates. Both draw the
 * background first, then icons and text read from the model, and share the selection gradient and
 * text colour. Row heights come from sizeHint, and the painting counts on them.
 */
#include "editor/templates/WizardRows.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

namespace {

// Fills a selected row with the gradient; other rows keep the list colour.
void paintBackground(QPainter *Painter, const QStyleOptionViewItem &Option) {
    const QColor base = Option.palette.color(QPalette::Base);
    if (!(Option.state & QStyle::State_Selected)) {
        Painter->fillRect(Option.rect, base);
        return;
    }
    const auto [top, bottom] = WizardSelectionColours(base);
    // The gradient runs from the top to the bottom of this row, so each selected row shows the
    // full range whatever its place in the list.
    QLinearGradient gradient(Option.rect.topLeft(), Option.rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    Painter->fillRect(Option.rect, gradient);
}

// The selection gradient does not come from the palette, so its text colour is fixed too.
QColor textColour(const QStyleOptionViewItem &Option) {
    return Option.state & QStyle::State_Selected ? QColor(Qt::black)
                                                 : Option.palette.color(QPalette::Text);
}

// An option without a widget falls back to the application's style.
QIcon standardIcon(const QStyleOptionViewItem &Option, QStyle::StandardPixmap Which) {
    const QStyle *style = Option.widget ? Option.widget->style() : QApplication::style();
    return style->standardIcon(Which);
}

} // namespace

// A white list gets a blue gradient, any other an orange one. rgb() leaves transparency out of the
// comparison.
std::pair<QColor, QColor> WizardSelectionColours(const QColor &ListColour) {
    if (ListColour.rgb() == QColor(Qt::white).rgb())
        return {QColor(0x9A, 0xEA, 0xFD), QColor(0x48, 0x9D, 0xF2)};
    return {QColor(0xFF, 0xE8, 0x90), QColor(0xF5, 0xA0, 0x50)};
}

// Row 1 is set apart from the first row, and a last row holding "User" from those above it.
// sizeHint and paint both ask here, so the extra height and the line stay together.
bool TWizardCategoryRows::IsSeparated(const QModelIndex &Index) {
    const bool last = Index.row() == Index.model()->rowCount(Index.parent()) - 1;
    return Index.row() == 1 || (last && Index.data(Qt::UserRole).toString() == "User");
}

QSize TWizardCategoryRows::sizeHint(const QStyleOptionViewItem &Option,
                                    const QModelIndex &Index) const {
    return {Option.rect.width(), RowHeight + (IsSeparated(Index) ? SeparatedExtra : 0)};
}

void TWizardCategoryRows::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                const QModelIndex &Index) const {
    Painter->save();
    paintBackground(Painter, Option);
    QRect row = Option.rect;
    if (IsSeparated(Index)) {
        Painter->setPen(Option.palette.color(QPalette::Mid));
        Painter->drawLine(row.topLeft(), row.topRight());
        // Leaves the extra height above the content, so icon and text are centred in the same
        // RowHeight as in other rows.
        row.setTop(row.top() + SeparatedExtra);
    }
    const int icon = 16;
    standardIcon(Option, QStyle::SP_DirIcon)
        .paint(Painter, QRect(row.left() + 4, row.center().y() - icon / 2, icon, icon));
    QFont font = Option.font;
    if (Option.state & QStyle::State_Selected)
        font.setPointSize(10);
    Painter->setFont(font);
    Painter->setPen(textColour(Option));
    Painter->drawText(row.adjusted(icon + 10, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      Index.data(Qt::DisplayRole).toString());
    Painter->restore();
}

// IsPlaying is asked at every paint, so the list has to be repainted when playback starts or
// stops. Without it each row shows the play icon.
TWizardMusicRows::TWizardMusicRows(std::function<bool(int Row)> IsPlaying, QObject *Parent)
    : QStyledItemDelegate(Parent), FIsPlaying(std::move(IsPlaying)) {}

QSize TWizardMusicRows::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &) const {
    return {Option.rect.width(), RowHeight};
}

void TWizardMusicRows::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                             const QModelIndex &Index) const {
    Painter->save();
    paintBackground(Painter, Option);
    const QRect row = Option.rect;
    const bool playing = FIsPlaying && FIsPlaying(Index.row());
    standardIcon(Option, playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay)
        .paint(Painter, QRect(row.left() + 6, row.top() + 3, 22, 22));
    Painter->setFont(Option.font);
    Painter->setPen(textColour(Option));
    // In a row 200 pixels wide at x = 0 the name gets 200 - 35 - 86 = 79 pixels, x 35 to 113. The
    // length follows at 115 to 166 and the icon of a selected row at 175 to 188, so nothing
    // overlaps.
    const QRect name(row.left() + 35, row.top(), row.width() - 35 - 86, row.height());
    Painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                      Option.fontMetrics.elidedText(Index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, name.width()));
    if (Option.state & QStyle::State_Selected)
        standardIcon(Option, QStyle::SP_FileDialogDetailedView)
            .paint(Painter, QRect(row.right() - 24, row.top() + 8, 14, 14));
    // The place for the icon is kept free in unselected rows too, so the length does not shift
    // when the selection changes.
    Painter->drawText(QRect(row.right() - 84, row.top(), 52, row.height()),
                      Qt::AlignVCenter | Qt::AlignRight, Index.data(LengthRole).toString());
    Painter->restore();
}
