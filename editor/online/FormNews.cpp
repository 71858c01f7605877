/*
 * Fetches the news in the background and shows it in a modal window. StartNewsCheck decides from
 * the stored settings whether to fetch, and then creates a checker that loads the text first and
 * the picture second. The checker decodes both, fills the form and deletes itself. The form and
 * the check share the program's settings: the form stores the last news id and the follow box, and
 * the check reads that box back the next time.
 */
#include "editor/online/FormNews.h"

#include "core/AppLog.h"
#include "core/ZelFormUtils.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"
#include "editor/online/OnlineStrings.h"
#include "platform/imaging/Imaging.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPictureBoxHeight = 194;
constexpr int kFormWidth = 480;

// Plain text format makes QLabel show any markup in the downloaded text as characters instead of
// rendering it.
QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TFormNews::TFormNews(QWidget *Owner, const TOnlineEnvironment &Environment)
    : QDialog(Owner), FEnvironment(Environment) {
    setObjectName(QStringLiteral("FormNews"));
    setWindowTitle(QString::fromUtf8(OnlineStrings::sNewsCaption));
    setStyleSheet(QStringLiteral("TFormNews { background: white; }"));
    auto *layout = new QVBoxLayout(this);

    PanelTitle = new QWidget(this);
    auto *title = new QHBoxLayout(PanelTitle);
    LabelTitle = plainLabel(PanelTitle);
    QFont titleFont = LabelTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    LabelTitle->setWordWrap(true);
    title->addWidget(LabelTitle);
    layout->addWidget(PanelTitle);

    Image32 = new QLabel(this);
    Image32->setAlignment(Qt::AlignCenter);
    Image32->hide();
    layout->addWidget(Image32);

    LabelTextNews = plainLabel(this);
    LabelTextNews->setWordWrap(true);
    LabelTextNews->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(LabelTextNews, 1);

    CheckBox = new QCheckBox(QString::fromUtf8(OnlineStrings::sNewsFollow), this);
    CheckBox->setChecked(true);
    layout->addWidget(CheckBox);

    auto *buttons = new QHBoxLayout;
    ButtonURL = new QPushButton(this);
    // Enter presses this button. Its click opens the page but leaves the window open.
    ButtonURL->setDefault(true);
    ButtonClose = new QPushButton(QString::fromUtf8(OnlineStrings::sClose), this);
    buttons->addStretch();
    buttons->addWidget(ButtonURL);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    connect(ButtonURL, &QPushButton::clicked, this, &TFormNews::ButtonURLClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    // The id is read here because FillNews passes it to ReadNewsItem; -1 stands for no stored id.
    platform::settings::TSettingsKey key;
    if (OpenProgramSettingsKey(&key))
        FLastShowNewsId = static_cast<int>(key.ReadInteger("ZelNewsLastId").value_or(-1));
    resize(kFormWidth, 360);
}

// Stores the state however the window was closed. The id differs from the one read at the start
// only if FillNews accepted an item.
TFormNews::~TFormNews() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    key.WriteInteger("ZelNewsLastId", FLastShowNewsId);
    key.WriteBool("ZelNewsCheck", CheckBox->isChecked());
}

