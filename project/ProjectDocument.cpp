#include "project/ProjectDocument.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "core/ChildElementIndex.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"
#include "project/FileReplacement.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "project/TrackList.h"

namespace fs = std::filesystem;

namespace {

std::string folderOf(const std::string &FileName) {
    const fs::path parent = fs::path(FileName).parent_path();
    return parent.empty() ? std::string() : parent.string() + "/";
}

void letCachesBindAgain() {
    for (auto &cache : TextureContainerGroups)
        cache.canBind();
    for (auto &pool : GeometryContainers)
        pool.CanBind();
}

// The first words of a save's error say which kind of failure it was.
const std::string kDiskFull = "The disk is full. ";
const std::string kReadOnly = "The file is read-only. ";
const std::string kUnwritableShow = "The show holds something that cannot be written: ";

void endWithOneSlide(TSlideContainer *Container) {
    if (Container->Count() == 0)
        Container->AddSlide(std::make_unique<TSlide>());
    for (int i = 0; i < std::min(2, Container->Count()); ++i)
        Container->GetItems(i)->AddRef(kPlayerContext);
}

void readSlides(TProjectFile &file, TSlideContainer *Container, const TShowReadOptions &o,
                const std::string &baseFolder, int64_t slideCount, bool &cancelled) {
    TElementDocXML *root = file.GetRoot();
    // The stored count comes from outside: the root's children bound the loop.
    const int count = int(std::clamp<int64_t>(slideCount, 0, root->Count()));
    const auto children = ChildrenByName(*root);
    Container->beginSlideTimesBatch();
    struct TBatchEnd {
        TSlideContainer *Show;
        ~TBatchEnd() { Show->endSlideTimesBatch(); }
    } batchEnd{Container};
    for (int i = 0; i < count; ++i) {
        if (o.Progress) {
            if (o.Progress->Cancel && o.Progress->Cancel->load()) {
                cancelled = true;
                return;
            }
            if (o.Progress->OnProgress)
                o.Progress->OnProgress(double(i + 1) / count);
        }
        const auto found = children.find("Slide" + std::to_string(i));
        if (found == children.end())
            continue;
        TElementDocXML *element = found->second;
        auto slide = std::make_unique<TSlide>();
        TSlide *added = slide.get();
        TSlideReadOptions options;
        options.Index = Container->Add(std::move(slide), true);
        options.ForceCropUpdate = o.ForceCropUpdate;
        options.PlaceholderMode = o.PlaceholderMode;
        options.BaseFolder = baseFolder;
        options.ReadPreview = o.WithMedia && o.ReadPreviews;
        if (o.Progress && o.Progress->Cancel)
            options.Cancelled = [&o, i, count] {
                // The progress window answers its cancel button during a long slide too.
                if (o.Progress->OnProgress)
                    o.Progress->OnProgress(double(i + 1) / count);
                return o.Progress->Cancel->load();
            };
        LoadSlideFromXML(Container, added, element, &file, options);
        if (options.Cancelled && options.Cancelled()) {
            cancelled = true;
            return;
        }
    }
}

// The number after Prefix in a numbered element's name ("Slide12" -> 12), or -1 for any other
// name: the readers look children up by Prefix and the decimal number alone.
int64_t numberAfter(std::string_view Name, std::string_view Prefix) {
    if (!Name.starts_with(Prefix))
        return -1;
    const std::string_view digits = Name.substr(Prefix.size());
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::stoll(std::string(digits));
}

// Whether the layers Slide stores, if any, lie within the count it gives for them.
struct TStoredLayers {
    bool Stored = false, Readable = false;
};
TStoredLayers storedLayersOf(const TProjectFile &File, TElementDocXML *Slide) {
    const int64_t limit =
        std::min<int64_t>(File.ReadInteger(Slide, "LayerCount", 0), Slide->Count());
    TStoredLayers layers;
    for (const TElementDocXML *child : Slide->Elements()) {
        const int64_t n = numberAfter(child->Name, "Layer");
        layers.Stored = layers.Stored || n >= 0;
        layers.Readable = layers.Readable || (n >= 0 && n < limit);
    }
    return layers;
}

// Why the reader would make nothing of what the show stores, or empty when it reads it: slides
// stored under a number of slides that is no count (not a number, out of range, negative), or
// layers stored on slides past the stated number of slides or past the stated number of their
// slide's layers, would come out as an empty show. A show that stores no layer under a readable
// count, or no count at all, is read as it is.
std::string unreadableSlides(const TProjectFile &File, TElementDocXML &Root) {
    int64_t slideCount = 0;
    // A count that is stated but no number of slides (not a number, out of range, negative).
    bool countUnreadable = false;
    if (TElementDocXML *settings = File.GetElementXML("Settings", &Root)) {
        slideCount = File.ReadInteger(settings, "SlideCount", 0);
        int64_t stated = 0;
        if (const TElementDocXML *count = File.GetElementXML("SlideCount", settings))
            countUnreadable = !TProjectFile::TextToInt64(count->Text, stated) || stated < 0;
    }
    const int64_t slideLimit = std::clamp<int64_t>(slideCount, 0, Root.Count());
    TStoredLayers show;
    for (TElementDocXML *child : Root.Elements()) {
        const int64_t n = numberAfter(child->Name, "Slide");
        if (n < 0)
            continue;
        // Slides without layers (backgrounds, lengths, sounds) would all be lost as well.
        if (countUnreadable)
            return "the number of its slides cannot be read";
        const TStoredLayers slide = storedLayersOf(File, child);
        show.Stored = show.Stored || slide.Stored;
        show.Readable = show.Readable || (slide.Readable && n < slideLimit);
    }
    return show.Stored && !show.Readable ? "the numbers of its slides and layers cannot be read"
                                         : std::string();
}

// Why the opened file is refused before the show is touched, or empty when it can be read: no
// root, a document whose tags do not close (a cut or broken block), slides that cannot be read.
std::string whyRefused(const TProjectFile &File) {
    TElementDocXML *root = File.GetRoot();
    if (!root)
        return "the document is empty";
    // The reader takes any tree; a show read from a broken one would come out empty or half.
    if (!File.SimploXML().WellFormed())
        return "its XML is not well formed";
    return unreadableSlides(File, *root);
}

// Steps after the container is open and accepted; errors propagate to the caller.
bool readShow(TProjectFile &file, TSlideContainer *Container, const TShowReadOptions &o,
              const std::string &baseFolder) {
    Container->Clear();
    letCachesBindAgain();
    TElementDocXML *root = file.GetRoot();
    int64_t slideCount = 0;
    if (TElementDocXML *settings = file.GetElementXML("Settings", root)) {
        LoadSlideShowSettings(&file, settings, o.Settings, o.PlaceholderMode, baseFolder);
        slideCount = file.ReadInteger(settings, "SlideCount", 0);
        Container->SetAspect(
            int(std::clamp<int64_t>(file.ReadInteger(settings, "Aspect", 0), 0, 5)));
    }
    bool cancelled = false;
    readSlides(file, Container, o, baseFolder, slideCount, cancelled);
    LoadTrackList(&file, file.GetElementXML("Tracks", root), o.MusicTracks, baseFolder,
                  o.MissingTracks);
    LoadTrackList(&file, file.GetElementXML("Records", root), o.VoiceTracks, baseFolder,
                  o.MissingTracks);
    ApplyTransitionBackground(Container, o.Settings);
    SetLastPath(baseFolder);
    return !cancelled;
}

} // namespace

