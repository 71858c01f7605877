#include "videomaker/app/QlvForm.h"

#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "services/ZelUtils.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

namespace {

int64_t TickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char *const kLineCaptions[4] = {
    "Подготовка файлов:", "Создание аудио-потока:", "Создание видео-потока:", "Создание DVD:"};
const char *const kWebPresetNames[6] = {
    "FLV-видео с кодеком H.264 (240p)",      "FLV-видео с кодеком H.264 (HQ, 360p)",
    "FLV-видео с кодеком H.264 (HQ, 480p)",  "FLV-видео с кодеком H.264 (HD, 720p)",
    "FLV-видео с кодеком H.264 (HD, 1080p)", "Пользовательские настройки"};

std::string VideosFolder() {
    std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
    return folder.empty() ? folder : folder + "/";
}

bool FolderExists(const std::string &Folder) {
    std::error_code ec;
    return !Folder.empty() && std::filesystem::is_directory(Folder, ec);
}

} // namespace

TQlvForm::TQlvForm(QWidget *Parent) : QMainWindow(Parent) {
    setWindowTitle(QStringLiteral("Калварис PRO - Создание видео"));
    setMinimumHeight(595);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    TitleLabel = new QLabel(central);
    FPages = new QStackedWidget(central);
    layout->addWidget(TitleLabel);
    layout->addWidget(FPages, 1);
    auto *buttons = new QHBoxLayout;
    BackButton = new QPushButton(QStringLiteral("Назад"), central);
    NextButton = new QPushButton(QStringLiteral("Далее"), central);
    CloseButton = new QPushButton(QStringLiteral("Отмена"), central);
    buttons->addStretch();
    for (QPushButton *b : {BackButton, NextButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    setCentralWidget(central);

    // The presets, quality and DVD pages join this stack when they are made.
    FPageIndex[TQlvPage::PageMain] = FPages->addWidget(MakePageMain());
    FPageIndex[TQlvPage::PageSites] = FPages->addWidget(MakePageSites());
    FPageIndex[TQlvPage::PageParams] = FPages->addWidget(MakePageParams());
    FPageIndex[TQlvPage::PageConvert] = FPages->addWidget(MakePageConvert());
    FPageIndex[TQlvPage::PageFinish] = FPages->addWidget(MakePageFinish());

    connect(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { ConvertButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(500);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { UpdateProgress(); });

    AviConverter = std::make_unique<TZelAviConverter>(ActionsOpenGL, Image2Avi, *this);
    LoadSettings();
    SetPage(TQlvPage::PageMain);
}

TQlvForm::~TQlvForm() {
    AviConverter.reset();
    SaveSettings();
}

QWidget *TQlvForm::MakePageMain() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    WebSitesButton = new QPushButton(QStringLiteral("Создание видео для публикации в Интернете"));
    WebSitesButton->setVisible(false); // reached through the editor's "web" start
    layout->addWidget(WebSitesButton);
    layout->addStretch();
    connect(WebSitesButton, &QPushButton::clicked, this, [this] { SetPage(TQlvPage::PageSites); });
    return page;
}

QWidget *TQlvForm::MakePageSites() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    WebPageButton =
        new QPushButton(QStringLiteral("Создание FLV-видео для размещения на вашем сайте"));
    WebPageButton->setToolTip(QStringLiteral("Видео и готовый код для вставки на сайт"));
    layout->addWidget(WebPageButton);
    layout->addStretch();
    connect(WebPageButton, &QPushButton::clicked, this, [this] { WebPageCommand(); });
    return page;
}

QWidget *TQlvForm::MakePageParams() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    PresetBox = new QComboBox;
    CodecBox = new QComboBox;
    layout->addWidget(PresetBox);
    layout->addWidget(CodecBox);
    auto field = [&](QLineEdit *&edit, const char *label) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(label)));
        edit = new QLineEdit;
        row->addWidget(edit);
        layout->addLayout(row);
    };
    field(VideoBitrateEdit, "Битрейт видео (kbps):");
    field(AudioBitrateEdit, "Битрейт аудио (kbps):");
    field(FrameWidthEdit, "Ширина кадра:");
    field(FrameHeightEdit, "Высота кадра:");
    field(PlayerWidthEdit, "Ширина плеера (пикс.):");
    field(PlayerHeightEdit, "Высота плеера (пикс.):");
    field(FolderEdit, "Папка для сохранения файлов FLV и HTML:");
    PlayerWidthEdit->setText(QStringLiteral("480"));
    PlayerHeightEdit->setText(QStringLiteral("360"));
    layout->addStretch();
    connect(PresetBox, &QComboBox::currentIndexChanged, this, [this] { ReadPreset(); });
    return page;
}

