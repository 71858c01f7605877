/*
 * Runs one update check inside a window with two pages, a status page and a page describing the
 * newer version. The help menu's path shows the window first and showEvent starts the download;
 * the automatic path starts it on a hidden window. Both end in ShowResult, which picks the page
 * and keeps the outcome as the tag. A hidden window shows itself only when that outcome is a newer
 * version. FirstActive limits each window to one download, and FIgnoreResult silences an answer
 * that comes after Cancel.
 */
#include "editor/online/FormUpdate.h"

#include "core/AppLog.h"
#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"
#include "editor/online/OnlineStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The change lines come from the download, so plain text makes any markup in them appear as typed.
QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString programVersion() { return QString::fromUtf8(ZelLocalization::sVersion); }

// A blue globe with its meridians and parallels: it reads on the light and the dark look alike.
QPixmap webPicture() {
    constexpr int size = 64;
    QPixmap picture(size, size);
    // A new pixmap has undefined contents, so it must be cleared before the corners around the
    // globe can be transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF globe(3, 3, size - 6, size - 6);
    QRadialGradient sea(globe.center() - QPointF(10, 10), globe.width() * 0.75);
    sea.setColorAt(0, QColor(0x6F, 0xC3, 0xFF));
    sea.setColorAt(1, QColor(0x14, 0x5F, 0xC8));
    painter.setPen(QPen(QColor(0x0E, 0x45, 0x96), 2));
    painter.setBrush(sea);
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    // The globe is 58 wide, so the two ellipses are 29 and 14.5 wide, both at full height.
    for (double share : {0.5, 0.25}) // the meridians, as ellipses narrower towards the rim
        painter.drawEllipse(QRectF(globe.center().x() - globe.width() * share / 2, globe.top(),
                                   globe.width() * share, globe.height()));
    painter.drawLine(QPointF(globe.center().x(), globe.top()),
                     QPointF(globe.center().x(), globe.bottom()));
    // The parallels are drawn across the whole bounding square; the clip cuts them to the disc.
    // The meridians already lie inside it and need none.
    painter.setClipPath([&globe] {
        QPainterPath inside;
        inside.addEllipse(globe);
        return inside;
    }());
    for (double y : {0.25, 0.5, 0.75}) // the parallels
        painter.drawLine(QPointF(globe.left(), globe.top() + globe.height() * y),
                         QPointF(globe.right(), globe.top() + globe.height() * y));
    return picture;
}

} // namespace

// The window keeps its own copy of the environment because an automatic check goes on after the
// function that started it has returned.
TFormUpdate::TFormUpdate(QWidget *Owner, TOnlineEnvironment Environment)
    : QDialog(Owner), FEnvironment(std::move(Environment)) {
    setObjectName(QStringLiteral("FormUpdate"));
    setWindowTitle(QString::fromUtf8(OnlineStrings::sUpdateCaption));
    Pages = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);

    PanelCheck = new QWidget(Pages);
    auto *check = new QVBoxLayout(PanelCheck);
    ImageWeb = new QLabel(PanelCheck);
    ImageWeb->setObjectName(QStringLiteral("ImageWeb"));
    ImageWeb->setPixmap(webPicture());
    ImageWeb->setAlignment(Qt::AlignCenter);
    LabelCheck = plainLabel(QString::fromUtf8(OnlineStrings::sUpdateChecking), PanelCheck);
    LabelCheck->setAlignment(Qt::AlignCenter);
    LabelCheck->setWordWrap(true);
    ButtonCancel = new QPushButton(QString::fromUtf8(OnlineStrings::sCancel), PanelCheck);
    check->addStretch();
    check->addWidget(ImageWeb);
    check->addWidget(LabelCheck);
    check->addStretch();
    check->addWidget(ButtonCancel, 0, Qt::AlignHCenter);

    PanelClient = new QWidget(Pages);
    auto *client = new QVBoxLayout(PanelClient);
    auto *titleRow = new QHBoxLayout;
    LabelTitle = plainLabel(QString::fromUtf8(ZelLocalization::sProductTitle), PanelClient);
    QFont titleFont = LabelTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    LabelVersion = plainLabel(QString(), PanelClient);
    LabelVersion->setFont(titleFont);
    titleRow->setSpacing(8); // the version stands 8 pixels right of the title
    titleRow->addWidget(LabelTitle);
    titleRow->addWidget(LabelVersion);
    titleRow->addStretch();
    client->addLayout(titleRow);
    LabelText = plainLabel(QString::fromUtf8(OnlineStrings::sUpdateAvailable), PanelClient);
    client->addWidget(LabelText);
    // A reference to the pointer is needed so that the loop fills the array itself. The labels
    // stay blank until ShowResult has an answer.
    for (QLabel *&label : Labels) {
        label = plainLabel(QString(), PanelClient);
        label->setWordWrap(true);
        client->addWidget(label);
    }
    client->addStretch();
    auto *buttons = new QHBoxLayout;
    ButtonMiddle = new QPushButton(QString::fromUtf8(OnlineStrings::sUpdateDownload), PanelClient);
    ButtonClose = new QPushButton(QString::fromUtf8(OnlineStrings::sUpdateLater), PanelClient);
    buttons->addStretch();
    buttons->addWidget(ButtonMiddle);
    buttons->addWidget(ButtonClose);
    client->addLayout(buttons);

    Pages->addWidget(PanelCheck);
    Pages->addWidget(PanelClient);
    Pages->setCurrentWidget(PanelCheck);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormUpdate::ButtonCancelClick);
    connect(ButtonMiddle, &QPushButton::clicked, this, &TFormUpdate::ButtonMiddleClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 300);
}