// ---- track lists

void SaveTrackList(TProjectFile *ProjectFile, TElementDocXML *Element, const TTrackList *TrackList,
                   TMediaList *CollectedNames, TMediaList *SourcePaths, bool GroupByType) {
    if (!ProjectFile || !Element || !TrackList)
        return;
    TProjectFile &file = *ProjectFile;
    file.WriteInteger(Element, "TrackCount", TrackList->Count());
    file.WriteBoolean(Element, "FA", TrackList->FadersEnabled);
    file.WriteInteger(Element, "FS", TrackList->FadersStart);
    file.WriteInteger(Element, "FE", TrackList->FadersEnd);
    file.WriteInteger(Element, "Vol", TrackList->Volume);
    for (int i = 0; i < TrackList->Count(); ++i) {
        const TMusicTrack &track = *TrackList->GetItem(i);
        TElementDocXML *e = file.AddElementXML("Track" + std::to_string(i), Element);
        file.WriteString(e, "FN",
                         AddMediaFileToCollection(track.FileName, GroupByType, SourcePaths,
                                                  ResourceRowMedia, CollectedNames));
        file.WriteInteger(e, "DR", track.Duration);
        file.WriteInteger(e, "CB", track.CutBegin);
        file.WriteInteger(e, "CE", track.CutEnd);
        file.WriteInteger(e, "SD", track.SilenceDuration);
    }
}

