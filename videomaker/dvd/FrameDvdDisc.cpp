/*
 * Lets the user pick what the DVD branch produces and, for a burned disc, which recorder and speed
 * to use. The disc page stores the choice in FDvd.DvdType, shows or hides the recorder panel and
 * moves the window to the parameters page. The panel lists the drives, and its check of the chosen
 * one stores device and speed in the shared TActionsDVD and turns the host's Next on or off. A
 * disc that cannot be written starts a one-shot timer that repeats the check, so inserting another
 * disc is noticed without a click. Leaving the burn path stops that timer.
 */
#include "videomaker/dvd/FrameDvdDisc.h"

#include "widgets/WaitCursor.h"
#include "core/WebLinks.h"
#include "platform/shell/Shell.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "videomaker/dvd/DvdDrives.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *NoDvdWriting = "Устройство не поддерживает запись DVD";
constexpr const char *DiscNotWritable = "Запись на данный диск невозможна";

// The hourglass for a drive query; the cursor comes back however the query ends.
// A help page under the "Help" web link; hidden when that link has no address.
QLabel *helpLink(const char *caption, const char *page, QWidget *parent) {
    const QString address = QString::fromStdString(WebLinkPage("Help", page));
    // Both values go into one arg() call, so a percent sequence inside the address, such as %20,
    // is not taken for a place marker.
    auto *label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(address, caption), parent);
    label->setVisible(!address.isEmpty());
    // With links opened by the label's own signal, the click reaches the lambda below, which hands
    // the address to the shell.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { platform::shell::openInShell(link.toStdString()); });
    return label;
}

} // namespace

TFrameDvdRecorder::TFrameDvdRecorder(TActionsDVD &dvd, TDvdDrives &drives, QWidget *parent)
    : QWidget(parent), FDvd(dvd), FDrives(drives) {
    DeviceDvdBox = new QComboBox(this);
    SpeedDvdBox = new QComboBox(this);
    LabelNotice = new QLabel(this);
    LabelNotice->setStyleSheet("color: #C00000");
    LabelNotice->hide();
    auto *form = new QFormLayout(this);
    form->addRow("Устройство записи:", DeviceDvdBox);
    form->addRow("Скорость записи:", SpeedDvdBox);
    form->addRow(LabelNotice);
    DvdUpdateTimer.setSingleShot(true);
    DvdUpdateTimer.setInterval(2000);
    // The timer may run out after the user has left the page; the visibility test then ends the
    // chain, because no new check restarts it.
    connect(&DvdUpdateTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            DeviceDvdBoxChange(TDvdCheckSender::Command);
    });
    // The activated signal comes from the user's choice and not from code, so FillDevices can fill
    // the box without querying a drive.
    connect(DeviceDvdBox, &QComboBox::activated, this,
            [this] { DeviceDvdBoxChange(TDvdCheckSender::Command); });
    connect(SpeedDvdBox, &QComboBox::currentTextChanged, this, [this] { SpeedChanged(); });
}

// The box rows and FDevices are built in step, so a row number is also the index of its device.
// The -1 return leaves both empty.
int TFrameDvdRecorder::FillDevices() {
    DeviceDvdBox->clear();
    SpeedDvdBox->clear();
    FDevices.clear();
    if (!FDrives.Initialize())
        return -1;
    for (const platform::burner::Drive &drive : FDrives.List()) {
        FDevices.push_back(drive.Device);
        // A drive without a name is listed by its device string, so no row is blank.
        DeviceDvdBox->addItem(
            QString::fromStdString(drive.Name.empty() ? drive.Device : drive.Name));
    }
    if (!FDevices.empty()) {
        DeviceDvdBox->setCurrentIndex(0);
        DeviceDvdBoxChange(TDvdCheckSender::None);
    }
    return int(FDevices.size());
}

// An empty box has the current index -1, which gives an empty string instead of an access outside
// FDevices.
std::string TFrameDvdRecorder::SelectedDevice() const {
    const int index = DeviceDvdBox->currentIndex();
    return index >= 0 && index < int(FDevices.size()) ? FDevices[index] : std::string();
}

// Blocks Next and the speed box together with the message. With retry the check comes again after
// 2000 ms; a drive that cannot write DVDs gets no retry, since changing the disc would not help.
void TFrameDvdRecorder::ShowNotice(const char *text, bool retry) {
    FDvd.Host().EnableNext(false);
    SpeedDvdBox->setEnabled(false);
    LabelNotice->setText(text);
    LabelNotice->show();
    if (retry)
        DvdUpdateTimer.start();
}

void TFrameDvdRecorder::SpeedChanged() {
    FDvd.SpeedKBs = DvdSpeedFromText(SpeedDvdBox->currentText().toStdString());
}