QWidget *TQlvForm::MakePageConvert() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (int i = 0; i < 4; ++i) {
        LineLabels[i] = new QLabel(QString::fromUtf8(kLineCaptions[i]));
        Gauges[i] = new QProgressBar;
        Gauges[i]->setFormat(QStringLiteral("%p%"));
        layout->addWidget(LineLabels[i]);
        layout->addWidget(Gauges[i]);
    }
    TimeLabel = new QLabel;
    TimeLeftLabel = new QLabel;
    layout->addWidget(TimeLabel);
    layout->addWidget(TimeLeftLabel);
    layout->addStretch();
    return page;
}

QWidget *TQlvForm::MakePageFinish() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    FinishTitle = new QLabel;
    FinishTitle->setWordWrap(true);
    layout->addWidget(FinishTitle);
    layout->addStretch();
    return page;
}

void TQlvForm::SetShow(const std::string &ProjectName, TConvertJob ShowPart, int AspectType) {
    FProjectName = ProjectName;
    FShowPart = std::move(ShowPart);
    FAspectType = AspectType;
    VideoOldFormats.InitPresets(AspectType);
}

void TQlvForm::SetPage(TQlvPage Page) {
    const TPageButtons b = PageButtons(Page, VideoType);
    BackButton->setVisible(b.BackVisible);
    BackButton->setEnabled(b.BackEnabled);
    NextButton->setVisible(b.NextVisible);
    NextButton->setEnabled(b.NextEnabled);
    if (!b.NextCaption.empty())
        NextButton->setText(QString::fromStdString(b.NextCaption));
    QFont font = NextButton->font();
    font.setBold(b.NextBold);
    NextButton->setFont(font);
    NextButton->setFixedWidth(b.NextWidth);
    if (!b.CloseCaption.empty())
        CloseButton->setText(QString::fromStdString(b.CloseCaption));
    const bool web = VideoType == kVideoTypeWeb;
    PlayerWidthEdit->setVisible(web);
    PlayerHeightEdit->setVisible(web);
    const auto it = FPageIndex.find(Page);
    if (it != FPageIndex.end())
        FPages->setCurrentIndex(it->second);
    FPage = Page;
    if (Page == TQlvPage::PageConvert)
        TitleLabel->setText(QStringLiteral("Конвертирование видео"));
    else if (Page == TQlvPage::PageFinish)
        TitleLabel->setText(QStringLiteral("Конвертирование видео завершено"));
    else if (Page == TQlvPage::PageMain)
        TitleLabel->setText(QStringLiteral("Создание видео слайд-шоу"));
}

void TQlvForm::WebPageCommand() {
    QFile page(QString::fromStdString(WebPageTemplateFile()));
    if (!page.open(QIODevice::ReadOnly) || page.size() == 0) {
        Inform("Не удалось найти ряд html или swf-файлов для создания FLV.");
        return;
    }
    VideoType = kVideoTypeWeb;
    PresetBox->blockSignals(true);
    PresetBox->clear();
    for (const char *name : kWebPresetNames)
        PresetBox->addItem(QString::fromUtf8(name));
    PresetBox->setCurrentIndex(1);
    PresetBox->blockSignals(false);
    CodecBox->clear();
    CodecBox->addItems({QStringLiteral("FLV"), QStringLiteral("H.264")});
    FolderEdit->setText(
        QString::fromStdString(FolderExists(FLVFolder) ? FLVFolder : VideosFolder()));
    TitleLabel->setText(WebPageButton->text());
    SetPage(TQlvPage::PageParams);
    ReadPreset();
}

