/*
 * Builds the groups of transitions a user can choose from and translates between a place in them
 * and a slide's settings. Four built-in groups come first, then one for each template category
 * folder; within a group the kinds, paths and icon flags are parallel lists. FindSlideTransition
 * goes from slide to position and ApplyCatalogTransition from position to slide, while
 * SetRandomTransition picks a position and hands it to the latter. Positions count groups from 1
 * and entries from 0. Paths are stored with macros, so they are expanded before a file is touched
 * and normalised before they are compared.
 */
#include "editor/storyboard/TransitionCatalog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "editor/storyboard/CatalogTextFiles.h"
#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "project/SlideXML.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"

namespace {

constexpr const char *TemplateFile = "Template.tmpfs";
constexpr const char *PreviewFile = "Preview.jpg";
constexpr const char *FirstCategory = "Category001";

// The standard kinds after the four mosaics and the blur; the dual group uses their twins.
constexpr TSlideAnimation WipeKinds[] = {
    saCircle,          saCircle2,      saLine,           saLine2,
    saLine3,           saLine4,        saDoubleLine,     saDoubleLine2,
    saFourLine,        saJaluseVert,   saJaluseHor,      saVitesnenieLeft,
    saVitesnenieRight, saVitesnenieUp, saVitesnenieDown, saSdvigLeft,
    saSdvigRight,      saSdvigUp,      saSdvigDown};

// The mask numbers of the gradient group, in catalogue order.
std::vector<int> maskOrder() {
    std::vector<int> order;
    auto run = [&order](int from, int to) {
        for (int n = from; n <= to; ++n)
            order.push_back(n);
    };
    // Both ends of a run are included, and together the runs give each number from 0 to 59 once.
    // The place in the group is therefore not the mask's number: the fifth entry is mask 44.
    run(0, 3), run(44, 47), run(4, 7), run(52, 55), run(8, 15), run(48, 51), run(16, 23);
    run(56, 59), run(24, 43);
    return order;
}

TTransitionGroup builtInGroup(const char *name, TTransitionGroupType type, int icon, int sheet,
                              const std::string &previews, std::vector<TSlideAnimation> kinds) {
    TTransitionGroup g;
    g.UserName = name;
    g.GroupType = type;
    g.UserIconIndex = icon;
    g.UserActivePageIndex = sheet;
    g.PathPreviewTransitions = previews;
    g.Animations = std::move(kinds);
    // The parallel lists must stay equally long, since one index reads all of them. For the masks
    // they start empty and are filled by the caller.
    g.AnimationsPaths.assign(g.Animations.size(), std::string());
    g.IsShowNewIcon.assign(g.Animations.size(), false);
    return g;
}

TTransitionGroups builtInGroups(const std::string &programFolder) {
    const std::string previews = programFolder + "Resources/Transitions/";
    std::vector<TSlideAnimation> standard = {saAlphaNew, saMozaikaBox, saMozaikaRomb,
                                             saMozaikaAngle, saBlur};
    standard.insert(standard.end(), std::begin(WipeKinds), std::end(WipeKinds));
    // Must stay last: SetRandomTransition leaves out the final entry of group 1 so that it does
    // not pick saEmpty. The group has 5 + 19 + 1 = 25 entries.
    standard.push_back(saEmpty);

    std::vector<TSlideAnimation> solid = {saRulonTop,        saRulonRight,    saRulonBottomRight,
                                          saRulonBottomLeft, saPageTop,       saPageRight,
                                          saPageBottomRight, saPageBottomLeft};
    // Takes in each value between the two ends, so a kind added to the enumeration there appears
    // here too and shifts the thumbnail numbers of those after it, which go by position.
    for (int k = sa3DBarabanLeft; k <= sa3DMoveDown; ++k)
        solid.push_back(static_cast<TSlideAnimation>(k));
    for (int k = saExplosionVersion1; k <= saExplosionVersion4; ++k)
        solid.push_back(static_cast<TSlideAnimation>(k));

    // Every kind's background twin follows it in the enumeration.
    std::vector<TSlideAnimation> dual = {saAlphaNewBackground, saMozaikaBoxBackground,
                                         saMozaikaRombBackground, saMozaikaBackground};
    for (TSlideAnimation kind : WipeKinds)
        dual.push_back(static_cast<TSlideAnimation>(kind + 1));

    TTransitionGroup masks = builtInGroup("Градиенты", tgtMasks, 6, 2, previews + "Gradient/", {});
    for (int n : maskOrder()) {
        masks.Animations.push_back(saGradientMask);
        masks.AnimationsPaths.push_back("%ExePath%/Resources/Transitions/" + std::to_string(n) +
                                        ".jpg");
        masks.IsShowNewIcon.push_back(false);
    }
    // The order matters beyond display: SetRandomTransition and appendTemplateGroups address these
    // groups by their place.
    return {builtInGroup("Стандартные", tgtStandard, 4, 0, previews + "Standard/", standard),
            builtInGroup("3D-переходы", tgt3D, 5, 1, previews + "3D/", solid), masks,
            builtInGroup("Двойные", tgtDouble, 7, 3, previews + "Dual/", dual)};
}

bool isDirectory(const std::string &path) {
    std::error_code ec;
    // The error_code overload reports an unreadable path as false instead of throwing.
    return std::filesystem::is_directory(path, ec);
}

// Paths compare as the catalogue stores them: "\" read as "/", case ignored.
std::string comparable(const std::string &path) { return ToLower(NormalizeStoredPath(path)); }

std::string withSlash(std::string folder) {
    // An empty folder stays empty; a slash added to it would name the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void readTemplateEntries(TTransitionGroup &g) {
    g.Animations.clear();
    g.AnimationsPaths.clear();
    g.IsShowNewIcon.clear();
    std::vector<std::string> folders;
    ListSubFolders(g.PathTransitions, folders);
    for (const std::string &name : folders) {
        const std::string folder = g.PathTransitions + name + "/";
        // A subfolder without the template file gives no entry, so a group can list fewer entries
        // than its folder holds, or none.
        if (!FileExists(folder + TemplateFile))
            continue;
        g.Animations.push_back(saTransitionSlide);
        g.AnimationsPaths.push_back(EncodePathMacros(folder));
        g.IsShowNewIcon.push_back(false);
    }
}

// The first build clears the caption when there is no caption file; a refresh keeps the old one,
// so the name given to the user's group in templateGroup survives UpdateTransitionGroup.
void readCaption(TTransitionGroup &g, bool keepWhenMissing) {
    const std::string conf = g.PathTransitions + "Transitions.conf";
    if (!FileExists(conf)) {
        if (!keepWhenMissing)
            g.UserName.clear();
        return;
    }
    g.UserName = ReadIniValue(conf, "Russian", "Name").value_or("Переходы");
}

TTransitionGroup templateGroup(const std::string &folder, bool user) {
    TTransitionGroup g;
    g.GroupType = tgtFromPath;
    g.UserIconIndex = 8;
    g.UserActivePageIndex = 4;
    g.PathTransitions = folder;
    g.PathPreviewTransitions = folder;
    readCaption(g, false);
    // The slide editor writes no caption file into the user's folder: its button still needs one.
    if (user && g.UserName.empty())
        g.UserName = UserTransitionsCaption;
    readTemplateEntries(g);
    return g;
}

void appendTemplateGroups(TTransitionGroups &groups, const std::string &appDirectory) {
    const std::string root = appDirectory + TransitionTemplatesFolder;
    // The user's folder name relative to the templates root. It relies on UserTransitionsFolder
    // beginning with TransitionTemplatesFolder, and it is compared with a slash at its end.
    const std::string userCategory =
        std::string(UserTransitionsFolder).substr(std::string(TransitionTemplatesFolder).size());
    std::vector<std::string> categories;
    ListSubFolders(root, categories);
    auto first = std::find(categories.begin(), categories.end(), FirstCategory);
    const bool hasFirst = first != categories.end();
    if (hasFirst)
        std::rotate(categories.begin(), first, first + 1);
    for (const std::string &name : categories) {
        const std::string folder = root + name + "/";
        std::vector<std::string> entries;
        ListSubFolders(folder, entries);
        // The test counts subfolders, not valid templates. The first category is kept even when
        // empty, because the swap below expects it right after the built-in groups.
        if (entries.empty() && name != FirstCategory)
            continue;
        groups.push_back(templateGroup(folder, name + "/" == userCategory));
    }
    // Index 4 is the first template group, here Category001. The swap makes it group 4 and moves
    // the dual group to number 5.
    if (hasFirst && groups.size() > 4) {
        groups[4].UserIconIndex = 10;
        std::swap(groups[3], groups[4]);
    }
}

bool validPosition(const TTransitionGroups &groups, int group, int index) {
    return group >= 1 && group <= int(groups.size()) && index >= 0 &&
           index < groups[size_t(group - 1)].Count();
}

} // namespace

