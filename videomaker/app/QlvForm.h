#pragma once
// The video maker's main window: a wizard of pages without tabs (choice, web sites, parameters,
// conversion, finish, the presets and quality pages, and the DVD templates, menu editor and disc
// pages), the navigation buttons driven by one table, and the host of the conversion chain and
// of the DVD making that follows it. The parts reach the window through the adapters of
// QlvFormHosts.h; questions and file choices go through the user's dialogs it is given.
// User-interface thread only.

#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/QlvFormHosts.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/WebPageOutput.h"
#include "videomaker/app/ZelAviConverter.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "widgets/CommandRegistry.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TAppDataManager;
class TDvdDrives;
class TFrameDvdDisc;
class TFrameDvdMenuEdit;
class TFrameDvdRecorder;
class TFrameDvdTemplates;
class TFramePagePresets;
class TFrameQuality;
class TInfoLink;
class TActionsSkins;
class TDesktopOpener;
class TUserDialogs;

class TQlvForm : public QMainWindow {
    Q_OBJECT
public:
    // Dialogs asks the user's questions and file choices; Desktop opens what the finish page
    // offers. Both outlive the window.
    TQlvForm(TUserDialogs &Dialogs, TDesktopOpener &Desktop, QWidget *Parent = nullptr);
    ~TQlvForm() override;

    TUserDialogs &Dialogs() { return FDialogs; }
    TDesktopOpener &Desktop() { return FDesktop; }
    // The window as its parts see it.
    TConvertHost &ConvertHost() { return FConvertHost; }
    TVideoMakerHost &VideoMakerHost() { return FVideoMakerHost; }
    TDvdMakerHost &DvdMakerHost() { return FDvdMakerHost; }

    // The show is in SlideContainer; Job carries what the chain needs of it beside the frames.
    // ProjectFolder (with a trailing "/") is where the save dialog first opens.
    void SetShow(const std::string &ProjectName, TConvertJob ShowPart, int AspectType,
                 const std::string &ProjectFolder = {});
    // After the show is loaded: the choice buttons, or the page the mode word asks for.
    void ApplyMode(TQlvMode Mode);
    void SetPage(TQlvPage Page);
    // The presets page of one category; false when the database has no groups.
    bool ShowPagePresets(int CategoryIndex, bool OnlyCreate = false);
    void ShowPageQuality();
    // The quality page's current choice; an empty one when there is none.
    TVideoOutputOptions GetPresetsVideoParams() const;
    // The choice commands: the quality page of a video type (HD, AVI), the presets page of a
    // category, the devices, TV and web sites.
    void QualityCommand(int Type);
    void PresetsCommand(int CategoryIndex);
    void DevicesCommand();
    void TvCommand();
    void WebSitesCommand();
    // The DVD command: the shipped menu templates copied for the user, then the templates page.
    void DvdCommand();
    TQlvPage Page() const { return FPage; }
    // The web-page command of the sites page: the parameters page for a page with its video.
    void WebPageCommand();
    // The finish page's commands: the made file (or web page), its folder (or the made disc).
    void OpenMadeFileCommand();
    void OpenMadeFolderCommand();
    // The Next button of the parameters page: the checks, then the conversion.
    void ConvertButtonClick();
    void BackButtonClick();
    void CloseButtonClick();
    void ConvertFLV();
    void ConvertVideo(const TVideoOutputOptions &Params);
    void ConvertDVD();
    // The DVD format and quality chosen on the parameters page.
    TVideoOutputOptions DvdParams() const;
    // The folder field's browse button.
    void BrowseFolder();
    // The finish page's help: the codec text, or the one on black bars.
    void ShowInfoCodecs(bool BlackBars);

    // The conversion chain's side.
    bool ContinueWithMissingFiles(const std::string &ListText);
    void LineChanged(int Line, TLineState State);
    // A line's label and state picture as the line stands.
    void ShowLineState(int Line, TLineState State);
    void ShowDvdLine(bool Shown);
    void ConvertFinished(const TConvertResult &Result);
    // The conversion's work done, in percent, as the time left is reckoned: the title's frames,
    // and for a DVD its menu's frames and the authoring and burning after them.
    double WorkPercent() const;

