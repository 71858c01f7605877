/*
 * Fills the transitions page from the catalogue and applies its entries to slides, keeping each
 * slide's transition and its strip cell in step. Groups are numbered from one throughout, while
 * entries, cells and sheets count from zero, and ViewGroups remembers which group each view shows.
 * Pressing an entry puts it temporarily on the current slide: the slide's own transition is saved
 * first, a timer runs the player past the transition, and RestoreTransition puts the saved one
 * back. Applying an entry for good must therefore deal with a running preview before its undo step
 * opens. UpdatingComponents keeps the seek that stops a preview from starting or ending another
 * one.
 */
#include "editor/storyboard/ActionsTransitions.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/AppDataManager.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/CommandGuards.h"
#include "editor/templates/ThumbnailDrag.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/PictureRoutines.h"
#include "project/SlideXML.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

constexpr int IconWidth = 50, IconHeight = 38;
// In sheet order. The fifth sheet, index 4, is the only one with captions under its thumbnails and
// the only one whose selection yields a template file name.
constexpr const char *SheetCaptions[5] = {"Стандартные", "3D", "Градиенты", "Двойные",
                                          "По шаблонам"};

struct TEasingItem {
    const char *Caption;
    TOrvEasingMode Mode;
};
// An item's position is its tag: TransitionEasingOfTag indexes the table and CheckedEasingTag
// returns the index, so reordering the items changes what both of them answer.
constexpr TEasingItem EasingItems[6] = {
    {"Постоянная скорость", em_Linear}, {"Плавное движение", em_SineInOut},
    {"Выталкивание", em_BounceOut},     {"Отскакивание", em_BounceInOut},
    {"Плавное ускорение", em_CubicOut}, {"Плавное замедление", em_CubicInOut}};

// Slide lengths are in seconds and cell durations in whole milliseconds: 1.5 becomes 1500.
int ms(double seconds) { return Round(seconds * 1000); }

// Null without a strip, so callers test the result before they touch a cell.
TFrame *cellAt(TTimeLine *timeLine, int index) {
    return timeLine ? timeLine->FrameList().GetItem(index) : nullptr;
}

// The slide's place in the show, which also serves as its cell number on the strip; -1 when there
// is no show.
int slideIndex(TSlide *slide) { return SlideContainer ? SlideContainer->IndexOf(slide) : -1; }

} // namespace

// Tag 0 and tags outside the table both give em_Linear; tag 2 gives em_BounceOut.
TOrvEasingMode TransitionEasingOfTag(int Tag) {
    return Tag >= 1 && Tag <= 5 ? EasingItems[Tag].Mode : em_Linear;
}

// Finds the one tag shared by all the modes. An empty list or mixed modes give -1, meaning no
// single tag can be checked: two em_BounceOut modes give 2, while em_BounceOut with em_Linear
// gives -1.
int CheckedEasingTag(const std::vector<TOrvEasingMode> &Modes) {
    if (Modes.empty() || std::any_of(Modes.begin(), Modes.end(),
                                     [&Modes](TOrvEasingMode m) { return m != Modes.front(); }))
        return -1;
    for (int tag = 0; tag < 6; ++tag)
        if (EasingItems[tag].Mode == Modes.front())
            return tag;
    // Reached when the modes agree but their common value has no entry in the table.
    return -1;
}

TCatalogFolders DefaultCatalogFolders() {
    return {GetProgramDataFolder(), EnsureAppDataManager().AppDirectory};
}

TActionsTransitions::TActionsTransitions(TCatalogFolders Folders, TTransitionsHost &Host,
                                         TActionsStoryBoard &StoryBoard, TActionsProject &Project,
                                         TTimeLine *TimeLine)
    : Folders(std::move(Folders)), StoryBoard(StoryBoard), Project(Project), TimeLine(TimeLine),
      Host(Host) {
    // Read through this-> because the parameter of the same name has already been moved from.
    AppDataPathFolder = this->Folders.AppDirectory;
    PlayTransitionsTimer = new QTimer(this);
    // The interval sets how closely the end of a preview is noticed, and also how long the
    // player's start is delayed after PlayTransition.
    PlayTransitionsTimer->setInterval(55);
    connect(PlayTransitionsTimer, &QTimer::timeout, this, [this] { OnPlayTransitionsTimer(); });
    ImageUnkownTransition = TBitmap32(IconWidth, IconHeight, 0xFF404040);
}

TActionsTransitions::~TActionsTransitions() {
    PlayTransitionsTimer->stop();
    delete DragDropForm;
}

// ---- the catalogue and its page

