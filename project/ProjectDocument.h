#pragma once
// The project document: the XML tree of a whole show ("MontaryPRO" with "Settings", one "Slide"
// + i per slide, "Tracks" and "Records") in a project container, the save that puts it on disk
// through a temporary file and one rename, the load that reads it into a show, slide templates
// and the emptying of the show for a new project.
//
// Threads: user-interface thread; writer and reader hold the show lock of the show they use for
// their whole run.

#include "project/MediaCollection.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TProjectFile;
class TElementDocXML;
class TSlide;
class TSlideContainer;
class TSlideShowSettings;
class TTrackList;
class TRenderThread;

// What the writer puts in besides the global show.
struct TShowWriteOptions {
    int Gpu = 0;
    TTrackList *MusicTracks = nullptr;
    TTrackList *VoiceTracks = nullptr;
    TSlideShowSettings *Settings = nullptr;
    bool TemplateMode = false;
    bool WithPreviews = true;
    TMediaList *CollectedNames = nullptr;
    TMediaList *SourcePaths = nullptr;
    bool GroupByType = false;
    bool EmbedFiles = true;
};

// Builds the tree from the global show; false only without a container.
bool SaveSlideShowToXML(TProjectFile *ProjectFile, const TShowWriteOptions &Options);

// The outcome of a save or load: what went wrong, for the user, when it failed.
struct TDocumentResult {
    TDocumentResult(bool Success = false, std::string Why = {})
        : Ok(Success), Error(std::move(Why)) {}
    bool Ok = false;
    std::string Error;
    // A save that failed after its new version was complete: where that version was kept, and
    // whether the old project was damaged on the way (a file of several names written in place).
    std::string KeptVersion;
    bool ProjectDamaged = false;
    explicit operator bool() const { return Ok; }
};

// What kind of failure a save's Error text tells of: a full disk (or used-up quota), a target
// the user may not write, a show the writer cannot put into the format, or anything else.
enum class TSaveFailure { Other, DiskFull, ReadOnly, UnwritableShow };
TSaveFailure SaveFailureOf(const std::string &Error);

// The temporary name beside FileName that a save writes first: name + ".qlvp.tmp", or with
// "_" and the first free number before ".qlvp.tmp".
std::string ProjectTempFileName(const std::string &FileName);
// Writes the temporary file beside the file FileName leads to (through its links), syncs it and
// renames it over that file in one step, keeping its mode and owner; a read-only file is refused.
// On failure the old file stays as it was and a complete temporary file is kept for the user; a
// later save of the same file by this run removes it while it is unchanged. Files of such names
// that this run did not make are never touched.
TDocumentResult SaveSlideShowToFile(const std::string &FileName, const TShowWriteOptions &Options);

// Progress of a load: called once per slide with the done fraction; the flag stops the load.
struct TLoadProgress {
    std::function<void(double)> OnProgress;
    std::atomic<bool> *Cancel = nullptr;
};

struct TShowReadOptions {
    TTrackList *MusicTracks = nullptr;
    TTrackList *VoiceTracks = nullptr;
    TSlideShowSettings *Settings = nullptr;
    TLoadProgress *Progress = nullptr;
    bool ForceCropUpdate = false;
    bool PlaceholderMode = false;
    bool WithMedia = true;
    // The slides' "Preview" pictures; the video maker has no use for them and skips them.
    bool ReadPreviews = true;
    // Given, it gets the music and voice files that were gone, so their tracks were left out.
    std::vector<std::string> *MissingTracks = nullptr;
    // Called once the file is known to be a show that can be read, before the container is
    // touched and without its lock: the editor lets its open project go only then.
    std::function<void()> OnAccepted;
};

// Replaces Container's slides with the project's. A file that cannot be opened, is no whole
// document or whose slides cannot be read is refused and leaves the slides as they were; every
// failure ends with at least one slide.
TDocumentResult LoadSlideShowFromFile(const std::string &FileName, TSlideContainer *Container,
                                      const TShowReadOptions &Options);

// Reads a slide template ("KalvarisProTemplate" root) into Slide, whose layers go first; true
// when Slide has a layer afterwards.
bool LoadTemplateSlide(TSlideContainer *Container, TSlide *Slide, const std::string &FileName,
                       bool KeepBlurBorders, bool ForceCropUpdate, bool PlaceholderMode,
                       bool WithMedia);

// Empties the global show for a new project: one empty slide, aspect 16:9, no last path.
bool ClearSlideContainer(TRenderThread *RenderThread);

void SaveTrackList(TProjectFile *ProjectFile, TElementDocXML *Element, const TTrackList *TrackList,
                   TMediaList *CollectedNames, TMediaList *SourcePaths, bool GroupByType);
// Tracks whose file is gone are left out; their files are added to Missing when it is given.
void LoadTrackList(TProjectFile *ProjectFile, TElementDocXML *Element, TTrackList *TrackList,
                   const std::string &BaseFolder, std::vector<std::string> *Missing = nullptr);