void LoadTrackList(TProjectFile *ProjectFile, TElementDocXML *Element, TTrackList *TrackList,
                   const std::string &BaseFolder, std::vector<std::string> *Missing) {
    if (!ProjectFile || !Element || !TrackList)
        return;
    TProjectFile &file = *ProjectFile;
    TrackList->Clear(true, true);
    const int count =
        int(std::clamp<int64_t>(file.ReadInteger(Element, "TrackCount", 0), 0, Element->Count()));
    TrackList->Volume = uint8_t(std::clamp<int64_t>(file.ReadInteger(Element, "Vol", 80), 0, 100));
    TrackList->FadersEnabled = file.ReadBoolean(Element, "FA", true);
    TrackList->FadersStart =
        int(std::clamp<int64_t>(file.ReadInteger(Element, "FS", 3000), 0, INT32_MAX));
    TrackList->FadersEnd =
        int(std::clamp<int64_t>(file.ReadInteger(Element, "FE", 3000), 0, INT32_MAX));
    const auto children = ChildrenByName(*Element);
    for (int i = 0; i < count; ++i) {
        const auto found = children.find("Track" + std::to_string(i));
        if (found == children.end())
            continue;
        TElementDocXML *e = found->second;
        auto track = std::make_unique<TMusicTrack>(TrackList);
        track->FileName = ResolveMediaPath(BaseFolder, file.ReadString(e, "FN", ""), false);
        track->Duration = file.ReadInteger(e, "DR", 0);
        track->CutBegin = file.ReadInteger(e, "CB", 0);
        track->CutEnd = file.ReadInteger(e, "CE", 0);
        track->SilenceDuration = file.ReadInteger(e, "SD", 0);
        if (FileExists(track->FileName))
            TrackList->AddTrack(std::move(track));
        else if (Missing && !track->FileName.empty())
            Missing->push_back(track->FileName);
    }
}

// ---- writer

bool SaveSlideShowToXML(TProjectFile *ProjectFile, const TShowWriteOptions &Options) {
    if (!ProjectFile || !SlideContainer)
        return false;
    TProjectFile &file = *ProjectFile;
    TSlideContainer &show = *SlideContainer;
    TElementDocXML *root = file.SimploXML().CreateRoot("MontaryPRO");
    TElementDocXML *settings = file.AddElementXML("Settings", root);
    SaveSlideShowSettings(&file, settings, Options.Settings, Options.CollectedNames,
                          Options.SourcePaths, Options.GroupByType);
    file.WriteString(settings, "LastPath", GetLastPath());
    file.WriteInteger(settings, "Aspect", show.GetAspectType());
    file.WriteInteger(settings, "SlideCount", show.Count());
    TSlideWriteOptions slideOptions;
    slideOptions.Gpu = Options.Gpu;
    slideOptions.TemplateMode = Options.TemplateMode;
    slideOptions.WithPreview = Options.WithPreviews;
    slideOptions.CollectedNames = Options.CollectedNames;
    slideOptions.SourcePaths = Options.SourcePaths;
    slideOptions.GroupByType = Options.GroupByType;
    slideOptions.EmbedFiles = Options.EmbedFiles;
    for (int i = 0; i < show.Count(); ++i)
        SaveSlideToXML(show.GetItems(i), &file,
                       file.AddElementXML("Slide" + std::to_string(i), root), slideOptions);
    SaveTrackList(&file, file.AddElementXML("Tracks", root), Options.MusicTracks,
                  Options.CollectedNames, Options.SourcePaths, Options.GroupByType);
    SaveTrackList(&file, file.AddElementXML("Records", root), Options.VoiceTracks,
                  Options.CollectedNames, Options.SourcePaths, Options.GroupByType);
    return true;
}

