#pragma once
// The transition catalogue: the numbered groups of transitions the user picks from (four built-in
// groups and one group per template category folder), and the lookups between a slide's
// transition and a catalogue position. Groups are numbered from 1 wherever a number leaves the
// catalogue; entries from 0.
//
// Threads: user-interface thread. ApplyCatalogTransition changes the slide under the show lock,
// because the render threads read transitions every frame.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/transitions/TransitionKinds.h"

class TRenderThread;
class TSlide;

enum TTransitionGroupType { tgtStandard, tgt3D, tgtMasks, tgtDouble, tgtFromPath };

struct TTransitionGroup {
    std::string UserName;        // caption of the group's button and menu item
    int UserIconIndex = 0;       // image of the group in the main window's image list
    int UserActivePageIndex = 0; // the sheet of the transitions page that shows the group
    TTransitionGroupType GroupType = tgtStandard;
    std::string PathTransitions;        // category folder of a template group, with "/"
    std::string PathPreviewTransitions; // folder of the preview pictures, with "/"
    std::vector<TSlideAnimation> Animations;
    // Mask picture or template folder of an entry, with its path macros; empty for the others.
    std::vector<std::string> AnimationsPaths;
    std::vector<bool> IsShowNewIcon;

    int Count() const { return static_cast<int>(Animations.size()); }
};
using TTransitionGroups = std::vector<TTransitionGroup>;

// Where the catalogue looks: the shipped resources and the per-user application-data folder,
// both with a trailing "/".
struct TCatalogFolders {
    std::string ProgramFolder;
    std::string AppDirectory;
};

// The template categories of the user's folder.
inline constexpr const char *TransitionTemplatesFolder = "Templates/Transitions/";
inline constexpr const char *UserTransitionsFolder = "Templates/Transitions/User/";
// The caption of the user's group when its folder names none.
inline constexpr const char *UserTransitionsCaption = "Мои переходы";

// The four built-in groups, then one group per category folder (the "Category001" category takes
// the place of group 4). A folder that cannot be read ends the build there.
TTransitionGroups BuildTransitionGroups(const TCatalogFolders &Folders);
// Re-reads a template group's entries and, when "Transitions.conf" exists, its caption. False for
// another type of group.
bool UpdateTransitionGroup(TTransitionGroup &Group);
// 0-based index of the group of the user's own transitions, -1 when none.
int GetUserGroupIndex(const TTransitionGroups &Groups, const std::string &AppDirectory);
// The "Template.tmpfs" of a template entry (Group from 1) when it exists; empty otherwise.
std::string GetTransitionFileName(const TTransitionGroups &Groups, int Group, int Index);
// True for a direct sub-folder of the user transition folder: the only folders a delete takes.
bool IsUserTransitionFolder(const std::string &Folder, const std::string &AppDirectory);

// The number that names a mask file, or Fallback when its name is not a number.
int MaskFileNumber(const std::string &Path, int Fallback);
// The picture a view shows for entry Index of a group (masks: a name that is no number reads 1).
std::string TransitionThumbnailFile(const TTransitionGroup &Group, int Index);
// The picture of the strip's small icon (masks: a name that is no number reads 0).
std::string TransitionIconFile(const TTransitionGroup &Group, int Index);

// A catalogue position: group from 1, entry from 0, and the transition's length in seconds.
struct TCatalogPosition {
    int Group = -1;
    int Index = -1;
    double Length = 0;
};
// A path of another installation (no macro, holding "/Resources/Transitions/" in any case, "\"
// read as "/") rebuilt under the program folder, else under AppDirectory's folder, when the file
// is there, with its macros; any other path unchanged.
std::string TransitionPathOfThisInstallation(const std::string &Path,
                                             const std::string &AppDirectory);
TCatalogPosition FindSlideTransition(const TTransitionGroups &Groups, int GpuNum, TSlide *Slide);
// Sets the slide's transition from an entry. A template entry whose file is missing becomes the
// cross-fade, and Group, Index become 1, 0 for the caller's following slides.
void ApplyCatalogTransition(const TTransitionGroups &Groups, TRenderThread *RenderThread,
                            TSlide *Slide, int &Index, int &Group);
// A random entry of Group (1, 2, 3, 5); any other group (-1: any) chooses group 1, 2 or 3.
// TickCount gives the system's millisecond count (the clock by default).
void SetRandomTransition(const TTransitionGroups &Groups, TSlide *Slide, int Group,
                         const std::function<uint64_t()> &TickCount = {});

// The group buttons of the transitions page: stacked from the top, 63 pixels high, 69 apart.
struct TGroupButtonState {
    bool Visible = false;
    int Tag = 0; // the group number, or OverflowButtonTag
    int ImageIndex = 0;
    std::string Caption;
};
inline constexpr int OverflowButtonTag = 999;
using TGroupButtons = std::array<TGroupButtonState, 6>;
TGroupButtons GroupButtonsLayout(const TTransitionGroups &Groups, int PanelHeight);
// The overflow menu: the group numbers not on a button, -1 for the separator.
std::vector<int> GroupPopupItems(const TGroupButtons &Buttons, int GroupCount);
