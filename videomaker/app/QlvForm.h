#pragma once
// The video maker's main window: a wizard of pages without tabs (choice, web sites, parameters,
// conversion, finish; the presets, quality and DVD pages slot into the same stack), the
// navigation buttons driven by one table, and the conversion chain's host.
// User-interface thread only.

#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGL.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/WebPageOutput.h"
#include "videomaker/app/ZelAviConverter.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

class TQlvForm : public QMainWindow, public TConvertHost {
    Q_OBJECT
public:
    explicit TQlvForm(QWidget *Parent = nullptr);
    ~TQlvForm() override;

    // The show is in SlideContainer; Job carries what the chain needs of it beside the frames.
    void SetShow(const std::string &ProjectName, TConvertJob ShowPart, int AspectType);
    void SetPage(TQlvPage Page);
    TQlvPage Page() const { return FPage; }
    // The web-page command of the sites page: the parameters page for a page with its video.
    void WebPageCommand();
    // The Next button of the parameters page: the checks, then the conversion.
    void ConvertButtonClick();
    void BackButtonClick();
    void CloseButtonClick();
    void ConvertFLV();

    bool ContinueWithMissingFiles(const std::string &ListText) override;
    void LineChanged(int Line, TLineState State) override;
    void ConvertFinished(const TConvertResult &Result) override;

    // Test seams: the answer to the questions instead of a message box; -1 asks the user.
    int AutoAnswer = -1;
    // The last message shown (tests read it).
    std::string LastMessage;

    TActionsOpenGL ActionsOpenGL;
    TImage2Avi Image2Avi;
    std::unique_ptr<TZelAviConverter> AviConverter;
    TVideoOldFormats VideoOldFormats{0};
    int VideoType = 0;
    TConvertType ConvertType = TConvertType::ctVideo;
    std::string VideoFileName;
    std::string FLVFolder;
    TWebPageTarget WebTarget;

    QPushButton *BackButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *WebSitesButton = nullptr;
    QPushButton *WebPageButton = nullptr;
    QComboBox *PresetBox = nullptr;
    QLineEdit *FolderEdit = nullptr;
    QLineEdit *PlayerWidthEdit = nullptr;
    QLineEdit *PlayerHeightEdit = nullptr;
    QLineEdit *VideoBitrateEdit = nullptr;
    QLineEdit *AudioBitrateEdit = nullptr;
    QLineEdit *FrameWidthEdit = nullptr;
    QLineEdit *FrameHeightEdit = nullptr;
    QComboBox *CodecBox = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *FinishTitle = nullptr;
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
    TUserParams UserParams() const;
    bool Ask(const std::string &Question);
    void Inform(const std::string &Message);
    void UpdateProgress();
    void LoadSettings();
    void SaveSettings();

    QStackedWidget *FPages = nullptr;
    std::map<TQlvPage, int> FPageIndex;
    TQlvPage FPage = TQlvPage::PageMain;
    QTimer *FProgressTimer = nullptr;
    TConvertJob FShowPart;
    std::string FProjectName;
    int FAspectType = 2;
    int64_t FBeginTime = 0;
};