TFormUpdate::~TFormUpdate() = default; // the transfer cancels and joins its worker

void TFormUpdate::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    // When an automatic check finds a newer version, showing its window also comes through here;
    // FirstActive is false by then, so the download is not repeated.
    if (FirstActive)
        StartCheck();
}

void TFormUpdate::StartCheck() {
    if (!FirstActive)
        return;
    FirstActive = false;
    const std::string address = UpdateTextAddress(FEnvironment.Addresses.ProductSite);
    UpdateThread = std::make_unique<platform::http::THttpTransfer>();
    // The callback uses this window, which also owns the transfer: destroying the window cancels
    // the download along with it.
    UpdateThread->Start(OnlineRequest(FEnvironment, address, FEnvironment.MaxUpdateBytes), this,
                        [this](platform::http::TResult result) { ShowResult(result); });
}

// Ends the check on the status page. The cancel button becomes a close button but keeps its
// handler, since there is no longer an answer to drop.
void TFormUpdate::ShowStatus(const char *Text, TOutcome Outcome) {
    LabelCheck->setText(QString::fromUtf8(Text));
    ButtonCancel->setText(QString::fromUtf8(OnlineStrings::sClose));
    Pages->setCurrentWidget(PanelCheck);
    FTag = Outcome;
}

void TFormUpdate::ShowResult(const platform::http::TResult &Result) {
    if (FIgnoreResult)
        return;
    // A body of fewer than four bytes decodes to empty text and counts as failed too, but only a
    // failed transfer has an error to log.
    const QString text = Result.Ok ? DecodeUpdateBody(Result.Body) : QString();
    if (!Result.Ok || text.isEmpty()) {
        if (!Result.Ok)
            AppLog().LogW("Update check: " + Result.Error);
        ShowStatus(OnlineStrings::sUpdateFailed, toFailed);
        return;
    }
    {
        // The date is stored only after a readable answer, so a failed check leaves the old date
        // and the next automatic check is still due. The block ends the key's life before a modal
        // loop may run below.
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            WriteStoredDate(key, "CheckUpdates", FEnvironment.Now());
    }
    const TUpdateAnswer answer = ReadUpdateAnswer(text, programVersion());
    // Also taken when the answer has fewer than three lines or its version cannot be read as a
    // number.
    if (!answer.Newer) {
        ShowStatus(OnlineStrings::sUpdateLatest, toLatest);
        return;
    }
    LabelVersion->setText(answer.Version);
    // All five labels are set each time: with two changes, the first two get a bullet and the
    // other three become blank.
    for (int i = 0; i < 5; ++i)
        Labels[i]->setText(i < answer.Changes.size() ? QStringLiteral("• ") + answer.Changes[i]
                                                     : QString());
    Pages->setCurrentWidget(PanelClient);
    FTag = toNewer;
    // Only the automatic check gets here hidden. Page and tag are set beforehand because this call
    // returns only once the user has closed the window.
    if (!isVisible())
        FEnvironment.ShowModal(*this);
}

void TFormUpdate::ButtonCancelClick() {
    // Set before closing, because reject only hides the window: a later answer with a newer
    // version would find it hidden and show it again.
    FIgnoreResult = true;
    reject();
}

// Leaves the window open, so the change list can still be read after the page was opened.
void TFormUpdate::ButtonMiddleClick() {
    FEnvironment.Open(DownloadPageAddress(FEnvironment.Addresses.ProductSite));
}

bool UpdateCheckAvailable(const TOnlineEnvironment &Environment) {
    return !Environment.Addresses.ProductSite.empty();
}

void StartUpdateCheck(QWidget *Owner, const TOnlineEnvironment &Environment) {
    if (!UpdateCheckAvailable(Environment))
        return;
    platform::settings::TSettingsKey key;
    // Without the key the date of an answer could not be kept and every start would check again.
    if (!OpenProgramSettingsKey(&key))
        return;
    if (!UpdateCheckDue(ReadStoredDate(key, "CheckUpdates"), Environment.Now()))
        return;
    auto *form = new TFormUpdate(Owner, Environment); // lives hidden until its owner goes
    form->StartCheck();
}

int ExecUpdateCheck(QWidget *Owner, const TOnlineEnvironment &Environment) {
    // findChildren returns a finished list, so deleting while walking it is allowed. Deleting a
    // hidden window from the automatic check also cancels its download, so it cannot open a second
    // window during this check.
    if (Owner)
        for (TFormUpdate *old : Owner->findChildren<TFormUpdate *>(Qt::FindDirectChildrenOnly))
            delete old;
    TFormUpdate form(Owner, Environment);
    Environment.ShowModal(form);
    // The tag, not the dialog result, is the outcome; it stays toNone when the user cancels before
    // an answer arrives.
    return form.Tag();
}
