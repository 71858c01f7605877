#pragma once
// Making a DVD after the show's title video is encoded: the menu video, the authoring, then a
// disc or a disc image; and the DVD menu being edited (the template document laid out as layers
// of a logo canvas). What the chain needs of the main window comes through TDvdMakerHost.
//
// Threads: the user-interface thread only; long waits call the host's ProcessMessages.

#include "core/AppDataManager.h"
#include "layers/logo/LogoLayers.h"
#include "platform/bitmap32/Bitmap32.h"
#include "videomaker/SimpleCollage.h"
#include "videomaker/VideoFormats.h"
#include "videomaker/dvd/DvdCreator.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum TDvdType : int { dtDisc, dtFolders, dtISO };

enum class TDvdMessage { Error, Warning, Information };

// The files the DVD pages and dialogs ask the user for.
enum class TDvdFileChoice { MenuBackground, MenuMusic, PreviewPicture };

// The pages the DVD pages hand over to; the window shows them.
enum class TDvdPage { SelectDVD, EditMenu, Params };

class QDialog;
class QWidget;
class TUserDialogs;

// The lines of the conversion page the DVD chain reports on.
constexpr int DvdMenuLine = 3;
constexpr int DvdAuthorLine = 4;

// Every member is the window's to implement; the waiting members come from the driver's waiter.
class TDvdMakerHost : public TDvdToolWaiter {
public:
    virtual void StopChain() = 0;
    virtual void ShowMessage(TDvdMessage kind, const std::string &text) = 0;
    // The Retry/Cancel question; true for Retry.
    virtual bool AskRetry(const std::string &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYes(const std::string &text) = 0;
    virtual void SetGauge(int line, int value) = 0;
    virtual void LineRunning(int line) = 0;
    virtual void LineDone(int line) = 0;

    // The show's slides as the picture-choice dialog steps through them: the renderer host seeks
    // to the slide, renders one frame and reads it back. False leaves Frame as it was.
    virtual int SlideCount() const = 0;
    virtual bool RenderSlideFrame(int Index, TBitmap32 &Frame) = 0;
    // An existing file chosen in an open dialog; empty when cancelled.
    virtual std::string ChooseFile(TDvdFileChoice Kind) = 0;
    // The window's dialogs, which ask the menu editor's modal windows.
    virtual TUserDialogs &Dialogs() = 0;
    // The templates and disc pages are done: the window shows the next page.
    virtual void ShowDvdPage(TDvdPage Page) = 0;
    // The window's Next button (the recorder check disables it while no disc can be written).
    virtual void EnableNext(bool Value) = 0;
    // Shows a folder in the desktop's file manager.
    virtual void OpenFolder(const std::string &Path) = 0;
};

// Where the DVD and burner tools are found and how long one may run, and where the opened
// disc is looked for once burnt.
struct TDvdToolSettings {
    std::string Folder; // PATH when empty
    std::chrono::milliseconds TimeOut{std::chrono::minutes(30)};
    std::string MountsFile = "/proc/mounts";
    std::chrono::milliseconds MountRetry{500}; // between the 11 looks for the mounted disc
};

// The preview picture's choice of the run: the slide shown, from 0 (-1 while an opened picture
// file is shown), and the last picture file opened.
struct TDvdPreviewChoice {
    int Slide = 0;
    std::string PictureFile;
};

class TActionsDVD {
public:
    explicit TActionsDVD(TDvdMakerHost &host, TDvdToolSettings tools = {});
    ~TActionsDVD();

    TSimpleCollage DvdMenu;
    TDvdType DvdType = dtDisc;
    bool EnabledMenu = true;
    std::string DVDPath; // the working folder with a trailing "/", later the output folder
    std::unique_ptr<TDvdCreator> DVDCreator;
    TDVDMenuObject *DvdOptions = nullptr;
    TLogoCanvas MenuView; // the menu editor's picture and layers
    TWzRubberbandLayer *RubLayer = nullptr;
    TTextLayer *TitleLayer = nullptr, *ChapterLayer = nullptr;
    TImageLayer *PreviewLayer = nullptr;
    TDvdPreviewChoice PreviewChoice; // what the picture-choice dialog opens on
    std::string MenuFile;
    TRect32 ButtonRect{50, 50, 200, 100};
    std::string OutputDir;

    // What the window hands to the chain.
    std::string VideoFileName;       // the encoded title
    std::vector<int64_t> ChaptersMs; // slide starts in the title
    TVideoOutputOptions Params;      // the DVD preset the title was encoded with
    std::string IsoFile;             // dtISO
    std::string Device;              // dtDisc: "/dev/sr0", or "stdio:" + a file
    int SpeedKBs = 0;                // dtDisc, 0 for the drive's best