void TActionsTransitions::BuildPage(QWidget *Page) {
    // Builds the column of group buttons on the left and the sheets with their command buttons on
    // the right. No group is shown yet: the views stay empty until ShowPage fills them.
    auto *row = new QHBoxLayout(Page);
    row->setContentsMargins(0, 0, 0, 0);
    PanelButtons = new QWidget(Page);
    PanelButtons->setObjectName("PanelTransitionsLeft");
    PanelButtons->setFixedWidth(96);
    for (size_t i = 0; i < ButtonTransitions.size(); ++i) {
        auto *button = new QToolButton(PanelButtons);
        button->setObjectName(QString("ButtonTransitions%1").arg(i + 1));
        // Buttons are 63 high and placed 69 apart, which leaves a gap of 6: the third one starts
        // at 138.
        button->setGeometry(2, int(i) * 69, 92, 63);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, button] {
            // The tag is read at the click, not captured, because UpdateVisibleButtons gives the
            // same button another group when the layout changes.
            const int tag = button->property("tag").toInt();
            if (tag == OverflowButtonTag) {
                const std::vector<int> groups = ShowGroupPopups();
                PopupMenuTransitionGroups->popup(button->mapToGlobal(button->rect().bottomLeft()));
                (void)groups;
            } else {
                ShowPage(tag, -1, nullptr);
            }
            // A checkable button toggles itself when clicked. This sets the checked state back to
            // what the active view really shows, also after the overflow button, which is never
            // left checked.
            UpdateVisibleButtons();
        });
        ButtonTransitions[i] = button;
    }
    PopupMenuTransitionGroups = new QMenu(Page);
    auto *right = new QWidget(Page);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    PageControlTransitions = new QTabWidget(right);
    PageControlTransitions->setObjectName("PageControlTransitions");
    // With the tab bar hidden, the user changes sheets through the group buttons and the popup
    // menu.
    PageControlTransitions->tabBar()->hide();
    for (size_t i = 0; i < BrowserTransitions.size(); ++i) {
        auto *view = new TThumbnailView(PageControlTransitions);
        view->setObjectName(QString("BrowserTransitions%1").arg(i + 1));
        view->SetThumbnailSize(100, 75);
        view->SetShowCaptions(i == 4);
        // The filter sits on the viewport because that is the widget that receives the mouse
        // events of a scroll area; eventFilter compares against it.
        view->viewport()->installEventFilter(this);
        connect(view, &TThumbnailView::thumbnailDoubleClicked, this,
                [this](int) { ApplyTransition(-1, false); });
        PageControlTransitions->addTab(view, QString::fromUtf8(SheetCaptions[i]));
        BrowserTransitions[i] = view;
    }
    auto *buttons = new QWidget(right);
    auto *buttonRow = new QHBoxLayout(buttons);
    ButtonApplyTransitions = new QToolButton(buttons);
    ButtonApplyTransitions->setText("Применить ко всем");
    ButtonRandomTransitions = new QToolButton(buttons);
    ButtonRandomTransitions->setText("Случайные переходы");
    connect(ButtonApplyTransitions, &QToolButton::clicked, this,
            [this] { ApplyTransition(-1, true); });
    connect(ButtonRandomTransitions, &QToolButton::clicked, this,
            [this] { RandomTransitions(-1); });
    buttonRow->addWidget(ButtonApplyTransitions);
    buttonRow->addWidget(ButtonRandomTransitions);
    buttonRow->addStretch();
    column->addWidget(PageControlTransitions, 1);
    column->addWidget(buttons);
    row->addWidget(PanelButtons);
    row->addWidget(right, 1);
    // Watches for resizing, since the panel's height decides which group buttons fit.
    PanelButtons->installEventFilter(this);
    DragDropForm = new TDragDropForm(Page->window());
}

// Rereads the whole catalogue. The icon cache is sized from the groups, so it is rebuilt after
// them, and ViewGroups is emptied together with the views so that no view still claims a group
// from the old list.
void TActionsTransitions::FillTransitionGroups() {
    TransitionGroups = BuildTransitionGroups(Folders);
    ClearTransitionMiniPreviews();
    ViewGroups.clear();
    for (TThumbnailView *view : BrowserTransitions)
        if (view)
            view->Clear();
}

int TActionsTransitions::GetUserGroupIndex() const {
    return ::GetUserGroupIndex(TransitionGroups, Folders.AppDirectory);
}

std::string TActionsTransitions::GetTransitionFileName(int Group, int Index) const {
    return ::GetTransitionFileName(TransitionGroups, Group, Index);
}

// Looks only at the fifth sheet, whether or not it is the active one. Empty when nothing is
// selected there or the view has not been filled.
std::string TActionsTransitions::GetTransitionFileName() const {
    TThumbnailView *view = BrowserTransitions[4];
    if (!view || view->SelectedIndex() < 0)
        return {};
    const auto it = ViewGroups.find(view);
    return it == ViewGroups.end() ? std::string()
                                  : GetTransitionFileName(it->second, view->SelectedIndex());
}

// Lays the groups out over the buttons for the panel's present height and gives each button its
// tag, caption and checked state. Must run again whenever the groups, the height, the current
// sheet or the active view's group change.
void TActionsTransitions::UpdateVisibleButtons() {
    if (!PanelButtons)
        return;
    const TGroupButtons layout = GroupButtonsLayout(TransitionGroups, PanelButtons->height());
    TThumbnailView *active = ActiveBrowser();
    const int activeGroup = active && ViewGroups.count(active) ? ViewGroups.at(active) : -1;
    for (size_t i = 0; i < ButtonTransitions.size(); ++i) {
        QToolButton *button = ButtonTransitions[i];
        const TGroupButtonState &state = layout[i];
        button->setVisible(state.Visible);
        button->setProperty("tag", state.Tag);
        button->setText(QString::fromStdString(state.Caption));
        // The tests on Tag come first because it is then used as an index: only a tag of 1 or more
        // that is not the overflow tag names a group, and group 1 is element 0.
        button->setChecked(state.Visible && state.Tag >= 1 && state.Tag != OverflowButtonTag &&
                           state.Tag == activeGroup &&
                           TransitionGroups[size_t(state.Tag - 1)].UserActivePageIndex ==
                               PageControlTransitions->currentIndex());
    }
}

