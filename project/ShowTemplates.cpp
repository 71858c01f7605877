/*
 * Finds templates on disk, checks their names and versions, and plans how photos fill a show made
 * from one. The planning half rests on the group numbers stored in the template's layers:
 * RenumberTemplateGroups makes them dense and returns the counts, PlanGeneratedShow walks those
 * counts with one photo cursor, and EstimateGeneratedShow adds up slide lengths along such a plan.
 * The version and animation checks turn a read error into an answer instead of passing the
 * exception on. The music fit stands apart and works on slide lengths alone.
 */
#include "project/ShowTemplates.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "core/ProjectFile.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"

namespace {

bool isFile(const std::string &path) {
    // The error_code overload does not throw for a missing or unreadable path; it simply counts as
    // no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string withSlash(std::string folder) {
    // An empty folder stays empty, so paths built on it are relative instead of starting at the
    // root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

double TemplateVersionNumber(const std::string &Text) {
    const std::string text = Trimmed(Text);
    double value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The number must use up the whole text: "11.0" gives 11, but "11.0b" stops before the b and
    // counts as 1.
    if (text.empty() || error != std::errc() || stop != end)
        return 1;
    return value;
}

bool TemplateVersionAllows(const std::string &MinAppVer, const std::string &MinAppDate,
                           const std::string &ProgramVersion) {
    if (MinAppVer.empty() || MinAppDate.empty())
        return true;
    // A required version that is no number counts as 1, so it passes for a program version of
    // 11.0.
    return TemplateVersionNumber(ProgramVersion) >= TemplateVersionNumber(MinAppVer);
}

bool CheckTemplateVersion(const std::string &FileName,
                          const std::function<void()> &ShowUpdateNotice) {
    // A blank name or a missing file passes as well, without a notice.
    if (Trimmed(FileName).empty() || !FileExistsWithPath(FileName))
        return true;
    std::string version, date;
    // Opening or reading may throw; both texts are then emptied, and empty texts pass the check
    // after the block.
    try {
        TProjectFile file;
        TElementDocXML *root = OpenDocumentRoot(file, FileName);
        version = file.ReadString(root, "MinAppVer", "");
        date = file.ReadString(root, "MinAppDate", "");
    } catch (const std::exception &) {
        version.clear(); // whatever reads the template next reports the fault
        date.clear();
    }
    if (TemplateVersionAllows(version, date))
        return true;
    if (ShowUpdateNotice)
        ShowUpdateNotice();
    return false;
}

bool IsAnimatedTemplate(const std::string &FileName) {
    if (FileName.empty() || !FileExists(FileName))
        return false;
    try {
        TProjectFile file;
        OpenDocumentRoot(file, FileName);
        // This is a plain search of the document's text, so no layers are built. A match anywhere
        // counts, in a value as well as in a name.
        const std::string text = file.SimploXML().AsString();
        return text.find("KeyFrame1") != std::string::npos ||
               text.find("TLayerSnow") != std::string::npos ||
               text.find("TZelLayerParticles") != std::string::npos;
    } catch (const std::exception &) {
        return false;
    }
}

std::string TemplateNameError(const std::string &Name) {
    static const std::string forbidden = "\\/:*?\"><|'";
    if (Trimmed(Name).empty())
        return "Введите имя шаблона.";
    if (Name.find_first_of(forbidden) != std::string::npos)
        return "Имя шаблона не должно содержать следующих знаков:\n\\ / : * ? \" > < | '";
    // These two mean the folder itself and its parent, so such a template would have no folder of
    // its own.
    if (Name == "." || Name == "..")
        return "Имя шаблона не может состоять только из точек.";
    // The bytes must be unsigned: those of a UTF-8 Cyrillic letter are 0x80 or above, and as
    // signed chars they would be negative, fall below 0x20 and get the name refused.
    for (unsigned char c : Name)
        if (c < 0x20 || c == 0x7f)
            return "Имя шаблона не должно содержать управляющих знаков.";
    return {};
}

std::vector<std::string> ListTemplateFolders(const std::string &Folder,
                                             const std::string &TemplateFile) {
    std::vector<std::string> names, listed;
    const std::string base = withSlash(Folder);
    ListSubFolders(base, names);
    for (const std::string &name : names)
        if (isFile(base + name + "/Preview.jpg") && isFile(base + name + "/" + TemplateFile))
            listed.push_back(name);
    return listed;
}

std::vector<std::string> ShowTemplateCategories(const std::string &ShowsFolder) {
    std::vector<std::string> names;
    ListSubFolders(withSlash(ShowsFolder), names);
    auto user = std::find_if(names.begin(), names.end(),
                             [](const std::string &name) { return SameText(name, "User"); });
    // The rotation keeps the order of the others: Animals, User, Weddings, Zoo becomes Animals,
    // Weddings, Zoo, User, where a swap with the last would put Zoo before Weddings.
    if (user != names.end())
        std::rotate(user, user + 1, names.end());
    return names;
}

std::vector<std::string> ShowTemplateNames(const std::string &ShowsFolder,
                                           const std::string &Category) {
    std::vector<std::string> names;
    const std::string base = withSlash(ShowsFolder);
    if (!Category.empty()) {
        ListSubFolders(base + Category + "/", names);
        return names;
    }
    for (const std::string &category : ShowTemplateCategories(base)) {
        std::vector<std::string> inCategory;
        ListSubFolders(base + category + "/", inCategory);
        for (const std::string &name : inCategory)
            names.push_back(category + "\\" + name);
    }
    return names;
}

bool IsPlaceholderLayer(const TLayer *Layer) {
    // The type test must come first, because the cast after it is unchecked.
    if (!IsImageLayer(Layer))
        return false;
    const int group = static_cast<const TLayerImage *>(Layer)->GroupID;
    return group >= 1 && group <= kMaxPlaceholderGroup;
}

void RenumberPlaceholderGroups(TSlideRender *Slide) {
    if (!Slide)
        return;
    // The group number is the index, which IsPlaceholderLayer keeps within 1 to 98; bucket 0 stays
    // empty. All layers are collected before a number is written, so new numbers cannot mix with
    // old ones: 2, 5, 5, 9 become 1, 2, 2, 3.
    std::array<std::vector<TLayerImage *>, kMaxPlaceholderGroup + 1> buckets;
    for (int i = 0; i < Slide->Count(); ++i) {
        TLayer *layer = Slide->GetItems(i);
        if (IsPlaceholderLayer(layer)) {
            auto *image = static_cast<TLayerImage *>(layer);
            buckets[image->GroupID].push_back(image);
        }
    }
    int next = 0;
    for (auto &bucket : buckets) {
        if (bucket.empty())
            continue;
        ++next;
        for (TLayerImage *image : bucket)
            image->GroupID = next;
    }
}

int CountPlaceholderGroups(const TSlideRender *Slide) {
    if (!Slide)
        return 0;
    // Layers sharing a group count once: groups 4, 4 and 7 give 2. After RenumberPlaceholderGroups
    // the count is also the highest group number.
    std::set<int> groups;
    for (int i = 0; i < Slide->Count(); ++i)
        if (IsPlaceholderLayer(Slide->GetItems(i)))
            groups.insert(static_cast<const TLayerImage *>(Slide->GetItems(i))->GroupID);
    return static_cast<int>(groups.size());
}

int TemplateModeMaxGroup(const TSlide *Slide) {
    if (!Slide)
        return 0;
    TDynArraySaveAsTemplateInfo infos;
    int maxGroup = 0;
    CollectTemplateInfo(*Slide, TemplatePhotoOfLayer, infos, maxGroup);
    return maxGroup;
}

TTemplateRoles TemplateRolesOf(const TSlideShowSettings *Settings) {
    // Without settings there are no roles, so the whole template is treated as middle slides.
    if (!Settings)
        return {};
    return {Settings->SaveFirstSlide, Settings->SaveLastSlide};
}

namespace {

// A title and a final slide need a middle slide between them to cycle over.
bool tooShortForRoles(int SlideCount, TTemplateRoles Roles) {
    // Both roles need at least 3 slides, one role 2, and no role 1.
    return SlideCount < (Roles.First ? 1 : 0) + (Roles.Last ? 1 : 0) + 1;
}

// Cursor moves on by the full group count even when the photos run out, which is what ends the
// caller's loop. With the cursor at 3, 3 groups and 5 photos, the slide gets 3, 4, -1 and the
// cursor becomes 6.
TPlannedSlide planSlide(int TemplateIndex, int Groups, int &Cursor, int PhotoCount) {
    TPlannedSlide slide;
    slide.TemplateIndex = TemplateIndex;
    for (int g = 1; g <= Groups; ++g) {
        const int photo = Cursor + g - 1;
        slide.GroupPhotos.push_back(photo < PhotoCount ? photo : -1);
    }
    Cursor += Groups;
    return slide;
}

} // namespace

// Groups 1, 2, 1 with both roles and 6 photos: the title takes photo 0, the middle slide is used
// twice for 1, 2 and 3, 4, and the final slide takes 5, which makes 4 slides.
std::vector<TPlannedSlide> PlanGeneratedShow(const std::vector<int> &GroupsPerSlide,
                                             TTemplateRoles Roles, int PhotoCount) {
    const int n = static_cast<int>(GroupsPerSlide.size());
    std::vector<TPlannedSlide> plan;
    if (n == 0 || tooShortForRoles(n, Roles))
        return plan;
    const int first = Roles.First ? 1 : 0;
    const int end = Roles.Last ? n - 2 : n - 1;
    const int reserve = Roles.Last ? GroupsPerSlide[n - 1] : 0;
    int cursor = 0;
    if (Roles.First)
        plan.push_back(planSlide(0, GroupsPerSlide[0], cursor, PhotoCount));
    // A pass over the middle slides that takes no photo would repeat for ever.
    int usedInPass = 0;
    // The limit is tested before each slide, not each photo, so the cycle can stop in the middle
    // of a pass, and its last slide can run into the reserved photos. When the title and the
    // reserve already cover the photos, no middle slide is planned.
    for (int index = first; cursor < PhotoCount - reserve;) {
        plan.push_back(planSlide(index, GroupsPerSlide[index], cursor, PhotoCount));
        usedInPass += GroupsPerSlide[index];
        if (++index > end) {
            if (usedInPass == 0)
                break;
            usedInPass = 0;
            index = first;
        }
    }
    if (Roles.Last)
        plan.push_back(planSlide(end + 1, GroupsPerSlide[end + 1], cursor, PhotoCount));
    return plan;
}

std::vector<int> RenumberTemplateGroups(TSlideContainer *Show) {
    std::vector<int> groups;
    for (int i = 0; i < Show->Count(); ++i) {
        RenumberPlaceholderGroups(Show->GetItems(i));
        groups.push_back(CountPlaceholderGroups(Show->GetItems(i)));
    }
    return groups;
}

int CountTemplatePhotos(TSlideContainer *TemplateShow, const TSlideShowSettings *Settings) {
    if (!TemplateShow || !Settings)
        return 0;
    const std::vector<int> groups = RenumberTemplateGroups(TemplateShow);
    // The groups are already renumbered at this point, even when the answer is 0.
    if (tooShortForRoles(TemplateShow->Count(), TemplateRolesOf(Settings)))
        return 0;
    // Each template slide counts once, whatever its role: groups 1, 2 and 1 ask for 4 photos.
    int count = 0;
    for (int g : groups)
        count += g;
    return count;
}

TShowEstimate EstimateGeneratedShow(TSlideContainer *TemplateShow,
                                    const TSlideShowSettings *Settings, int PhotoCount) {
    TShowEstimate estimate;
    if (!TemplateShow)
        return estimate;
    const auto plan = PlanGeneratedShow(RenumberTemplateGroups(TemplateShow),
                                        TemplateRolesOf(Settings), PhotoCount);
    // A slide overlaps its predecessor by the predecessor's transition, so that part is taken off;
    // the last transition is not. Three slides of 7 s with 2 s transitions last 7 + 5 + 5 = 17 s.
    double previousTransition = 0;
    for (const TPlannedSlide &planned : plan) {
        const TSlide *slide = TemplateShow->GetItems(planned.TemplateIndex);
        estimate.Duration += slide->mTimeLength - previousTransition;
        previousTransition = slide->mAnimationLength;
    }
    estimate.SlideCount = static_cast<int>(plan.size());
    return estimate;
}

TMusicSyncTiming MusicSyncTiming(int64_t MusicMs, int SlideCount) {
    TMusicSyncTiming timing;
    if (MusicMs <= 0 || SlideCount <= 0)
        return timing;
    const int64_t per = Round(static_cast<double>(MusicMs) / SlideCount);
    timing.Per = per;
    timing.Transition = Round(static_cast<double>(per) * 0.2);
    // A short transition is raised to half a second at the cost of Per: 2000 ms per slide gives
    // 400, which becomes 500 with Per 1500. At 1000 ms or less the fifth stays, so 800 keeps 160.
    if (timing.Transition < 500 && timing.Per > 1000) {
        timing.Transition = 500;
        timing.Per = per - 500;
    }
    return timing;
}

void ApplyMusicSync(TSlideContainer *Show, int64_t MusicMs) {
    if (!Show || MusicMs <= 0 || Show->Count() == 0)
        return;
    const TMusicSyncTiming timing = MusicSyncTiming(MusicMs, Show->Count());
    for (int i = 0; i < Show->Count(); ++i) {
        // Later slides are longer by the transition in which they overlap the one before. For
        // 60000 ms and 10 slides, Per is 6000 and Transition 1200: 6000 + 9 * (7200 - 1200) =
        // 60000. The lengths are passed on in seconds.
        const int64_t length = i == 0 ? timing.Per : timing.Per + timing.Transition;
        Show->SetSlideLengths(*Show->GetItems(i), static_cast<double>(length) / 1000,
                              static_cast<double>(timing.Transition) / 1000);
    }
}