void TQlvForm::ReadPreset() {
    const int index = std::max(0, PresetBox->currentIndex());
    const TUserParams shown = ::ReadPreset(VideoOldFormats.GetPresets(VideoType, index));
    VideoBitrateEdit->setText(QString::fromStdString(shown.VideoBitrateKbit));
    AudioBitrateEdit->setText(QString::fromStdString(shown.AudioBitrateKbit));
    FrameWidthEdit->setText(QString::fromStdString(shown.FrameWidth));
    FrameHeightEdit->setText(QString::fromStdString(shown.FrameHeight));
    const int codec = CodecBox->findText(QStringLiteral("H.264"));
    CodecBox->setCurrentIndex(codec >= 0 ? codec : 0);
}

TUserParams TQlvForm::UserParams() const {
    TUserParams p;
    p.CodecUserName = CodecBox->currentText().toStdString();
    p.VideoBitrateKbit = VideoBitrateEdit->text().toStdString();
    p.AudioBitrateKbit = AudioBitrateEdit->text().toStdString();
    p.FrameWidth = FrameWidthEdit->text().toStdString();
    p.FrameHeight = FrameHeightEdit->text().toStdString();
    const TVideoOutputOptions preset =
        VideoOldFormats.GetPresets(VideoType, std::max(0, PresetBox->currentIndex()));
    p.FrameRate = preset.FPS.empty() ? "25.00" : preset.FPS;
    p.SampleRate = "44100";
    return p;
}

void TQlvForm::ConvertButtonClick() {
    if (FPage != TQlvPage::PageParams)
        return;
    const TUserParams params = UserParams();
    const std::string problem = CheckUserParams(params);
    if (!problem.empty()) {
        Inform(problem);
        return;
    }
    if (VideoType == kVideoTypeWeb)
        ConvertFLV();
}

void TQlvForm::ConvertFLV() {
    const std::string chosen = FolderEdit->text().trimmed().toStdString();
    if (chosen.empty())
        return;
    FLVFolder = chosen;
    ConvertType = TConvertType::ctFLV;
    WebTarget = PrepareWebPageTarget(chosen, FProjectName);
    if (WebTarget.Folder.empty()) {
        Inform("Не удалось создать папку для создания FLV.");
        return;
    }
    LineLabels[3]->setVisible(false);
    Gauges[3]->setVisible(false);
    VideoFileName = WebTarget.VideoFile;
    TConvertJob job = FShowPart;
    job.Type = ConvertType;
    job.OutputFile = VideoFileName;
    job.Params = GetUserPreset(UserParams(), VideoType);
    SetPage(TQlvPage::PageConvert);
    FBeginTime = TickCount();
    FProgressTimer->start();
    AviConverter->Start(std::move(job));
}

void TQlvForm::BackButtonClick() { SetPage(BackPage(FPage, VideoType, 0, false)); }

void TQlvForm::CloseButtonClick() {
    if (FPage == TQlvPage::PageConvert) {
        if (!AviConverter->Running() || !Ask("Прервать создание видео?"))
            return;
        CloseButton->setText(QStringLiteral("Остановка..."));
        CloseButton->setEnabled(false);
        AviConverter->Cancel();
        return;
    }
    close();
}

void TQlvForm::closeEvent(QCloseEvent *Event) {
    if (FPage == TQlvPage::PageConvert && AviConverter->Running()) {
        if (!Ask("Прервать создание видео?")) {
            Event->ignore();
            return;
        }
        AviConverter->Cancel();
    }
    Event->accept();
}

bool TQlvForm::ContinueWithMissingFiles(const std::string &ListText) {
    return Ask("Некоторые файлы слайд-шоу не были найдены. Продолжить?\n" + ListText);
}

void TQlvForm::LineChanged(int Line, TLineState State) {
    QLabel *label = LineLabels[Line - 1];
    QFont font = label->font();
    font.setBold(State == TLineState::Running);
    label->setFont(font);
    UpdateProgress();
}

