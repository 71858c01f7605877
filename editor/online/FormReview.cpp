/*
 * Builds two modal windows, one asking for a review or a suggestion and one offering an e-book,
 * and decides from the settings key whether each may appear. For the review, ShowReviewRequest
 * reads the stored date and flags, lets ReviewRequestStep decide, stores what that step asks for
 * and only then opens the window. The e-book offer depends on a single flag that is set once its
 * window has closed. Following a link closes either window with OK, which the review request reads
 * as a reason never to ask again.
 */
#include "editor/online/FormReview.h"

#include "core/ZelFormUtils.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"
#include "editor/online/OnlineStrings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The font is set only when size or weight differ from the default, so other labels keep following
// the font they inherit. Plain text stops Qt from reading a caption as rich text.
QLabel *plainLabel(const char *text, QWidget *parent, double scale = 1.0, bool bold = false) {
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (scale != 1.0 || bold) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

// A link button: opens its page and closes the window with OK. Hidden without an address.
QPushButton *linkButton(const char *text, QDialog *dialog, std::string address,
                        const TOnlineEnvironment &environment) {
    auto *button = new QPushButton(QString::fromUtf8(text), dialog);
    button->setVisible(!address.empty());
    // The address and Open are copied into the handler, so a click needs neither the environment
    // reference nor the caller's string. With the dialog as context, the connection ends when the
    // dialog is destroyed.
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, address, open = environment.Open] {
                         open(address);
                         dialog->accept();
                     });
    return button;
}

} // namespace

TFormReview::TFormReview(QWidget *Owner, const TOnlineEnvironment &Environment) : QDialog(Owner) {
    setObjectName(QStringLiteral("FormReview"));
    setWindowTitle(QString::fromUtf8(OnlineStrings::sReviewCaption));
    const TOnlineAddresses &addresses = Environment.Addresses;
    auto *layout = new QVBoxLayout(this);
    LabelTitle = plainLabel(OnlineStrings::sReviewTitle, this, 1.5, true);
    LabelSubTitle = plainLabel(OnlineStrings::sReviewSubTitle, this);
    layout->addWidget(LabelTitle);
    layout->addWidget(LabelSubTitle);
    auto *links = new QHBoxLayout;
    // Each button hides itself when its own address is empty, so the window also works with only
    // one of the two pages set.
    ButtonReview1 = linkButton(OnlineStrings::sReviewAdd, this, addresses.ReviewPage, Environment);
    ButtonReview2 =
        linkButton(OnlineStrings::sReviewSuggest, this, addresses.SuggestionPage, Environment);
    links->addWidget(ButtonReview1);
    links->addWidget(ButtonReview2);
    layout->addLayout(links);
    layout->addStretch();
    auto *bottom = new QHBoxLayout;
    CheckBoxNoShow = new QCheckBox(QString::fromUtf8(OnlineStrings::sReviewNoShow), this);
    ButtonCancel = new QPushButton(QString::fromUtf8(OnlineStrings::sClose), this);
    bottom->addWidget(CheckBoxNoShow);
    bottom->addStretch();
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(500, 220);
}

TFormTipsVolume::TFormTipsVolume(QWidget *Owner, const TOnlineEnvironment &Environment)
    : QDialog(Owner) {
    setObjectName(QStringLiteral("FormTipsVolume"));
    setWindowTitle(QString::fromUtf8(OnlineStrings::sBookCaption));
    auto *layout = new QVBoxLayout(this);
    LabelTitle = plainLabel(OnlineStrings::sBookTitle, this, 1.4, true);
    LabelSubTitle = plainLabel(OnlineStrings::sBookSubTitle, this);
    LabelContent = plainLabel(OnlineStrings::sBookContent, this, 1.0, true);
    layout->addWidget(LabelTitle);
    layout->addWidget(LabelSubTitle);
    layout->addSpacing(8);
    layout->addWidget(LabelContent);
    for (int i = 0; i < 7; ++i) {
        LabelContents[i] = plainLabel(OnlineStrings::sBookContents[i], this);
        // Object names count from 1 while the array counts from 0: index 0 is LabelContent1, index
        // 6 is LabelContent7.
        LabelContents[i]->setObjectName(QStringLiteral("LabelContent%1").arg(i + 1));
        layout->addWidget(LabelContents[i]);
    }
    layout->addStretch();
    ButtonURL = linkButton(OnlineStrings::sBookGet, this,
                           EBookPageAddress(Environment.Addresses.ProductSite), Environment);
    ButtonURL->setDefault(true);
    layout->addWidget(ButtonURL, 0, Qt::AlignHCenter);
    resize(480, 400);
}

bool ShowReviewRequest(QWidget *Owner, const TOnlineEnvironment &Environment) {
    const TOnlineAddresses &addresses = Environment.Addresses;
    if (addresses.ReviewPage.empty() && addresses.SuggestionPage.empty())
        return false;
    platform::settings::TSettingsKey key;
    // Without the key a refusal could not be remembered, so nothing is asked. The mere presence of
    // ReviewNoShow counts, not its value.
    if (!OpenProgramSettingsKey(&key) || key.ValueExists("ReviewNoShow"))
        return false;
    const double now = Environment.Now();
    // With the first start on day 100 only the date is stored. On day 105 the window appears and
    // ReviewShow5Days is set; if it is closed that day, the next request comes from day 120 on.
    const TReviewStep step = ReviewRequestStep(ReadStoredDate(key, "LastReviewDate"),
                                               key.ValueExists("ReviewShow5Days"), now);
    if (step.WriteFirstDate)
        WriteStoredDate(key, "LastReviewDate", now);
    if (step.WriteShow5Days)
        key.WriteBool("ReviewShow5Days", true);
    if (!step.Show)
        return false;
    TFormReview form(Owner, Environment);
    const int result = Environment.ShowModal(form);
    // The checkbox counts even when the window is closed with the close button.
    if (form.CheckBoxNoShow->isChecked() || result == QDialog::Accepted)
        key.WriteBool("ReviewNoShow", true);
    // The clock is read again because the window may have stayed open for long: the next wait runs
    // from its closing.
    WriteStoredDate(key, "LastReviewDate", Environment.Now());
    return true;
}

bool ShowTipsVolumeOffer(QWidget *Owner, const TOnlineEnvironment &Environment) {
    if (Environment.Addresses.ProductSite.empty())
        return false;
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key) || key.ValueExists("FormBookShow"))
        return false;
    TFormTipsVolume form(Owner, Environment);
    Environment.ShowModal(form);
    // Written whatever the dialog returned, so closing the offer without following the link also
    // ends it for good.
    key.WriteBool("FormBookShow", true);
    return true;
}
