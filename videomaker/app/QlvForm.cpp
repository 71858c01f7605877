/*
 * Runs the video maker's main window: a stack of pages from the choice of output, through its
 * settings, to the progress and the result. Commands enter through handlers that set VideoType
 * before they show a page, because SetPage and the preset lookup branch on it. The convert methods
 * turn the fields into a TConvertJob copied from the loaded show and hand it to StartChain;
 * progress and result come back through LineChanged and ConvertFinished. A DVD adds a second stage
 * after the chain, DvdFinishStage. FPage, FAskingStop and FDvdStage tell which phase is on.
 */
#include "videomaker/app/QlvForm.h"

#include "core/AppDataManager.h"
#include "core/ZelLocalization.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/DesktopOpener.h"
#include "videomaker/app/QlvCommands.h"
#include "videomaker/dvd/DvdDrives.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/TerminationWatch.h"
#include "widgets/UserDialogs.h"
#include "widgets/WindowTitleWidth.h"
#include "widgets/ZelMessageDialog.h"
#include "widgets/skins/ActionsSkins.h"

#include "dialogs/DlgSettingsWatermark.h"
#include "layers/logo/WatermarkText.h"
#include "videomaker/pages/FormInfoCodecs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Milliseconds of a steady clock with an unspecified zero point: only differences mean something,
// and a change of the system time during a conversion does not disturb the elapsed time.
int64_t TickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Indexed by line number minus 1: lines are counted 1 to 4 in the calls and 0 to 3 in the arrays
// of captions, marks and gauges.
const char *const kLineCaptions[4] = {
    "Подготовка файлов:", "Создание аудио-потока:", "Создание видео-потока:", "Создание DVD:"};
// The order is the preset index itself, as PresetIndex returns the box's row for a web page. The
// last row must stay the user's own entry, which ReadPreset and FormatFieldChanged recognise by
// its position.
const char *const kWebPresetNames[6] = {
    "MP4-видео с кодеком H.264 (240p)",      "MP4-видео с кодеком H.264 (HQ, 360p)",
    "MP4-видео с кодеком H.264 (HQ, 480p)",  "MP4-видео с кодеком H.264 (HD, 720p)",
    "MP4-видео с кодеком H.264 (HD, 1080p)", "Пользовательские настройки"};

// The state picture of a progress line: a red dot while it records, a green tick once done.
QPixmap LineStatePicture(TLineState State) {
    // An empty pixmap clears the label, so a line set back to NotReached loses the mark of the run
    // before.
    if (State == TLineState::NotReached)
        return {};
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (State == TLineState::Running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
    } else {
        painter.setPen(QPen(QColor(30, 160, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(
            QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    }
    return picture;
}

std::string VideosFolder() {
    std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
    // An empty location stays empty instead of becoming "/", which would name the root folder and
    // pass FolderExists.
    return folder.empty() ? folder : folder + "/";
}

// The error_code overload does not throw for a path that cannot be queried: it simply counts as no
// folder.
bool FolderExists(const std::string &Folder) {
    std::error_code ec;
    return !Folder.empty() && std::filesystem::is_directory(Folder, ec);
}

// An empty widget with a layout and no margins. It takes its place in the window at once, while
// the frame that fills it is made at first use.
QWidget *Holder() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

// The row times 3 plus the quality row gives the preset index (see PresetIndex), so the order here
// must match the preset table: NTSC at medium quality is 1 * 3 + 1 = 4, and the user's entry at
// quality 0 is 2 * 3 = 6, which is kDvdUserSlot.
const char *const kDvdFormatNames[3] = {"DVD PAL (720x576, 25 кадров/с)",
                                        "DVD NTSC (720x480, 29.97 кадров/с)",
                                        "Пользовательские настройки"};
const char *const kQualityNames[3] = {"Высокое качество", "Среднее качество", "Низкое качество"};

// The first free name of Folder + Base + i + Ext, i from 0.
std::string FirstFreeFile(const std::string &Folder, const std::string &Base,
                          const std::string &Ext) {
    // Ends at the first name not taken: with DVD_VIDEO0.vob and DVD_VIDEO1.vob present, the result
    // is DVD_VIDEO2.vob. On an error exists() gives false, so a path that cannot be queried ends
    // the search too instead of looping on.
    for (int i = 0;; ++i) {
        const std::string name = Folder + Base + std::to_string(i) + Ext;
        std::error_code ec;
        if (!std::filesystem::exists(name, ec))
            return name;
    }
}

// Message-box flags: icon bits and button set.

constexpr int kMinimumHeight = 595;
// Preset indices from here on are the user's own: DvdPreset returns them as stored, without
// fitting the frame to the show.
constexpr int kDvdUserSlot = 6;

} // namespace

// The order matters: the commands are built before the first CommandButton asks for one, the pages
// exist before the timers and LoadSettings touch their widgets, and the closing SetPage runs once
// the widgets and holders it reads are there.
TQlvForm::TQlvForm(TUserDialogs &Dialogs, TDesktopOpener &Desktop, QWidget *Parent)
    : QMainWindow(Parent), FDialogs(Dialogs), FDesktop(Desktop) {
    setWindowTitle(QStringLiteral("Калварис PRO - Создание видео"));
    // The caption is the program's title; its dialogs keep their own captions, so that a small
    // one ("Настройки меню") shows its title whole at its own width.
    SetApplicationTitle(windowTitle());
    KeepDialogTitlesWhole();
    BuildCommands();
    setMinimumHeight(kMinimumHeight);
    // The window manager shows the title whole ("Калварис PRO - Создание видео").
    setMinimumWidth(TitleBarWidth(windowTitle(), QApplication::font()));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    TitleLabel = new QLabel(central);
    FPages = new QStackedWidget(central);
    layout->addWidget(TitleLabel);
    layout->addWidget(FPages, 1);
    auto *buttons = new QHBoxLayout;
    BackButton = CommandButton("ActionBack");
    NextButton = CommandButton("ActionNext");
    CloseButton = CommandButton("ActionClose");
    buttons->addStretch();
    for (QPushButton *b : {BackButton, NextButton, CloseButton})
        buttons->addWidget(b);
    // The row and its three buttons were made without a parent; joining central's layout gives
    // them one.
    layout->addLayout(buttons);
    setCentralWidget(central);

    // The presets, quality and DVD pages join this stack when they are made.
    FPageIndex[TQlvPage::PageMain] = FPages->addWidget(MakePageMain());
    FPageIndex[TQlvPage::PageSites] = FPages->addWidget(MakePageSites());
    FPageIndex[TQlvPage::PageParams] = FPages->addWidget(MakePageParams());
    FPageIndex[TQlvPage::PageConvert] = FPages->addWidget(MakePageConvert());
    FPageIndex[TQlvPage::PageFinish] = FPages->addWidget(MakePageFinish());
    FPresetsHolder = Holder();
    FQualityHolder = Holder();
    FPageIndex[TQlvPage::PagePresets] = FPages->addWidget(FPresetsHolder);
    FPageIndex[TQlvPage::PageQuality] = FPages->addWidget(FQualityHolder);
    // Index 0 takes the templates page, 1 the menu editor and 2 the disc page; EnsureDvdPages
    // fills them by the same numbers.
    for (QWidget *&holder : FDvdHolders)
        holder = Holder();
    FPageIndex[TQlvPage::PageSelectDVDMenu] = FPages->addWidget(FDvdHolders[0]);
    FPageIndex[TQlvPage::PageEditMenu] = FPages->addWidget(FDvdHolders[1]);
    FPageIndex[TQlvPage::PageSelectDVD] = FPages->addWidget(FDvdHolders[2]);
    PresetsFolder = GetProgramDataFolder() + "Presets/";

    // Made here but idle: StartChain starts it, StopAsked pauses it during the question, and
    // ConvertFinished or, for a DVD, DvdFinishStage ends it.
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(500);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { UpdateProgress(); });
    TimerUpdatePreview = new QTimer(this);
    TimerUpdatePreview->setInterval(500);
    connect(TimerUpdatePreview, &QTimer::timeout, this, [this] { UpdatePreview(); });
    TimerUpdatePreview->start();

    AviConverter = std::make_unique<TZelAviConverter>(ActionsOpenGL, Image2Avi, FConvertHost);
    // The editor's choice of look; this program never writes it.
    Skins = std::make_unique<TActionsSkins>(this);
    Skins->SavesChoice = false;
    Skins->LoadFromRegistry(this);
    Skins->ApplySkin(this);
    // The stored player size goes into the line edits, so MakePageParams must have run before; the
    // values read here replace its 480 x 360.
    LoadSettings();
    SetPage(TQlvPage::PageMain);
}

// Takes things down by dependency instead of leaving it to Qt's order of children. The converter
// goes first, while the widgets and the renderer it works with still exist. Deleting a DVD page
// here also takes it off its parent, so Qt does not delete it a second time.
TQlvForm::~TQlvForm() {
    AviConverter.reset();
    // The DVD pages work on ActionsDVD and its menu view: they go before it does.
    for (QWidget *page : std::initializer_list<QWidget *>{FrameDvdTemplates, FrameDvdMenuEdit,
                                                          FrameDvdDisc, FrameDvdRecorder})
        std::unique_ptr<QWidget> owned(page);
    // The player size is read from line edits, which as child widgets live until the base class
    // destructor runs, so it can still be saved here.
    SaveSettings();
}

void TQlvForm::BuildCommands() {
    for (const TQlvCommandRow &row : QlvCommands())
        AddCommandRow(Commands, *this, row);
}

// Gathers the facts anew at each page change, the two files from the disk and the rest from the
// form, so a video deleted after the conversion is no longer offered when the page is next shown.
// Page comes as an argument because FPage still names the old page at this point.
void TQlvForm::ApplyCommandStates(TQlvPage Page) {
    // A file of that name left from before is not offered: only what this run made.
    const bool made = FVideoMade && FileExists(VideoFileName);
    const TQlvCommandFacts facts{
        Page, VideoType, made, FileExists(WebTarget.PageFile), ActionsDVD != nullptr, FDvdStopped};
    Commands.ApplyStates(QlvCommandStates(facts));
}

// The action's text is only the first caption: SetPage later changes some of them on the button
// itself. The button has no parent yet, so the caller must put it into a layout.
QPushButton *TQlvForm::CommandButton(const std::string &Command) {
    auto *button = new QPushButton(Commands.Require(Command).text());
    Commands.Bind(*button, Command, TCommandRegistry::TButtonStates::Command);
    return button;
}

// The web-sites button is made although ApplyMode never shows it: SetPage takes the titles of the
// sites page and of presets category 2 from its caption.
QWidget *TQlvForm::MakePageMain() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto button = [&](QPushButton *&b, const char *command) {
        b = CommandButton(command);
        b->setVisible(false); // shown once the show is loaded
        layout->addWidget(b);
    };
    button(HdButton, "ActionHd");
    button(TvButton, "ActionTv");
    button(DevicesButton, "ActionDevices");
    button(AviButton, "ActionAvi");
    button(OtherButton, "ActionOtherFormats");
    // Reached only through the editor's "web" start.
    button(WebSitesButton, "ActionWebSites");
    layout->addStretch();
    return page;
}

QWidget *TQlvForm::MakePageSites() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    WebPageButton = CommandButton("ActionWebPage");
    WebPageButton->setToolTip(QStringLiteral("Видео и готовый код для вставки на сайт"));
    layout->addWidget(WebPageButton);
    SitesPresetsButton = CommandButton("ActionSitesPresets");
    layout->addWidget(SitesPresetsButton);
    layout->addStretch();
    return page;
}

