/*
 * Runs the template copy inside a modal progress window on the user-interface thread.
 * RunTemplateCopyWindow gives TActionsAppData a callback that receives the copy job and opens the
 * window; showing or activating it starts a one-shot timer, and the timeout runs the job. The job
 * moves the progress bar and then ends the dialog as accepted, the one result with which
 * closeEvent lets it close. A failure is kept aside until the window is gone and is then thrown
 * again.
 */
#include "editor/FormCopyToAppData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <exception>

#include "core/AppDataManager.h"
#include "core/ZelLocalization.h"

namespace {

QString toQ(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The header band: the program's title on a blue gradient.
QPixmap headerPicture(int width, int height) {
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x1C, 0x5A, 0xA8));
    gradient.setColorAt(1, QColor(0x3C, 0x9A, 0xE8));
    painter.fillRect(picture.rect(), gradient);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect().adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     toQ(ZelLocalization::sProductTitle));
    return picture;
}

} // namespace

TFormCopyToAppData::TFormCopyToAppData(std::function<void(TFormCopyToAppData &)> Job,
                                       QWidget *Owner)
    : QDialog(Owner), FJob(std::move(Job)) {
    setObjectName("FormCopyToAppData");
    setWindowTitle(toQ(ZelLocalization::sProductTitle));
    // No close button: the window ends with its job.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    ImageTop = new QLabel(this);
    ImageTop->setPixmap(headerPicture(440, 72));
    layout->addWidget(ImageTop);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 0);
    LabelTitle = new QLabel(QStringLiteral("Подготовка к первому запуску"), this);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    LabelTitle->setFont(bold);
    LabelSubTitle = new QLabel(QStringLiteral("Копирование файлов программы..."), this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    body->addWidget(LabelTitle);
    body->addWidget(LabelSubTitle);
    body->addSpacing(8);
    body->addWidget(ProgressBar);
    layout->addLayout(body);
    setFixedWidth(440);
    // The short delay lets the event loop paint the window before the job occupies the thread.
    TimerEvent.setInterval(100);
    TimerEvent.setSingleShot(true);
    connect(&TimerEvent, &QTimer::timeout, this, [this] { TimerEventTimer(); });
}

void TFormCopyToAppData::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    // Set again at each showing, before the queued call below can test it.
    FirstActivate = true;
    ProgressBar->setValue(0);
    // Some window managers never activate a window: the job must still start.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFormCopyToAppData::changeEvent(QEvent *Event) {
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormCopyToAppData::FormActivate() {
    // The queued call from showEvent and a window activation both lead here, in either order. Only
    // the first may start the timer: an activation during the copy would otherwise run the job a
    // second time.
    if (!FirstActivate)
        return;
    FirstActivate = false;
    TimerEvent.start();
}

void TFormCopyToAppData::TimerEventTimer() {
    TimerEvent.stop();
    if (FJob)
        FJob(*this);
}

void TFormCopyToAppData::closeEvent(QCloseEvent *Event) {
    // Until done() sets the accepted result at the end of the job, a close request from the window
    // manager is refused.
    if (result() == QDialog::Accepted)
        Event->accept();
    else
        Event->ignore();
}

void TFormCopyToAppData::keyPressEvent(QKeyEvent *Event) {
    // Escape would reject the window while the copy runs.
    if (Event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(Event);
}

void RunTemplateCopyWindow(const std::string &ProgramFolder) {
    TActionsAppData appData(ProgramFolder);
    // The job runs in a timer slot under form.exec(), and an exception must not unwind through
    // Qt's event loop. It is therefore stored here, and the pointer stays null when the copy
    // succeeds or no window was needed.
    std::exception_ptr failure;
    appData.StartCopyFilesToAppData([&failure](const TActionsAppData::TCopyJob &job) {
        TFormCopyToAppData form([&job, &failure](TFormCopyToAppData &window) {
            try {
                job([&window](int percent) {
                    window.ProgressBar->setValue(percent);
                    // The copy holds the interface thread, so the bar repaints only if events are
                    // handled here. This lets user input in as well, which is why the window has
                    // to refuse closing and Escape by itself.
                    QApplication::processEvents();
                });
            } catch (...) {
                failure = std::current_exception();
            }
            // Also reached after a failure, since the handler above has already taken the
            // exception; without it exec() would not return.
            window.done(QDialog::Accepted);
        });
        form.exec();
    });
    // By now the dialog is destroyed, so the caller may open an error message without the copy
    // window behind it.
    if (failure)
        std::rethrow_exception(failure);
}