    // The presets and quality pages' side.
    TFrameSizePoint ShowFrameSize() const;
    int64_t ShowDurationMs() const;
    bool DrawWatermark() const { return FDrawWatermark; }
    void SetDrawWatermark(bool Value) { FDrawWatermark = Value; }
    bool HasWatermarkData() const { return !FShowPart.WatermarkData.empty(); }
    // The logo designer over a black picture of that size; true when the user saved.
    bool EditWatermark(TFrameSizePoint Background);
    void QualityPageHeight(int Extra);

    // SIGTERM: nobody is there to answer, so the open dialogs are cancelled, the conversion
    // stops (its unfinished file goes, the user's old file stays) and the program ends.
    void EndOnTermination();

    // The DVD making's side.
    bool DvdStopped() const { return FDvdStopped; }
    void StopDvd() { FDvdStopped = true; }
    void ShowMessage(TDvdMessage Kind, const std::string &Text);
    // A Yes/No question; true for Yes.
    bool Ask(const std::string &Question);
    // A Retry/Cancel warning; true for Retry.
    bool AskRetry(const std::string &Text);
    // The file a DVD page asks for (a menu background, its music, a preview picture); empty when
    // cancelled.
    std::string ChooseDvdFile(TDvdFileChoice Kind);
    void SetGauge(int Line, int Value);
    void LineDone(int Line);
    bool RenderSlideFrame(int Index, TBitmap32 &Frame);
    void ShowDvdPage(TDvdPage Page);

    void LoadSettings();
    void SaveSettings();

    // Where the presets page finds the shipped database and keeps the user's copies.
    std::string PresetsFolder;
    std::string AppDataFolder;

    // Every command of the window by name; the buttons of the pages trigger these actions and
    // take their states.
    TCommandRegistry Commands{*this};

    // The look, light or dark as the editor last chose.
    std::unique_ptr<TActionsSkins> Skins;
    TActionsOpenGLExport ActionsOpenGL;
    TImage2Avi Image2Avi;
    std::unique_ptr<TZelAviConverter> AviConverter;
    TVideoOldFormats VideoOldFormats{0};
    int VideoType = 0;
    TConvertType ConvertType = TConvertType::ctVideo;
    std::string VideoFileName;
    std::string FLVFolder;
    std::string DVDTempFolder;
    int Category = 0;
    // The save dialog's extension; the quality page sets it for its container.
    std::string SaveExt = "avi";
    TWebPageTarget WebTarget;

    // The DVD pages and what they work on; made by the first DVD command. Tests may put their
    // own drives, tools and application-data folder in place before it.
    std::unique_ptr<TActionsDVD> ActionsDVD;
    std::unique_ptr<TDvdDrives> DvdDrives;
    TAppDataManager *DvdAppData = nullptr;
    TDvdToolSettings DvdTools;
    TFrameDvdTemplates *FrameDvdTemplates = nullptr;
    TFrameDvdMenuEdit *FrameDvdMenuEdit = nullptr;
    TFrameDvdDisc *FrameDvdDisc = nullptr;
    TFrameDvdRecorder *FrameDvdRecorder = nullptr;

