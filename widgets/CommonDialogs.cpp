/*
 * Builds five small windows entirely in code: each constructor makes the controls as children of
 * its window, lays them out and connects the buttons. The four dialogs end through done, where 1
 * means accepted and 2 means cancelled by button. A progress job runs from showEvent through
 * TimerEvent into OnProgressEvent, and learns of a cancel only through Stop. The prompt needs
 * Prepare before it is run; its OK then goes through the caller's save handler, which may refuse.
 * An error report is gathered by FactsOf and written by LoadFromException, while the drag picture
 * turns a press anywhere on it into OnDragEnd.
 */
#include "widgets/CommonDialogs.h"

#include "core/QtText.h"
#include "core/WebLinks.h"
#include "core/ZelLocalization.h"
#include "widgets/WindowTitleWidth.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

using namespace ZelLocalization;

namespace {

// The web link's address (the "WebLinks" table of the settings); its button is hidden without one.
void OpenWebLink(std::string_view name) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(WebLinkAddress(name))));
}

// The stretch comes first and takes the spare width, which pushes the buttons to the right edge.
// The row has no parent yet; it belongs to the layout that the caller adds it to.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

// --- progress

TFormProgress::TFormProgress(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ToQ(sProgress_Zagruzka));
    // CustomizeWindowHint drops the default title-bar buttons and only the title is asked for
    // again, so ButtonCancel and Escape are the usual ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    GroupBox = new QGroupBox(ToQ(sProgress_PozhaluystaPodozhdite), this);
    ProgressBar = new QProgressBar(GroupBox);
    ProgressBar->setMinimumWidth(300);
    (new QVBoxLayout(GroupBox))->addWidget(ProgressBar);
    ButtonCancel = new QPushButton(ToQ(sMsgButtonCancel), this);
    ButtonCancel->setDefault(true); // Enter cancels as Escape does
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
    layout->addLayout(ButtonRow({ButtonCancel}));
    TimerEvent.setInterval(100);
    TimerEvent.setSingleShot(false);
    // done only hides the window and sets the result; a job that is still running goes on until it
    // reads Stop, so Stop is set first.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        AskToStop();
        done(2);
    });
    connect(&TimerEvent, &QTimer::timeout, this, [this] {
        // The timer repeats, so it must stop before the job starts: the job lets events run, and a
        // further tick after 100 ms would start it a second time inside itself.
        TimerEvent.stop();
        if (OnProgressEvent)
            OnProgressEvent(this);
    });
}

// Clears what an earlier run left behind (Stop, the bar, the disabled button), so that one window
// can serve several jobs.
void TFormProgress::showEvent(QShowEvent *event) {
    Stop = false;
    ProgressBar->setValue(0);
    ButtonCancel->setEnabled(true);
    QDialog::showEvent(event);
    // The work starts once the window is shown, whether or not it gets the focus: a window
    // manager that leaves it inactive (or none at all) must not hold the work for ever.
    TimerEvent.start();
}

// Only raises the flag for the job to read; disabling the button shows that the request was taken.
// showEvent enables it again.
void TFormProgress::AskToStop() {
    Stop = true;
    ButtonCancel->setEnabled(false);
}

void TFormProgress::closeEvent(QCloseEvent *event) {
    AskToStop(); // the close itself goes ahead
    QDialog::closeEvent(event);
}

// Escape comes here. QDialog's own reject would end with 0 and leave Stop unset, so the job would
// not learn of the cancel. As 2 is neither Accepted nor Rejected, QDialog emits finished but not
// rejected.
void TFormProgress::reject() {
    AskToStop();
    done(2);
}

// --- prompt

