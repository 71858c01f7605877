/*
 * Applies animation effects to slides by rebuilding them from template files, with the slide's own
 * photos put into the template's placeholders. Buttons, a double click or a drag to the strip lead
 * to ApplyEffect or RandomEffects, which collect a slide's photos and videos and pass them one at
 * a time through rebuildOne to CopyEffectSlide; a slide with several sources is split into several
 * slides. This rebuilding runs with rendering stopped and the show locked. PasteEffect and
 * EditEffect instead load a template as a temporary slide to look at. CurrentPreviews ties a
 * thumbnail's index to its template.
 */
#include "editor/storyboard/ActionsEffects.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>
#include <typeinfo>

#include "core/ProjectFile.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/storyboard/CatalogTextFiles.h"
#include "editor/storyboard/CommandGuards.h"
#include "editor/templates/ThumbnailDrag.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/ShowTemplates.h"
#include "project/SlideXML.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// For n = 2 the result ends in "Templates/Effects/Category 2/". programFolder must already end
// with a slash, and the result does too, because callers append names directly.
std::string categoryFolder(const std::string &programFolder, int n) {
    return programFolder + "Templates/Effects/Category " + std::to_string(n) + "/";
}

std::vector<std::string> categoryPreviews(const std::string &folder) {
    std::vector<std::string> previews, folders;
    ListFolder(folder, &folders, nullptr);
    for (const std::string &name : folders) {
        const std::string sub = folder + name + "/";
        // A folder counts as an effect just when both files are there. Only the preview's path is
        // kept, and GetEffectName later derives the template's path from it.
        if (FileExists(sub + "Preview.jpg") && FileExists(sub + "Template.tmpfs"))
            previews.push_back(sub + "Preview.jpg");
    }
    return previews;
}

// The template's own slide, read from its file; nullptr when it cannot be read.
std::unique_ptr<TSlide> readTemplate(const std::string &file) {
    auto slide = std::make_unique<TSlide>();
    // A missing file, a refused load and an exception all end as nullptr, so callers have a single
    // failure to test.
    try {
        if (FileExists(file) &&
            LoadTemplateSlide(SlideContainer.get(), slide.get(), file, false, false, false, true))
            return slide;
    } catch (const std::exception &) {
    }
    return nullptr;
}

// A nonzero GroupID marks an image layer as a place for the user's photo. Callers rely on a true
// answer to static_cast the layer to TZelLayerImage.
bool isPlaceholder(const TLayer *layer) {
    const auto *image = dynamic_cast<const TZelLayerImage *>(layer);
    return image && image->GroupID != 0;
}

} // namespace

// Collects the photos and videos that can be carried over to new slides, in layer order. Paths,
// VideoParams and Rects are filled together, so index k describes one source in the three lists.
TEffectSources ExtractImagesPath(TSlide *Slide) {
    TEffectSources sources;
    if (!Slide)
        return sources;
    const std::string program = ToLower(GetProgramDataFolder());
    std::set<std::string> seen; // lower-cased: the same photo counts once
    for (int i = 0; i < Slide->Count(); ++i) {
        TLayer *layer = Slide->GetItems(i);
        if (auto *photo = dynamic_cast<TZelLayerImage *>(layer)) {
            const std::string &file = photo->EffectsAndCropData.FileName;
            const std::string key = ToLower(NormalizeStoredPath(file));
            // Skips photos without a texture, with a missing file, or kept under the program's
            // data folder, such as the sample picture of PasteEffect, as those are not the user's
            // own. The insert into seen stands last so that a photo skipped for another reason is
            // not remembered as used.
            if (photo->mTextureId.empty() || !FileExistsWithPath(file) ||
                key.rfind(program, 0) == 0 || !seen.insert(key).second)
                continue;
            sources.Paths.push_back(file);
            // An empty entry marks the source as a photo; CopyEffectSlide chooses its branch by
            // it.
            sources.VideoParams.emplace_back();
            sources.Rects.push_back(photo->EffectsAndCropData.ImageCrop);
        } else if (auto *video = dynamic_cast<TZelLayerVideo *>(layer)) {
            if (video->mTextureId.empty())
                continue;
            const std::string path = TextureContainerGroups[0].getPath(video->mTextureId);
            if (!FileExists(path))
                continue;
            // Videos are not checked for duplicates, so two layers with the same file give two
            // sources. The zero rectangle just keeps the lists in step: a video's state travels in
            // its saved string.
            sources.Paths.push_back(path);
            sources.VideoParams.push_back(video->SaveToString());
            sources.Rects.push_back(TFloatRect{0, 0, 0, 0});
        }
    }
    return sources;
}