// Puts the groups into the popup menu, judging by the buttons shown now, so UpdateVisibleButtons
// must have run for the present layout. Returns the item list even when there is no menu to fill.
std::vector<int> TActionsTransitions::ShowGroupPopups() {
    TGroupButtons buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].Visible =
            ButtonTransitions[i] && ButtonTransitions[i]->isVisibleTo(PanelButtons);
    const std::vector<int> items = GroupPopupItems(buttons, int(TransitionGroups.size()));
    if (PopupMenuTransitionGroups) {
        PopupMenuTransitionGroups->clear();
        for (int group : items) {
            // A negative item marks a separator; the others are group numbers counted from one.
            if (group < 0) {
                PopupMenuTransitionGroups->addSeparator();
                continue;
            }
            QAction *item = PopupMenuTransitionGroups->addAction(
                QString::fromStdString(TransitionGroups[size_t(group - 1)].UserName));
            // The group is captured by value, as the loop variable is gone by the time the item is
            // chosen.
            connect(item, &QAction::triggered, this,
                    [this, group] { ShowPage(group, -1, nullptr); });
        }
    }
    return items;
}

// Loads the thumbnails of a group into a view. A group read from a folder is listed afresh on each
// call, so added and deleted templates show up; other groups are reloaded only when the view is
// empty or last showed another group. Group must be valid, as it is not checked here.
void TActionsTransitions::fillView(int Group, TThumbnailView *View) {
    const TTransitionGroup &g = TransitionGroups[size_t(Group - 1)];
    if (g.GroupType == tgtFromPath) {
        View->Clear();
        std::vector<std::string> folders;
        ListSubFolders(g.PathTransitions, folders);
        // A shipped template is captioned from its group's "Names.dat", a user's by its name.
        for (const std::string &name : folders) {
            const std::string folder = g.PathTransitions + name + "/";
            // A folder counts as a template only when it has both the picture and the template
            // file; others are passed over.
            if (FileExists(folder + "Preview.jpg") && FileExists(folder + "Template.tmpfs"))
                View->AppendFile(QString::fromStdString(folder + "Preview.jpg"),
                                 QString::fromStdString(EffectCaption(g.PathTransitions, name)));
        }
    } else if (View->Count() == 0 || ViewGroups[View] != Group) {
        View->Clear();
        // A standard group shows at most its first 24 entries, other groups all of theirs.
        const int limit = g.GroupType == tgtStandard ? 24 : g.Count();
        for (int i = 0; i < std::min(limit, g.Count()); ++i) {
            const std::string file = TransitionThumbnailFile(g, i);
            // Filling ends at the first missing picture instead of skipping it, because a
            // thumbnail's position is used as the entry index. Skipping picture 5 would put entry
            // 6 at position 5, and applying it would pick the wrong transition.
            if (!FileExists(file))
                break;
            View->AppendFile(QString::fromStdString(file));
        }
    }
    ViewGroups[View] = Group;
}

// Brings a group to the front and selects an entry in it; an Index out of range, such as -1,
// leaves nothing selected. A Group beyond the last is lowered to the last one, and one below 1
// changes nothing. Browser overrides which view is filled, not which sheet is raised.
void TActionsTransitions::ShowPage(int Group, int Index, TThumbnailView *Browser) {
    Group = std::min(Group, int(TransitionGroups.size()));
    if (Group < 1)
        return;
    // The group is brought up to date before its reference and page index are read below.
    UpdateTransitionGroup(TransitionGroups[size_t(Group - 1)]);
    const TTransitionGroup &g = TransitionGroups[size_t(Group - 1)];
    // Without a page of its own, a group goes to the sheet of the same position, and all from the
    // fifth on share the last: group 3 uses sheet 2, group 7 uses sheet 4.
    const int sheet = g.UserActivePageIndex >= 0 ? g.UserActivePageIndex : std::min(Group - 1, 4);
    if (!Browser)
        Browser = BrowserTransitions[size_t(std::clamp(sheet, 0, 4))];
    if (Browser) {
        fillView(Group, Browser);
        // The selection is set by code here, so the view's signals are held back while it changes.
        const QSignalBlocker quiet(Browser);
        if (Index < 0 || Index >= Browser->Count()) {
            Browser->DeselectAll();
        } else {
            Browser->SetSelectedIndex(Index);
            Browser->EnsureVisible(Index);
        }
    }
    if (PageControlTransitions)
        PageControlTransitions->setCurrentIndex(sheet);
    // Comes after the sheet change because the checked button depends on the current sheet.
    UpdateVisibleButtons();
    UpdateButtons();
}

TThumbnailView *TActionsTransitions::ActiveBrowser() const {
    if (!PageControlTransitions)
        return nullptr;
    return BrowserTransitions[size_t(std::clamp(PageControlTransitions->currentIndex(), 0, 4))];
}

