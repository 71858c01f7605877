#pragma once
// The three template pages of the "add" page (collages, titles, slide templates): listing the
// template folders as thumbnails, the collage categories and their buttons, the preview of the
// selected template, pasting a template as a new slide with the after-paste dialogs, deleting
// the user's own slide templates and writing a slide as a template.
//
// User-interface thread only; a paste changes the show under the show lock.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;
class QTabWidget;
class QWidget;
class TBitmap32;
class TSlide;
class TSlideContainer;
class TDragDropForm;
class TThumbnailView;
class TTimeLine;
class TAfterPasteHost;
class TUserDialogs;

// The controls of the pages (made by BuildTemplatePages or by the main window).
struct TTemplateViews {
    TThumbnailView *BrowserCollages = nullptr, *BrowserTitles = nullptr, *BrowserSlides = nullptr;
    QWidget *PanelCollageCategories = nullptr;
    QAbstractButton *ButtonAllCollages = nullptr;
    QAbstractButton *ButtonCollage[3] = {};
    QMenu *PopupCollages = nullptr;
    QAbstractButton *ButtonCollageAdd = nullptr, *ButtonTitleAdd = nullptr;
    QAbstractButton *ButtonCollageEdit = nullptr, *ButtonTitleEdit = nullptr;
    QAbstractButton *ButtonSlideAdd = nullptr, *ButtonSlideEdit = nullptr,
                    *ButtonSlideDelete = nullptr, *ButtonSlideCreate = nullptr;
    QLabel *PreviewImage = nullptr;               // the main preview
    QAbstractButton *ButtonPlayPreview = nullptr; // over the preview, for animated templates
    QWidget *PanelHintAnimation = nullptr;        // the advice to press it
    // The category buttons of the title page (tag 0 "Все титры", then 1 to 3) and of the
    // slide-template page (0 to 3).
    QAbstractButton *ButtonTitleCategory[4] = {}, *ButtonSlideCategory[4] = {};
};
// The three pages in a tab widget, every control of Views filled in.
QTabWidget *BuildTemplatePages(QWidget *Parent, TTemplateViews &Views);

// What a paste needs of the main window.
class TTitlesHost {
public:
    virtual ~TTitlesHost() = default;

    virtual TSlideContainer *Show() = 0;
    virtual std::string AppDirectory() = 0;  // the application-data folder
    virtual std::string ProgramFolder() = 0; // the program data folder
    virtual TSlide *NewSlide(int Index) = 0; // the story board's, -1 appends
    virtual int CellCount() = 0;             // time-line cells
    virtual void RecordUndoStep() = 0;
    virtual void LockHistory(bool Lock) = 0;
    virtual void SlidePasted(TSlide *Slide) = 0; // the cell, selection and player follow
    virtual void ApplyDefaultAnimation(TSlide *Slide) = 0;
    virtual void RerenderPreviews() = 0;
    // The player lets go of the slides on screen while one changes (true), then takes them again.
    virtual void RenderReferences(bool Release) = 0;
    virtual void DeleteSlide(int Index) = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool Modified) = 0;
    virtual void ShowUpdateNotice() = 0;
    // The picture preview shows the window's logo, without play button or hint.
    virtual void ClearImagePreview() = 0;
    // The slide editor; without one the edit buttons hide and EditTemplate gives 2. An empty
    // TemplateName makes the editor ask for a name when saving; Transition puts it into its
    // transition-template mode.
    virtual bool HasSlideEditor() = 0;
    virtual int RunSlideEditor(const std::string &TemplateName, bool Transition,
                               bool OnlyPreview) = 0;
    // The main window's "show the dialog after a paste" flags.
    virtual bool &ShowDlgAfterCollage() = 0;
    virtual bool &ShowDlgAfterTitles() = 0;
    // The strip templates are dropped on (null: no drags), and whether the show holds only its
    // placeholder.
    virtual TTimeLine *TimeLine() = 0;
    virtual bool FirstSlideEmpty() = 0;
    // After a drag ended: the other pages' buttons and the browser's marks of used files.
    virtual void AfterDrop() = 0;
    // The main window's preview timer, started on a selection.
    virtual void PreviewRequested(QObject *Sender) = 0;
};

