/*
 * Shows a small help dialog with advice on codecs or, after ShowBlackBarsText, on black bars.
 * TInfoLink is a label that behaves like a link: it changes colour under the mouse and emits
 * clicked, and the dialog answers by passing the configured address to the OpenUrl callback. The
 * dialog opens nothing itself.
 */
#include "videomaker/pages/FormInfoCodecs.h"

#include "core/WebLinks.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

const char *const CodecsLink = "Codecs";

// The underline belongs to the font and the hover colour to the style sheet, so SetHot can change
// one without losing the other.
TInfoLink::TInfoLink(const QString &Text, QWidget *Parent) : QLabel(Text, Parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

// An empty sheet removes the override, so the colour falls back to the current palette instead of
// a stored one.
void TInfoLink::SetHot(bool Hot) {
    // Sky blue under the mouse, the look's own colour otherwise.
    setStyleSheet(Hot ? QStringLiteral("color: rgb(166, 202, 240);") : QString());
}

void TInfoLink::enterEvent(QEnterEvent *Event) {
    SetHot(true);
    QLabel::enterEvent(Event);
}

void TInfoLink::leaveEvent(QEvent *Event) {
    SetHot(false);
    QLabel::leaveEvent(Event);
}

// Qt sends the release to the widget that got the press, even with the pointer outside it by then.
// The rect test lets the user cancel a click by dragging off the link. The signal comes last, so
// the label does nothing more after its receivers have run.
void TInfoLink::mouseReleaseEvent(QMouseEvent *Event) {
    QLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        emit clicked();
}

TFormInfoCodecs::TFormInfoCodecs(std::function<void(const std::string &)> OpenUrl, QWidget *Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Информация"));
    setFixedSize(489, 192);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    LabelText = new QLabel(
        QStringLiteral("Если созданный видеофайл не открывается, то, скорее всего, в Вашей "
                       "системе не установлены необходимые кодеки. Установите пакеты кодеков "
                       "Вашего дистрибутива Linux через его менеджер программ или откройте "
                       "файл проигрывателем со встроенными кодеками."),
        this);
    LabelText->setWordWrap(true);
    LabelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LinkDownload = new TInfoLink(QStringLiteral("Скачать кодеки"), this);
    // Starting from the link's own font keeps the underline set in its constructor.
    QFont f = LinkDownload->font();
    f.setPixelSize(19);
    LinkDownload->setFont(f);
    // Without a configured address the link would lead nowhere, so it is hidden.
    LinkDownload->setVisible(!WebLinkAddress(CodecsLink).empty());
    // The callback is captured by value because the parameter ends with the constructor. The
    // address is looked up again at the click.
    connect(LinkDownload, &TInfoLink::clicked, this,
            [OpenUrl] { OpenUrl(WebLinkAddress(CodecsLink)); });
    ButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    // As the default button it also answers Enter.
    ButtonClose->setDefault(true);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(LabelText, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LinkDownload);
    bottom->addStretch();
    bottom->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

// Call this before showing the dialog for the other topic. The change is one way: no method here
// puts the codec text or the link back.
void TFormInfoCodecs::ShowBlackBarsText() {
    LabelText->setText(QStringLiteral(
        "Для того, чтобы избежать черных полос по краям видео, при создании видеофайла "
        "используйте те же пропорции экрана, что и в проекте слайд-шоу. Также рекомендуется "
        "использовать растягивание слайдов по всей ширине экрана."));
    LinkDownload->hide();
}
