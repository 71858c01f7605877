#include "videomaker/pages/FramePagePresets.h"

#include "videomaker/pages/VideoMakerHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 3;
const char *const kLastFiles[3] = {"LastFormat.dat", "LastDevice.dat", "LastSite.dat"};
const char *const kFindHints[3] = {"Введите название формата...", "Введите модель телефона...",
                                   "Введите название сайта..."};
const char *const kEmptySearch[3] = {"(Для поиска введите в нижнем поле формат видео)",
                                     "(Для поиска введите в нижнем поле название телефона)",
                                     "(Для поиска введите в нижнем поле название сайта)"};

QIcon IconOf(const TBitmap32 &Bitmap) {
    return Bitmap.Empty() ? QIcon() : QIcon(QPixmap::fromImage(Bitmap.ToQImage()));
}

} // namespace

TFramePagePresets::TFramePagePresets(TVideoMakerHost &Host, QWidget *Parent)
    : QWidget(Parent), FHost(Host), DatabasePresets(std::make_unique<TDatabasePresets>()) {
    for (auto &last : FLast)
        last = std::make_unique<TDevicePresets>();
    GroupsList = new QListWidget(this);
    GroupsList->setObjectName("GroupsList");
    GroupsList->setFixedWidth(214);
    GroupsList->setIconSize(QSize(16, 16));
    DevicesList = new QTableWidget(0, kColumns, this);
    DevicesList->setObjectName("DevicesList");
    DevicesList->horizontalHeader()->hide();
    DevicesList->verticalHeader()->hide();
    DevicesList->verticalHeader()->setDefaultSectionSize(124);
    DevicesList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DevicesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DevicesList->setSelectionMode(QAbstractItemView::SingleSelection);
    DevicesList->setIconSize(QSize(60, 60));
    DevicesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // White by its palette, which the dark look replaces (a sheet of its own would win).
    QPalette white = DevicesList->palette();
    white.setColor(QPalette::Base, Qt::white);
    DevicesList->setPalette(white);
    LabelNoPresets = new QLabel(DevicesList);
    LabelNoPresets->setAlignment(Qt::AlignCenter);
    LabelNoPresets->setStyleSheet("color: grey;");
    FindEdit = new QLineEdit(this);
    FindEdit->setPlaceholderText(QString::fromUtf8(kFindHints[0]));

    auto *right = new QVBoxLayout;
    right->addWidget(DevicesList, 1);
    right->addWidget(FindEdit);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupsList);
    layout->addLayout(right, 1);

    connect(GroupsList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { SelectGroup(GroupsList->row(item)); });
    connect(DevicesList, &QTableWidget::cellClicked, this, &TFramePagePresets::CellChosen);
    connect(DevicesList, &QTableWidget::cellActivated, this, &TFramePagePresets::CellChosen);
    connect(DevicesList, &QTableWidget::cellDoubleClicked, this,
            &TFramePagePresets::CellDoubleClicked);
    connect(FindEdit, &QLineEdit::textChanged, this, &TFramePagePresets::FindChanged);
}

TFramePagePresets::~TFramePagePresets() { SaveLastPresets(); }

void TFramePagePresets::LoadDataBase(const std::string &ProgramPresets,
                                     const std::string &AppDataFolder) {
    FProgramPresets = ProgramPresets;
    DatabaseFolder = AppDataFolder + "Presets/";
    std::error_code ec;
    fs::create_directories(DatabaseFolder, ec);
    DatabasePresets->LoadFromPath(ProgramPresets, DatabaseFolder);
    if (DatabasePresets->CountGroups(0) > 0)
        LoadLastPresets();
}

TDevicePresets *TFramePagePresets::CategoryPresets(int CategoryIndex) const {
    return CategoryIndex >= 0 && CategoryIndex < 3 ? FLast[CategoryIndex].get() : nullptr;
}

void TFramePagePresets::LoadLastPresets() {
    const std::string folder = DatabaseFolder + "LastQlv/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int c = 0; c < 3; ++c) {
        FLast[c]->ClearPresets();
        if (TSectionGroups *s = DatabasePresets->GetSection(c))
            FLast[c]->CopyFrom(s->GetDefaultDevice());
        if (!fs::exists(folder + kLastFiles[c], ec))
            continue;
        TDevicePresets read;
        try {
            read.LoadFromFile(folder + kLastFiles[c], DatabasePresets->GetSection(c));
            FLast[c]->CopyFrom(&read);
        } catch (const std::exception &) {
            // a broken file leaves the section's default device
        }
    }
}

// The choice is written whenever it changes, each file through a temporary and a rename.
void TFramePagePresets::SaveLastPresets() const {
    if (DatabasePresets->CountGroups(0) == 0 || DatabaseFolder.empty())
        return;
    const std::string folder = DatabaseFolder + "LastQlv/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int c = 0; c < 3; ++c)
        try {
            if (FLast[c]->CountPresets() > 0)
                FLast[c]->SaveToFile(folder + kLastFiles[c]);
        } catch (const std::exception &) {
            // the previous file stays
        }
}

void TFramePagePresets::SelectCategory(int CategoryIndex) {
    Category = CategoryIndex;
    if (Category >= 0 && Category < 3)
        FindEdit->setPlaceholderText(QString::fromUtf8(kFindHints[Category]));
    SelectGroupIndex = -1;
    GroupsList->clear();
    const int count = DatabasePresets->CountGroups(Category) + 1;
    for (int i = 0; i < count; ++i) {
        const TGroupDevices *g = DatabasePresets->GetGroup(Category, i);
        GroupsList->addItem(
            new QListWidgetItem(IconOf(g->IconImage), QString::fromStdString(g->Name)));
    }
    const int item = std::min(Category == 2 ? 1 : 3, GroupsList->count() - 1);
    SelectGroup(item);
}