// Applying needs both a selected entry and at least one cell; random transitions need only cells.
void TActionsTransitions::UpdateButtons() {
    const bool cells = TimeLine && TimeLine->FrameList().Count() > 0;
    TThumbnailView *view = ActiveBrowser();
    const bool selected = view && view->SelectedIndex() >= 0;
    if (ButtonApplyTransitions)
        ButtonApplyTransitions->setEnabled(selected && cells);
    if (ButtonRandomTransitions)
        ButtonRandomTransitions->setEnabled(cells);
}

// The template selected on the fifth sheet, provided that sheet is active and currently shows the
// user's group. Empty otherwise, which makes EditableTransitionFileName fall back to the slide.
std::string TActionsTransitions::userSheetFileName() const {
    TThumbnailView *view = ActiveBrowser();
    // ViewGroups counts from one and GetUserGroupIndex from zero, hence the subtraction.
    if (!view || view != BrowserTransitions[4] || view->SelectedIndex() < 0 ||
        !ViewGroups.count(view) || ViewGroups.at(view) - 1 != GetUserGroupIndex())
        return {};
    return GetTransitionFileName(ViewGroups.at(view), view->SelectedIndex());
}

std::string TActionsTransitions::EditableTransitionFileName() const {
    const std::string entry = userSheetFileName();
    return entry.empty() ? SlideTransitionFileName() : entry;
}

// The template file of the single selected slide's transition. Empty for no or several selected
// slides, for a transition of another kind, for one outside the user's folders and for a file that
// no longer exists.
std::string TActionsTransitions::SlideTransitionFileName() const {
    const std::vector<TSlide *> selected = StoryBoard.GetSelectedSlides();
    if (selected.size() != 1 || !selected.front())
        return {};
    const TSlide *slide = selected.front();
    // While an entry is previewed on the slide, its own transition is the one kept aside.
    const bool previewed = slide == PreviosSlide;
    const int kind = previewed ? PreviosAnimation : int(slide->mAnimation);
    const std::string path = previewed ? PreviosTransitionSlidePath : slide->mTransitionSlidePath;
    if (kind != saTransitionSlide || path.empty())
        return {};
    std::string folder = ExpandPathMacros(path);
    if (folder.back() != '/')
        folder += '/';
    if (!IsUserTransitionFolder(folder, Folders.AppDirectory))
        return {};
    const std::string file = folder + "Template.tmpfs";
    return FileExists(file) ? file : std::string();
}

// Applies the template again to each slide that uses it, so the slides take up its changed
// contents. Slides are matched by the file name of their catalogue entry; a slide whose transition
// is not in the catalogue is left alone.
void TActionsTransitions::ReloadSlidesOfTransition(const std::string &TemplateFile) {
    if (!SlideContainer || TemplateFile.empty())
        return;
    TRenderThread *thread = Host.RenderThread();
    bool changed = false;
    for (int i = 0; i < SlideContainer->Count(); ++i) {
        TSlide *slide = SlideContainer->GetItems(i);
        TCatalogPosition at = FindSlideTransition(TransitionGroups, 0, slide);
        if (at.Group < 0 || GetTransitionFileName(at.Group, at.Index) != TemplateFile)
            continue;
        ApplyCatalogTransition(TransitionGroups, thread, slide, at.Index, at.Group);
        changed = true;
    }
    // refreshPlayer also marks the project modified, so it is skipped when no slide used the
    // template.
    if (changed)
        refreshPlayer();
}

// Asks the user, then deletes the folder of the selected transition. The group and its view are
// reread only after a successful deletion; refusal or failure returns false and leaves the list as
// it was.
bool TActionsTransitions::DeleteTransitionFromPath(TThumbnailView *Browser) {
    if (!Browser || Browser->SelectedIndex() < 0)
        return false;
    const int answer = StoryBoard.MessageBox(
        "Вы действительно хотите удалить данный переход из коллекции?\r\n\r\nПосле удаления "
        "переход будет некорректно отображаться в ранее сохраненных проектах.",
        TMsgFlags::YesNoQuestion);
    bool deleted = false;
    if (answer == idYes) {
        const int group = ViewGroups.count(Browser) ? ViewGroups.at(Browser) : -1;
        const std::string file = GetTransitionFileName(group, Browser->SelectedIndex());
        const std::string folder = file.empty() ? std::string() : ExtractParentFolder(file);
        // Only a user transition's own folder goes; a missing template names no folder.
        if (IsUserTransitionFolder(folder, Folders.AppDirectory))
            deleted = EnsureAppDataManager().DeleteAppPath(folder, true, false, true);
        if (deleted) {
            UpdateTransitionGroup(TransitionGroups[size_t(group - 1)]);
            fillView(group, Browser);
        }
    }
    UpdateButtons();
    return deleted;
}

// Rebuilds the catalogue, which empties the views, and refills the user's group if the fifth sheet
// is in front. Other sheets stay empty until ShowPage is called for them.
void TActionsTransitions::UpdateAfterPelmara() {
    FillTransitionGroups();
    UpdateVisibleButtons();
    TThumbnailView *view = BrowserTransitions[4];
    if (!view || ActiveBrowser() != view)
        return;
    const int top = view->ViewTop();
    const int selected = view->SelectedIndex();
    TLockedUpdates updates(PageControlTransitions);
    // ShowPage counts groups from one, GetUserGroupIndex from zero.
    const int group = GetUserGroupIndex() + 1;
    ShowPage(group, selected, view);
    view->SetViewTop(top);
}

