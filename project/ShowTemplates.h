#pragma once
// Templates on disk and the counting behind a show made from one: the version a slide template
// asks for, the names a user may give a template, the folders the template pages and the wizard
// list, the placeholder groups of a template slide, the walk that hands photos to the slides of
// a generated show and the slide lengths that fit a show to its music.
//
// Threads: user-interface thread; the slide routines change slides the caller holds the show
// lock for.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSlide;
class TSlideRender;
class TSlideContainer;
class TSlideShowSettings;

// The version written into and compared with "MinAppVer" of slide templates.
inline constexpr const char *kProgramTemplateVersion = "11.0";
inline constexpr const char *kTemplateRootName = "KalvarisProTemplate";

// A version text as a decimal with "." whatever the locale; 1 when it is no number ("7.1.2").
double TemplateVersionNumber(const std::string &Text);
// Whether a template with these values may be pasted: both must be given for a refusal.
bool TemplateVersionAllows(const std::string &MinAppVer, const std::string &MinAppDate,
                           const std::string &ProgramVersion = kProgramTemplateVersion);
// Reads "MinAppVer" and "MinAppDate" of a template file; an unreadable file passes. On a
// refusal ShowUpdateNotice (when given) runs before False is returned.
bool CheckTemplateVersion(const std::string &FileName,
                          const std::function<void()> &ShowUpdateNotice = {});
// Whether a template moves when played: it has key frames, snow or particles. False for an
// empty name and a file that cannot be read.
bool IsAnimatedTemplate(const std::string &FileName);

// Empty when Name (already trimmed) can be one template folder name, else the message that
// says why not.
std::string TemplateNameError(const std::string &Name);

// The sub-folders of Folder that hold both "Preview.jpg" and TemplateFile, in natural order.
std::vector<std::string> ListTemplateFolders(const std::string &Folder,
                                             const std::string &TemplateFile);
// The show-template categories below ShowsFolder in natural order, "User" moved to the end.
std::vector<std::string> ShowTemplateCategories(const std::string &ShowsFolder);
// The template folders of one category; for an empty category "category\name" of every one.
std::vector<std::string> ShowTemplateNames(const std::string &ShowsFolder,
                                           const std::string &Category);

// Placeholder groups: photo layers with a group number 1..98; higher numbers are no
// placeholders.
inline constexpr int kMaxPlaceholderGroup = 98;
bool IsPlaceholderLayer(const class TLayer *Layer);
// Renumbers the groups of one slide densely from 1, keeping their order.
void RenumberPlaceholderGroups(TSlideRender *Slide);
// The distinct groups of the slide's placeholders.
int CountPlaceholderGroups(const TSlideRender *Slide);

// Renumbers the groups of every slide of a template show; the group count of each slide.
std::vector<int> RenumberTemplateGroups(TSlideContainer *Show);

// The highest placeholder group the template mode of the writer would give the slide: above 0
// when the slide has a photo a show template can replace.
int TemplateModeMaxGroup(const TSlide *Slide);

// The roles of a template's slides, from its settings.
struct TTemplateRoles {
    bool First = false; // slide 0 is a title slide, used once at the start
    bool Last = false;  // the last slide is a final slide, used once at the end
};
TTemplateRoles TemplateRolesOf(const TSlideShowSettings *Settings);

// One slide of a generated show: the template slide it copies and the photo of each of its
// groups (index 0 is group 1), -1 for a group past the photos, which takes a random one.
struct TPlannedSlide {
    int TemplateIndex = 0;
    std::vector<int> GroupPhotos;
};
// The walk over a template whose slide k has GroupsPerSlide[k] groups: the title slide once,
// the middle slides in a cycle until the photos (less those kept for the final slide) are used,
// the final slide once. A pass over the middle slides that takes no photo ends the cycle; a
// template too short for its roles (no middle slide between title and final) gives no slide.
std::vector<TPlannedSlide> PlanGeneratedShow(const std::vector<int> &GroupsPerSlide,
                                             TTemplateRoles Roles, int PhotoCount);

// The photos a template asks for; renumbers every slide's groups in place. 0 without a show or
// settings, or when the template is too short for its roles.
int CountTemplatePhotos(TSlideContainer *TemplateShow, const TSlideShowSettings *Settings);
// The slides and the length in seconds a generation would give for PhotoCount photos, from the
// template's own slide lengths.
struct TShowEstimate {
    int SlideCount = 0;
    double Duration = 0;
};
TShowEstimate EstimateGeneratedShow(TSlideContainer *TemplateShow,
                                    const TSlideShowSettings *Settings, int PhotoCount);

// Slide lengths fitted to MusicMs of music over SlideCount slides: slide 0 lasts Per ms, the
// others Per + Transition, all with a transition of Transition ms.
struct TMusicSyncTiming {
    int64_t Per = 0;
    int64_t Transition = 0;
};
TMusicSyncTiming MusicSyncTiming(int64_t MusicMs, int SlideCount);
// Applies MusicSyncTiming to every slide; nothing without music or slides.
void ApplyMusicSync(TSlideContainer *Show, int64_t MusicMs);
