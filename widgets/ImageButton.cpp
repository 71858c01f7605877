/*
 * Paints a picture button and a three-piece panel, and turns mouse events into clicks. Setters and
 * mouse handlers change fields and ask for a repaint; paintEvent then derives the whole look from
 * those fields. FMoving, FDowning and FDown are separate: pointer over the button, left press held
 * inside it, and the latched state that picks the picture set. A click needs FDowning still set at
 * a left release inside, and it leaves FDown to the owner.
 */
#include "widgets/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

TImageButton::TImageButton(QWidget *parent) : QWidget(parent) {
    resize(32, 32);
    setMouseTracking(true);
}

void TImageButton::SetImage(int set, TState state, const QImage &picture) {
    // Only the lowest bit of set counts, so 2 lands in set 0 and 3 in set 1.
    FImages[set & 1][state] = picture;
    update();
}

void TImageButton::SetText(const QString &text) {
    if (text == FText)
        return;
    FText = text;
    FIsMultiTextMode = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    update();
}

void TImageButton::SetDown(bool value) {
    if (value == FDown)
        return;
    FDown = value;
    update();
}

bool TImageButton::Inside(QPointF point) const {
    return point.x() >= 0 && point.x() <= width() && point.y() >= 0 && point.y() <= height();
}

const QImage &TImageButton::StatePicture() const {
    // A missing state picture falls back to the normal one of the same set, not to the other set.
    // While pressed, the hover picture is left out even when there is no pressed one.
    const QImage(&set)[4] = FImages[FDown ? 1 : 0];
    if (!isEnabled() && !set[stDisabled].isNull())
        return set[stDisabled];
    if (isEnabled() && FDowning && !set[stDown].isNull())
        return set[stDown];
    if (isEnabled() && FMoving && !FDowning && !set[stMove].isNull())
        return set[stMove];
    return set[stNormal];
}

namespace {
// Left wins over right, and anything else is centred. With width 100, item 40 and offset 5 the
// results are 5, 65 and 35.
int AlignedX(Qt::Alignment align, int width, int itemWidth, int offset) {
    if (align & Qt::AlignLeft)
        return offset;
    if (align & Qt::AlignRight)
        return width - itemWidth + offset;
    return (width - itemWidth) / 2 + offset;
}
} // namespace

void TImageButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Placement comes from the normal picture of set 0 whatever state is drawn, so pictures stay
    // put as the state changes.
    const QSize normal = FImages[0][stNormal].size();
    const int x = AlignedX(AlignImages, width(), normal.width(), OffsetImageX);
    const int y = (height() - normal.height()) / 2 + OffsetImageY;
    if (!FBackgroundImage.isNull())
        painter.drawImage(0, 0, FBackgroundImage);
    const QImage &state = StatePicture();
    if (!state.isNull())
        painter.drawImage(x, y, state);
    // Icon and text move by 1 when latched, by 2 when pressed with OffsetTextWithDown, by 3 when
    // both hold.
    const QPoint shift = (FDown ? QPoint(1, 1) : QPoint()) +
                         (FDowning && OffsetTextWithDown ? QPoint(2, 2) : QPoint());
    if (IconRigth.width() > 0)
        painter.drawImage(
            QPoint(width() + OffsetIconRigthX + OffsetImageX - IconRigth.width(),
                   (height() - IconRigth.height()) / 2 + OffsetIconRigthY + OffsetImageY) +
                shift,
            IconRigth);
    if (FText.isEmpty())
        return;
    QString text = FText;
    // The pair goes first; otherwise a CR LF would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), '\n');
    const int flags = (AlignImages & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    const QSize size = painter.fontMetrics().boundingRect(QRect(), flags, text).size();
    const QPoint at(AlignedX(AlignImages, width(), size.width(), FOffsetTextX + OffsetImageX),
                    (height() - size.height()) / 2 + FOffsetTextY + OffsetImageY);
    painter.drawText(QRect(at + shift, size), flags, text);
}

void TImageButton::mousePressEvent(QMouseEvent *event) {
    FDowning = event->buttons() & Qt::LeftButton && Inside(event->position());
    update();
    QWidget::mousePressEvent(event);
}

void TImageButton::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() != Qt::NoButton || event->modifiers() != Qt::NoModifier)
        FDowning = event->buttons() & Qt::LeftButton && Inside(event->position());
    update();
    QWidget::mouseMoveEvent(event);
}

void TImageButton::mouseReleaseEvent(QMouseEvent *event) {
    // Read before FDowning is cleared. The signal goes out last, so its slots see Pressed()
    // already false.
    const bool click = FDowning && event->button() == Qt::LeftButton && Inside(event->position());
    FDowning = false;
    update();
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void TImageButton::enterEvent(QEnterEvent *event) {
    FMoving = true;
    update();
    QWidget::enterEvent(event);
}

void TImageButton::leaveEvent(QEvent *event) {
    FMoving = false;
    update();
    QWidget::leaveEvent(event);
}

TImagePanel::TImagePanel(QWidget *parent) : QWidget(parent) {}

void TImagePanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QImage &l = BackgroundL, &c = BackgroundC, &r = BackgroundR;
    auto draw = [&painter](const QRect &target, const QImage &picture) {
        if (!picture.isNull() && target.width() > 0 && target.height() > 0)
            painter.drawImage(target, picture);
    };
    if (NotStretchCenter) {
        // The middle keeps its size and the ends fill the rest: width 301 with a middle of 100
        // gives 100 on the left and 101 on the right.
        const int m = (width() - c.width()) / 2;
        draw(QRect(m, 0, c.width(), c.height()), c);
        draw(QRect(0, 0, m, l.height()), l);
        draw(QRect(m + c.width(), 0, width() - m - c.width(), r.height()), r);
    } else if (Stretch) {
        draw(QRect(0, 0, l.width(), height()), l);
        draw(QRect(width() - r.width(), 0, r.width(), height()), r);
        draw(QRect(l.width(), 0, width() - r.width() - l.width(), height()), c);
    } else {
        draw(QRect(0, (height() - l.height()) / 2, l.width(), l.height()), l);
        draw(QRect(width() - r.width(), (height() - r.height()) / 2, r.width(), r.height()), r);
        draw(QRect(l.width(), (height() - c.height()) / 2, width() - r.width() - l.width(),
                   c.height()),
             c);
    }
}
