/*
 * Draws a strip over its sibling widgets wherever the Area callback says: Place asks for the
 * rectangle anew, and the event filter calls it when a watched widget moves, resizes, shows or
 * gets a layout request.
 */
#include "widgets/skins/PageSelectBar.h"

#include <QEvent>
#include <QPixmap>

#include "widgets/skins/SkinLooks.h"

TPageSelectBar::TPageSelectBar(const char *Name, QWidget *Parent, std::function<QRect()> Area,
                               std::initializer_list<QWidget *> Watched)
    : QLabel(Parent), FArea(std::move(Area)) {
    setObjectName(QString::fromLatin1(Name));
    setScaledContents(true);
    // Designed in the light look; the dark look's row swaps the picture.
    setPixmap(QPixmap::fromImage(SkinDataPicture("ImageSelectPage1")));
    // The raised strip must let clicks through to the widgets it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *widget : Watched)
        widget->installEventFilter(this);
    Place();
}

void TPageSelectBar::Place() {
    // Without a callback the area is empty, so the strip hides.
    const QRect area = FArea ? FArea() : QRect();
    setVisible(!area.isEmpty());
    if (area.isEmpty())
        return;
    setGeometry(area);
    raise();
}

bool TPageSelectBar::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        Place();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}