// Empties the cache and gives it one empty slot per entry. The bitmaps are destroyed here, so a
// pointer obtained from TimeLineGetTransitionBitmap32 must not be kept across this call.
void TActionsTransitions::ClearTransitionMiniPreviews() {
    TransitionMiniPreviews.clear();
    TransitionMiniPreviews.resize(TransitionGroups.size());
    for (size_t g = 0; g < TransitionGroups.size(); ++g)
        TransitionMiniPreviews[g].resize(size_t(TransitionGroups[g].Count()));
}

// The icon of an entry for the strip, loaded at its first use and kept in the cache. Never null: a
// position outside the cache or an icon that fails to load gives the grey one. The bitmap stays
// owned by this object.
const TBitmap32 *TActionsTransitions::TimeLineGetTransitionBitmap32(int Group, int Index) {
    if (Group < 1 || Group > int(TransitionMiniPreviews.size()) || Index < 0 ||
        Index >= int(TransitionMiniPreviews[size_t(Group - 1)].size()))
        return &ImageUnkownTransition;
    std::unique_ptr<TBitmap32> &cached = TransitionMiniPreviews[size_t(Group - 1)][size_t(Index)];
    if (!cached) {
        try {
            auto picture = std::make_unique<TBitmap32>();
            const std::string file = TransitionIconFile(TransitionGroups[size_t(Group - 1)], Index);
            // An empty string from the loader means success. The slot is filled only after that,
            // so a failed load leaves it empty and is tried again at the next request.
            if (LoadPictureToBitmap32(picture.get(), file, IconWidth, IconHeight).empty() &&
                !picture->Empty()) {
                ResizeBitmap32(picture.get(), IconWidth, IconHeight, false);
                cached = std::move(picture);
            }
        } catch (const std::exception &) {
            cached.reset();
        }
    }
    return cached && !cached->Empty() ? cached.get() : &ImageUnkownTransition;
}

// ---- applying

void TActionsTransitions::RestoreTimeTransition(TSlide *Slide, int CellIndex) {
    if (!Slide || Slide->mAnimationLength >= 0.001 || Slide->mLastAnimationLength <= 0)
        return;
    SlideContainer->SetSlideLengths(*Slide, Slide->mTimeLength, Slide->mLastAnimationLength);
    if (TFrame *cell = cellAt(TimeLine, CellIndex))
        cell->SetEffectDuration(ms(Slide->mAnimationLength));
}

// Sets the active view's selected entry on all slides (ForAll), on the selected slides (Index -1)
// or on the one slide at Index, as a single undo step. Without a selected entry it only ends the
// preview.
void TActionsTransitions::ApplyTransition(int Index, bool ForAll) {
    TBusyCursor busy;
    if (PreviosSlide) {
        const std::vector<TSlide *> selected = StoryBoard.GetSelectedSlides();
        // True when the previewed slide is itself a target. Its own transition is then put back
        // without drawing a frame, as it is replaced at once; a slide that is no target gets the
        // full RestoreTransition.
        const bool replaced = ForAll || (Index == -1 ? std::find(selected.begin(), selected.end(),
                                                                 PreviosSlide) != selected.end()
                                                     : slideIndex(PreviosSlide) == Index);
        if (replaced) {
            // The undo step below must hold the slide's own transition, not the previewed one.
            StopTransition();
            putBackPreviewedTransition();
        } else {
            RestoreTransition();
        }
    }
    PlayFromStoryBoard = false;
    // The preview is forgotten before applying, or a later RestoreTransition would put the saved
    // transition back over the applied one.
    PreviosSlide = nullptr;
    PreviosTransitionSlide.reset();
    TThumbnailView *view = ActiveBrowser();
    if (!view || view->SelectedIndex() < 0 || !ViewGroups.count(view))
        return;
    int group = ViewGroups.at(view);
    int entry = view->SelectedIndex();
    {
        // The block closes the undo step before refreshPlayer runs.
        THistoryStep step(&Project);
        std::vector<std::pair<TSlide *, int>> targets;
        if (ForAll && TimeLine) {
            for (int i = 0; i < TimeLine->FrameList().Count(); ++i)
                targets.emplace_back(SlideContainer->GetItems(i), i);
        } else if (Index == -1) {
            for (TSlide *slide : StoryBoard.GetSelectedSlides())
                targets.emplace_back(slide, slideIndex(slide));
        } else if (SlideContainer) {
            targets.emplace_back(SlideContainer->GetItems(Index), Index);
        }
        TRenderThread *thread = Host.RenderThread();
        for (auto &[slide, cellIndex] : targets) {
            if (!slide)
                continue;
            ApplyCatalogTransition(TransitionGroups, thread, slide, entry, group);
            RestoreTimeTransition(slide, cellIndex);
            // Only a single slide given by number is drawn straight away; for many slides the
            // refresh at the end serves them all.
            if (Index != -1 && !ForAll)
                renderAndWait();
            if (TFrame *cell = cellAt(TimeLine, cellIndex)) {
                // The cell keeps its own record of group and entry, which has to follow the slide.
                cell->SetEffectGroup(group);
                cell->SetEffectIndex(entry);
            }
        }
    }
    refreshPlayer();
}