class TActionsTitles : public QObject {
    Q_OBJECT
public:
    TActionsTitles(TTemplateViews Views, TTitlesHost &Host, TAfterPasteHost &PasteHost,
                   TUserDialogs &Dialogs, QObject *parent = nullptr);
    ~TActionsTitles() override;

    std::vector<std::string> CategoryCollages;
    int LastSelectIndex = -1;
    bool DragDropProcess = false;
    QPoint DragDropBegin, MouseDxDy;

    std::string AppDirectory() const;
    void ShowTitles(int Category);
    void ShowSlides(int Category);
    void ShowCollages(QObject *Sender);
    void CollageCategoryClick(QObject *Sender);
    void LoadCollageCategories();
    void UpdateCollageCategoryButtons();
    void FillTemplateBrowser(const std::string &Folder, TThumbnailView *View, bool ShowFolder,
                             const std::string &Filter, bool Clear);
    std::string GetTemplateName(QObject *Sender) const;
    bool PasteTemplate(QObject *Sender, int Index, bool ForEdit, bool ForPreviewOnly);
    int EditTemplate(QObject *Sender, bool OnlyPreview);
    // A transition of the user's own in the slide editor's transition mode: the given template
    // file, or with an empty one a new transition (named when it is saved).
    int EditTransitionTemplate(const std::string &TemplateFile);
    void DeleteTemplate(QObject *Sender);
    bool IsFoundTemplate(const std::string &Name, const std::string &Folder) const;
    bool SaveAsTemplate(int GpuNum, TSlide *Slide, const std::string &Name,
                        bool IsTransitionTemplate, const TBitmap32 *Preview,
                        const std::string &MinAppVer, const std::string &MinAppDate);
    void UpdateButtons();
    void OnSelectPreview(QObject *Sender);
    bool IsAnimationTemplate(QObject *Sender) const;
    // Where a template dropped on the time line goes: -1 appends.
    static int DropIndex(int TimeLineIndex, int SlideCount, bool FirstSlideEmpty);
    const TTemplateViews &Views() const { return FViews; }
    // The categories the title and slide-template views show (kept in the settings).
    int TitlesCategory() const { return FTitlesCategory; }
    int SlidesCategory() const { return FSlidesCategory; }
    // Shows the stored categories, pressing the button of each (tag 0 for a value not 1 to 3).
    void RestoreCategories(int Titles, int Slides);
    // The play button over the preview: the template in the slide editor's preview, pasted for
    // real when the user chose so there.
    void PlayPreviewClick(QObject *Sender);
    // The view whose page is shown (the slide templates when none is).
    TThumbnailView *VisibleView() const;

    void BrowserImageMouseDown(TThumbnailView *View, QPoint Pos, Qt::KeyboardModifiers Keys);
    void BrowserImageMouseMove(TThumbnailView *View, QPoint GlobalPos);
    void BrowserImageMouseUp(TThumbnailView *View, QPoint GlobalPos);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TSlideContainer *show() const;
    std::string programFolder() const;
    bool pasteTemplateFile(QObject *Sender, const std::string &Name, int Index, bool ForEdit,
                           bool ForPreviewOnly);
    int editTemplateFile(QObject *Sender, const std::string &PastedName,
                         const std::string &EditorName, bool Transition, bool OnlyPreview);
    void afterPasteDialogs(QObject *Sender, TSlide *Slide, const std::vector<std::string> &Nums,
                           bool ForEdit, bool ForPreviewOnly, int CellsBefore);

    TTemplateViews FViews;
    TTitlesHost &FHost;
    TAfterPasteHost &FPasteHost;
    TUserDialogs &FDialogs;
    int FTitlesCategory = 0, FSlidesCategory = 0;
    QPointer<TDragDropForm> FDragDropForm;
};