namespace {

// The new versions this run's saves wrote and could not put in place, kept for the user, and
// the file each was when it was kept: a later save of the same project removes one only while
// it is still that file, so that nothing the user made or changed is ever taken.
struct TKeptVersion {
    std::string Target, File;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {};
};

std::mutex KeptVersionsLock;
std::vector<TKeptVersion> KeptVersions;

bool statOf(const std::string &File, struct stat &St) {
    return ::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

void rememberKeptVersion(const std::string &Target, const std::string &File) {
    struct stat st {};
    if (File.empty() || !statOf(File, st))
        return;
    std::lock_guard lock(KeptVersionsLock);
    KeptVersions.push_back({Target, File, st.st_dev, st.st_ino, st.st_size, st.st_mtim});
}

bool stillAsKept(const TKeptVersion &Kept) {
    struct stat st {};
    return statOf(Kept.File, st) && st.st_dev == Kept.Device && st.st_ino == Kept.Inode &&
           st.st_size == Kept.Size && st.st_mtim.tv_sec == Kept.Modified.tv_sec &&
           st.st_mtim.tv_nsec == Kept.Modified.tv_nsec;
}

// After Target was saved whole: the versions kept by this run's failed saves of it are older.
void removeKeptVersionsOf(const std::string &Target) {
    std::lock_guard lock(KeptVersionsLock);
    std::erase_if(KeptVersions, [&](const TKeptVersion &kept) {
        if (kept.Target != Target)
            return false;
        if (stillAsKept(kept))
            RemoveUnheldTemporary(kept.File);
        return true;
    });
}

const std::string &failurePrefix(TReplaceFailure Failure) {
    static const std::string none;
    switch (Failure) {
    case TReplaceFailure::ReadOnly:
        return kReadOnly;
    case TReplaceFailure::DiskFull:
        return kDiskFull;
    default:
        return none;
    }
}

TDocumentResult failedReplacement(const TReplacementFile &File) {
    TDocumentResult result{false, failurePrefix(File.failure()) + File.error()};
    result.KeptVersion = File.keptVersion();
    result.ProjectDamaged = File.targetDamaged();
    return result;
}

} // namespace

std::string ProjectTempFileName(const std::string &FileName) {
    const fs::path target(FileName);
    const std::string base = (target.parent_path() / target.stem()).string();
    std::string name = base + ".qlvp.tmp";
    std::error_code error;
    for (int n = 0; fs::exists(fs::symlink_status(name, error)); ++n)
        name = base + "_" + std::to_string(n) + ".qlvp.tmp";
    return name;
}

TDocumentResult SaveSlideShowToFile(const std::string &FileName, const TShowWriteOptions &Options) {
    if (Trimmed(FileName).empty())
        return {false, "No file name was given for the project."};
    if (!SlideContainer)
        return {false, "There is no show to save."};
    if (Options.SourcePaths)
        Options.SourcePaths->clear();
    auto lock = LockShow(SlideContainer.get());
    // A link stays a link: the file it leads to gets the new version.
    const std::string target = ReplacedFileOf(FileName);
    TReplacementFile out;
    const std::string temp = ProjectTempFileName(target);
    if (!out.create(temp, target))
        return failedReplacement(out);
    try {
        TProjectFile file;
        // A container embeds the files it names only when it has a file of its own on disk.
        file.SetFileName(temp);
        file.AttachStream(&out, false);
        SaveSlideShowToXML(&file, Options);
        file.FlushXML();
        file.CloseFile();
    } catch (const std::exception &e) {
        if (out.failure() != TReplaceFailure::None)
            return failedReplacement(out);
        return {false, kUnwritableShow + e.what()};
    }
    // One rename replaces the old project, so that it is never lost half-way.
    if (!out.commit()) {
        rememberKeptVersion(target, out.keptVersion());
        return failedReplacement(out);
    }
    removeKeptVersionsOf(target);
    return {true, {}};
}

TSaveFailure SaveFailureOf(const std::string &Error) {
    for (const auto &[prefix, failure] :
         {std::pair{&kDiskFull, TSaveFailure::DiskFull},
          std::pair{&kReadOnly, TSaveFailure::ReadOnly},
          std::pair{&kUnwritableShow, TSaveFailure::UnwritableShow}})
        if (Error.rfind(*prefix, 0) == 0)
            return failure;
    return TSaveFailure::Other;
}

// ---- reader

TDocumentResult LoadSlideShowFromFile(const std::string &FileName, TSlideContainer *Container,
                                      const TShowReadOptions &Options) {
    if (Trimmed(FileName).empty() || !Container)
        return {false, "No project was given to open."};
    const std::string baseFolder = folderOf(FileName);
    // A file that is refused leaves the show as it was: it is opened and judged first.
    TProjectFile file;
    std::string refused;
    try {
        file.SetFileName(FileName);
        file.OpenFile(true, 0, !Options.WithMedia);
        if (const std::string why = whyRefused(file); !why.empty())
            refused = "\"" + FileName + "\" is damaged: " + why;
    } catch (const std::exception &e) {
        refused = "\"" + FileName + "\" cannot be opened: " + e.what();
    }
    if (!refused.empty()) {
        auto lock = LockShow(Container);
        if (Container->Count() == 0)
            endWithOneSlide(Container);
        return {false, refused};
    }
    if (Options.OnAccepted)
        Options.OnAccepted();
    auto lock = LockShow(Container);
    // Both render contexts and the crop measure every photo: its header is read once.
    const platform::imaging::ProbeMemoScope probes;
    TDocumentResult result;
    try {
        result.Ok = readShow(file, Container, Options, baseFolder);
        if (!result.Ok)
            result.Error = "Opening \"" + FileName + "\" was cancelled.";
    } catch (const std::exception &e) {
        result = {false, "\"" + FileName + "\" is damaged: " + e.what()};
    }
    try {
        file.CloseFile();
    } catch (const std::exception &) {
        // The file was only read; what was read stays.
    }
    UpdateLayerTimings(Container);
    endWithOneSlide(Container);
    return result;
}

bool LoadTemplateSlide(TSlideContainer *Container, TSlide *Slide, const std::string &FileName,
                       bool KeepBlurBorders, bool ForceCropUpdate, bool PlaceholderMode,
                       bool WithMedia) {
    if (!Slide || !FileExists(FileName))
        return false;
    try {
        TProjectFile file;
        file.SetFileName(FileName);
        file.OpenFile(true, 0, false);
        while (Slide->Count() > 0)
            Slide->DeleteLayer(Slide->Count() - 1);
        TElementDocXML *root = file.GetRoot();
        if (root && root->Name == "KalvarisProTemplate") {
            TSlideReadOptions options;
            options.KeepBlurBorders = KeepBlurBorders;
            options.ForceCropUpdate = ForceCropUpdate;
            options.PlaceholderMode = PlaceholderMode;
            options.BaseFolder = folderOf(FileName);
            options.ReadPreview = WithMedia;
            LoadSlideFromXML(Container, Slide, root, &file, options);
        }
        file.CloseFile();
    } catch (const std::exception &) {
        return false;
    }
    return Slide->Count() > 0;
}

bool ClearSlideContainer(TRenderThread *RenderThread) {
    if (!SlideContainer)
        return false;
    if (RenderThread) {
        RenderThread->CanPlayFrames();
        // The render thread gives its context's textures and geometry up. A context without a
        // running render thread holds nothing (the slide editor's gives all up when it hides),
        // and asking it would only wait out the time-out.
        const int gpu = RenderThread->gpuNum();
        (void)TextureContainerGroups[gpu].ReleaseAll();
        (void)GeometryContainers[gpu].Release();
    }
    try {
        auto lock = LockShow(SlideContainer.get());
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
        SetLastPath({});
        letCachesBindAgain();
        SlideContainer->AddSlide(std::make_unique<TSlide>());
        SlideContainer->GetItems(0)->AddRef(kPlayerContext);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