void TQlvForm::UpdateProgress() {
    for (int line = 1; line <= 4; ++line)
        Gauges[line - 1]->setValue(AviConverter->Gauge(line));
    if (FBeginTime == 0)
        return;
    TimeLabel->setText(
        QString::fromStdString("Прошло времени: " + ElapsedText(TickCount() - FBeginTime)));
    const int64_t left = AviConverter->GetTimeLeft();
    TimeLeftLabel->setText(QString::fromStdString(
        "Осталось времени: " +
        (left > 0 || Gauges[2]->value() >= 100 ? ElapsedText(left) : std::string("..."))));
}

void TQlvForm::ConvertFinished(const TConvertResult &Result) {
    FProgressTimer->stop();
    UpdateProgress();
    TConvertResult result = Result;
    if (ConvertType == TConvertType::ctFLV) {
        std::string error;
        if (result.Outcome == TConvertOutcome::Succeeded) {
            QFile page(QString::fromStdString(WebPageTemplateFile()));
            const std::string text =
                page.open(QIODevice::ReadOnly) ? page.readAll().toStdString() : std::string();
            const TWebPageValues values{std::filesystem::path(VideoFileName).filename().string(),
                                        PlayerWidthEdit->text().toStdString(),
                                        PlayerHeightEdit->text().toStdString()};
            if (!WriteWebPage(WebTarget, text, values, ActionsOpenGL.PreviewForFLV(), FAspectType,
                              error))
                result = {TConvertOutcome::Failed, error};
        }
        if (result.Outcome != TConvertOutcome::Succeeded) {
            std::error_code ignored;
            std::filesystem::remove_all(WebTarget.Folder, ignored);
        }
    }
    SetPage(TQlvPage::PageFinish);
    switch (result.Outcome) {
    case TConvertOutcome::Succeeded:
        Inform("Создание видео успешно завершено.");
        break;
    case TConvertOutcome::Stopped:
        FinishTitle->setText(QStringLiteral("Создание видео было остановлено"));
        break;
    case TConvertOutcome::Failed:
        FinishTitle->setText(QString::fromStdString("Не удалось создать видео.\n" + result.Error));
        LastMessage = FinishTitle->text().toStdString();
        break;
    }
}

bool TQlvForm::Ask(const std::string &Question) {
    LastMessage = Question;
    if (AutoAnswer >= 0)
        return AutoAnswer == 1;
    return QMessageBox::question(this, windowTitle(), QString::fromStdString(Question)) ==
           QMessageBox::Yes;
}

void TQlvForm::Inform(const std::string &Message) {
    LastMessage = Message;
    if (AutoAnswer >= 0)
        return;
    QMessageBox::information(this, windowTitle(), QString::fromStdString(Message));
}

void TQlvForm::LoadSettings() {
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", false)) {
        if (const auto w = key.ReadString("QLV_PLAYERW"))
            PlayerWidthEdit->setText(QString::fromStdString(*w));
        if (const auto h = key.ReadString("QLV_PLAYERH"))
            PlayerHeightEdit->setText(QString::fromStdString(*h));
        if (const auto f = key.ReadString("QLV_FOLDER_FLV"))
            FLVFolder = *f;
    }
    if (!FolderExists(FLVFolder))
        FLVFolder = VideosFolder();
}

void TQlvForm::SaveSettings() {
    platform::settings::TSettingsKey key;
    if (!key.OpenKey("", true))
        return;
    key.WriteString("QLV_PLAYERW", PlayerWidthEdit->text().toStdString());
    key.WriteString("QLV_PLAYERH", PlayerHeightEdit->text().toStdString());
    // The folder the user chose, not the show's own folder inside it.
    std::string folder = FLVFolder;
    if (ConvertType == TConvertType::ctFLV && !WebTarget.Folder.empty())
        folder = ExtractParentFolder(WebTarget.Folder);
    key.WriteString("QLV_FOLDER_FLV", folder);
}
