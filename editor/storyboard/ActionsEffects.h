#pragma once
// The effect actions of the main window: the "Эффекты" page of ready-made animated slides whose
// placeholder photos take the user's photo. Applying a template rebuilds the chosen slides from
// it (a slide with several photos is split into one slide per photo first); random effects
// rebuild every slide from randomly chosen templates; a template can be dragged onto a cell.
//
// User-interface thread only. The render thread of context 0 is stopped while slides are rebuilt.

#include <QObject>
#include <QPoint>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/FloatRect.h"

class QAbstractButton;
class QLabel;
class QToolButton;
class QWidget;
class TActionsProject;
class TActionsStoryBoard;
class TActionsTransitions;
class TDragDropForm;
class TFormProgress;
class TSlide;
class TThumbnailView;
class TTimeLine;

// The sources of a slide an effect can take: photos (lower-case names, once each) and videos.
struct TEffectSources {
    std::vector<std::string> Paths;
    std::vector<std::string> VideoParams; // empty for a photo
    std::vector<TFloatRect> Rects;        // the photo's crop; zero for a video
    int Count() const { return static_cast<int>(Paths.size()); }
};
TEffectSources ExtractImagesPath(TSlide *Slide);

// The caption of each template folder from "Names.dat" lines "folder=caption".
std::string EffectCaption(const std::string &CategoryFolder, const std::string &TemplateFolder);
// "Params.dat" beside the template holds the whole line "ReplaceTime=True".
bool EffectReplacesTime(const std::string &TemplateFolder);
// The "Preview.jpg" of every template of a category (0: all), in view order.
std::vector<std::string> EffectPreviews(const std::string &ProgramFolder, int Category);

// What the effects page asks of the main window.
class TEffectsHost {
public:
    virtual ~TEffectsHost() = default;
    // A template was picked: the window's preview timer shows it after the last pick.
    virtual void PreviewRequested() = 0;
    // The slide editor on the show's current slide in template mode: its modal result (10 for
    // "Применить к слайду").
    virtual int RunSlideEditor(const std::string &TemplateName, bool OnlyPreview) = 0;
};

// The window's pieces the effects steer; any may stay null.
struct TEffectsControls {
    TTimeLine *TimeLine = nullptr;
    // The main window's preview: the picture, the play button over it (its "uses" property
    // counts the presses) and the hint to press it.
    QLabel *PreviewImage = nullptr;
    QAbstractButton *ButtonPlayTemplate = nullptr;
    QWidget *PanelHintAnimation = nullptr;
};

class TActionsEffects : public QObject {
public:
    // ProgramFolder: where "Templates/Effects/" lies, with a trailing "/".
    TActionsEffects(TEffectsHost &Host, TActionsStoryBoard &StoryBoard, TActionsProject &Project,
                    TActionsTransitions &Transitions, const TEffectsControls &Controls = {},
                    std::string ProgramFolder = {});
    ~TActionsEffects() override;

    std::string ProgramFolder;
    TActionsStoryBoard &StoryBoard;
    TActionsProject &Project;
    TActionsTransitions &Transitions;
    TTimeLine *const TimeLine;

    // The page's controls, made by BuildPage; null on a page-less object.
    TThumbnailView *BrowserEffects = nullptr;
    QLabel *LabelEmptyEffects = nullptr;
    QToolButton *ButtonApplyEffect = nullptr, *ButtonRandomEffects = nullptr,
                *ButtonResetAnimation = nullptr;
    TDragDropForm *DragDropForm = nullptr;
    QLabel *const PreviewImage;
    QAbstractButton *const ButtonPlayTemplate;
    QWidget *const PanelHintAnimation;
    TEffectsHost &Host;

    bool DragDropProcess = false;
    QPoint DragDropBegin, MouseDxDy;
    int LastSelectIndex = -1;
    std::vector<std::string> CurrentPreviews;
    // The selected template when there is no view (tests, random effects).
    std::string SelectedTemplate;

    void BuildPage(QWidget *Page);
    void ShowEffects(int Category);
    void UpdateButtons();
    std::string GetEffectName() const;
    void CopyEffectSlide(TSlide *DstSlide, TSlide *EffectSlide, bool ReplaceTime,
                         const std::string &VideoParams, const TFloatRect &CropRect,
                         const std::string &FileName);
    void ApplyEffect(int Index);
    void RandomEffects(int Category);
    // Appends the selected template as a temporary slide without a cell, its placeholders
    // showing the sample photo.
    void PasteEffect();
    // Opens the selected template in the slide editor on a temporary slide; the show, its undo
    // history and the modified flag are as before afterwards. True when the user chose to apply.
    bool EditEffect(bool OnlyPreview);
    void OnSelectPreview();
    bool IsAnimationEffect() const;

    void BrowserImageMouseDown(QPoint Pos);
    void BrowserImageMouseMove(QPoint GlobalPos);
    void BrowserImageMouseUp(QPoint GlobalPos);

private:
    // Rebuilds Target (Offset 0), or a copy of it inserted Offset places after it, from the
    // template with source Source.
    void rebuildOne(TSlide *Target, int Offset, TSlide *Template, bool ReplaceTime,
                    const TEffectSources &Sources, int Source);
    // Every target rebuilt from templates picked at random from Previews, inside Progress.
    void rebuildRandomly(const std::vector<TSlide *> &Targets,
                         const std::vector<std::string> &Previews, TFormProgress *Progress);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