// Judges the drive first, then the disc, then the speeds, and stops at the first failure. Next and
// the speed box are enabled only after all three have passed.
void TFrameDvdRecorder::DeviceDvdBoxChange(TDvdCheckSender Sender) {
    if (Sender == TDvdCheckSender::None)
        return;
    TWaitCursor wait;
    // The device is stored before the verdict, so FDvd.Device follows the box even when the check
    // fails.
    FDvd.Device = SelectedDevice();
    const platform::burner::MediaState state = FDrives.Inspect(FDvd.Device);
    if (!state.DriveOk || !state.CanWriteDvd) {
        ShowNotice(NoDvdWriting, false);
        return;
    }
    if (!state.IsDvd || !state.Writable) {
        ShowNotice(DiscNotWritable, true);
        return;
    }
    // The disc has passed. Stopping here keeps the speed the user picked, which refilling the box
    // would reset to the first entry.
    if (Sender == TDvdCheckSender::Next)
        return;
    SpeedDvdBox->clear();
    std::vector<std::string> entries = DvdSpeedEntries(state.WriteSpeedsKBs);
    if (entries.empty() && state.WriteSpeedsKBs.empty())
        entries.push_back("Max"); // a drive that names no speeds writes at its own
    for (const std::string &entry : entries)
        SpeedDvdBox->addItem(QString::fromStdString(entry));
    // Reached with no entries when the drive did name speeds but none of them became an entry;
    // that is treated like an unwritable disc and checked again.
    if (entries.empty()) {
        ShowNotice(DiscNotWritable, true);
        return;
    }
    SpeedDvdBox->setCurrentIndex(0);
    // Adding the first item already makes it current, so setCurrentIndex(0) may send no signal;
    // the direct call makes sure FDvd.SpeedKBs matches the text shown.
    SpeedChanged();
    FDvd.Host().EnableNext(true);
    SpeedDvdBox->setEnabled(true);
    LabelNotice->hide();
}

TFrameDvdDisc::TFrameDvdDisc(TActionsDVD &dvd, TFrameDvdRecorder &recorder, QWidget *parent)
    : QWidget(parent), FDvd(dvd), FRecorder(recorder) {
    setObjectName("PageSelectDVD");
    ButtonBurn = new QPushButton("Записать DVD видео", this);
    ButtonBurn->setToolTip("Создание видео слайд-шоу c последующей записью на DVD-диск");
    ButtonFolders = new QPushButton("Создание DVD папок", this);
    ButtonFolders->setToolTip("Создание готовой структуры DVD видео с сохранением на жесткий диск");
    ButtonIso = new QPushButton("Создание ISO образа", this);
    ButtonIso->setToolTip("Создание слайд-шоу в виде ISO образа для последующей записи на диск");
    LabelHelpFolders = helpLink("Что такое создание DVD папок?", "/help/dvd-folders", this);
    LabelHelpIso = helpLink("Что такое ISO образ диска?", "/help/iso-image", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ButtonBurn);
    layout->addWidget(ButtonFolders);
    layout->addWidget(LabelHelpFolders);
    layout->addWidget(ButtonIso);
    layout->addWidget(LabelHelpIso);
    layout->addStretch();
    connect(ButtonBurn, &QPushButton::clicked, this, [this] { BurnClick(); });
    connect(ButtonFolders, &QPushButton::clicked, this, [this] { FoldersClick(); });
    connect(ButtonIso, &QPushButton::clicked, this, [this] { IsoClick(); });
}

// Both 0 (no recorders) and -1 (drives not reached) leave the burn button disabled.
void TFrameDvdDisc::SetupPage() { ButtonBurn->setEnabled(FRecorder.FillDevices() > 0); }

void TFrameDvdDisc::BurnClick() {
    FRecorder.DvdUpdateTimer.stop();
    FDvd.DvdType = dtDisc;
    // The drives are listed again only while the box is empty, so an earlier choice of recorder
    // survives. A negative result means the drives could not be reached, and the count test below
    // then covers a search that found none.
    if (FRecorder.DeviceDvdBox->count() == 0 && FRecorder.FillDevices() < 0) {
        FDvd.Host().ShowMessage(TDvdMessage::Warning,
                                "Не удалось инициализировать модуль записи на DVD");
        return;
    }
    if (FRecorder.DeviceDvdBox->count() == 0) {
        FDvd.Host().ShowMessage(TDvdMessage::Information,
                                "На Вашем компьютере не найдено устройств для записи на DVD");
        return;
    }
    FRecorder.show();
    FDvd.Host().ShowDvdPage(TDvdPage::Params);
    // The check comes after the page switch, so its word on the Next button is the last one.
    FRecorder.DeviceDvdBoxChange(TDvdCheckSender::Command);
}

void TFrameDvdDisc::FoldersClick() { ChooseWithoutRecorder(dtFolders); }

void TFrameDvdDisc::IsoClick() { ChooseWithoutRecorder(dtISO); }

// Shared by folders and ISO, which need no drive. The timer is stopped first, so that no pending
// check can bring back the notice or block Next on the parameters page.
void TFrameDvdDisc::ChooseWithoutRecorder(TDvdType type) {
    FRecorder.DvdUpdateTimer.stop();
    FDvd.DvdType = type;
    FRecorder.LabelNotice->hide();
    FRecorder.hide();
    FDvd.Host().ShowDvdPage(TDvdPage::Params);
}
