#include "widgets/ColorGlyph.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>

#include "core/ZelFormUtils.h"

void DrawColorGlyph(QAbstractButton *Glyph, TColor Color, int Size) {
    if (Glyph == nullptr || Size < 4)
        return;
    QPixmap glyph(Size, Size);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(QColor(Qt::black));
    painter.setBrush(QColor(RedOf(Color), GreenOf(Color), BlueOf(Color)));
    // The outline covers pixels 1 .. Size - 3, as a rectangle to (Size - 2, Size - 2) does.
    painter.drawRect(1, 1, Size - 4, Size - 4);
    painter.end();
    Glyph->setIcon(QIcon(glyph));
    Glyph->setIconSize(QSize(Size, Size));
}

bool ExecuteWithCustomColors(TZelColorDialog &Dialog) {
    LoadCustomColors("Colors", Dialog.CustomColors);
    const bool picked = Dialog.Execute();
    // Colours added to the palette stay, whichever button closed the dialog.
    SaveCustomColors("Colors", Dialog.CustomColors);
    return picked;
}
