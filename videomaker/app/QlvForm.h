#pragma once
// The video maker's main window: a wizard of pages without tabs (choice, web sites, parameters,
// conversion, finish, the presets and quality pages, and the DVD templates, menu editor and disc
// pages), the navigation buttons driven by one table, and the host of the conversion chain and
// of the DVD making that follows it.
// User-interface thread only.

#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGL.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/WebPageOutput.h"
#include "videomaker/app/ZelAviConverter.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "videomaker/pages/VideoMakerHost.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class TAppDataManager;
class TDvdDrives;
class TFrameDvdDisc;
class TFrameDvdMenuEdit;
class TFrameDvdRecorder;
class TFrameDvdTemplates;
class TFramePagePresets;
class TFrameQuality;
class TActionsSkins;

class TQlvForm : public QMainWindow,
                 public TConvertHost,
                 public TVideoMakerHost,
                 public TDvdMakerHost {
    Q_OBJECT
public:
    explicit TQlvForm(QWidget *Parent = nullptr);
    ~TQlvForm() override;

    // The show is in SlideContainer; Job carries what the chain needs of it beside the frames.
    void SetShow(const std::string &ProjectName, TConvertJob ShowPart, int AspectType);
    // After the show is loaded: the choice buttons, or the page the mode word asks for.
    void ApplyMode(TQlvMode Mode);
    void SetPage(TQlvPage Page);
    // The presets page of one category; false when the database has no groups.
    bool ShowPagePresets(int CategoryIndex, bool OnlyCreate = false);
    void ShowPageQuality();
    // The quality page's current choice; an empty one when there is none.
    TVideoOutputOptions GetPresetsVideoParams() const;
    // The choice commands.
    void AviCommand();
    void HdCommand();
    void DevicesCommand();
    void TvCommand();
    void OtherFormatsCommand();
    void WebSitesCommand();
    // The DVD command: the shipped menu templates copied for the user, then the templates page.
    void DvdCommand();
    TQlvPage Page() const { return FPage; }
    // The web-page command of the sites page: the parameters page for a page with its video.
    void WebPageCommand();
    // The Next button of the parameters page: the checks, then the conversion.
    void ConvertButtonClick();
    void BackButtonClick();
    void CloseButtonClick();
    void ConvertFLV();
    void ConvertVideo(const TVideoOutputOptions &Params);
    void ConvertDVD();
    // The DVD format and quality chosen on the parameters page.
    TVideoOutputOptions DvdParams() const;

    bool ContinueWithMissingFiles(const std::string &ListText) override;
    void LineChanged(int Line, TLineState State) override;
    void ConvertFinished(const TConvertResult &Result) override;

    TFrameSizePoint ShowFrameSize() const override;
    int64_t ShowDurationMs() const override;
    bool DrawWatermark() const override { return FDrawWatermark; }
    void SetDrawWatermark(bool Value) override { FDrawWatermark = Value; }
    void DeviceConfirmed() override { ConvertButtonClick(); }
    bool HasWatermarkData() const override { return !FShowPart.WatermarkData.empty(); }
    void QualityPageHeight(int Extra) override;

    bool ChainStopped() const override { return FDvdStopped; }
    void StopChain() override { FDvdStopped = true; }
    void ProcessMessages() override;
    void ShowMessage(TDvdMessage Kind, const std::string &Text) override;
    bool AskRetry(const std::string &Text) override;
    bool AskYes(const std::string &Text) override { return Ask(Text); }
    void SetGauge(int Line, int Value) override;
    void LineDone(int Line) override;
    int SlideCount() const override;
    bool RenderSlideFrame(int Index, TBitmap32 &Frame) override;
    void ShowDvdPage(TDvdPage Page) override;
    void EnableNext(bool Value) override;
    void OpenFolder(const std::string &Path) override;

    void LoadSettings();
    void SaveSettings();

    // Test seams: the answer to the questions instead of a message box; -1 asks the user.
    int AutoAnswer = -1;
    // The last message shown (tests read it).
    std::string LastMessage;
    // With AutoAnswer set, the save and folder dialogs' answer; empty cancels.
    std::string AutoSaveFile;
    // With AutoAnswer set, what the desktop would have shown instead of showing it.
    std::vector<std::string> OpenedFolders;
    // Where the presets page finds the shipped database and keeps the user's copies.
    std::string PresetsFolder;
    std::string AppDataFolder;

    // The look, light or dark as the editor last chose.
    std::unique_ptr<TActionsSkins> Skins;
    TActionsOpenGL ActionsOpenGL;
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
    // own drives and application-data folder in place before it.
    std::unique_ptr<TActionsDVD> ActionsDVD;
    std::unique_ptr<TDvdDrives> DvdDrives;
    TAppDataManager *DvdAppData = nullptr;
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
    QLabel *TitleLabel = nullptr;
    QLabel *FinishTitle = nullptr;
    QPushButton *OpenFileButton = nullptr;
    QPushButton *OpenFolderButton = nullptr;
    QProgressBar *Gauges[4] = {};
    QLabel *LineLabels[4] = {};
    QLabel *TimeLabel = nullptr;
    QLabel *TimeLeftLabel = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    QWidget *MakePageMain();
    QWidget *MakePageSites();
    QWidget *MakePageParams();
    QWidget *MakePageConvert();
    QWidget *MakePageFinish();
    void ReadPreset();
    // The preset table's entry: the web size, or the DVD norm x 3 + quality.
    int PresetIndex() const;
    TUserParams UserParams() const;
    bool Ask(const std::string &Question);
    void Inform(const std::string &Message);
    void UpdateProgress();
    void StartChain(TConvertJob Job);
    std::string AskSaveFile(const std::string &Filter = {});
    std::string AskFolder(const std::string &Caption);
    void EnsureDvdPages();
    void PrepareDvdParams();
    void DvdFinishStage();
    void ShowFinishResult(const TConvertResult &Result);
    std::string ChoiceCaption(const QPushButton *Button) const;

    QStackedWidget *FPages = nullptr;
    std::map<TQlvPage, int> FPageIndex;
    TQlvPage FPage = TQlvPage::PageMain;
    QTimer *FProgressTimer = nullptr;
    TConvertJob FShowPart;
    std::string FProjectName;
    int FAspectType = 2;
    int64_t FBeginTime = 0;
    bool FDrawWatermark = false;
    QWidget *FPresetsHolder = nullptr;
    QWidget *FQualityHolder = nullptr;
    QWidget *FDvdHolders[3] = {}; // templates, menu editor, disc
    QWidget *FRecorderHolder = nullptr;
    bool FDvdStopped = false;
    bool FDvdStage = false;
    std::string FDvdError;
};