// Takes the transition off the selected slides, leaving either a simple fade or none at all. The
// mask and the template are dropped in both cases, and the change is one undo step.
void TActionsTransitions::ClearTransitions(bool SimpleFade) {
    Host.StopMusicPreview();
    TBusyCursor busy;
    PlayFromStoryBoard = false;
    PreviosSlide = nullptr;
    {
        THistoryStep step(&Project);
        auto lock = LockShow(SlideContainer.get());
        for (TSlide *slide : StoryBoard.GetSelectedSlides()) {
            const int cellIndex = slideIndex(slide);
            TFrame *cell = cellAt(TimeLine, cellIndex);
            slide->mGradientNum = -1;
            slide->ClearTransitionSlide();
            if (SimpleFade) {
                slide->mAnimation = saAlphaNew;
                if (cell) {
                    cell->SetEffectGroup(1);
                    cell->SetEffectIndex(0);
                }
                // A slide cleared earlier has length 0, so the fade needs its remembered time back
                // to be seen.
                RestoreTimeTransition(slide, cellIndex);
            } else {
                slide->mAnimation = saEmpty;
                // The length is remembered before it is set to 0: a slide with 1.5 seconds keeps
                // 1.5 here, and RestoreTimeTransition can return it when a transition is chosen
                // again.
                slide->mLastAnimationLength = slide->mAnimationLength;
                SlideContainer->SetSlideLengths(*slide, slide->mTimeLength, 0);
                // Looked up after the animation is emptied, so the cell records the position that
                // stands for no transition.
                const TCatalogPosition position = FindSlideTransition(TransitionGroups, 0, slide);
                if (cell) {
                    cell->SetEffectGroup(position.Group);
                    cell->SetEffectIndex(position.Index);
                    cell->SetEffectDuration(0);
                }
            }
        }
    }
    if (TimeLine) {
        TimeLine->Resize();
        TimeLine->update();
    }
    refreshPlayer();
}

void TActionsTransitions::RandomTransitions(int Category) {
    TBusyCursor busy;
    // Declared before the undo step and so run after it closes, since locals are destroyed in
    // reverse order. It also runs on the early return.
    TScopeExit finish([this] { refreshPlayer(); });
    THistoryStep step(&Project);
    if (!TimeLine)
        return;
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i) {
        TFrame *cell = TimeLine->FrameList().GetItem(i);
        TSlide *slide = cell->DataPointer;
        if (!slide)
            continue;
        SetRandomTransition(TransitionGroups, slide, Category);
        RestoreTimeTransition(slide, i);
        // The entry was chosen inside SetRandomTransition, so its position is looked up from the
        // slide to fill the cell.
        const TCatalogPosition position = FindSlideTransition(TransitionGroups, 0, slide);
        cell->SetEffectGroup(position.Group);
        cell->SetEffectIndex(position.Index);
    }
    TimeLine->update();
}

// The tag to check for the selected slides, or -1 when none are selected or their modes differ.
int TActionsTransitions::UpdateAnimationModeMenu() {
    std::vector<TOrvEasingMode> modes;
    for (TSlide *slide : StoryBoard.GetSelectedSlides())
        modes.push_back(slide->mMode);
    return CheckedEasingTag(modes);
}

// Gives all selected slides the same mode under one undo step and one lock of the show; both end
// with the block, before the project is marked modified.
void TActionsTransitions::SetAnimationMode(int Tag) {
    {
        TBusyCursor busy;
        THistoryStep step(&Project);
        auto lock = LockShow(SlideContainer.get());
        for (TSlide *slide : StoryBoard.GetSelectedSlides())
            slide->mMode = TransitionEasingOfTag(Tag);
    }
    Project.SetModified(true);
    if (TimeLine)
        TimeLine->update();
}

// ---- the preview

void TActionsTransitions::renderAndWait() { StoryBoard.Host.RenderOneFrameAndWait(); }

// For lasting changes: besides redrawing it marks the project modified. RestoreTransition asks the
// host for a refresh directly instead, since putting a preview back changes nothing of the
// project.
void TActionsTransitions::refreshPlayer() {
    if (TimeLine)
        TimeLine->update();
    StoryBoard.Host.RequestRefresh();
    Project.SetModified(true);
}

// Saves what a preview is going to overwrite: length, kind, mask and template. It does not mark
// the slide as previewed; the caller sets PreviosSlide when it is ready.
void TActionsTransitions::FillPreviousTransiton(int GpuNum, TSlide *Slide) {
    if (!Slide)
        return;
    PreviosDuration = Slide->mAnimationLength;
    PreviosAnimation = Slide->mAnimation;
    // An empty string records that the slide had no mask, which putBackPreviewedTransition relies
    // on.
    PreviosMask = Slide->mGradientNum == -1 ? std::string() : GradientMaskSource(*Slide, GpuNum);
    PreviosTransitionSlide.reset();
    if (Slide->mTransitionSlide) {
        // A full copy is needed because the slide's own template is cleared when the preview is
        // put back.
        PreviosTransitionSlide = std::make_unique<TSlide>();
        PreviosTransitionSlide->Copy(*Slide->mTransitionSlide, true, true, true);
        PreviosTransitionSlidePath = Slide->mTransitionSlidePath;
    } else {
        PreviosTransitionSlidePath.clear();
    }
}