std::string TransitionPathOfThisInstallation(const std::string &path,
                                             const std::string &appDirectory) {
    // An empty path or one that already holds a macro needs no search. Otherwise the part from the
    // transitions folder on is looked up under the program data folder, then under the application
    // folder, and the first existing file wins; with no match the path comes back unchanged.
    if (path.empty() || path.find('%') != std::string::npos)
        return path;
    const std::string local = NormalizeStoredPath(path);
    const size_t at = ToLower(local).find("/resources/transitions/");
    if (at == std::string::npos)
        return path;
    const std::string tail = local.substr(at);
    for (std::string folder : {GetProgramDataFolder(), appDirectory}) {
        if (folder.empty())
            continue;
        // The tail begins with a slash, so the folder's closing one is dropped: a folder "D:/App/"
        // and the tail "/Resources/Transitions/5.jpg" join with a single slash.
        folder.pop_back();
        if (FileExists(folder + tail))
            return EncodePathMacros(folder + tail);
    }
    return path;
}

namespace {

// The nested-slide layers of a transition template take the player's viewport.
void resizeNestedSlides(TSlide &slide, const TRenderThread &thread) {
    const playback::TViewport v = thread.viewport();
    for (int i = 0; i < slide.Count(); ++i)
        if (auto *nested = dynamic_cast<TZelLayerSlide *>(slide.GetItems(i)))
            nested->resize(v.x, v.y, v.width, v.height, thread.windowWidth(),
                           thread.windowHeight());
}

std::string currentAppDirectory() { return AppDataPathFolder; }

uint64_t clockTicks() {
    using namespace std::chrono;
    // A steady clock, unaffected by changes of the system time; SetRandomTransition uses only
    // whether the count is odd.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

TTransitionGroups BuildTransitionGroups(const TCatalogFolders &Folders) {
    TTransitionGroups groups = builtInGroups(Folders.ProgramFolder);
    try {
        appendTemplateGroups(groups, Folders.AppDirectory);
    } catch (const std::exception &) {
        // Unreadable template folders: the groups made so far stay.
    }
    return groups;
}

bool UpdateTransitionGroup(TTransitionGroup &Group) {
    // Built-in groups have no folder to read again and are left as they are.
    if (Group.GroupType != tgtFromPath)
        return false;
    readCaption(Group, true);
    readTemplateEntries(Group);
    return true;
}

// Unlike the group numbers elsewhere, the result counts from 0; -1 means there is no such group.
// Fewer than five groups means no template folder was added.
int GetUserGroupIndex(const TTransitionGroups &Groups, const std::string &AppDirectory) {
    if (Groups.size() < 5)
        return -1;
    const std::string user = comparable(AppDirectory + UserTransitionsFolder);
    for (size_t i = 0; i < Groups.size(); ++i)
        if (Groups[i].GroupType == tgtFromPath && comparable(Groups[i].PathTransitions) == user)
            return int(i);
    return -1;
}

// Gives an empty string for a position outside the groups, for an entry that is not a template,
// and for a template whose file is gone.
std::string GetTransitionFileName(const TTransitionGroups &Groups, int Group, int Index) {
    if (!validPosition(Groups, Group, Index))
        return {};
    const TTransitionGroup &g = Groups[size_t(Group - 1)];
    if (g.Animations[size_t(Index)] != saTransitionSlide)
        return {};
    const std::string file =
        withSlash(ExpandPathMacros(g.AnimationsPaths[size_t(Index)])) + TemplateFile;
    return FileExists(file) ? file : std::string();
}

bool IsUserTransitionFolder(const std::string &Folder, const std::string &AppDirectory) {
    if (Folder.empty() || AppDirectory.empty())
        return false;
    namespace fs = std::filesystem;
    // Both paths are normalised as text first, so "." and ".." steps are resolved before the
    // parents are compared. Only an existing direct subfolder passes, not the user folder itself
    // or anything deeper.
    const fs::path user = fs::path(AppDirectory + UserTransitionsFolder).lexically_normal();
    fs::path folder = fs::path(NormalizeStoredPath(Folder)).lexically_normal();
    // A path with a closing slash has an empty last part; going to the parent merely removes the
    // slash, so "Mine/" is read as "Mine".
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::string name = folder.filename().string();
    return !name.empty() && name != "." && name != ".." &&
           withSlash(folder.parent_path().string()) == withSlash(user.string()) &&
           isDirectory(folder.string());
}

int MaskFileNumber(const std::string &Path, int Fallback) {
    const std::string name = ExtractFileNameNoExt(NormalizeStoredPath(Path));
    // Nine digits at most keep std::stoi within the range of int. "17.jpg" gives 17, while
    // "a17.jpg" or a ten-digit name gives the fallback.
    if (name.empty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return Fallback;
    return std::stoi(name);
}

std::string TransitionThumbnailFile(const TTransitionGroup &Group, int Index) {
    if (Index < 0 || Index >= Group.Count())
        return {};
    switch (Group.GroupType) {
    case tgtMasks:
        // Mask files count from 0 and their thumbnails from 1, so 44.jpg is shown by 45.png
        // wherever it stands in the group. The other built-in groups go by position: entry 0 shows
        // 1.png.
        return Group.PathPreviewTransitions +
               std::to_string(MaskFileNumber(Group.AnimationsPaths[size_t(Index)], 1) + 1) + ".png";
    case tgtFromPath:
        return withSlash(ExpandPathMacros(Group.AnimationsPaths[size_t(Index)])) + PreviewFile;
    default:
        return Group.PathPreviewTransitions + std::to_string(Index + 1) + ".png";
    }
}

std::string TransitionIconFile(const TTransitionGroup &Group, int Index) {
    // Differs from the thumbnail only when a mask's name is no number: the icon is then 1.png, the
    // thumbnail 2.png.
    if (Group.GroupType == tgtMasks && Index >= 0 && Index < Group.Count())
        return Group.PathPreviewTransitions +
               std::to_string(MaskFileNumber(Group.AnimationsPaths[size_t(Index)], 0) + 1) + ".png";
    return TransitionThumbnailFile(Group, Index);
}

TCatalogPosition FindSlideTransition(const TTransitionGroups &Groups, int GpuNum, TSlide *Slide) {
    TCatalogPosition position;
    if (!Slide)
        return position;
    // Set before the search, so a slide whose transition is in no group still reports its length.
    position.Length = Slide->mAnimation == saEmpty ? 0 : Slide->mAnimationLength;
    std::string path;
    if (Slide->mAnimation == saGradientMask)
        path = EncodePathMacros(GradientMaskSource(*Slide, GpuNum));
    else if (Slide->mAnimation == saTransitionSlide)
        path = Slide->mTransitionSlidePath;
    // A project saved under another installation holds that one's path; it is mapped to the local
    // file first, or the comparison below would miss it.
    path = comparable(TransitionPathOfThisInstallation(path, currentAppDirectory()));
    const bool byPath =
        Slide->mAnimation == saGradientMask || Slide->mAnimation == saTransitionSlide;
    for (size_t g = 0; g < Groups.size(); ++g)
        for (int i = 0; i < Groups[g].Count(); ++i) {
            if (Groups[g].Animations[size_t(i)] != Slide->mAnimation)
                continue;
            // All masks share one kind, and so do all templates, so for these two the path decides
            // which entry it is.
            if (byPath && comparable(Groups[g].AnimationsPaths[size_t(i)]) != path)
                continue;
            position.Group = int(g) + 1;
            position.Index = i;
            return position;
        }
    return position;
}

// A position outside the groups leaves the slide untouched. Index and Group are references because
// a missing template changes them to the entry really applied.
void ApplyCatalogTransition(const TTransitionGroups &Groups, TRenderThread *RenderThread,
                            TSlide *Slide, int &Index, int &Group) {
    if (!Slide || !validPosition(Groups, Group, Index))
        return;
    const TTransitionGroup &g = Groups[size_t(Group - 1)];
    const TSlideAnimation kind = g.Animations[size_t(Index)];
    const std::string path = ExpandPathMacros(g.AnimationsPaths[size_t(Index)]);
    TSlideContainer *show = SlideContainer.get();
    auto lock = LockShow(show);
    Slide->mAnimation = kind;
    Slide->mGradientNum = -1;
    // Drops the previous template's nested slide, which would otherwise stay with a slide of
    // another kind.
    Slide->ClearTransitionSlide();
    if (kind == saGradientMask && show && FileExists(path))
        show->loadGradientMaskEx(Slide, path);
    if (kind == saTransitionSlide) {
        const std::string file = withSlash(path) + TemplateFile;
        if (FileExists(file)) {
            Slide->mTransitionSlide = std::make_unique<TSlide>();
            // Stored with its macros, not expanded, which is the form FindSlideTransition compares
            // with the catalogue.
            Slide->mTransitionSlidePath = g.AnimationsPaths[size_t(Index)];
            LoadTemplateSlide(show, Slide->mTransitionSlide.get(), file, false, false, false, true);
            if (RenderThread)
                resizeNestedSlides(*Slide->mTransitionSlide, *RenderThread);
        } else {
            // Without its template file the slide falls back to the first entry of group 1, and
            // the caller's position is moved there to match.
            Slide->mAnimation = saAlphaNew;
            Group = 1;
            Index = 0;
        }
    }
    // Comes last because the fallback above can still change the kind.
    ApplyTransitionGeometryParams(Slide);
}

void SetRandomTransition(const TTransitionGroups &Groups, TSlide *Slide, int Group,
                         const std::function<uint64_t()> &TickCount) {
    if (!Slide)
        return;
    auto usable = [&Groups](int g) {
        const int minimum = g == 1 ? 2 : 1; // group 1 never gives its last entry
        return g >= 1 && g <= int(Groups.size()) && Groups[size_t(g - 1)].Count() >= minimum;
    };
    // Groups 1, 2, 3 and 5 are used as asked if they have enough entries. Otherwise an odd tick
    // count gives group 3, and an even one leaves it to a random number between 2 and 1; if that
    // group is too small as well, the slide keeps its transition.
    if (!(Group == 1 || Group == 2 || Group == 3 || Group == 5) || !usable(Group)) {
        const uint64_t ticks = TickCount ? TickCount() : clockTicks();
        Group = ticks % 2 == 1 ? 3 : (Random(255) % 2 == 1 ? 2 : 1);
        if (!usable(Group))
            return;
    }
    const int count = Groups[size_t(Group - 1)].Count();
    int index = Random(Group == 1 ? count - 1 : count);
    // Passes no render thread, so the nested slides of a template are not resized here.
    ApplyCatalogTransition(Groups, nullptr, Slide, index, Group);
}

TGroupButtons GroupButtonsLayout(const TTransitionGroups &Groups, int PanelHeight) {
    constexpr int Height = 63, Step = 69;
    int fitting = 1;
    // n buttons need (n - 1) * 69 + 63 pixels: 270 for four and 339 for five, so a panel 300 high
    // fits four. One button is counted however low the panel is.
    for (int n = 2; n <= 6 && (n - 1) * Step + Height <= PanelHeight; ++n)
        fitting = n;
    const int groups = int(Groups.size());
    TGroupButtons buttons;
    buttons[0].Visible = true;
    for (int n = 2; n <= 4; ++n)
        buttons[size_t(n - 1)].Visible = fitting >= n;
    buttons[4].Visible = fitting >= 5 && groups > 4;
    buttons[5].Visible = fitting == 6 && groups > 5;
    // When groups remain beyond the last button shown, that button opens the rest instead of
    // standing for its own group: with 7 groups and room for 4, buttons 1 to 3 are groups and the
    // fourth is the overflow.
    const int shown = std::min(fitting, groups);
    for (int i = 1; i <= shown; ++i) {
        TGroupButtonState &b = buttons[size_t(i - 1)];
        if (i == shown && groups > i) {
            b.Tag = OverflowButtonTag;
            b.ImageIndex = 9;
            b.Caption = "Другие";
        } else {
            b.Tag = i;
            b.ImageIndex = Groups[size_t(i - 1)].UserIconIndex;
            b.Caption = Groups[size_t(i - 1)].UserName;
        }
    }
    return buttons;
}

std::vector<int> GroupPopupItems(const TGroupButtons &Buttons, int GroupCount) {
    std::vector<int> items;
    // Buttons count from 0 here, so Buttons[g] is the one after group g's. When it is hidden,
    // group g's own button may be the overflow, and the group must be reachable from the menu.
    // With 7 groups and 4 buttons the items are 4, 5, -1, 6, 7.
    for (int g = 1; g <= 4; ++g)
        if (!Buttons[size_t(g)].Visible && g <= GroupCount)
            items.push_back(g);
    if (!Buttons[5].Visible && GroupCount > 4)
        items.push_back(5);
    if (GroupCount > 5) {
        // The -1 divides the first groups from those numbered 6 and up; it is left out when
        // nothing stands before it.
        if (!items.empty())
            items.push_back(-1);
        for (int g = 6; g <= GroupCount; ++g)
            items.push_back(g);
    }
    return items;
}