// Names.dat holds lines of the form folder=caption. The first matching line wins and is cut at its
// first "=", so a caption may itself contain that sign: "Zoom=A=B" gives "A=B" for the folder
// "Zoom". A folder that is not listed shows its own name.
std::string EffectCaption(const std::string &CategoryFolder, const std::string &TemplateFolder) {
    for (const std::string &line : ReadTemplateTextLines(CategoryFolder + "Names.dat")) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line.substr(0, eq) == TemplateFolder)
            return line.substr(eq + 1);
    }
    return TemplateFolder;
}

// The line must match as a whole, including case; "ReplaceTime=true" leaves the slide's time
// alone.
bool EffectReplacesTime(const std::string &TemplateFolder) {
    const std::vector<std::string> lines = ReadTemplateTextLines(TemplateFolder + "Params.dat");
    return std::find(lines.begin(), lines.end(), "ReplaceTime=True") != lines.end();
}

std::vector<std::string> EffectPreviews(const std::string &ProgramFolder, int Category) {
    if (Category > 0)
        return categoryPreviews(categoryFolder(ProgramFolder, Category));
    std::vector<std::string> all;
    std::error_code ec;
    // Counts up from 1 and stops at the first missing folder, so the categories must be numbered
    // without gaps: with folders 1, 2 and 4 the last is not listed here. The error code overload
    // makes an unreadable folder end the loop instead of throwing.
    for (int n = 1; std::filesystem::is_directory(categoryFolder(ProgramFolder, n), ec); ++n) {
        const std::vector<std::string> one = categoryPreviews(categoryFolder(ProgramFolder, n));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

TActionsEffects::TActionsEffects(TEffectsHost &Host, TActionsStoryBoard &StoryBoard,
                                 TActionsProject &Project, TActionsTransitions &Transitions,
                                 const TEffectsControls &Controls, std::string ProgramFolder)
    : ProgramFolder(ProgramFolder.empty() ? GetProgramDataFolder() : std::move(ProgramFolder)),
      StoryBoard(StoryBoard), Project(Project), Transitions(Transitions),
      TimeLine(Controls.TimeLine), PreviewImage(Controls.PreviewImage),
      ButtonPlayTemplate(Controls.ButtonPlayTemplate),
      PanelHintAnimation(Controls.PanelHintAnimation), Host(Host) {}

TActionsEffects::~TActionsEffects() { delete DragDropForm; }

void TActionsEffects::BuildPage(QWidget *Page) {
    auto *column = new QVBoxLayout(Page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *categories = new QWidget(Page);
    auto *categoryRow = new QHBoxLayout(categories);
    const char *captions[] = {"Все эффекты", "Движения", "3D-эффекты", "Природные", "Сложные"};
    for (int tag = 0; tag < 5; ++tag) {
        auto *button = new QToolButton(categories);
        button->setText(QString::fromUtf8(captions[tag]));
        // The button's position is the category number: 0 lists the effects of the whole series, 1
        // to 4 open the folder with that number. The captions must therefore keep the order of the
        // folders.
        connect(button, &QToolButton::clicked, this, [this, tag] { ShowEffects(tag); });
        categoryRow->addWidget(button);
    }
    categoryRow->addStretch();
    BrowserEffects = new TThumbnailView(Page);
    BrowserEffects->setObjectName("BrowserEffects");
    BrowserEffects->SetThumbnailSize(100, 75);
    BrowserEffects->SetShowCaptions(true);
    // Effect names of two words wrap under the picture in the same type as the others.
    BrowserEffects->SetCaptionLineCount(2);
    // A scrolling view receives its mouse events on the viewport, so a filter on the view itself
    // would not see the presses that start a drag.
    BrowserEffects->viewport()->installEventFilter(this);
    connect(BrowserEffects, &TThumbnailView::selectionChanged, this,
            [this] { Host.PreviewRequested(); });
    connect(BrowserEffects, &TThumbnailView::thumbnailDoubleClicked, this,
            [this](int) { ApplyEffect(-1); });
    LabelEmptyEffects = new QLabel("Нет эффектов", BrowserEffects);
    auto *buttons = new QWidget(Page);
    auto *buttonRow = new QHBoxLayout(buttons);
    ButtonApplyEffect = new QToolButton(buttons);
    ButtonApplyEffect->setText("Применить к слайду");
    ButtonRandomEffects = new QToolButton(buttons);
    ButtonRandomEffects->setText("Случайные эффекты");
    ButtonResetAnimation = new QToolButton(buttons);
    ButtonResetAnimation->setText("Сбросить анимацию");
    connect(ButtonApplyEffect, &QToolButton::clicked, this, [this] { ApplyEffect(-1); });
    connect(ButtonRandomEffects, &QToolButton::clicked, this, [this] { RandomEffects(0); });
    for (QToolButton *b : {ButtonApplyEffect, ButtonRandomEffects, ButtonResetAnimation})
        buttonRow->addWidget(b);
    buttonRow->addStretch();
    column->addWidget(categories);
    column->addWidget(BrowserEffects, 1);
    column->addWidget(buttons);
    DragDropForm = new TDragDropForm(Page->window());
}

void TActionsEffects::ShowEffects(int Category) {
    // Must be filled together with the browser and in the same order, because GetEffectName uses
    // the selected thumbnail's index in this list.
    CurrentPreviews = EffectPreviews(ProgramFolder, Category);
    if (BrowserEffects) {
        TLockedUpdates updates(BrowserEffects->window());
        BrowserEffects->Clear();
        for (const std::string &preview : CurrentPreviews) {
            const std::string folder = ExtractParentFolder(preview);
            const std::string category = ExtractParentFolder(folder);
            // The folder path ends with a slash, which is cut off so that the last name can be
            // taken. From ".../Category 2/Zoom/Preview.jpg" come the category ".../Category 2/"
            // and the name "Zoom".
            const std::string name = ExtractFileName(folder.substr(0, folder.size() - 1));
            BrowserEffects->AppendFile(QString::fromStdString(preview),
                                       QString::fromStdString(EffectCaption(category, name)));
        }
        BrowserEffects->DeselectAll();
    }
    UpdateButtons();
}

// Applying needs both a selected thumbnail and a framed cell, while random effects need just a
// filled strip, as they go over the whole show. Call it after a change of either selection.
void TActionsEffects::UpdateButtons() {
    const bool cells = TimeLine && TimeLine->FrameList().Count() > 0;
    const bool selectedCell = TimeLine && TimeLine->FrameIndex() >= 0;
    if (LabelEmptyEffects)
        LabelEmptyEffects->setVisible(!BrowserEffects || BrowserEffects->Count() == 0);
    if (ButtonApplyEffect)
        ButtonApplyEffect->setEnabled(BrowserEffects && BrowserEffects->SelectedIndex() >= 0 &&
                                      selectedCell);
    if (ButtonRandomEffects)
        ButtonRandomEffects->setEnabled(cells);
    if (ButtonResetAnimation)
        ButtonResetAnimation->setEnabled(selectedCell);
}

// Gives the template file of the selected thumbnail. Before the page is built there is no browser,
// and SelectedTemplate answers instead. With nothing selected the result is empty, which callers
// catch with a file check.
std::string TActionsEffects::GetEffectName() const {
    if (!BrowserEffects)
        return SelectedTemplate;
    const int index = BrowserEffects->SelectedIndex();
    if (index < 0 || index >= int(CurrentPreviews.size()))
        return {};
    return ExtractParentFolder(CurrentPreviews[size_t(index)]) + "Template.tmpfs";
}

// Replaces the whole content of DstSlide with one source. A photo gets the template's layers and
// is put into the placeholders; a video gets a plain slide with the project's default background
// and the video on it, without the effect. mIsEffectApply records which of the two happened.
void TActionsEffects::CopyEffectSlide(TSlide *DstSlide, TSlide *EffectSlide, bool ReplaceTime,
                                      const std::string &VideoParams, const TFloatRect &CropRect,
                                      const std::string &FileName) {
    // Checked before the layers are deleted, so a source file that has gone missing leaves the
    // slide as it was.
    if (!DstSlide || !EffectSlide || !FileExists(FileName))
        return;
    while (DstSlide->Count() > 0)
        DstSlide->DeleteLayer(DstSlide->Count() - 1);
    const int fitMode = Project.FitPhotosMode;
    if (!VideoParams.empty()) {
        const TSlideShowSettings &settings = StoryBoard.ProjectSettings();
        AddBackgroundLayer(DstSlide, settings.DefaultBackgroundData, SlideContainer.get());
        if (auto *video = dynamic_cast<TZelLayerVideo *>(AddVideoLayer(
                0, DstSlide, FileName, static_cast<TFitPhotosMode>(fitMode), &settings, 1))) {
            // The new layer starts with the default fit; the saved string then brings back the
            // settings the video had on its old slide, and the geometry is rebuilt from them.
            video->LoadFromString(VideoParams);
            video->createGeometry(true);
        }
        DstSlide->Sort();
        DstSlide->mIsEffectApply = false;
        return;
    }
    DstSlide->Copy(*EffectSlide, false, true, true);
    // Takes over the template's slide length, while the transition length is passed as it stands
    // on the slide after the copy.
    if (ReplaceTime)
        SlideContainer->SetSlideLengths(*DstSlide, EffectSlide->mTimeLength,
                                        DstSlide->mAnimationLength);
    // The same photo goes into each placeholder, so a template with three of them shows it three
    // times. Other layers of the template stay untouched.
    for (int i = 0; i < DstSlide->Count(); ++i) {
        if (!isPlaceholder(DstSlide->GetItems(i)))
            continue;
        auto *photo = static_cast<TZelLayerImage *>(DstSlide->GetItems(i));
        photo->GroupID = 1;
        photo->EffectsAndCropData.ImageCrop = CropRect;
        ReplacePlaceholderPicture(SlideContainer.get(), *photo, FileName, "", false);
    }
    DstSlide->Sort();
    DstSlide->mIsEffectApply = true;
}

// Offset 0 rebuilds Target itself; a larger one first inserts a copy that many places after it.
// With Target at index 4, offsets 0, 1 and 2 fill indexes 4, 5 and 6. Offsets must be used in
// rising order without gaps, or the copies land among the following slides. The caller holds the
// show lock.
void TActionsEffects::rebuildOne(TSlide *Target, int Offset, TSlide *Template, bool ReplaceTime,
                                 const TEffectSources &Sources, int Source) {
    TSlide *slide = Target;
    if (Offset > 0) {
        // A further source: a copy of the target right after the slides made from it so far.
        const int position = SlideContainer->IndexOf(Target) + Offset;
        auto copy = std::make_unique<TSlide>();
        copy->Copy(*Target, true, true, false);
        // The plain pointer is kept because ownership moves to the show in the next step. The
        // strip then gets its cell at the same position, so that cell and slide indexes go on
        // matching.
        slide = copy.get();
        SlideContainer->InsertSlide(position, std::move(copy));
        if (TimeLine)
            TimeLine->InsertFrame(position, StoryBoard.MakeCell(slide));
    }
    CopyEffectSlide(slide, Template, ReplaceTime, Sources.VideoParams[size_t(Source)],
                    Sources.Rects[size_t(Source)], Sources.Paths[size_t(Source)]);
    slide->Modified = true;
}

// Index -1 means the slides selected on the strip; another value names one slide, as when an
// effect is dropped on a cell. Questions and file checks come first, so a refusal or an unreadable
// template leaves the show unchanged.
void TActionsEffects::ApplyEffect(int Index) {
    if (!SlideContainer)
        return;
    std::vector<TSlide *> targets;
    if (Index == -1 && TimeLine && TimeLine->IsSelect() > 0)
        targets = StoryBoard.GetSelectedSlides();
    else if (TSlide *slide = SlideContainer->GetItems(Index); slide && !StoryBoard.FirstSlideEmpty)
        targets.push_back(slide);
    // noPhoto starts as true, so an empty list of targets also ends in the message below. A slide
    // is complex when it yields more than one source, counting videos as well as photos.
    bool hasVideo = false, noPhoto = true, complex = false;
    for (TSlide *slide : targets) {
        FindVideoAndImageLayers(*slide, hasVideo, noPhoto);
        complex = complex || ExtractImagesPath(slide).Count() > 1;
    }
    if (noPhoto) {
        StoryBoard.MessageBox("Эффекты применяются только для слайдов с фото.",
                              TMsgFlags::IconInformation);
        return;
    }
    // Asked just when no slide has to be split, so the user answers one question, not two.
    if (hasVideo && !complex &&
        StoryBoard.MessageBox("Эффекты применятся только для слайдов с фото. Продолжить?",
                              TMsgFlags::YesNoQuestion) != idYes)
        return;
    if (complex && StoryBoard.MessageBox("Эффекты применяются только для простых слайдов с "
                                         "одним фото. Разделить сложные слайды на простые?",
                                         TMsgFlags::YesNoQuestion) != idYes)
        return;
    const std::string file = GetEffectName();
    if (targets.empty() || !FileExists(file))
        return;
    TLockedUpdates updates(StoryBoard.Window);
    // Read once for the whole selection, before rendering stops and before the undo step begins.
    std::unique_ptr<TSlide> effect = readTemplate(file);
    if (!effect) {
        StoryBoard.MessageBox("Не удалось прочитать файл эффекта.", TMsgFlags::IconInformation);
        return;
    }
    int rebuilt = 0;
    {
        THistoryStep step(&Project);
        const bool replaceTime = EffectReplacesTime(ExtractParentFolder(file));
        StoryBoard.Host.StopRender();
        auto lock = LockShow(SlideContainer.get());
        ReleasePlayerHold(SlideContainer.get());
        // Declared after the lock, so it runs while the show is still locked. RandomEffects, which
        // waits for its frame, has to declare its own cleanup before the lock.
        TScopeExit finish([this] {
            TakePlayerHold(SlideContainer.get(), SlideContainer->getCurrentRenderSlide());
            StoryBoard.Host.RenderOneFrameAndStop();
            StoryBoard.Host.RequestRefresh();
            StoryBoard.SetModified();
            StoryBoard.UpdateAttachSlides(false);
        });
        for (TSlide *target : targets) {
            // Must be collected before the first rebuildOne, which deletes the target's layers and
            // with them the paths, crops and video settings.
            const TEffectSources sources = ExtractImagesPath(target);
            for (int k = 0; k < sources.Count(); ++k, ++rebuilt)
                rebuildOne(target, k, effect.get(), replaceTime, sources, k);
        }
    }
    // rebuilt counts the resulting slides over all targets; from three on, the previews are made
    // with a progress window.
    if (rebuilt > 0)
        StoryBoard.Host.UpdatePreviewSlides(rebuilt > 2);
    StoryBoard.Host.HideImagePreview();
}

void TActionsEffects::RandomEffects(int Category) {
    if (!SlideContainer || !TimeLine)
        return;
    std::vector<std::string> previews;
    {
        // The busy cursor covers just the search on disk and is gone before the question appears.
        TBusyCursor busy;
        previews = EffectPreviews(ProgramFolder, Category);
    }
    const bool viewFilled = !BrowserEffects || BrowserEffects->Count() > 0;
    if (previews.empty() || TimeLine->FrameList().Count() == 0 || !viewFilled)
        return;
    if (StoryBoard.MessageBox("Будут применены случайные эффекты для всех слайдов. Сложные "
                              "слайды будут заменены на простые с одним фото. Продолжить?",
                              TMsgFlags::YesNoQuestion) != idYes)
        return;
    // Slides are gathered as pointers before the work starts, because inserted copies shift the
    // indexes and add cells that must not be processed again.
    std::vector<TSlide *> targets;
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i)
        if (TSlide *slide = TimeLine->FrameList().GetItem(i)->DataPointer)
            targets.push_back(slide);
    // The framed slide keeps its cell; the split copies come after it.
    const TFrame *framed = TimeLine->FrameList().GetItem(TimeLine->FrameIndex());
    TSlide *current = framed ? framed->DataPointer : nullptr;
    {
        THistoryStep step(&Project);
        TLockedUpdates updates(StoryBoard.Window);
        StoryBoard.Host.StopRender();
        // After the show lock is left: the render thread needs it for the frame waited for.
        TScopeExit finish([this] {
            StoryBoard.Host.RenderOneFrameAndWait();
            StoryBoard.Host.RequestRefresh();
            StoryBoard.UpdateAttachSlides(false);
            StoryBoard.SetModified();
        });
        auto lock = LockShow(SlideContainer.get());
        TPlayerHold hold(SlideContainer.get());
        // Photos are processed for every slide: long work, shown in the progress window.
        TFormProgress progress(StoryBoard.Window ? StoryBoard.Window->window() : nullptr);
        progress.setWindowTitle("Загрузка...");
        progress.ButtonCancel->setEnabled(false);
        // The work runs inside the modal progress window, and done(1) closes it when the last
        // slide is finished. Capturing the locals by reference works because Ask returns before
        // they go out of scope.
        progress.OnProgressEvent = [&](TFormProgress *sender) {
            sender->ButtonCancel->setEnabled(false);
            rebuildRandomly(targets, previews, sender);
            sender->done(1);
        };
        StoryBoard.Dialogs.Ask(progress);
    }
    StoryBoard.Host.UpdatePreviewSlides(true);
    StoryBoard.Host.HideImagePreview();
    // Split slides moved the cells: frame, player, status and play head take that one slide.
    if (const int at = current ? SlideContainer->IndexOf(current) : -1; at >= 0) {
        TimeLine->SelectFrame(at, true, true);
        StoryBoard.UpdateStatusBar(true);
    }
}

// Draws a template for each source separately, so the parts of a split slide can get different
// effects. Previews must not be empty, which RandomEffects checks beforehand.
void TActionsEffects::rebuildRandomly(const std::vector<TSlide *> &Targets,
                                      const std::vector<std::string> &Previews,
                                      TFormProgress *Progress) {
    for (size_t i = 0; i < Targets.size(); ++i) {
        TSlide *target = Targets[i];
        const TEffectSources sources = ExtractImagesPath(target);
        int inserted = 0;
        for (int k = 0; k < sources.Count(); ++k) {
            const std::string folder =
                ExtractParentFolder(Previews[size_t(Random(int(Previews.size())))]);
            std::unique_ptr<TSlide> effect = readTemplate(folder + "Template.tmpfs");
            if (!effect)
                continue; // that photo keeps its slide, or gets none
            // The offset counts copies really inserted, not sources. If the template for source 1
            // cannot be read, source 2 goes to offset 1, right after the target, and no gap
            // arises.
            const int offset = k == 0 ? 0 : ++inserted;
            rebuildOne(target, offset, effect.get(), EffectReplacesTime(folder), sources, k);
        }
        // Counts finished slides: with a maximum of 100, the third of four gives 75.
        Progress->ProgressBar->setValue(
            Round(double(i + 1) * Progress->ProgressBar->maximum() / double(Targets.size())));
        // Lets the window repaint during the long loop. User input is held back, because a click
        // handled now would meet a show that is half rebuilt.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Loads the selected template into a new slide and fills its placeholders with a sample picture,
// so the effect can be viewed without touching the user's slides. No undo step is opened here;
// EditEffect removes the slide afterwards.
void TActionsEffects::PasteEffect() {
    const std::string file = GetEffectName();
    if (!SlideContainer || !FileExists(file))
        return;
    try {
        TProjectFile document;
        // Kept open: what the slide stores besides its XML is read from the file.
        TElementDocXML *root = OpenDocumentRoot(document, file, {}, /*AutoClose=*/false);
        // A document of another kind is left before rendering stops or a slide is added.
        if (root->Name != kTemplateRootName)
            return;
        StoryBoard.Host.StopRender();
        auto lock = LockShow(SlideContainer.get());
        ReleasePlayerHold(SlideContainer.get());
        TScopeExit finish([this] {
            TakePlayerHold(SlideContainer.get(), TimeLine ? TimeLine->FrameIndex() : -1);
        });
        TSlide *slide = StoryBoard.NewSlide(-1);
        // The template brings its own layers, so whatever the new slide was given is cleared
        // first.
        while (slide->Count() > 0)
            slide->DeleteLayer(slide->Count() - 1);
        TSlideReadOptions options;
        options.Index = SlideContainer->IndexOf(slide);
        options.BaseFolder = ExtractParentFolder(file);
        LoadSlideFromXML(SlideContainer.get(), slide, root, &document, options);
        // Worked out anew, because the template may have just filled the empty first slide of a
        // new project.
        StoryBoard.FirstSlideEmpty =
            SlideContainer->Count() > 0 && SlideContainer->GetItems(0)->Count() == 0;
        const std::string sample = ProgramFolder + "Resources/Effects.jpg";
        for (int i = 0; i < slide->Count(); ++i) {
            if (!isPlaceholder(slide->GetItems(i)))
                continue;
            auto *photo = static_cast<TZelLayerImage *>(slide->GetItems(i));
            photo->GroupID = 1;
            ReplacePlaceholderPicture(SlideContainer.get(), *photo, sample, "", true);
        }
        StoryBoard.SeekToSlide(slide, true, false);
    } catch (const std::exception &e) {
        StoryBoard.MessageBox(std::string("Не удалось загрузить слайд из шаблона.\r\n") +
                                  typeid(e).name() + " - " + e.what(),
                              TMsgFlags::IconInformation);
    }
    // Stands outside the try block, so the show lock is already released when the frame is waited
    // for. It also runs after a reported error, bringing the player back to a drawn frame.
    StoryBoard.Host.RenderOneFrameAndWait();
    StoryBoard.Host.RequestRefresh();
}

// Shows the selected effect in the slide editor on a temporary slide, then restores what was
// there: the clock, the empty first slide and the modified flag. True means the editor ended with
// 10, the user's wish to apply the effect; applying it is left to the caller.
bool TActionsEffects::EditEffect(bool OnlyPreview) {
    const bool hasCells = TimeLine && TimeLine->FrameList().Count() > 0;
    const double time = hasCells ? StoryBoard.Host.ClockTime() : 0.0;
    // Saved before PasteEffect, since adding and deleting the temporary slide can mark the project
    // as changed.
    const bool modified = Project.IsModified();
    const bool wasPlaceholder = StoryBoard.FirstSlideEmpty;
    bool apply = false;
    PasteEffect();
    const int cells = TimeLine ? TimeLine->FrameList().Count() : 0;
    // A show and strip of different length are taken as the sign that PasteEffect added a slide
    // without a cell. With equal counts there is nothing to edit or to delete.
    if (SlideContainer && cells != SlideContainer->Count()) {
        try {
            apply = Host.RunSlideEditor(GetEffectName(), OnlyPreview) == 10;
            StoryBoard.UpdateTime(TLengthSource::Slides);
        } catch (const std::exception &) {
        }
        // A separate try block, so the temporary slide is removed even when the editor threw. It
        // is taken to be the last slide of the show.
        try {
            TLockedUpdates updates(StoryBoard.Window);
            StoryBoard.DeleteSlide(SlideContainer->Count() - 1);
            if (wasPlaceholder && SlideContainer->Count() == 0) {
                // The empty project's placeholder held the template: it comes back empty.
                auto lock = LockShow(SlideContainer.get());
                SlideContainer->AddSlide(std::make_unique<TSlide>());
                StoryBoard.FirstSlideEmpty = true;
            }
            if (TimeLine && TimeLine->FrameList().Count() > 0) {
                StoryBoard.Host.SeekClock(time);
                StoryBoard.Host.RequestRefresh();
            }
            OnSelectPreview();
        } catch (const std::exception &) {
        }
    }
    Project.SetModified(modified);
    UpdateButtons();
    return apply;
}

void TActionsEffects::OnSelectPreview() {
    const std::string file = GetEffectName();
    const std::string preview = file.empty() ? "" : ExtractParentFolder(file) + "Preview.jpg";
    if (file.empty() || !FileExists(preview)) {
        StoryBoard.Host.ClearImagePreview();
        return;
    }
    const bool playShown = IsAnimationEffect();
    if (ButtonPlayTemplate)
        ButtonPlayTemplate->setVisible(playShown);
    // The hint is shown as long as the button's "uses" property is not above zero; a property that
    // was not set reads as 0, so the hint appears at first.
    if (PanelHintAnimation)
        PanelHintAnimation->setVisible(playShown && ButtonPlayTemplate &&
                                       ButtonPlayTemplate->property("uses").toInt() <= 0);
    if (!PreviewImage)
        return;
    const QImage picture(QString::fromStdString(preview));
    if (picture.isNull()) {
        StoryBoard.Host.ClearImagePreview();
        return;
    }
    PreviewImage->setPixmap(QPixmap::fromImage(
        picture.scaled(PreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TActionsEffects::IsAnimationEffect() const { return IsAnimatedTemplate(GetEffectName()); }

// Selects the thumbnail under the mouse and prepares a drag. MouseDxDy keeps the grab point inside
// the thumbnail: a press at (130, 40) on one that starts at (110, 20) gives (20, 20). A drag needs
// a thumbnail under the mouse and at least one cell to drop it on.
void TActionsEffects::BrowserImageMouseDown(QPoint Pos) {
    if (!BrowserEffects)
        return;
    LastSelectIndex = BrowserEffects->ImageAt(Pos);
    if (LastSelectIndex >= 0) {
        BrowserEffects->SetSelectedIndex(LastSelectIndex);
        MouseDxDy = Pos - BrowserEffects->ThumbnailRect(LastSelectIndex).topLeft();
    }
    DragDropProcess = LastSelectIndex >= 0 && TimeLine && TimeLine->FrameList().Count() > 0;
    DragDropBegin = Pos;
    UpdateButtons();
}

void TActionsEffects::BrowserImageMouseMove(QPoint GlobalPos) {
    if (!DragDropProcess)
        return;
    FollowThumbnailDrag({DragDropForm, BrowserEffects, LastSelectIndex, DragDropBegin, MouseDxDy,
                         TimeLine, mmFrameWithBorder},
                        GlobalPos);
}

void TActionsEffects::BrowserImageMouseUp(QPoint GlobalPos) {
    if (DragDropProcess) {
        // Cleared before ApplyEffect, whose questions run their own event loop; a mouse move
        // handled there would otherwise continue the drag.
        DragDropProcess = false;
        const int cell = TimeLine ? TimeLine->StopMoving() : -1;
        // A visible drag window tells a real drag from a simple click. TimeLine is not null here,
        // because BrowserImageMouseDown arms the drag just when the strip has cells.
        if (DragDropForm && DragDropForm->isVisible()) {
            DragDropForm->hide();
            const bool overStrip = TimeLine->rect().contains(TimeLine->mapFromGlobal(GlobalPos));
            if (overStrip && SlideContainer && cell >= 0 && cell < SlideContainer->Count() &&
                !StoryBoard.FirstSlideEmpty)
                ApplyEffect(cell);
        }
    }
    UpdateButtons();
    StoryBoard.Host.UpdateBrowser();
    StoryBoard.UpdateAttachSlides(false);
    Transitions.UpdateButtons();
}

// A left press is swallowed, so selecting the thumbnail is left to BrowserImageMouseDown; moves
// and releases still reach the view. Moves are tested with buttons(), as button() names no button
// for a move event.
bool TActionsEffects::eventFilter(QObject *Watched, QEvent *Event) {
    auto *mouse = dynamic_cast<QMouseEvent *>(Event); // the view may be mid-destruction otherwise
    if (mouse && BrowserEffects && Watched == BrowserEffects->viewport()) {
        {
            if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                BrowserImageMouseDown(mouse->position().toPoint());
                return true;
            }
            if (Event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
                BrowserImageMouseMove(mouse->globalPosition().toPoint());
            if (Event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                BrowserImageMouseUp(mouse->globalPosition().toPoint());
        }
    }
    return QObject::eventFilter(Watched, Event);
}