// VideoType goes first, since the SetPage at the end of ShowPagePresets already asks the page
// rules with it.
void TQlvForm::PresetsCommand(int CategoryIndex) {
    VideoType = kVideoTypePresets;
    ShowPagePresets(CategoryIndex);
}

// One page for the web page's video and for the DVD: WebPageCommand and PrepareDvdParams fill the
// preset and codec boxes, and SetPage shows the rows that fit. The signals are connected at the
// end, after the fixed lists and the start texts are in, so that building the page does not run
// ReadPreset on half of its widgets.
QWidget *TQlvForm::MakePageParams() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    PresetBox = new QComboBox;
    QualityBox = new QComboBox;
    for (const char *name : kQualityNames)
        QualityBox->addItem(QString::fromUtf8(name));
    QualityLabel = new QLabel(QStringLiteral("Качество:"));
    InfoMemo = new QPlainTextEdit;
    InfoMemo->setReadOnly(true);
    InfoMemo->setMaximumHeight(64);
    MoreButton = new QToolButton;
    MoreButton->setText(QStringLiteral("Дополнительно"));
    MoreButton->setCheckable(true);
    layout->addWidget(PresetBox);
    layout->addWidget(QualityLabel);
    layout->addWidget(QualityBox);
    layout->addWidget(InfoMemo);
    layout->addWidget(MoreButton);

    // The format panel: what the chosen entry stands for, editable.
    FormatPanel = new QWidget;
    auto *grid = new QGridLayout(FormatPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Two logical columns of label and field: column 1 puts its label into grid column 2 and its
    // field into grid column 3.
    auto cell = [&](QWidget *field, const char *label, int row, int column) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    CodecBox = new QComboBox;
    VideoBitrateEdit = new QLineEdit;
    FrameWidthEdit = new QLineEdit;
    FrameHeightEdit = new QLineEdit;
    FrameRateBox = new QComboBox;
    for (const char *rate :
         {"15.00", "23.98", "24.00", "25.00", "29.97", "30.00", "50.00", "59.94", "60.00"})
        FrameRateBox->addItem(QString::fromLatin1(rate));
    ChannelsBox = new QComboBox;
    ChannelsBox->addItems({QStringLiteral("Моно"), QStringLiteral("Стерео")});
    SampleRateBox = new QComboBox;
    for (const char *rate : {"8000", "11025", "22050", "44100", "48000"})
        SampleRateBox->addItem(QString::fromLatin1(rate));
    AudioBitrateEdit = new QLineEdit;
    // A validator limits typing, not setText, and a field can still be left empty, so
    // ConvertButtonClick checks the values again with CheckUserParams before it starts anything.
    for (QLineEdit *edit : {VideoBitrateEdit, FrameWidthEdit, FrameHeightEdit, AudioBitrateEdit})
        edit->setValidator(new QIntValidator(0, 999999, edit));
    cell(CodecBox, "Видеокодек:", 0, 0);
    cell(VideoBitrateEdit, "Битрейт видео (kbps):", 1, 0);
    cell(FrameWidthEdit, "Ширина кадра:", 2, 0);
    cell(FrameHeightEdit, "Высота кадра:", 3, 0);
    cell(FrameRateBox, "Частота кадров:", 4, 0);
    cell(ChannelsBox, "Каналы:", 0, 1);
    cell(SampleRateBox, "Частота дискретизации:", 1, 1);
    cell(AudioBitrateEdit, "Битрейт аудио (kbps):", 2, 1);
    FormatPanel->setVisible(false);
    layout->addWidget(FormatPanel);

    PlayerRow = new QWidget;
    auto *player = new QHBoxLayout(PlayerRow);
    player->setContentsMargins(0, 0, 0, 0);
    PlayerWidthEdit = new QLineEdit;
    PlayerHeightEdit = new QLineEdit;
    player->addWidget(new QLabel(QStringLiteral("Ширина плеера (пикс.):")));
    player->addWidget(PlayerWidthEdit);
    player->addWidget(new QLabel(QStringLiteral("Высота плеера (пикс.):")));
    player->addWidget(PlayerHeightEdit);
    for (QLineEdit *edit : {PlayerWidthEdit, PlayerHeightEdit}) {
        // Digits only, 1 to 9999.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[1-9][0-9]{0,3}"), edit));
        edit->setMaxLength(4);
    }
    layout->addWidget(PlayerRow);
    FolderRow = new QWidget;
    auto *folderRow = new QHBoxLayout(FolderRow);
    folderRow->setContentsMargins(0, 0, 0, 0);
    FolderLabel = new QLabel(QStringLiteral("Папка для сохранения файлов MP4 и HTML:"));
    FolderEdit = new QLineEdit;
    FolderButton = new QToolButton;
    FolderButton->setText(QStringLiteral("..."));
    folderRow->addWidget(FolderLabel);
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(FolderButton);
    layout->addWidget(FolderRow);
    // The recorder box and the write speeds join here for a disc.
    FRecorderHolder = Holder();
    layout->addWidget(FRecorderHolder);
    PlayerWidthEdit->setText(QStringLiteral("480"));
    PlayerHeightEdit->setText(QStringLiteral("360"));
    layout->addStretch();
    // currentIndexChanged also fires for changes made by the code, which is why WebPageCommand and
    // PrepareDvdParams block the boxes' signals while they rebuild or reset them.
    connect(PresetBox, &QComboBox::currentIndexChanged, this, [this] { ReadPreset(); });
    connect(QualityBox, &QComboBox::currentIndexChanged, this, [this] { ReadPreset(); });
    connect(MoreButton, &QToolButton::toggled, FormatPanel, &QWidget::setVisible);
    Commands.Bind(*FolderButton, "ActionBrowseFolder", TCommandRegistry::TButtonStates::Command);
    // textChanged fires for setText as well as for typing; FUpdatingParams is how
    // FormatFieldChanged tells the two apart.
    for (QLineEdit *edit : {VideoBitrateEdit, FrameWidthEdit, FrameHeightEdit, AudioBitrateEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { FormatFieldChanged(); });
    for (QComboBox *box : {CodecBox, FrameRateBox, ChannelsBox, SampleRateBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { FormatFieldChanged(); });
    return page;
}

QWidget *TQlvForm::MakePageConvert() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (int i = 0; i < 4; ++i) {
        LineStates[i] = new QLabel;
        LineStates[i]->setFixedSize(16, 16);
        LineLabels[i] = new QLabel(QString::fromUtf8(kLineCaptions[i]));
        // The range is QProgressBar's own 0 to 100; only the video line's maximum is changed
        // later, by StartChain.
        Gauges[i] = new QProgressBar;
        // The share of the line's range: a DVD's video line takes its menu in too.
        Gauges[i]->setFormat(QStringLiteral("%p%"));
        auto *caption = new QHBoxLayout;
        caption->addWidget(LineStates[i]);
        caption->addWidget(LineLabels[i], 1);
        layout->addLayout(caption);
        layout->addWidget(Gauges[i]);
    }
    TimeLabel = new QLabel;
    TimeLeftLabel = new QLabel;
    layout->addWidget(TimeLabel);
    layout->addWidget(TimeLeftLabel);
    PreviewView = new QLabel;
    PreviewView->setAlignment(Qt::AlignCenter);
    PreviewView->setMinimumHeight(180);
    layout->addWidget(PreviewView, 1);
    return page;
}

// The timer ticks from the constructor on but is stopped while this method works, so after a slow
// scaling a full 500 ms pass before the next tick. The picture is renewed only while the video
// line is neither empty nor full, which with a maximum of 100 means 1 to 99; at other times the
// last one stays.
void TQlvForm::UpdatePreview() {
    TimerUpdatePreview->stop();
    const int gauge = Gauges[2]->value();
    if (FPage == TQlvPage::PageConvert && ActionsOpenGL.Converting() && gauge > 0 &&
        gauge < Gauges[2]->maximum()) {
        const TBitmap32 preview = Image2Avi.LastPreview();
        if (!preview.Empty())
            PreviewView->setPixmap(QPixmap::fromImage(preview.ToQImage().scaled(
                PreviewView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    TimerUpdatePreview->start();
}

QWidget *TQlvForm::MakePageFinish() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    FinishTitle = new QLabel;
    FinishTitle->setWordWrap(true);
    layout->addWidget(FinishTitle);
    OpenFileButton = CommandButton("ActionOpenFile");
    OpenFolderButton = CommandButton("ActionOpenFolder");
    layout->addWidget(OpenFileButton);
    layout->addWidget(OpenFolderButton);
    HelpCodecsLink = new TInfoLink(QStringLiteral("Что делать, если файл не открывается?"));
    HelpBarsLink = new TInfoLink(QStringLiteral("Как убрать черные полосы по краям видео?"));
    connect(HelpCodecsLink, &TInfoLink::clicked, this, [this] { ShowInfoCodecs(false); });
    connect(HelpBarsLink, &TInfoLink::clicked, this, [this] { ShowInfoCodecs(true); });
    layout->addWidget(HelpCodecsLink);
    layout->addWidget(HelpBarsLink);
    layout->addStretch();
    return page;
}

void TQlvForm::OpenMadeFileCommand() {
    FDesktop.Open(VideoType == kVideoTypeWeb ? WebTarget.PageFile : VideoFileName);
}

void TQlvForm::OpenMadeFolderCommand() {
    if (VideoType == kVideoTypeDVD && ActionsDVD) {
        ActionsDVD->OpenCreatedDvd();
        return;
    }
    // absolutePath() drops the file's name: for /v/show.mp4 the folder /v opens.
    FDesktop.Open(QFileInfo(QString::fromStdString(VideoFileName)).absolutePath().toStdString());
}

// Has to run before a conversion, since the convert methods copy FShowPart as the base of their
// jobs. A show that carries a logo starts with the logo switched on. FDrawWatermark is kept apart
// from the logo's data, so that the logo can be left out of a video without being lost from the
// show.
void TQlvForm::SetShow(const std::string &ProjectName, TConvertJob ShowPart, int AspectType,
                       const std::string &ProjectFolder) {
    FProjectName = ProjectName;
    FSaveFolder = ProjectFolder;
    FShowPart = std::move(ShowPart);
    FAspectType = AspectType;
    VideoOldFormats.InitPresets(AspectType);
    FDrawWatermark = !FShowPart.WatermarkData.empty();
}

// The start mode picks the first page. Only the plain start makes the choices of the main page
// visible, so after a web or DVD start they stay hidden as MakePageMain left them.
void TQlvForm::ApplyMode(TQlvMode Mode) {
    if (Mode == TQlvMode::Web) {
        WebSitesCommand();
        return;
    }
    if (Mode == TQlvMode::Dvd) {
        DvdCommand();
        return;
    }
    SetPage(TQlvPage::PageMain);
    for (const char *choice :
         {"ActionHd", "ActionTv", "ActionDevices", "ActionAvi", "ActionOtherFormats"})
        Commands.SetVisible(choice, true);
}

// Without a show a canvas of 1280 x 720 is assumed, the same 16:9 that the DVD methods fall back
// to for the aspect.
TFrameSizePoint TQlvForm::ShowFrameSize() const {
    const TPoint size = SlideContainer ? SlideContainer->GetCanvasSize() : TPoint{1280, 720};
    return {size.X, size.Y};
}

// TotalTime is in seconds. It is rounded and not cut: 12.3456 gives 12346.
int64_t TQlvForm::ShowDurationMs() const { return Round64(FShowPart.SoundShow.TotalTime * 1000); }

// A negative Extra counts as 0, so the height never goes below kMinimumHeight: an Extra of 120
// gives 595 + 120 = 715 on the quality page and 595 on another one.
void TQlvForm::QualityPageHeight(int Extra) {
    // Other pages take the window back to its own height.
    resize(width(), kMinimumHeight + (FPage == TQlvPage::PageQuality ? std::max(0, Extra) : 0));
}

// Makes the presets frame at the first call and reuses it later. A frame whose database has no
// groups is deleted again by the local unique_ptr, so FramePresets stays null and the next call
// tries to load once more. OnlyCreate prepares the frame without showing its page, for callers
// that go on to another page or still have to set it up. On false no page was changed, though the
// caller may already have set VideoType.
bool TQlvForm::ShowPagePresets(int CategoryIndex, bool OnlyCreate) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!FramePresets) {
        auto frame = std::make_unique<TFramePagePresets>(FVideoMakerHost, FPresetsHolder);
        if (AppDataFolder.empty())
            AppDataFolder = EnsureAppDataManager().AppDirectory;
        frame->LoadDataBase(PresetsFolder, AppDataFolder);
        // Without formats the page has nothing to offer: it goes again.
        if (frame->Database().CountGroups(0) == 0) {
            QApplication::restoreOverrideCursor();
            return false;
        }
        // From here on the holder widget owns the frame as its parent, so the smart pointer has to
        // let go of it.
        FramePresets = frame.release();
        FPresetsHolder->layout()->addWidget(FramePresets);
        Skins->ApplySkin(FramePresets);
    }
    Category = CategoryIndex;
    // TvCommand hides the list and the search field of this shared frame, so each entry has to
    // bring them back.
    FramePresets->GroupsList->setVisible(true);
    FramePresets->FindEdit->setVisible(true);
    FramePresets->SelectCategory(CategoryIndex);
    FramePresets->SelectLastPresets();
    if (!OnlyCreate)
        SetPage(TQlvPage::PagePresets);
    QApplication::restoreOverrideCursor();
    return true;
}

// Needs FramePresets, where the presets come from, and does nothing without it. One frame serves
// the presets, HD and AVI types in turn, so the hints and captions are cleared and the codec
// buttons an AVI visit hid are shown again before the branch for the type fills them. The branch
// also picks the device whose presets LoadPresets will offer.
void TQlvForm::ShowPageQuality() {
    if (!FramePresets)
        return;
    if (!FrameQuality) {
        FrameQuality = new TFrameQuality(FVideoMakerHost, FQualityHolder);
        FQualityHolder->layout()->addWidget(FrameQuality);
        Skins->ApplySkin(FrameQuality);
        FrameQuality->FrameOnCreate();
    }
    FrameQuality->HintsForButtons.clear();
    FrameQuality->CaptionsForButtons.clear();
    for (QToolButton *b : FrameQuality->ButtonCodec)
        b->setVisible(true);
    const TDevicePresets *device = nullptr;
    int mode = 0;
    auto &hints = FrameQuality->HintsForButtons;
    if (VideoType == kVideoTypePresets) {
        switch (Category) {
        case 0:
            hints.push_back("Выберите размера кадра и качество видео");
            break;
        case 1:
            if (FramePresets->IsTvGroup()) {
                hints.push_back("Настройки видео для телевизоров, медиаплееров и приставок");
                mode = 2;
            } else {
                hints.push_back("Настройки видео для мобильного устройства");
            }
            break;
        case 2:
            hints.push_back("Настройки видео для размещения на сайте");
            break;
        // Another category shows the page as it stands, without loading presets into it.
        default:
            SetPage(TQlvPage::PageQuality);
            return;
        }
        device = FramePresets->CategoryPresets(Category);
    } else if (VideoType == kVideoTypeHD) {
        FrameQuality->CaptionsForButtons = {"HD Ready 720p", "Full HD 1080p"};
        hints = {"HD Ready 720p. Оптимальный вариант создания HD видео.\nВысокое качество и "
                 "достаточно быстрая генерация слайд-шоу.",
                 "Full HD 1080p. Наилучшее качество видео и детализация.\nТребует достаточно "
                 "мощного компьютера для проигрывания."};
        device = FramePresets->GetHDPresets();
        mode = 1;
    } else if (VideoType == kVideoTypeAVI) {
        hints = {"XviD. Популярный современный видеокодек.\nОсобенность - высокая чёткость на "
                 "динамических сценах.",
                 "DivX. Один из самых популярных кодеков.\nПоддерживается большинством DVD "
                 "плееров.",
                 "H.264. Наилучший выбор по большинству параметров.\nДля проигрывания может "
                 "потребоваться установить кодек."};
        device = FramePresets->GetAVIPresets();
    }
    // Page first: the quality page sizes the window while it is shown.
    SetPage(TQlvPage::PageQuality);
    FrameQuality->LoadPresets(device, ShowFrameSize(), ShowDurationMs(), &FramePresets->Database(),
                              mode);
    // AVI offers three codecs, one for each hint above, so buttons 0 to 2 stay and those from 3 on
    // are hidden.
    if (VideoType == kVideoTypeAVI)
        for (int i = 3; i < TFrameQuality::kCodecButtons; ++i)
            FrameQuality->ButtonCodec[i]->setVisible(false);
}

// Without a quality page or a chosen preset the result is a default-made options object;
// ConvertButtonClick starts nothing when the file extension in it is empty.
TVideoOutputOptions TQlvForm::GetPresetsVideoParams() const {
    const TPreset *preset = FrameQuality ? FrameQuality->CurrentPreset() : nullptr;
    return preset ? PresetVideoParams(preset->OO) : TVideoOutputOptions{};
}

// HD and AVI pass over the presets page. Its frame is made all the same, with OnlyCreate, because
// ShowPageQuality takes their presets from it.
void TQlvForm::QualityCommand(int Type) {
    VideoType = Type;
    if (ShowPagePresets(0, true))
        ShowPageQuality();
}

void TQlvForm::DevicesCommand() {
    VideoType = kVideoTypePresets;
    if (!ShowPagePresets(1))
        return;
    // A fixed group number: this entry starts at group 4 of category 1 and TvCommand at group 3,
    // so both depend on how the presets database numbers its groups.
    FramePresets->SelectGroup(4);
    FramePresets->SelectDevice(0);
}

// Sets the frame up before showing it: SetPage gives the page the TV title only if a TV group is
// selected and the groups list is already hidden, so it has to come last. That is why
// ShowPagePresets is called with OnlyCreate here.
void TQlvForm::TvCommand() {
    VideoType = kVideoTypePresets;
    if (!ShowPagePresets(1, true))
        return;
    FramePresets->SelectGroup(3);
    FramePresets->GroupsList->setVisible(false);
    FramePresets->FindEdit->setVisible(false);
    FramePresets->SelectDevice(0);
    SetPage(TQlvPage::PagePresets);
}

void TQlvForm::WebSitesCommand() { SetPage(TQlvPage::PageSites); }

// Callers set VideoType first, because the button rules, the visible rows and the titles all
// depend on it. What a caller wants different from the page's rules, such as the title of a failed
// conversion or a disabled folder button, it must set after this call, which would otherwise
// overwrite it.
void TQlvForm::SetPage(TQlvPage Page) {
    ApplyCommandStates(Page);
    const TPageButtons b = PageButtons(Page, VideoType);
    // An empty caption in the rules keeps the button's present text, while the weight and the
    // width are set at each change of page.
    if (!b.NextCaption.empty())
        NextButton->setText(QString::fromStdString(b.NextCaption));
    QFont font = NextButton->font();
    font.setBold(b.NextBold);
    NextButton->setFont(font);
    NextButton->setFixedWidth(b.NextWidth);
    if (!b.CloseCaption.empty())
        CloseButton->setText(QString::fromStdString(b.CloseCaption));
    const bool web = VideoType == kVideoTypeWeb;
    PlayerRow->setVisible(web);
    if (Page == TQlvPage::PageParams) {
        QualityLabel->setVisible(VideoType < 4);
        QualityBox->setVisible(VideoType < 4);
        // A DVD made as folders gets its folder from a dialog in ConvertDVD, so the row would have
        // no use for dtFolders.
        FolderRow->setVisible(
            web || (VideoType == kVideoTypeDVD && ActionsDVD && ActionsDVD->DvdType != dtFolders));
    }
    const auto it = FPageIndex.find(Page);
    if (it != FPageIndex.end())
        FPages->setCurrentIndex(it->second);
    FPage = Page;
    switch (Page) {
    case TQlvPage::PageMain:
        TitleLabel->setText(QStringLiteral("Создание видео слайд-шоу"));
        break;
    case TQlvPage::PageParams:
        if (VideoType == kVideoTypeWeb)
            TitleLabel->setText(WebPageButton->text());
        else if (VideoType == kVideoTypeDVD)
            TitleLabel->setText(QStringLiteral("Создание DVD"));
        else if (VideoType == kVideoTypeHD)
            TitleLabel->setText(HdButton->text());
        else if (VideoType == kVideoTypeAVI)
            TitleLabel->setText(AviButton->text());
        break;
    case TQlvPage::PageConvert:
        TitleLabel->setText(QStringLiteral("Конвертирование видео"));
        break;
    case TQlvPage::PageFinish: {
        TitleLabel->setText(QStringLiteral("Конвертирование видео завершено"));
        OpenFileButton->setText(VideoType == kVideoTypeWeb
                                    ? QStringLiteral("Открыть HTML-код для вставки на сайт")
                                    : QStringLiteral("Открыть созданный видеофайл"));
        if (VideoType == kVideoTypeDVD && ActionsDVD) {
            OpenFolderButton->setText(
                QString::fromStdString(TActionsDVD::FinishButtonCaption(ActionsDVD->DvdType)));
        }
        break;
    }
    case TQlvPage::PageSelectDVD:
        TitleLabel->setText(QStringLiteral("Создание DVD"));
        if (FrameDvdDisc)
            FrameDvdDisc->SetupPage();
        break;
    case TQlvPage::PageSelectDVDMenu:
        TitleLabel->setText(QStringLiteral("Выбор меню для DVD"));
        break;
    case TQlvPage::PageEditMenu:
        TitleLabel->setText(QStringLiteral("Оформление меню для DVD"));
        break;
    case TQlvPage::PageSites:
        TitleLabel->setText(WebSitesButton->text());
        break;
    case TQlvPage::PagePresets:
        if (Category == 0)
            TitleLabel->setText(OtherButton->text());
        else if (Category == 1)
            TitleLabel->setText(FramePresets && FramePresets->IsTvGroup() &&
                                        FramePresets->GroupsList->isHidden()
                                    ? TvButton->text()
                                    : DevicesButton->text());
        else if (Category == 2)
            TitleLabel->setText(WebSitesButton->text());
        break;
    default:
        break;
    }
    // A page made later (the DVD menu's row of buttons) may want more room than the window had:
    // the window's own minimum (its title) keeps the layout from raising it.
    if (const int wanted = minimumSizeHint().width(); width() < wanted)
        resize(wanted, height());
}

// Looks for the page's template first and, when it is not there or empty, returns with VideoType
// and the fields untouched. The boxes are refilled with their signals blocked or with
// FUpdatingParams set, because clear, addItem and setCurrentIndex would each run a handler on a
// half-filled list. A single ReadPreset at the end then brings the fields in line with the chosen
// row.
void TQlvForm::WebPageCommand() {
    QFile page(QString::fromStdString(WebPageTemplateFile()));
    if (!page.open(QIODevice::ReadOnly) || page.size() == 0) {
        Inform("Не удалось найти ряд html или swf-файлов для создания FLV.");
        return;
    }
    VideoType = kVideoTypeWeb;
    FolderLabel->setText(QStringLiteral("Папка для сохранения файлов MP4 и HTML:"));
    FUpdatingParams = true;
    PresetBox->blockSignals(true);
    PresetBox->clear();
    for (const char *name : kWebPresetNames)
        PresetBox->addItem(QString::fromUtf8(name));
    PresetBox->setCurrentIndex(1);
    PresetBox->blockSignals(false);
    CodecBox->clear();
    // The page's video is always H.264 in MP4, whatever an older caption said.
    CodecBox->addItem(QStringLiteral("H.264"));
    FUpdatingParams = false;
    // The folder is checked again, since it can have vanished after LoadSettings looked at it.
    FolderEdit->setText(
        QString::fromStdString(FolderExists(FLVFolder) ? FLVFolder : VideosFolder()));
    SetPage(TQlvPage::PageParams);
    ReadPreset();
}

// Web presets are one flat list, while the other types have three qualities to a format: format 1
// with quality 2 gives 1 * 3 + 2 = 5. A box without a selection reports -1, which the max turns
// into row 0.
int TQlvForm::PresetIndex() const {
    const int preset = std::max(0, PresetBox->currentIndex());
    if (VideoType == kVideoTypeWeb)
        return preset;
    return preset * 3 + std::max(0, QualityBox->currentIndex());
}

// A built-in preset gets its frame replaced by the picture size that suits the show's aspect. The
// numbers and the FrameSize text are set together because they must agree: 720 and 404 go with
// "720x404". The user's slot keeps the size that was stored.
TVideoOutputOptions TQlvForm::DvdPreset(int Index) const {
    TVideoOutputOptions preset = VideoOldFormats.GetPresets(kVideoTypeDVD, Index);
    if (Index >= kDvdUserSlot)
        return preset;
    // The show keeps its proportions on the 4:3 frame: the picture's real height.
    const double aspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
    const TFrameSizePoint size = DvdPictureSize(preset, aspect);
    preset.FrameW = size.X;
    preset.FrameH = size.Y;
    preset.OO.FrameSize = std::to_string(size.X) + "x" + std::to_string(size.Y);
    return preset;
}

// Copies the chosen preset into the fields. The flag is saved and restored, not just cleared,
// because the method can run inside itself: selecting a row here emits currentIndexChanged, which
// calls it again, and the inner call must not lift the guard of the outer one.
void TQlvForm::ReadPreset() {
    const bool wasUpdating = FUpdatingParams;
    FUpdatingParams = true;
    for (QComboBox *box : {PresetBox, QualityBox, CodecBox})
        if (box->currentIndex() < 0 && box->count() > 0)
            box->setCurrentIndex(0);
    // The user's own entry has one quality: its fields say it all.
    const bool own = PresetBox->currentIndex() == PresetBox->count() - 1;
    QualityBox->setEnabled(!own);
    if (own) {
        QualityBox->setCurrentIndex(0);
        // Checking the button opens the format panel through its toggled signal, since the fields
        // in it are what defines this entry.
        MoreButton->setChecked(true);
    }
    // Taken after the quality was set back: the DVD's own entry is 2 * 3 + 0 = 6, whereas a
    // left-over quality row of 2 would give 8.
    const int index = PresetIndex();
    if (own && VideoOldFormats.GetPresets(VideoType, index).FrameW <= 0)
        // Nothing of the user's yet: the entry starts from the fields as they are.
        VideoOldFormats.SetUserPreset(VideoType, GetUserPreset(UserParams(), VideoType));
    const TVideoOutputOptions preset = VideoType == kVideoTypeDVD
                                           ? DvdPreset(index)
                                           : VideoOldFormats.GetPresets(VideoType, index);
    // The global function of the same name, which turns a preset into the texts of the fields, not
    // this method.
    const TUserParams shown = ::ReadPreset(preset);
    InfoMemo->setPlainText(QString::fromStdString(preset.Comment));
    VideoBitrateEdit->setText(QString::fromStdString(shown.VideoBitrateKbit));
    AudioBitrateEdit->setText(QString::fromStdString(shown.AudioBitrateKbit));
    FrameWidthEdit->setText(QString::fromStdString(shown.FrameWidth));
    FrameHeightEdit->setText(QString::fromStdString(shown.FrameHeight));
    // The player's size is the user's own (kept between runs): a preset leaves it as it is.
    const int codec = CodecBox->findText(QString::fromStdString(
        VideoType == kVideoTypeDVD ? shown.CodecUserName : std::string("H.264")));
    // A codec the box does not list falls back to the first row; the boxes set by the helper below
    // keep their selection in that case.
    CodecBox->setCurrentIndex(codec >= 0 ? codec : 0);
    // findText compares the whole text, so the preset's values must be written as the boxes write
    // them: "25" would not find "25.00".
    auto select = [](QComboBox *box, const std::string &text) {
        const int at = box->findText(QString::fromStdString(text));
        if (at >= 0)
            box->setCurrentIndex(at);
    };
    select(FrameRateBox, shown.FrameRate);
    select(SampleRateBox, shown.SampleRate);
    ChannelsBox->setCurrentIndex(shown.ChannelsIndex);
    FUpdatingParams = wasUpdating;
}

// An edit by hand turns whatever entry is chosen into the user's own: the fields are stored as the
// user's preset, the last row is selected and its values are shown. Changes made by the code
// return at once because FUpdatingParams is set during them, and so do changes that come before
// the preset list is filled.
void TQlvForm::FormatFieldChanged() {
    if (FUpdatingParams || !PresetBox || PresetBox->count() == 0)
        return;
    const bool own = PresetBox->currentIndex() == PresetBox->count() - 1;
    // Remembers the format the edit started from, 0 for PAL and 1 for NTSC, before the row moves
    // on to the user's own; DvdParams builds on preset FDvdUserNorm * 3.
    if (VideoType == kVideoTypeDVD && !own)
        FDvdUserNorm = std::max(0, PresetBox->currentIndex());
    VideoOldFormats.SetUserPreset(VideoType, GetUserPreset(UserParams(), VideoType));
    const bool h263 = CodecBox->currentText() == QStringLiteral("H.263");
    for (QWidget *w :
         std::initializer_list<QWidget *>{AudioBitrateEdit, SampleRateBox, ChannelsBox})
        w->setEnabled(!h263);
    if (own)
        return; // the fields already show the user's entry
    FUpdatingParams = true;
    PresetBox->setCurrentIndex(PresetBox->count() - 1);
    FUpdatingParams = false;
    ReadPreset();
}

// Gives the texts as they stand, unchecked; CheckUserParams judges them later. The frame rate and
// the channels get a fallback, because a box without a selection reports an empty text and the
// index -1.
TUserParams TQlvForm::UserParams() const {
    TUserParams p;
    p.CodecUserName = CodecBox->currentText().toStdString();
    p.VideoBitrateKbit = VideoBitrateEdit->text().toStdString();
    p.AudioBitrateKbit = AudioBitrateEdit->text().toStdString();
    p.FrameWidth = FrameWidthEdit->text().toStdString();
    p.FrameHeight = FrameHeightEdit->text().toStdString();
    p.FrameRate = FrameRateBox->currentText().toStdString();
    if (p.FrameRate.empty())
        p.FrameRate = "25.00";
    p.SampleRate = SampleRateBox->currentText().toStdString();
    p.ChannelsIndex = std::max(0, ChannelsBox->currentIndex());
    return p;
}

void TQlvForm::BrowseFolder() {
    const std::string chosen =
        FDialogs.FolderName("Выберите папку:", FolderEdit->text().trimmed().toStdString());
    // An empty answer and a path that is no folder both leave the field and the settings as they
    // were.
    if (!FolderExists(chosen))
        return;
    FolderEdit->setText(QString::fromStdString(chosen));
    // The choice goes into the setting of the current type, so the web page and the DVD remember
    // separate folders.
    if (VideoType == kVideoTypeWeb)
        FLVFolder = chosen;
    else
        DVDTempFolder = chosen;
}

void TQlvForm::ShowInfoCodecs(bool BlackBars) {
    TFormInfoCodecs info([this](const std::string &Url) { FDesktop.Open(Url); }, this);
    if (BlackBars)
        info.ShowBlackBarsText();
    FDialogs.Ask(info);
}

// Edits the logo over a background of the given frame size, at least 32 x 32. The layers are
// written back only when the dialog was accepted, which is also what true means. Text of nothing
// but white space is stored as empty, because an empty WatermarkData is how SetShow recognises a
// show without a logo.
bool TQlvForm::EditWatermark(TFrameSizePoint Background) {
    TFormWatermarkSettings designer(this);
    designer.FillWatermarkBackground(std::max(Background.X, 32), std::max(Background.Y, 32));
    LoadWatermarkLayers(designer.Canvas, FShowPart.WatermarkData);
    designer.UpdateSelection();
    designer.PrepareAsDialog(FDialogs);
    if (!FDialogs.Ask(designer))
        return false;
    FShowPart.WatermarkData = SaveWatermarkLayers(designer.Canvas);
    if (QString::fromStdString(FShowPart.WatermarkData).trimmed().isEmpty())
        FShowPart.WatermarkData.clear();
    return true;
}

// What Next does depends on FPage: it goes one page on or, from the quality and parameter pages,
// starts a conversion. Parameters that fail the check end the call with the page unchanged. The
// size update comes after the switch, when FPage already names the new page, which
// QualityPageHeight looks at.
void TQlvForm::ConvertButtonClick() {
    switch (FPage) {
    case TQlvPage::PagePresets:
        ShowPageQuality();
        break;
    case TQlvPage::PageQuality:
        if (FramePresets) {
            const TVideoOutputOptions params = GetPresetsVideoParams();
            if (!params.OO.FileExt.empty()) {
                // SaveExt is kept without its dot, so ".mp4" and "mp4" both give "mp4";
                // AskSaveFile puts the dot in when it builds the name.
                SaveExt =
                    params.OO.FileExt[0] == '.' ? params.OO.FileExt.substr(1) : params.OO.FileExt;
                ConvertVideo(params);
            }
        }
        break;
    case TQlvPage::PageSelectDVDMenu:
        if (FrameDvdTemplates)
            FrameDvdTemplates->ConfirmSelection();
        break;
    case TQlvPage::PageEditMenu:
        SetPage(TQlvPage::PageSelectDVD);
        break;
    case TQlvPage::PageParams: {
        const TUserParams params = UserParams();
        const std::string problem = CheckUserParams(params);
        if (!problem.empty()) {
            FDialogs.Message(problem, TMsgFlags::IconWarning);
            if (FormatPanel->isVisible()) {
                // The order has to follow the values of FirstFailedUserParam, which index this
                // array.
                QWidget *const fields[] = {CodecBox, VideoBitrateEdit, AudioBitrateEdit,
                                           FrameWidthEdit, FrameHeightEdit};
                fields[size_t(FirstFailedUserParam(params))]->setFocus();
            }
            return;
        }
        if (VideoType == kVideoTypeWeb)
            ConvertFLV();
        else if (VideoType == kVideoTypeDVD)
            ConvertDVD();
        else
            ConvertVideo(GetUserPreset(params, VideoType));
        break;
    }
    default:
        break;
    }
    if (FrameQuality)
        FrameQuality->UpdateQlvFormSize();
}

std::string TQlvForm::AskSaveFile(const std::string &Filter) {
    // A folder that exists: else the dialog opens in the folder the program was started in.
    std::string folder = FSaveFolder;
    if (!FolderExists(folder))
        folder = VideosFolder();
    if (!FolderExists(folder))
        folder = QDir::homePath().toStdString() + "/";
    // Proposes folder, project name and extension joined, such as /v/Trip.mp4, which is why
    // FSaveFolder must end with a slash.
    const std::string file = FDialogs.SaveFileName(windowTitle().toStdString(),
                                                   Filter.empty() ? SaveFilterFor(SaveExt) : Filter,
                                                   folder + FProjectName + "." + SaveExt);
    // The next question opens in the folder chosen now; an empty answer keeps the old one.
    if (!file.empty())
        FSaveFolder = std::filesystem::path(file).parent_path().string() + "/";
    return WithDefaultExtension(file, SaveExt);
}

std::string TQlvForm::AskFolder(const std::string &Caption) {
    return FDialogs.FolderName(Caption, DVDTempFolder);
}

// Asks for the file first, so that an empty answer leaves the page and the previous result alone.
// The job is a copy of FShowPart: the logo cleared from it below is still there for the next
// video.
void TQlvForm::ConvertVideo(const TVideoOutputOptions &Params) {
    const std::string file = AskSaveFile();
    if (file.empty())
        return;
    ConvertType = TConvertType::ctVideo;
    ShowDvdLine(false);
    VideoFileName = file;
    TConvertJob job = FShowPart;
    job.Type = ConvertType;
    job.OutputFile = VideoFileName;
    job.Params = Params;
    if (!FDrawWatermark)
        job.WatermarkData.clear();
    StartChain(std::move(job));
}

// The common start of the video, web and DVD conversions; the caller has set ConvertType and
// VideoFileName. Gauges and marks are reset before the page shows, and FBeginTime is set before
// the timer starts, because UpdateProgress reads 0 as not started. The converter comes last, so
// that its first report finds everything ready.
void TQlvForm::StartChain(TConvertJob Job) {
    // A DVD's video line takes its menu in; every line starts empty.
    Gauges[2]->setMaximum(Job.MenuDurationS > 0 ? 120 : 100);
    for (QProgressBar *gauge : Gauges)
        gauge->setValue(0);
    for (int line = 1; line <= 4; ++line)
        ShowLineState(line, TLineState::NotReached);
    SetPage(TQlvPage::PageConvert);
    FBeginTime = TickCount();
    FProgressTimer->start();
    AviConverter->Start(std::move(Job));
}

void TQlvForm::ConvertFLV() {
    const std::string chosen = FolderEdit->text().trimmed().toStdString();
    if (chosen.empty())
        return;
    FLVFolder = chosen;
    ConvertType = TConvertType::ctFLV;
    // The target's folder is the show's own one within the chosen folder, and an empty name says
    // that it could not be made. ConvertFinished removes it again when no video came out.
    WebTarget = PrepareWebPageTarget(chosen, FProjectName);
    if (WebTarget.Folder.empty()) {
        Inform("Не удалось создать папку для создания MP4.");
        return;
    }
    ShowDvdLine(false);
    VideoFileName = WebTarget.VideoFile;
    TConvertJob job = FShowPart;
    job.Type = ConvertType;
    job.OutputFile = VideoFileName;
    job.Params = GetUserPreset(UserParams(), VideoType);
    StartChain(std::move(job));
}

// Where Back leads depends on the way taken here: BackPage gets the page, the type, the presets
// category and, for a DVD, whether it has a menu.
void TQlvForm::BackButtonClick() {
    SetPage(BackPage(FPage, VideoType, Category, ActionsDVD && ActionsDVD->EnabledMenu));
    if (FrameQuality)
        FrameQuality->UpdateQlvFormSize();
}

// Outside a conversion the button closes the window; during one it asks to stop. After a yes the
// page stays until the converter or the DVD stage has really ended, so the button is disabled
// against a second question. closeState enables it again at the next change of page.
void TQlvForm::CloseButtonClick() {
    if (FPage != TQlvPage::PageConvert) {
        close();
        return;
    }
    if (!StopAsked())
        return;
    CloseButton->setText(QStringLiteral("Остановка..."));
    Commands.SetEnabled("ActionClose", false);
}

void TQlvForm::closeEvent(QCloseEvent *Event) {
    // Yes closes the window and stops what runs below it (the DVD stage at its next look at the
    // flag); a conversion that ended while the question was open keeps the window.
    if (FPage == TQlvPage::PageConvert && !StopAsked()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

// True only if the user said yes and something is still there to stop. The work goes on while the
// question is open, so a conversion may end before the answer: ConvertFinished then just stores
// its result in FFinishedWhileAsking, and it is dealt with here once FAskingStop is off. The DVD
// stage is stopped through its flag and the chain through Cancel.
bool TQlvForm::StopAsked() {
    if (!FDvdStage && !AviConverter->Running())
        return false;
    FProgressTimer->stop();
    FAskingStop = true;
    const bool yes = Ask("Прервать создание видео?");
    FAskingStop = false;
    if (FFinishedWhileAsking) {
        // Copied out and the store emptied before ConvertFinished runs, so that a later question
        // does not find this result again.
        const TConvertResult result = *FFinishedWhileAsking;
        FFinishedWhileAsking.reset();
        // Only a DVD's title is made: the answer still counts for the menu and the authoring.
        if (yes && ConvertType == TConvertType::ctDvd &&
            result.Outcome == TConvertOutcome::Succeeded)
            FDvdStopped = true;
        ConvertFinished(result);
        return false;
    }
    // If the page changed during the question, nothing is left to stop and the timer stays off.
    if (FPage != TQlvPage::PageConvert)
        return false;
    FProgressTimer->start();
    if (!yes)
        return false;
    if (FDvdStage)
        FDvdStopped = true;
    else
        AviConverter->Cancel();
    return true;
}

// Ends the open question from outside: reject() closes the dialog, so the Ask that waits in
// StopAsked returns and picks up the stored result.
void TQlvForm::WithdrawStopQuestion() {
    if (auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        question->reject();
}

// Ends the program without asking. The dialogs go first, because an open one holds an event loop
// of its own. Then the DVD stage gets its flag and the converter a cancel. quit() only tells the
// event loop to end, so the calls still on the stack return in their normal way.
void TQlvForm::EndOnTermination() {
    RejectOpenDialogs();
    FDvdStopped = true;
    if (AviConverter->Running())
        AviConverter->Cancel();
    hide();
    QCoreApplication::quit();
}

bool TQlvForm::ContinueWithMissingFiles(const std::string &ListText) {
    return Ask("Некоторые файлы слайд-шоу не были найдены. Продолжить?\n" + ListText);
}

void TQlvForm::LineChanged(int Line, TLineState State) {
    ShowLineState(Line, State);
    if (!FAskingStop) // the progress waits for the answer
        UpdateProgress();
}

void TQlvForm::ShowLineState(int Line, TLineState State) {
    if (Line < 1 || Line > 4)
        return;
    QLabel *label = LineLabels[Line - 1];
    QFont font = label->font();
    font.setBold(State == TLineState::Running);
    label->setFont(font);
    LineStates[Line - 1]->setPixmap(LineStatePicture(State));
}

void TQlvForm::ShowDvdLine(bool Shown) {
    for (QWidget *part : std::initializer_list<QWidget *>{LineStates[3], LineLabels[3], Gauges[3]})
        part->setVisible(Shown);
}

void TQlvForm::UpdateProgress() {
    // The DVD stage moves gauges 3 and 4 itself once the chain has ended.
    if (!FDvdStage)
        for (int line = 1; line <= 4; ++line)
            Gauges[line - 1]->setValue(AviConverter->Gauge(line));
    if (FBeginTime == 0)
        return;
    TimeLabel->setText(
        QString::fromStdString("Прошло времени: " + ElapsedText(TickCount() - FBeginTime)));
    // A time left of 0 before the work is done means that there is no estimate yet: at 40 percent
    // it shows as dots, while at 100 percent it is shown as a time.
    const double work = WorkPercent();
    const int64_t left = AviConverter->GetTimeLeft(work);
    TimeLeftLabel->setText(QString::fromStdString(
        "Осталось времени: " + (left > 0 || work >= 100 ? ElapsedText(left) : std::string("..."))));
}

// For a DVD the frames of the title and of the menu are counted as one sum. While the chain runs,
// the encoder's frame number is the count; in the finishing stage it is the whole title plus the
// menu frames done, so 3000 title frames and 50 of the menu make 3050. The gauge of the disc line
// goes in as a share of its maximum.
double TQlvForm::WorkPercent() const {
    const int64_t title = AviConverter->MaxFrameCount();
    if (VideoType != kVideoTypeDVD)
        return AviConverter->FramePercent();
    const int64_t done = FDvdStage && ActionsDVD ? title + ActionsDVD->MenuFramesDone
                                                 : Image2Avi.EncodeFrameNumber();
    return DvdPercent(done, title, AviConverter->MaxFrameCountMenu(), Gauges[3]->value(),
                      Gauges[3]->maximum());
}

// Takes one of three ways: the result is stored while the stop question is open, a made DVD title
// goes on to the finishing stage, and the rest ends on the finish page. The web page is written
// only for a made video; otherwise the show's folder is removed. SetPage must come before
// ShowFinishResult, which replaces the title that SetPage puts there.
void TQlvForm::ConvertFinished(const TConvertResult &Result) {
    if (FAskingStop) {
        // Reported once the stop question is answered; a finished video takes the question away.
        FFinishedWhileAsking = Result;
        // After a made DVD title the question stays open, since the menu and the disc can still be
        // stopped.
        if (ConvertType != TConvertType::ctDvd || Result.Outcome != TConvertOutcome::Succeeded)
            WithdrawStopQuestion();
        return;
    }
    // Set before SetPage, because ApplyCommandStates reads it for the buttons of the finish page.
    FVideoMade = Result.Outcome == TConvertOutcome::Succeeded;
    UpdateProgress();
    if (ConvertType == TConvertType::ctDvd && Result.Outcome == TConvertOutcome::Succeeded) {
        // The finishing stage waits in loops of its own: it runs from the event loop, not from
        // inside the chain's last step. The progress goes on through the menu and the disc.
        FDvdStage = true;
        // FDvdStage is already on, so a stop question asked before the stage begins still finds
        // something to stop.
        QTimer::singleShot(0, this, [this] { DvdFinishStage(); });
        return;
    }
    FProgressTimer->stop();
    if (ConvertType == TConvertType::ctDvd)
        FDvdStopped = true; // no DVD follows a title that was not made
    std::string pageError;
    if (ConvertType == TConvertType::ctFLV) {
        if (Result.Outcome == TConvertOutcome::Succeeded) {
            QFile page(QString::fromStdString(WebPageTemplateFile()));
            const std::string text =
                page.open(QIODevice::ReadOnly) ? page.readAll().toStdString() : std::string();
            const TWebPageValues values{std::filesystem::path(VideoFileName).filename().string(),
                                        PlayerWidthEdit->text().toStdString(),
                                        PlayerHeightEdit->text().toStdString()};
            // The video is made: a page that cannot be written is reported, the video kept.
            WriteWebPage(WebTarget, text, values, ActionsOpenGL.PreviewForFLV(), FAspectType,
                         pageError);
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(WebTarget.Folder, ignored);
        }
    }
    SetPage(TQlvPage::PageFinish);
    ShowFinishResult(Result, pageError);
}

// Collects the text of the finish page. A plain success is told in a message box and leaves that
// text empty, and a web page that could not be written is a warning to a success, not a failure.
// The sound files not found are listed after whatever the outcome gave, set off by a blank line if
// there is text before them.
void TQlvForm::ShowFinishResult(const TConvertResult &Result, const std::string &PageError) {
    std::string details;
    switch (Result.Outcome) {
    case TConvertOutcome::Succeeded:
        if (!PageError.empty()) {
            details = "Видео создано, но веб-страница не готова.\n" + PageError;
            FDialogs.Message(details, TMsgFlags::IconWarning);
        } else {
            Inform("Создание видео успешно завершено.");
        }
        break;
    case TConvertOutcome::Stopped:
        TitleLabel->setText(QStringLiteral("Создание видео было остановлено"));
        break;
    case TConvertOutcome::Failed:
        TitleLabel->setText(QStringLiteral("Не удалось создать видео"));
        details = "Не удалось создать видео.\n" + Result.Error;
        break;
    }
    if (!Result.SilencedFiles.empty()) {
        details += details.empty() ? "" : "\n\n";
        details += Result.HasSound ? "Эти звуковые файлы не найдены, в видео на их месте тишина:"
                                   : "Эти звуковые файлы не найдены, поэтому в видео нет звука:";
        for (const std::string &file : Result.SilencedFiles)
            details += "\n" + file;
    }
    FinishTitle->setText(QString::fromStdString(details));
}

bool TQlvForm::Ask(const std::string &Question) {
    return FDialogs.Message(Question, TMsgFlags::YesNoQuestion) == idYes;
}

bool TQlvForm::AskRetry(const std::string &Text) {
    return FDialogs.Message(Text, TMsgFlags::IconWarning | TMsgFlags::RetryCancel) == idRetry;
}

// Looks the kind up in a small table of captions and filters. The result is the first chosen file,
// or an empty string when nothing was chosen or the kind has no row.
std::string TQlvForm::ChooseDvdFile(TDvdFileChoice Kind) {
    struct Dialog {
        TDvdFileChoice Kind;
        const char *Caption;
        const char *Filter;
    };
    static const Dialog dialogs[] = {
        {TDvdFileChoice::MenuBackground, "Выбор фона",
         "Изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff"},
        {TDvdFileChoice::MenuMusic, "Выбор музыки", nullptr}, // the music filter of every dialog
        {TDvdFileChoice::PreviewPicture, "Выбрать фото", DvdPictureFilter},
    };
    for (const Dialog &dialog : dialogs)
        if (dialog.Kind == Kind) {
            const std::vector<std::string> files = FDialogs.OpenFileNames(
                dialog.Caption,
                dialog.Filter ? std::string(dialog.Filter) : ZelLocalization::MusicOpenFilter(),
                false, {});
            return files.empty() ? std::string() : files.front();
        }
    return {};
}

void TQlvForm::Inform(const std::string &Message) {
    FDialogs.Message(Message, TMsgFlags::IconInformation);
}

// A value that is not stored leaves the default already in the form. The folder checks stand
// outside the key's block, so they also run when the key cannot be opened, and a remembered folder
// that no longer exists is replaced at each start.
void TQlvForm::LoadSettings() {
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", false)) {
        if (const auto w = key.ReadString("QLV_PLAYERW"))
            PlayerWidthEdit->setText(QString::fromStdString(*w));
        if (const auto h = key.ReadString("QLV_PLAYERH"))
            PlayerHeightEdit->setText(QString::fromStdString(*h));
        if (const auto f = key.ReadString("QLV_FOLDER"))
            DVDTempFolder = *f;
        if (const auto f = key.ReadString("QLV_FOLDER_FLV"))
            FLVFolder = *f;
        if (const auto quality = key.ReadInteger("OpenGLMaxTextureType"))
            TextureQuality.store(static_cast<int>(*quality));
    }
    if (!FolderExists(DVDTempFolder))
        DVDTempFolder = QDir::tempPath().toStdString() + "/";
    if (!FolderExists(FLVFolder))
        FLVFolder = VideosFolder();
}

void TQlvForm::SaveSettings() {
    platform::settings::TSettingsKey key;
    if (!key.OpenKey("", true))
        return;
    key.WriteString("QLV_PLAYERW", PlayerWidthEdit->text().toStdString());
    key.WriteString("QLV_PLAYERH", PlayerHeightEdit->text().toStdString());
    key.WriteString("QLV_FOLDER", DVDTempFolder);
    // The folder the user chose, not the show's own folder inside it.
    std::string folder = FLVFolder;
    if (ConvertType == TConvertType::ctFLV && !WebTarget.Folder.empty())
        folder = ExtractParentFolder(WebTarget.Folder);
    key.WriteString("QLV_FOLDER_FLV", folder);
}

// Makes the DVD actions and their pages once. Later calls return at once, so the project name and
// the aspect are those of the first call and SetShow has to come before it. The drives are made
// before the recorder frame and the recorder frame before the disc page, as each takes a reference
// to the one before.
void TQlvForm::EnsureDvdPages() {
    if (ActionsDVD)
        return;
    TAppDataManager &appData = DvdAppData ? *DvdAppData : EnsureAppDataManager();
    ActionsDVD = std::make_unique<TActionsDVD>(FDvdMakerHost, DvdTools);
    TActionsDVD &dvd = *ActionsDVD;
    dvd.TemplatesFolder = appData.AppDirectory + "Templates/DVD/";
    dvd.TempFolder = appData.AppDirectory + "Temp/";
    dvd.ProjectName = FProjectName;
    dvd.ShowAspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
    if (!DvdDrives)
        DvdDrives = std::make_unique<TDvdDrives>(DvdTools.Folder);
    FrameDvdRecorder = new TFrameDvdRecorder(dvd, *DvdDrives, FRecorderHolder);
    FRecorderHolder->layout()->addWidget(FrameDvdRecorder);
    FrameDvdRecorder->hide();
    FrameDvdTemplates = new TFrameDvdTemplates(dvd, appData, FDvdHolders[0]);
    FDvdHolders[0]->layout()->addWidget(FrameDvdTemplates);
    Skins->ApplySkin(FrameDvdTemplates);
    FrameDvdMenuEdit = new TFrameDvdMenuEdit(dvd, FDvdHolders[1]);
    FDvdHolders[1]->layout()->addWidget(FrameDvdMenuEdit);
    FrameDvdDisc = new TFrameDvdDisc(dvd, *FrameDvdRecorder, FDvdHolders[2]);
    FDvdHolders[2]->layout()->addWidget(FrameDvdDisc);
}

void TQlvForm::DvdCommand() {
    VideoType = kVideoTypeDVD;
    EnsureDvdPages();
    FrameDvdTemplates->DvdCommand(GetProgramDataFolder() + "Templates/DVD/");
    SetPage(TQlvPage::PageSelectDVDMenu);
}

// Refills the boxes it shares with WebPageCommand under the same guards, and starts at PAL in high
// quality. ShowDvdPage calls it at each request for the parameters page, so the choice of rows
// starts anew, while a stored user's preset remains.
void TQlvForm::PrepareDvdParams() {
    FUpdatingParams = true;
    PresetBox->blockSignals(true);
    PresetBox->clear();
    for (const char *name : kDvdFormatNames)
        PresetBox->addItem(QString::fromUtf8(name));
    PresetBox->setCurrentIndex(0);
    PresetBox->blockSignals(false);
    QualityBox->blockSignals(true);
    QualityBox->setCurrentIndex(0);
    QualityBox->blockSignals(false);
    CodecBox->clear();
    CodecBox->addItem(QString::fromStdString(GetCodecUserName(VideoOldFormats.GetPresets(3, 0))));
    FUpdatingParams = false;
    FolderLabel->setText(QStringLiteral("Папка для временных файлов:"));
    FolderEdit->setText(QString::fromStdString(
        FolderExists(DVDTempFolder) ? DVDTempFolder : QDir::tempPath().toStdString() + "/"));
    ReadPreset();
}

TVideoOutputOptions TQlvForm::DvdParams() const {
    if (PresetBox->currentIndex() < PresetBox->count() - 1)
        return DvdPreset(PresetIndex());
    // The user's own: the DVD format it was made from, at the bitrates of the fields. A DVD
    // player reads at most 9800 kbit/s of video.
    TVideoOutputOptions own = DvdPreset(FDvdUserNorm * 3);
    constexpr int kDvdMaxVideo = 9800000;
    // The fields hold kbit/s and the preset bit/s: 12000 becomes 12000000 and is then cut to
    // 9800000. Text that is no number counts as 0.
    const int video = std::clamp(VideoBitrateEdit->text().trimmed().toInt(), 0, 30000) * 1000;
    own.OO.VideoBitrate = std::min(video, kDvdMaxVideo);
    // The limits move with the chosen rate, the maximum only up and the minimum only down, so that
    // minimum <= rate <= maximum holds.
    own.OO.VideoMaxRate = std::max(own.OO.VideoMaxRate, own.OO.VideoBitrate);
    own.OO.VideoMinRate = std::min(own.OO.VideoMinRate, own.OO.VideoBitrate);
    own.OO.AudioBitrate = std::clamp(AudioBitrateEdit->text().trimmed().toInt(), 0, 512) * 1000;
    own.Comment = "Ваши настройки для создания видео...";
    return own;
}

// Puts what the finishing stage needs into ActionsDVD before the chain starts, because
// DvdFinishStage gets no arguments. The questions and checks that can end the attempt come before
// StartChain, so the progress page never shows for a DVD that was called off.
void TQlvForm::ConvertDVD() {
    ConvertType = TConvertType::ctDvd;
    TActionsDVD &dvd = *ActionsDVD;
    if (dvd.DvdType == dtDisc) {
        FrameDvdRecorder->DeviceDvdBoxChange(TDvdCheckSender::Next);
        // The answer of the check is read off the speed box: disabled means not to go on.
        if (!FrameDvdRecorder->SpeedDvdBox->isEnabled())
            return;
    }
    Commands.SetEnabled("ActionNext", false);
    if (!dvd.EnsureCreator())
        return;
    Commands.SetEnabled("ActionNext", true);
    std::string folder = dvd.DvdType == dtFolders ? AskFolder("Выберите папку для DVD:")
                                                  : FolderEdit->text().trimmed().toStdString();
    if (folder.empty())
        return;
    // The tools get absolute paths: a typed "-..." folder never reads as an option.
    std::error_code ec;
    if (const fs::path absolute = fs::absolute(folder, ec); !ec)
        folder = absolute.string();
    // folder is not empty here, as checked above, so back() is allowed. FirstFreeFile joins its
    // parts without adding a slash.
    if (folder.back() != '/')
        folder += '/';
    if (dvd.DvdType == dtISO) {
        // Set before the question, because AskSaveFile takes the proposed name and the default
        // extension from it.
        SaveExt = "iso";
        const std::string image = AskSaveFile("Файлы образов ISO|*.iso");
        if (image.empty())
            return;
        dvd.IsoFile = image;
    }
    // For dtFolders the folder is the result itself and not a place for temporary files, so it
    // does not replace the remembered one.
    if (dvd.DvdType != dtFolders)
        DVDTempFolder = folder;
    ShowDvdLine(true);
    VideoFileName = FirstFreeFile(folder, "DVD_VIDEO", ".vob");
    dvd.DVDPath = folder;
    dvd.VideoFileName = VideoFileName;
    dvd.Params = DvdParams();
    dvd.ChaptersMs.clear();
    if (SlideContainer) {
        // The show is locked while its slides are read. Each slide's start becomes a chapter in
        // milliseconds: 4.5 seconds gives 4500.
        SlideContainer->beginLock();
        for (int i = 0; i < SlideContainer->Count(); ++i)
            dvd.ChaptersMs.push_back(Round64(SlideContainer->GetItems(i)->mBeginTime * 1000));
        SlideContainer->endLock();
    }
    // Both outlive a run: a left-over stop would count against this one, and an old error would be
    // shown as its result.
    FDvdStopped = false;
    FDvdError.clear();
    TConvertJob job = FShowPart;
    job.Type = ConvertType;
    job.OutputFile = VideoFileName;
    job.Params = dvd.Params;
    // 0 stands for no menu; StartChain then leaves the video line's range at 100.
    job.MenuDurationS = dvd.EnabledMenu ? dvd.MenuDurationS() : 0;
    if (!FDrawWatermark)
        job.WatermarkData.clear();
    StartChain(std::move(job));
}

// Events are still handled while the stage waits, so StopAsked can set FDvdStopped during it. The
// order afterwards matters: the last UpdateProgress runs with FDvdStage still on, or it would
// overwrite the gauges the stage has moved with the converter's values, and the folder button gets
// its state after SetPage, which computes one of its own.
void TQlvForm::DvdFinishStage() {
    const bool made = ActionsDVD->DVDFinishStage();
    UpdateProgress();
    FProgressTimer->stop();
    FDvdStage = false;
    SetPage(TQlvPage::PageFinish);
    Commands.SetEnabled("ActionOpenFolder", made);
    if (made) {
        // Over the finish page, not over the gauges of a conversion that looks as if it ran.
        FinishTitle->clear();
        Inform("Создание DVD завершено.");
        return;
    }
    // A text kept by ShowMessage makes the end a failure; without one it is shown as stopped.
    if (!FDvdError.empty())
        ShowFinishResult({TConvertOutcome::Failed, FDvdError, {}});
    else
        ShowFinishResult({TConvertOutcome::Stopped, {}, {}});
}

// Warnings and errors of the finishing stage are also kept for the finish page, a later one
// replacing the earlier. Outside the stage a message is shown and not kept.
void TQlvForm::ShowMessage(TDvdMessage Kind, const std::string &Text) {
    if (FDvdStage && Kind != TDvdMessage::Information)
        FDvdError = Text;
    const TMsgFlags flags = Kind == TDvdMessage::Error     ? TMsgFlags::IconError
                            : Kind == TDvdMessage::Warning ? TMsgFlags::IconWarning
                                                           : TMsgFlags::IconInformation;
    FDialogs.Message(Text, flags);
}

void TQlvForm::SetGauge(int Line, int Value) {
    // QProgressBar ignores a value outside its range, so without the cut 130 on a maximum of 120
    // would leave the gauge where it was instead of filling it.
    if (Line >= 1 && Line <= 4)
        Gauges[Line - 1]->setValue(std::min(Value, Gauges[Line - 1]->maximum()));
}

bool TQlvForm::RenderSlideFrame(int Index, TBitmap32 &Frame) {
    // Large enough for the picture-choice dialog and the menu's preview picture.
    constexpr int kWidth = 640;
    const double aspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
    // The height follows the show's aspect and is cut to an even number of at least 2: 16:9 gives
    // 360, and 3:2 gives 426.67, rounded to 427 and cut to 426.
    const int height = std::max(2, Round(kWidth / aspect) & ~1);
    return ActionsOpenGL.RenderSlideFrame(Index, kWidth, height, Frame);
}

// The controls are filled before SetPage shows them: the menu editor from the menu, the parameters
// from the DVD presets.
void TQlvForm::ShowDvdPage(TDvdPage Page) {
    switch (Page) {
    case TDvdPage::SelectDVD:
        SetPage(TQlvPage::PageSelectDVD);
        break;
    case TDvdPage::EditMenu:
        FrameDvdMenuEdit->MenuToComponents();
        SetPage(TQlvPage::PageEditMenu);
        break;
    case TDvdPage::Params:
        PrepareDvdParams();
        SetPage(TQlvPage::PageParams);
        break;
    }
}

void TQlvForm::LineDone(int Line) {
    if (Line < 1 || Line > 4)
        return;
    // Fills the gauge from its own maximum, which for the video line can be 120, whatever value
    // was reported last.
    Gauges[Line - 1]->setValue(Gauges[Line - 1]->maximum());
    ShowLineState(Line, TLineState::Done);
}