// Ends a preview: stops playing, puts the saved transition back, draws the slide and forgets it.
// When the show's own transition was played, nothing on the slide was changed, so stopping is
// enough.
void TActionsTransitions::RestoreTransition() {
    // StopTransition seeks while this flag is set, and the seek can lead back here; returning at
    // once breaks that circle.
    if (UpdatingComponents)
        return;
    StopTransition();
    if (PlayFromStoryBoard || !PreviosSlide)
        return;
    if (putBackPreviewedTransition()) {
        renderAndWait();
        StoryBoard.Host.RequestRefresh(); // the show's length shown follows the restored one
    }
    PreviosSlide = nullptr;
    PreviosTransitionSlide.reset();
}

// Writes the saved values back to the previewed slide under the show's lock. Returns false,
// changing nothing, when no slide is marked or it is no longer in the show. The saved copy is
// kept; callers drop it themselves.
bool TActionsTransitions::putBackPreviewedTransition() {
    const int index = PreviosSlide ? slideIndex(PreviosSlide) : -1;
    if (index < 0)
        return false;
    auto lock = LockShow(SlideContainer.get());
    SlideContainer->SetSlideLengths(*PreviosSlide, PreviosSlide->mTimeLength, PreviosDuration);
    PreviosSlide->mAnimation = static_cast<TSlideAnimation>(PreviosAnimation);
    // Cleared before the saved template is copied in, so that a slide that had none is left
    // without the previewed one.
    PreviosSlide->ClearTransitionSlide();
    if (PreviosMask.empty())
        PreviosSlide->mGradientNum = -1; // it had no mask before the preview gave it one
    else if (FileExists(PreviosMask))
        SlideContainer->loadGradientMask(index, PreviosMask);
    if (PreviosTransitionSlide) {
        PreviosSlide->mTransitionSlide = std::make_unique<TSlide>();
        PreviosSlide->mTransitionSlide->Copy(*PreviosTransitionSlide, true, true, true);
    }
    PreviosSlide->mTransitionSlidePath = PreviosTransitionSlidePath;
    if (TFrame *cell = cellAt(TimeLine, index))
        cell->SetEffectDuration(ms(PreviosDuration));
    return true;
}

// The time at which the slide's part of the show ends: the start of the next slide, or for the
// last slide the length of the whole show. A lone slide uses its own length, and one outside the
// show gives 0.
double TActionsTransitions::previewEndTime(TSlide *Slide) const {
    const int index = slideIndex(Slide);
    if (index < 0)
        return 0;
    if (index + 1 < SlideContainer->Count())
        return SlideContainer->GetItems(index + 1)->mBeginTime;
    return SlideContainer->Count() > 1 ? SlideContainer->mAllTime : Slide->mTimeLength;
}

// Selects the slide's transition on its page and plays it at the cell. With no catalogue entry for
// it the page stays as it is, but the transition still plays.
void TActionsTransitions::PlaySlideTransition(TSlide *Slide, int Cell) {
    const TCatalogPosition position = FindSlideTransition(TransitionGroups, 0, Slide);
    ShowPage(position.Group, position.Index, nullptr);
    PlayTransition(Cell);
}

// Plays the transition a slide already has, without altering the slide.
void TActionsTransitions::PlayTransition(int IndexStoryBoard) {
    if (UpdatingComponents)
        return;
    // Must precede PlayFromStoryBoard = true, because with that flag set RestoreTransition would
    // leave a previewed slide unrestored.
    RestoreTransition();
    if (!SlideContainer || IndexStoryBoard < 0 || IndexStoryBoard >= SlideContainer->Count())
        return;
    PlayFromStoryBoard = true;
    PreviosSlide = nullptr;
    TSlide *slide = SlideContainer->GetItems(IndexStoryBoard);
    // Stops shortly after the transition: with the next slide starting at 12.0 and a length of
    // 2.0, at 14.1.
    PlaySlideTime = previewEndTime(slide) + slide->mAnimationLength + 0.1;
    // Tells the timer's first tick to start the player; later ticks only watch the clock.
    PlayTransitionsTimerTag = 1;
    PlayTransitionsTimer->start();
}

// Previews a catalogue entry on the current cell's slide. The entry is really applied to the
// slide, so the slide stays changed until RestoreTransition runs.
void TActionsTransitions::PlayTransition(int Group, int Index) {
    if (UpdatingComponents)
        return;
    TBusyCursor busy(Group > 4);
    RestoreTransition();
    const int frame = TimeLine ? TimeLine->FrameIndex() : -1;
    if (Group < 1 || Index < 0 || !SlideContainer || frame < 0 || frame >= SlideContainer->Count())
        return;
    PlayFromStoryBoard = false;
    TSlide *slide = SlideContainer->GetItems(frame);
    // Saved before a removed transition gets its length back for the preview: the slide must
    // come back as it was, without a transition. The slide is marked as previewed only after the
    // seek, which puts back any preview it finds marked.
    FillPreviousTransiton(0, slide);
    RestoreTimeTransition(slide, -1);
    StoryBoard.TimeLineOnSelect(true);
    // Cleared again after the seek, so that RestoreTransition will put this slide back.
    PlayFromStoryBoard = false;
    PreviosSlide = slide;
    ApplyCatalogTransition(TransitionGroups, Host.RenderThread(), slide, Index, Group);
    renderAndWait();
    // Computed after the entry is applied, so it uses the length the slide has during the preview.
    // It stops just before the end: 12.0 plus 2.0 gives 13.9.
    PlaySlideTime = previewEndTime(slide) + slide->mAnimationLength - 0.1;
    PlayTransitionsTimerTag = 1;
    PlayTransitionsTimer->start();
}