    // Makes the driver when there is none; false (with the warning shown) when it cannot.
    bool EnsureCreator();
    // The finishing stage: menu, authoring, then disc or image. False when a step failed (its
    // message shown) or the chain was stopped; the window tells of a DVD made.
    bool DVDFinishStage();
    bool MakeDvd();
    bool CreateDvdMenu();
    // The menu video's length in seconds, as the template asks (10 without its options).
    int MenuDurationS() const;
    // Menu frames handed to the encoder so far.
    int64_t MenuFramesDone = 0;
    bool CreateDvdPaths();
    std::unique_ptr<TDvdButton> CreateDvdButtons();
    bool BurnDVD();
    void RemoveTempFiles();

    // The finish page's folder button: its caption for the disc type, and what it opens (the
    // burnt disc's VIDEO_TS once the drive has mounted it, the DVD folder, or the image's
    // folder).
    static std::string FinishButtonCaption(TDvdType Type);
    void OpenCreatedDvd();
    const TDvdToolSettings Tools;

    // Templates: folders under TemplatesFolder holding "Template.qvtf" and "Template.jpg".
    std::string TemplatesFolder; // the per-user "Templates/DVD/", with a trailing "/"
    std::string TempFolder;      // the per-user "Temp/", with a trailing "/"
    std::string ProjectName;     // the project file, for the chapter caption
    double ShowAspect = 16.0 / 9.0;

    // Copies the shipped templates below ProgramTemplates into TemplatesFolder, keeping what
    // exists and leaving out what the user deleted.
    void CopyTemplatesToAppData(TAppDataManager &manager, const std::string &ProgramTemplates);
    // The names of the complete templates, in the order the file system lists them.
    std::vector<std::string> ShowTemplateList() const;
    bool LoadDvdTemplate(const std::string &Name);
    bool SaveDvdTemplate(const std::string &Name);
    bool RemoveTemplate(TAppDataManager &manager, const std::string &Name);
    bool IsFoundTemplate(const std::string &Name) const;
    // False, with the reason shown, for a name that exists or cannot be a folder name.
    bool OnCheckTemplateName(const std::string &Text);
    // Puts the selection frame on a picture or text layer (nullptr removes it).
    void SelectLayer(TPositionedLayer *Layer);
    // The edits' texts into the title and chapter layers.
    void UpdateTextLayers(const std::string &Title, const std::string &Chapter);
    void UpdateSelection();
    // The end of a move or resize of the selection frame: a text follows the frame's new size.
    void RBMouseUp();
    // A picture file becomes the menu's background; false (nothing changed) for a missing file.
    bool SelectBackground(const std::string &FileName);
    // A music file becomes the menu's music with its length; false, with the reason shown, when
    // it cannot be decoded.
    bool SelectMusic(const std::string &FileName);
    // The two dialogs of the menu editor, modal over Owner; failures inside them are swallowed.
    void ShowSelectPreview(QWidget *Owner);
    void ShowOptionsDVD(QWidget *Owner);
    // The picture as the menu's preview: saved into TempFolder under the first free
    // "Preview.png" name, replacing an earlier taken one. False, with the reason shown and the
    // old picture kept, when it cannot be saved; false without a picture or preview layer.
    bool SetPreviewPicture(const TBitmap32 &Picture);

    TDvdMakerHost &Host() { return FHost; }

    // The menu editor view as the menu shows it (the selection frame left out).
    TBitmap32 RenderMenuView() const;
    void ClearLayers();

private:
    // A text of the menu kept inside it: from the size it was designed with, the font shrinks
    // until the text fits between the side margins, and a text running past the right margin
    // moves left.
    void FitTextLayer(TTextLayer *Layer);

    bool Fail(const std::string &text);
    platform::dvd::VideoNorm Norm() const;
    int MenuHeight() const;
    bool WriteImage(const std::string &isoFile);
    bool WaitForWritableDisc();

    TDvdMakerHost &FHost;
    bool FBurnFailed = false;
    std::map<const TTextLayer *, float> FDesignFontHeight;
};

// Where Device is mounted according to a mount table ("/proc/mounts" lines); empty when it is
// not.
std::string DvdMountPoint(const std::string &Device, const std::string &Mounts);

// The largest picture of a show of Aspect (width over height) in the DVD frame of the choice's
// norm, in the frame's own pixels, even sizes: 720 x 432 for 16:9 on PAL, 720 x 360 on NTSC.
TFrameSizePoint DvdPictureSize(const TVideoOutputOptions &Options, double Aspect);

// Gauge 3 while the DVD menu is encoded: the title's 100, then up to 20 more for the menu.
int MenuGauge(int64_t MenuFramesDone, int64_t MenuFrames);

// "Ошибка при создании DVD." and a line break before the failure's text.
std::string DvdErrorText(const std::string &detail);