// Returns false before touching any widget when ReadNewsItem yields no item, and ShowNews then
// does not open the form. The picture is optional: null or empty leaves its label hidden.
bool TFormNews::FillNews(const QStringList &Params, const TBitmap32 *Bitmap32) {
    const std::optional<TNewsItem> item = ReadNewsItem(Params, FLastShowNewsId);
    if (!item)
        return false;
    LabelTitle->setText(item->Title);
    if (Bitmap32 && !Bitmap32->Empty()) {
        const QImage picture = Bitmap32->ToQImage();
        const int boxWidth =
            width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
        // Fits the picture into the box with its proportions kept, enlarging small ones too. An
        // 800 x 400 picture in a box 400 wide becomes 388 x 194, as the height is the tighter
        // limit.
        const QSize fit = picture.size().scaled(boxWidth, kPictureBoxHeight, Qt::KeepAspectRatio);
        Image32->setPixmap(QPixmap::fromImage(
            picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        Image32->setFixedHeight(fit.height());
        Image32->show();
    }
    ButtonURL->setText(item->ButtonCaption);
    UpdateButtonWidth();
    LabelTextNews->setText(item->Text);

    // The item may ask for a larger window, never one larger than the screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() : QSize(kFormWidth, 360);
    const QSize wanted(width() + item->AddWidth, height() + item->AddHeight);
    // The inner std::min keeps the lower bound from exceeding the upper one on a tiny screen,
    // which std::clamp requires. With a width of 480, an AddWidth of -400 gives 80, which is
    // raised to 240.
    resize(std::clamp(wanted.width(), std::min(kFormWidth / 2, room.width()), room.width()),
           std::clamp(wanted.height(), std::min(200, room.height()), room.height()));
    // From here on the id serves ButtonURLClick for the page address and the destructor for the
    // stored setting.
    FLastShowNewsId = item->Id;
    return true;
}

void TFormNews::UpdateButtonWidth() {
    // Measures the current caption, so it has to be called after the text is set; 72 pixels are
    // left around it.
    ButtonURL->setFixedWidth(ButtonURL->fontMetrics().horizontalAdvance(ButtonURL->text()) + 72);
}

void TFormNews::ButtonURLClick() {
    const std::string address =
        NewsPageAddress(FEnvironment.Addresses.CompanySite, FLastShowNewsId);
    if (!address.empty())
        FEnvironment.Open(address);
}

std::optional<TBitmap32> DecodeNewsPicture(const std::vector<uint8_t> &Bytes) {
    try {
        // Reads the dimensions first, so an oversized picture is refused before it is fully
        // decoded into memory.
        const platform::imaging::ImageInfo info = platform::imaging::probeMemory(Bytes, "news.png");
        if (!NewsPictureWithinBudget(info.width, info.height)) {
            AppLog().LogW("News picture of " + std::to_string(info.width) + " x " +
                          std::to_string(info.height) + " pixels is too large; left out");
            return std::nullopt;
        }
        return platform::imaging::decodeMemory(Bytes, "news.png").bitmap;
    } catch (const std::exception &error) {
        // A picture that cannot be read is only logged; the news then appears without it.
        AppLog().LogW(std::string("News picture: ") + error.what());
        return std::nullopt;
    }
}

TThreadCheckNews::TThreadCheckNews(QWidget *Owner, TOnlineEnvironment Environment)
    : QObject(Owner), FOwner(Owner), FEnvironment(std::move(Environment)) {
    const std::string address = NewsTextAddress(FEnvironment.Addresses.CompanySite);
    FTransfer = std::make_unique<platform::http::THttpTransfer>();
    // The handler captures this object, which is also passed as the receiver and owns the
    // transfer.
    FTransfer->Start(OnlineRequest(FEnvironment, address, FEnvironment.MaxNewsTextBytes), this,
                     [this](platform::http::TResult result) { TextDone(std::move(result)); });
}

TThreadCheckNews::~TThreadCheckNews() = default; // cancels and joins a running download

void TThreadCheckNews::TextDone(platform::http::TResult Result) {
    // A failed text download is logged but does not stop the sequence; the picture is still
    // requested, and PictureDone decides whether there is anything to show.
    if (!Result.Ok)
        AppLog().LogW("News: " + Result.Error);
    TextStream = std::move(Result.Body);
    const std::string address = NewsPictureAddress(FEnvironment.Addresses.CompanySite);
    auto next = std::make_unique<platform::http::THttpTransfer>();
    next->Start(OnlineRequest(FEnvironment, address, FEnvironment.MaxNewsPictureBytes), this,
                [this](platform::http::TResult result) { PictureDone(std::move(result)); });
    // The finished transfer is joined here; its worker has already posted its answer.
    FTransfer = std::move(next);
}

void TThreadCheckNews::PictureDone(platform::http::TResult Result) {
    ImageStream = std::move(Result.Body);
    TrimNewsDownloads(TextStream, ImageStream);
    // Only the text is required. The test follows the trim because that call may change both
    // buffers.
    if (!TextStream.empty())
        ShowNews();
    // This runs in the handler of a transfer the object owns, so deletion is left to the event
    // loop instead of being done on the spot.
    deleteLater();
}

void TThreadCheckNews::ShowNews() {
    const QStringList lines = DecodeNewsLines(TextStream);
    std::optional<TBitmap32> picture;
    if (!ImageStream.empty())
        picture = DecodeNewsPicture(ImageStream);
    // An earlier news window is deleted before the new form is built, so its destructor has stored
    // its id by the time the new constructor reads the setting.
    if (FOwner)
        for (TFormNews *old : FOwner->findChildren<TFormNews *>(Qt::FindDirectChildrenOnly))
            delete old;
    TFormNews form(FOwner, FEnvironment);
    if (form.FillNews(lines, picture ? &*picture : nullptr))
        FEnvironment.ShowModal(form);
}

void StartNewsCheck(QWidget *Owner, const TOnlineEnvironment &Environment) {
    // Without a company site nothing is read or written, so the run counter stays as it was.
    if (Environment.Addresses.CompanySite.empty())
        return;
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const TNewsStep step =
        NewsCheckStep(key.ReadBool("ZelNewsCheck"), key.ReadInteger("ZelNewsRuns"),
                      ReadStoredDate(key, "ZelNewsLast"), Environment.Now());
    // The counter is saved even when this start does not fetch.
    if (step.WriteRuns)
        key.WriteInteger("ZelNewsRuns", *step.WriteRuns);
    if (!step.Fetch)
        return;
    // The date is stored before the download begins, so a check that fails still counts as the
    // last one.
    WriteStoredDate(key, "ZelNewsLast", Environment.Now());
    new TThreadCheckNews(Owner, Environment); // owned by Owner, deletes itself when done
}