// Stops the timer and, if the clock is running, pauses the player and seeks back to the selected
// cell. With the clock already paused the position is left alone.
void TActionsTransitions::StopTransition() {
    PlayTransitionsTimer->stop();
    if (Host.ClockPaused())
        return;
    UpdatingComponents = true;
    // Clears the flag on each way out, including an exception; left set, it would block all later
    // previews.
    TScopeExit done([this] { UpdatingComponents = false; });
    Host.PausePlayer();
    StoryBoard.TimeLineOnSelect(true);
}

void TActionsTransitions::OnPlayTransitionsTimer() {
    if (PlayTransitionsTimerTag == 1) {
        PlayTransitionsTimerTag = 0;
        Host.StartPlayer();
    }
    // RestoreTransition also stops this timer, through StopTransition.
    if (Host.ClockTime() >= PlaySlideTime)
        RestoreTransition();
}

bool TActionsTransitions::PlayTransitionsTimerRunning() const {
    return PlayTransitionsTimer->isActive();
}

// ---- dragging an entry onto the strip

void TActionsTransitions::BrowserTransitionsMouseDown(TThumbnailView *View, QPoint Pos) {
    LastSelectIndex = View->ImageAt(Pos);
    if (LastSelectIndex >= 0) {
        View->SetSelectedIndex(LastSelectIndex);
        // Where inside the thumbnail it was gripped: a press at (130, 90) on one starting at (110,
        // 80) gives (20, 10).
        MouseDxDy = Pos - View->ThumbnailRect(LastSelectIndex).topLeft();
    }
    DragDropProcess = LastSelectIndex >= 0 && TimeLine && TimeLine->FrameList().Count() > 0;
    DragDropBegin = Pos;
    UpdateButtons();
}

void TActionsTransitions::BrowserTransitionsMouseMove(TThumbnailView *View, QPoint GlobalPos) {
    if (!DragDropProcess)
        return;
    FollowThumbnailDrag(
        {DragDropForm, View, LastSelectIndex, DragDropBegin, MouseDxDy, TimeLine, mmEffect},
        GlobalPos);
}

// Ends a drag and applies the entry to the cell it was dropped on, then selects that cell and
// plays the result.
void TActionsTransitions::BrowserTransitionsMouseUp(TThumbnailView *View, QPoint GlobalPos) {
    (void)View;
    if (!DragDropProcess) {
        UpdateButtons();
        return;
    }
    DragDropProcess = false;
    // Called before the drop is judged, so the strip leaves its moving state wherever the button
    // was released.
    const int cell = TimeLine ? TimeLine->StopMoving() : -1;
    // The form is visible only once a drag has got under way, so a plain click applies nothing.
    if (DragDropForm && DragDropForm->isVisible()) {
        DragDropForm->hide();
        const bool overStrip = TimeLine->rect().contains(TimeLine->mapFromGlobal(GlobalPos));
        if (overStrip && cell >= 0 && cell < TimeLine->FrameList().Count()) {
            // Takes the entry from the active view's selection, which the mouse press has set.
            ApplyTransition(cell, false);
            // The cell is selected and sought before playing, as the preview is to run from there.
            TimeLine->SelectFrame(cell, false, true);
            StoryBoard.TimeLineOnSelect(true);
            PlayTransition(cell);
        }
    }
    UpdateButtons();
}

// Turns mouse events of the views into previews and drags, and fits the group buttons again when
// their panel is resized.
bool TActionsTransitions::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == PanelButtons && Event->type() == QEvent::Resize)
        UpdateVisibleButtons();
    auto *mouse = dynamic_cast<QMouseEvent *>(Event);
    if (!mouse)
        return QObject::eventFilter(Watched, Event); // views may be mid-destruction here
    for (TThumbnailView *view : BrowserTransitions) {
        if (!view || Watched != view->viewport())
            continue;
        // The press selects and previews the entry and is then consumed, so the view does not
        // handle it a second time. Moves, releases and double clicks still reach the view, which
        // the double-click signal needs.
        if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            BrowserTransitionsMouseDown(view, mouse->position().toPoint());
            if (LastSelectIndex >= 0 && ViewGroups.count(view))
                PlayTransition(ViewGroups.at(view), LastSelectIndex);
            return true;
        }
        // A move event carries no button of its own, so the held buttons are tested instead.
        if (Event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            BrowserTransitionsMouseMove(view, mouse->globalPosition().toPoint());
        if (Event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            BrowserTransitionsMouseUp(view, mouse->globalPosition().toPoint());
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
