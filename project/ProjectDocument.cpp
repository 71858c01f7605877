#include "project/ProjectDocument.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ChildElementIndex.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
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

// Steps after the container is open; errors propagate to the caller.
bool readShow(TProjectFile &file, TSlideContainer *Container, const TShowReadOptions &o,
              const std::string &baseFolder) {
    Container->Clear();
    letCachesBindAgain();
    TElementDocXML *root = file.GetRoot();
    if (!root)
        throw std::runtime_error("the document is empty");
    // The reader takes any tree; a show read from a broken one would come out empty or half.
    if (!file.SimploXML().WellFormed())
        throw std::runtime_error("its XML is not well formed");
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

// The leftovers of saves of Target: its temporary name and the numbered ones.
std::vector<std::string> temporariesOf(const std::string &Target) {
    const fs::path target(Target);
    const std::string stem = target.stem().string();
    const std::string suffix = ".qlvp.tmp";
    std::vector<std::string> found;
    std::error_code error;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() < stem.size() + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string middle =
            name.substr(stem.size(), name.size() - stem.size() - suffix.size());
        const bool numbered = middle.size() > 1 && middle[0] == '_' &&
                              middle.find_first_not_of("0123456789", 1) == std::string::npos;
        if (middle.empty() || numbered)
            found.push_back((target.parent_path() / name).string());
    }
    return found;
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

void RemoveStaleProjectTemporaries(const std::string &FileName) {
    for (const std::string &temp : temporariesOf(ReplacedFileOf(FileName)))
        RemoveUnheldTemporary(temp);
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
    RemoveStaleProjectTemporaries(target);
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
    if (!out.commit())
        return failedReplacement(out);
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
    auto lock = LockShow(Container);
    const std::string baseFolder = folderOf(FileName);
    // What an interrupted save left beside the project goes when it is next opened.
    RemoveStaleProjectTemporaries(FileName);
    TProjectFile file;
    TDocumentResult result;
    try {
        file.SetFileName(FileName);
        file.OpenFile(true, 0, !Options.WithMedia);
    } catch (const std::exception &e) {
        result = {false, "\"" + FileName + "\" cannot be opened: " + e.what()};
        endWithOneSlide(Container);
        return result;
    }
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