    QPushButton *BackButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *WebSitesButton = nullptr;
    QPushButton *WebPageButton = nullptr;
    QPushButton *HdButton = nullptr;
    QPushButton *TvButton = nullptr;
    QPushButton *DevicesButton = nullptr;
    QPushButton *AviButton = nullptr;
    QPushButton *OtherButton = nullptr;
    QPushButton *SitesPresetsButton = nullptr;
    TFramePagePresets *FramePresets = nullptr;
    TFrameQuality *FrameQuality = nullptr;
    QComboBox *PresetBox = nullptr;
    QComboBox *QualityBox = nullptr;
    QLabel *QualityLabel = nullptr;
    QLabel *FolderLabel = nullptr;
    QLineEdit *FolderEdit = nullptr;
    QWidget *FolderRow = nullptr;
    QLineEdit *PlayerWidthEdit = nullptr;
    QLineEdit *PlayerHeightEdit = nullptr;
    QLineEdit *VideoBitrateEdit = nullptr;
    QLineEdit *AudioBitrateEdit = nullptr;
    QLineEdit *FrameWidthEdit = nullptr;
    QLineEdit *FrameHeightEdit = nullptr;
    QComboBox *CodecBox = nullptr;
    QComboBox *FrameRateBox = nullptr;
    QComboBox *ChannelsBox = nullptr;
    QComboBox *SampleRateBox = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    QToolButton *MoreButton = nullptr; // "Дополнительно": shows FormatPanel
    QWidget *FormatPanel = nullptr;
    QToolButton *FolderButton = nullptr;
    QWidget *PlayerRow = nullptr;
    TInfoLink *HelpCodecsLink = nullptr;
    TInfoLink *HelpBarsLink = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *FinishTitle = nullptr;
    QPushButton *OpenFileButton = nullptr;
    QPushButton *OpenFolderButton = nullptr;
    QProgressBar *Gauges[4] = {};
    QLabel *LineLabels[4] = {};
    QLabel *LineStates[4] = {}; // each line's state picture: recording, done or none
    QLabel *TimeLabel = nullptr;
    QLabel *TimeLeftLabel = nullptr;
    // The encoder's latest frame while the pictures are made.
    QLabel *PreviewView = nullptr;
    QTimer *TimerUpdatePreview = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void BuildCommands();
    // The rows' states on Page, given to their actions and buttons.
    void ApplyCommandStates(TQlvPage Page);
    // A push button of Command's caption that triggers it and takes its states.
    QPushButton *CommandButton(const std::string &Command);
    QWidget *MakePageMain();
    QWidget *MakePageSites();
    QWidget *MakePageParams();
    QWidget *MakePageConvert();
    QWidget *MakePageFinish();
    void ReadPreset();
    // An edit of a format field: the fields become the user's own entry.
    void FormatFieldChanged();
    // The DVD preset of the chosen entry with the picture size of the show in the norm's frame.
    TVideoOutputOptions DvdPreset(int Index) const;
    // The preset table's entry: the web size, or the DVD norm x 3 + quality.
    int PresetIndex() const;
    TUserParams UserParams() const;
    void Inform(const std::string &Message);
    void UpdateProgress();
    void UpdatePreview();
    void StartChain(TConvertJob Job);
    std::string AskSaveFile(const std::string &Filter = {});
    std::string AskFolder(const std::string &Caption);
    void EnsureDvdPages();
    void PrepareDvdParams();
    void DvdFinishStage();
    // The heading and the page's text; PageError: the web page failed beside a made video.
    void ShowFinishResult(const TConvertResult &Result, const std::string &PageError = {});
    // "Прервать создание видео?" while the conversion page is shown; true when the user chose to
    // stop a conversion that still runs (the stop is then under way).
    bool StopAsked();
    void WithdrawStopQuestion();

    TUserDialogs &FDialogs;
    TDesktopOpener &FDesktop;
    TQlvConvertHost FConvertHost{*this};
    TQlvVideoMakerHost FVideoMakerHost{*this};
    TQlvDvdMakerHost FDvdMakerHost{*this};
    QStackedWidget *FPages = nullptr;
    std::map<TQlvPage, int> FPageIndex;
    TQlvPage FPage = TQlvPage::PageMain;
    QTimer *FProgressTimer = nullptr;
    TConvertJob FShowPart;
    std::string FProjectName;
    std::string FSaveFolder; // the project's folder, then the folder of the last file chosen
    int FAspectType = 2;
    int64_t FBeginTime = 0;
    bool FDrawWatermark = false;
    bool FUpdatingParams = false;
    int FDvdUserNorm = 0; // the DVD format the user's own entry was made from
    QWidget *FPresetsHolder = nullptr;
    QWidget *FQualityHolder = nullptr;
    QWidget *FDvdHolders[3] = {}; // templates, menu editor, disc
    QWidget *FRecorderHolder = nullptr;
    bool FDvdStopped = false;
    bool FVideoMade = false; // this run's conversion wrote VideoFileName
    bool FAskingStop = false;
    std::optional<TConvertResult> FFinishedWhileAsking;
    bool FDvdStage = false;
    std::string FDvdError;
};