TFormInput::TFormInput(QWidget *parent) : QDialog(parent) {
    GroupBox = new QGroupBox(this);
    Edit = new QLineEdit(GroupBox);
    Edit->setMinimumWidth(280);
    (new QVBoxLayout(GroupBox))->addWidget(Edit);
    ButtonOk = new QPushButton(ToQ(sMsgButtonOK), this);
    ButtonOk->setDefault(true);
    ButtonOk->setAutoDefault(true);
    ButtonCancel = new QPushButton(ToQ(sMsgButtonCancel), this);
    // An auto-default button becomes the default one while it has the focus. With that off for
    // Cancel, OK stays the button that Enter presses.
    ButtonCancel->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
    layout->addLayout(ButtonRow({ButtonOk, ButtonCancel}));
    connect(Edit, &QLineEdit::textChanged, this,
            [this](const QString &text) { ButtonOk->setEnabled(!text.trimmed().isEmpty()); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { OkClicked(); });
    // Escape goes through QDialog's own reject and gives 0, so a cancelled prompt may return 0 or
    // 2; callers should test for 1.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// Sets everything a previous use may have changed, the handler included, so a prompt can be used
// again. An empty onSaveEvent accepts any text that is not blank.
void TFormInput::Prepare(const QString &caption, const QString &title, TOnSaveEvent onSaveEvent,
                         const QString &captionOK, const QString &defaultText) {
    setWindowTitle(caption);
    GroupBox->setTitle(title);
    Edit->setText(defaultText);
    // Set here as well as in the textChanged handler, because setText emits nothing when the text
    // stays the same, as with an empty default in a new prompt.
    ButtonOk->setEnabled(!defaultText.trimmed().isEmpty());
    ButtonOk->setText(captionOK);
    ButtonCancel->setText(ToQ(sMsgButtonCancel));
    FOnSaveEvent = std::move(onSaveEvent);
}

// The handler gets the text without outer spaces, and Edit is given the same text first: "  Trip "
// becomes "Trip" in both, so a caller reading Edit afterwards sees what was saved. Without a
// handler Edit keeps the text as typed.
void TFormInput::OkClicked() {
    if (!ButtonOk->isEnabled())
        return;
    if (FOnSaveEvent) {
        const QString text = Edit->text().trimmed();
        Edit->setText(text);
        if (!FOnSaveEvent(this, text))
            return; // stays open
    }
    done(1);
}

// --- error report

TExceptionFacts FactsOf(const std::exception &error) {
    // typeid on the reference gives the class actually thrown, not std::exception, provided the
    // caller caught it by reference. The name is demangled, for instance "St13runtime_error" to
    // "std::runtime_error"; if that fails, the raw name is used. __cxa_demangle allocates with
    // malloc, hence std::free as the deleter. The other facts keep their defaults for the caller
    // to fill.
    TExceptionFacts facts;
    const char *mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    facts.ClassName = status == 0 && name ? name.get() : mangled;
    facts.Message = error.what();
    return facts;
}

TFormException::TFormException(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ApplicationTitle());
    auto *intro = new QLabel(ToQ(sException_VProtsesseRaboty), this);
    intro->setWordWrap(true);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumSize(420, 160);
    ButtonSupport = new QPushButton(ToQ(sException_SluzhbaPodderzhki), this);
    ButtonCancel = new QPushButton(ToQ(sMsgButtonCancel), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(new QLabel(ToQ(sException_SkopiruyteIOtpravte), this));
    layout->addWidget(Memo);
    layout->addLayout(ButtonRow({ButtonSupport, ButtonCancel}));
    ButtonSupport->setVisible(!WebLinkAddress("Support").empty());
    // isVisible would be false for every child until the dialog is shown; isVisibleTo tells
    // whether the button will show along with it, so a hidden button is never made the default.
    ButtonSupport->setDefault(ButtonSupport->isVisibleTo(this));
    connect(ButtonSupport, &QPushButton::clicked, this, [] { OpenWebLink("Support"); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormException::LoadFromException(const TExceptionFacts &facts) noexcept {
    try {
        // Emptied first, so that a failure while the lines are gathered does not leave the
        // previous report to be taken for this one.
        Memo->clear();
        QStringList lines = {QStringLiteral("App: ") + ApplicationTitle(),
                             QStringLiteral("Version: ") + ToQ(sVersion),
                             QStringLiteral("Class: ") + QString::fromStdString(facts.ClassName),
                             QStringLiteral("Message: ") + QString::fromStdString(facts.Message),
                             QStringLiteral("SlidesCount: ") + QString::number(facts.SlidesCount),
                             facts.Playing ? QStringLiteral("Playing: True")
                                           : QStringLiteral("Playing: False")};
        // This dialog may itself be active already; naming it would say nothing about where the
        // failure happened. The focused control below is checked in the same way, by its window.
        if (const QWidget *form = QApplication::activeWindow(); form && form != this)
            lines << QStringLiteral("Form: ") +
                         QString::fromLatin1(form->metaObject()->className());
        if (const QWidget *control = QApplication::focusWidget();
            control && control->window() != this)
            lines << QStringLiteral("Control: ") + control->objectName() + QStringLiteral(" | ") +
                         QString::fromLatin1(control->metaObject()->className());
        if (facts.GpuDescription)
            lines << QString::fromStdString(*facts.GpuDescription);
        Memo->setPlainText(lines.join(QLatin1Char('\n')));
    } catch (...) { // the report of one failure must not cause another
    }
}

// --- about

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent), mBackground(460, 300, QImage::Format_RGB32) {
    setWindowTitle(ToQ(sAbout_Caption));
    // paintEvent draws the background unscaled from the top left corner, so the window must keep
    // exactly the picture's size.
    setFixedSize(mBackground.size());
    QPainter painter(&mBackground);
    // Dark at the top, where the white name and version stand, and almost white at the bottom,
    // behind the labels that keep their normal colour.
    QLinearGradient shade(0, 0, 0, mBackground.height());
    shade.setColorAt(0, QColor(0x1C, 0x4E, 0x8C));
    shade.setColorAt(1, QColor(0xF4, 0xF7, 0xFC));
    painter.fillRect(mBackground.rect(), shade);
    // The painter would otherwise stay active on mBackground until the constructor returns.
    painter.end();

    LabelAppName = new QLabel(ToQ(sProductTitle), this);
    QFont big = LabelAppName->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    LabelAppName->setFont(big);
    LabelAppName->setStyleSheet(QStringLiteral("color: white"));
    LabelVersion = new QLabel(ToQ(sAbout_VersionPrefix) + ToQ(sVersion), this);
    LabelVersion->setStyleSheet(QStringLiteral("color: white"));
    LabelAuthor = new QLabel(ToQ(sAbout_RightsHolder), this);
    QString description = ToQ(sAbout_Description);
    for (std::string_view feature : sAbout_Features)
        description += QLatin1Char('\n') + ToQ(feature);
    auto *text = new QLabel(description, this);
    auto link = [this](std::string_view caption, std::string_view name) {
        const QString address = QString::fromStdString(WebLinkAddress(name));
        // Both texts go into one arg call: with chained calls, a "%2" inside an address such as
        // "a%2Fb" would be taken for the caption's place.
        auto *label =
            new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(address, ToQ(caption)), this);
        label->setOpenExternalLinks(true);
        label->setVisible(!address.isEmpty());
        return label;
    };
    CloseButton = new QPushButton(ToQ(sMsgButtonClose), this);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(2); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelAppName);
    layout->addWidget(LabelVersion);
    layout->addSpacing(16);
    layout->addWidget(text);
    layout->addStretch();
    auto *links = new QHBoxLayout;
    links->addWidget(link(sAbout_SaytProgrammy, "Site"));
    links->addWidget(link(sAbout_TekhnicheskayaPodderzhka, "Support"));
    links->addStretch();
    links->addWidget(CloseButton);
    layout->addLayout(links);
    layout->addWidget(LabelAuthor);
}

void TFormAbout::paintEvent(QPaintEvent *) { QPainter(this).drawImage(0, 0, mBackground); }

// --- drag picture

TDragDropForm::TDragDropForm(QWidget *mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mMainWindow(mainWindow) {
    // The window has no parent, so mainWindow does not delete it; the pointer is kept only to hand
    // the focus back, may be null, and otherwise must stay valid as long as this window.
    setFixedSize(121, 121);
    setWindowOpacity(125 / 255.0);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QLabel **image : {&Image1, &Image2}) {
        *image = new QLabel(this);
        (*image)->setAlignment(Qt::AlignCenter);
        (*image)->installEventFilter(this);
        layout->addWidget(*image);
    }
    // A hidden widget takes no room in the layout, so Image1 gets the whole square.
    Image2->hide();
}

// The mask drops only pixels of exactly (0, 255, 0); a near shade such as (0, 254, 0), or a
// blended edge, stays visible.
void TDragDropForm::SetPictures(const QImage &first, const QImage &second) {
    auto keyed = [](const QImage &picture) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setMask(pixmap.createMaskFromColor(QColor(0, 255, 0)));
        return pixmap;
    };
    Image1->setPixmap(keyed(first));
    Image2->setPixmap(keyed(second));
}

// The window closes before the handler runs, so the handler finds the picture already gone.
void TDragDropForm::EndDrag() {
    close();
    if (OnDragEnd)
        OnDragEnd();
}

bool TDragDropForm::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate && mMainWindow)
        mMainWindow->activateWindow(); // the drag picture never keeps the focus
    if (event->type() == QEvent::MouseButtonPress) {
        EndDrag();
        return true;
    }
    return QWidget::event(event);
}

// The labels cover the window, so presses reach them first. Returning true ends the event here; a
// label that ignored it would pass it on to the window, and event would end the drag a second
// time.
bool TDragDropForm::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == Image1 || watched == Image2) && event->type() == QEvent::MouseButtonPress) {
        EndDrag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