TGroupDevices *TFramePagePresets::ShownGroup() const {
    return SelectGroupIndex >= 0 && SelectGroupIndex < GroupsList->count()
               ? DatabasePresets->GetGroup(Category, SelectGroupIndex)
               : nullptr;
}

void TFramePagePresets::SelectGroup(int Index) {
    SelectGroupIndex = Index;
    DevicesList->scrollToTop();
    const TGroupDevices *group = ShownGroup();
    const int names = group ? group->CountDevices() : 0;
    DevicesList->clearContents();
    DevicesList->setRowCount((names + kColumns - 1) / kColumns);
    for (int i = 0; i < names; ++i) {
        const TDevicePresets *d = group->GetDevice(i);
        auto *item =
            new QTableWidgetItem(IconOf(d->IconImage), QString::fromStdString(d->FullName));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        DevicesList->setItem(i / kColumns, i % kColumns, item);
    }
    DevicesList->clearSelection();
    GroupsList->setCurrentRow(Index);
    QString empty = "Пусто";
    if (Index == 0)
        empty = !FindEdit->text().trimmed().isEmpty() ? "(Не найдено)"
                : Category >= 0 && Category < 3       ? QString::fromUtf8(kEmptySearch[Category])
                                                      : "Пусто";
    LabelNoPresets->setText(empty);
    LabelNoPresets->setVisible(names == 0);
    LabelNoPresets->setGeometry(DevicesList->rect());
    PaintCells();
}

// The last chosen device of the shown group is tinted.
void TFramePagePresets::PaintCells() {
    const TGroupDevices *group = ShownGroup();
    for (int i = 0; group && i < group->CountDevices(); ++i) {
        const TDevicePresets *d = group->GetDevice(i);
        QTableWidgetItem *item = DevicesList->item(i / kColumns, i % kColumns);
        const bool last = d->GroupName() == LastGroup && d->FullName == LastDevice;
        if (item)
            item->setBackground(last ? QColor(140, 220, 255) : QColor(Qt::white));
    }
}

bool TFramePagePresets::SelectDevice(int Index) {
    const TGroupDevices *group = ShownGroup();
    TDevicePresets *device = group ? group->GetDevice(Index) : nullptr;
    TDevicePresets *copy = CategoryPresets(Category);
    if (!device || !copy)
        return false;
    copy->CopyFrom(device);
    LastGroup = device->GroupName();
    LastDevice = device->FullName;
    DatabasePresets->SetLastDevice(device);
    SaveLastPresets();
    PaintCells();
    return false;
}

void TFramePagePresets::SelectLastPresets() {
    const TDevicePresets *copy = CategoryPresets(Category);
    if (!copy || !copy->Parent)
        return;
    LastGroup = copy->GroupName();
    LastDevice = copy->FullName;
    SelectGroup(DatabasePresets->FindGroup(Category, LastGroup) + 1);
    const TGroupDevices *group = ShownGroup();
    const int at = group ? group->FindDevice(LastDevice) : -1;
    if (at < 0)
        return;
    DevicesList->setCurrentCell(at / kColumns, at % kColumns);
    DevicesList->scrollToItem(DevicesList->item(at / kColumns, at % kColumns));
    SelectDevice(at);
}

void TFramePagePresets::CellChosen(int Row, int Column) {
    if (GroupsList->currentRow() >= 0)
        SelectDevice(Row * kColumns + Column);
}

void TFramePagePresets::CellDoubleClicked(int Row, int Column) {
    const TGroupDevices *group = ShownGroup();
    if (group && group->GetDevice(Row * kColumns + Column) && CategoryPresets(Category))
        FHost.DeviceConfirmed();
}

void TFramePagePresets::FindChanged(const QString &Text) {
    if (Text.trimmed().isEmpty())
        return;
    DatabasePresets->FindDevices(Text.toStdString(), Category);
    SelectGroup(0);
}

TDevicePresets *TFramePagePresets::GetAVIPresets() const {
    const TGroupDevices *group = DatabasePresets->GetGroup(0, 2);
    return group && DatabasePresets->CountGroups(0) >= 2 ? group->GetDevice(5) : nullptr;
}

TDevicePresets *TFramePagePresets::GetHDPresets() {
    LastHDPresets = std::make_unique<TDevicePresets>(DatabasePresets->GetGroup(0, 0));
    LastHDPresets->FullName = "HD";
    LastHDPresets->ShortName = "HD";
    LastHDPresets->IconFile = FProgramPresets + "../Resources/MP4HD.png";
    LastHDPresets->LoadIcon();
    const char *sizes[2] = {"1280x720", "1920x1080"};
    const int bitrates[2] = {4000000, 8000000};
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<TPreset>();
        p->OO = TOutputOptions();
        p->OO.FileExt = "mp4";
        p->OO.VideoCodec = "libx264";
        p->OO.VideoPreset = "mobile.ffpreset";
        p->OO.FrameRate = "30";
        p->OO.FrameSize = sizes[i];
        p->OO.FrameAspectRatio = "16:9";
        p->OO.VideoBitrate = bitrates[i];
        p->OO.AudioCodec = "libfaac";
        p->OO.AudioChannels = 2;
        p->OO.AudioSampleRate = 48000;
        p->OO.AudioBitrate = 256000;
        p->Default = i == 0;
        LastHDPresets->AddPreset(std::move(p));
    }
    return LastHDPresets.get();
}
