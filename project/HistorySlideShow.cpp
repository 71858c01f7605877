/*
 * Saves the state of the show as packed project XML and puts it back for undo and redo. The
 * manager's list runs from oldest to newest, and its last record is taken as the state before the
 * latest change. CreateRecord and AddRecord fill a record from the document and the window; Undo
 * and Redo choose one by HistoryIndex, and restore pastes it back. HistoryIndex equals the list
 * size after an append and otherwise points at the record that matches the present state. The
 * first Undo therefore stores the present state before it goes back.
 */
#include "project/HistorySlideShow.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/ChildElementIndex.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"

namespace {

// Media stay referenced by path; only the small previews go in.
TSlideWriteOptions snapshotSlideOptions() {
    // These must agree with what writeSnapshot sets for a whole show. If the two drifted apart,
    // slideDiffers would find unchanged slides different and read them again.
    TSlideWriteOptions options;
    options.Gpu = kPlayerContext;
    options.WithPreview = true;
    return options;
}

void writeSnapshot(TProjectFile &file, THistorySlideShowRecordType type,
                   const THistoryDocument &document) {
    // The element names are the ones restoreSnapshot looks up. This form holds neither settings
    // nor slides, so restore() pairs it with a whole-show record.
    if (type == hssrtOnlyTracks) {
        TElementDocXML *root = file.SimploXML().CreateRoot("MontaryPRO");
        SaveTrackList(&file, file.AddElementXML("Tracks", root), document.MusicTracks, nullptr,
                      nullptr, false);
        SaveTrackList(&file, file.AddElementXML("Records", root), document.VoiceTracks, nullptr,
                      nullptr, false);
        return;
    }
    // SaveSlideShowToXML is not told which show to write, so a different one here would be stored
    // with the wrong slides. FillFromSlideShow catches this exception and leaves the snapshot
    // empty.
    if (document.Show != SlideContainer.get())
        throw std::logic_error("a snapshot is taken of the global show only");
    TShowWriteOptions options;
    options.Gpu = kPlayerContext;
    options.MusicTracks = document.MusicTracks;
    options.VoiceTracks = document.VoiceTracks;
    options.Settings = document.Settings;
    options.WithPreviews = true;
    options.EmbedFiles = false;
    SaveSlideShowToXML(&file, options);
}

// Writes the slide into a scratch document as a snapshot would and compares the two elements. The
// scratch root takes the stored element's name, so the name alone makes no difference.
bool slideDiffers(TSlide *slide, TElementDocXML *stored) {
    try {
        TProjectFile scratch;
        TElementDocXML *current = scratch.SimploXML().CreateRoot(stored->Name);
        SaveSlideToXML(slide, &scratch, current, snapshotSlideOptions());
        return !EqualElementsXML(stored, current);
    } catch (const std::exception &) {
        // A slide that cannot be written cannot be proved equal, so it is read again.
        return true;
    }
}

// Brings the show's slides to the stored ones, reading again only those that differ.
void restoreSlides(TProjectFile &file, TElementDocXML *root, TSlideContainer &show,
                   int64_t slideCount, const std::string &baseFolder) {
    // Example: the show has ids 1, 2, 3 and the snapshot 3, 1, 4. Slides 3 and 1 are reused, 4 is
    // added, kept becomes 3, 1, 4, and the show is rebuilt in that order while 2 is freed.
    std::vector<TSlide *> kept;
    // The root cannot hold more slides than it has children, so a damaged SlideCount does not make
    // the loop run on.
    const int count = int(std::clamp<int64_t>(slideCount, 0, root->Count()));
    const auto children = ChildrenByName(*root);
    // The first slide of each id, in the show's order.
    std::unordered_map<int64_t, TSlide *> byId;
    for (int i = 0; i < show.Count(); ++i)
        byId.try_emplace(show.GetItems(i)->ID, show.GetItems(i));
    for (int i = 0; i < count; ++i) {
        const auto child = children.find("Slide" + std::to_string(i));
        if (child == children.end())
            continue;
        TElementDocXML *element = child->second;
        const int64_t id = file.ReadInteger(element, "Id", -1);
        // An element without an id cannot be matched to a slide and is left out of the restored
        // show.
        if (id == -1)
            continue;
        const auto known = byId.find(id);
        const bool found = known != byId.end();
        TSlide *slide =
            found ? known->second : show.GetItems(show.Add(std::make_unique<TSlide>(), true));
        // Unchanged slides are noted too: whatever is missing from kept is freed at the end.
        kept.push_back(slide);
        if (found && !slideDiffers(slide, element))
            continue;
        TSlideReadOptions options;
        options.Index = show.IndexOf(slide);
        options.BaseFolder = baseFolder;
        options.ReadPreview = true;
        RestoreSlideFromXML(&show, slide, element, &file, options, true);
        // Its cell picture is drawn again from what was restored.
        slide->Modified = true;
        // Registered only after reading, when the slide has its restored id, so that a second
        // element with that id finds this slide.
        if (!found)
            byId.try_emplace(slide->ID, slide);
    }
    // Ownership leaves the show for this vector, so the slides can go back in stored order without
    // being destroyed on the way.
    std::vector<std::unique_ptr<TSlide>> all = show.ClearWithoutFree();
    std::unordered_map<TSlide *, std::unique_ptr<TSlide> *> owners;
    for (auto &owned : all)
        owners.emplace(owned.get(), &owned);
    // Two stored elements with one id put the same slide in kept twice. The second time its owner
    // is already empty, and the slide is not added again.
    for (TSlide *slide : kept)
        if (const auto owner = owners.find(slide); owner != owners.end() && *owner->second)
            show.Add(std::move(*owner->second), false);
    // Slides no longer stored are freed here, with the vector.
    if (show.Count() == 0)
        show.AddSlide(std::make_unique<TSlide>());
    // The restored show may be shorter than the one the selection was made in.
    if (show.getCurrentNum() >= show.Count())
        show.SetSelectedSlide(show.Count() - 1);
}

// The snapshot's settings, slides (with a show) and tracks; what was restored before an error
// stays.
void restoreSnapshot(const QByteArray &data, const THistoryDocument &document, bool withShow,
                     bool withTracks) {
    if (data.isEmpty())
        return;
    TSlideContainer *show = withShow ? document.Show : nullptr;
    auto lock = LockShow(show);
    TProjectFile file;
    try {
        QByteArray copy = qUncompress(data);
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        file.AttachStream(&buffer, true, 0, true);
        TElementDocXML *root = file.GetRoot();
        if (!root)
            throw std::runtime_error("empty snapshot");
        // A tracks-only snapshot has no settings to take a path from, so its lists are read with
        // this one.
        std::string lastPath = GetLastPath();
        if (show) {
            if (TElementDocXML *settings = file.GetElementXML("Settings", root)) {
                lastPath = file.ReadString(settings, "LastPath", "");
                LoadSlideShowSettings(&file, settings, document.Settings, false, lastPath);
                const int64_t slideCount = file.ReadInteger(settings, "SlideCount", 0);
                // An aspect outside 0 to 5 is pulled to the nearest end: 9 becomes 5.
                const int aspect =
                    int(std::clamp<int64_t>(file.ReadInteger(settings, "Aspect", 0), 0, 5));
                // Other proportions: every cell picture is drawn again.
                if (aspect != show->GetAspectType())
                    for (int i = 0; i < show->Count(); ++i)
                        show->GetItems(i)->Modified = true;
                show->SetAspect(aspect);
                restoreSlides(file, root, *show, slideCount, lastPath);
            }
        }
        if (withTracks) {
            LoadTrackList(&file, file.GetElementXML("Tracks", root), document.MusicTracks,
                          lastPath);
            LoadTrackList(&file, file.GetElementXML("Records", root), document.VoiceTracks,
                          lastPath);
        }
        if (show)
            ApplyTransitionBackground(show, document.Settings);
    } catch (const std::exception &) {
        // An undo step that cannot be read changes no more than it got to.
    }
    // Runs after an error as well, because slides may already have been replaced by then.
    if (show)
        UpdateLayerTimings(show);
}

} // namespace

int ScaledScrollPosition(int StoredPosition, int StoredMaximum, int CurrentMaximum) {
    // Also covers two maxima of zero, before the division is reached.
    if (StoredMaximum == CurrentMaximum)
        return StoredPosition;
    if (StoredMaximum == 0)
        return 0;
    // Position 50 of 200 on a bar that now ends at 100 gives 25.
    return Round(double(StoredPosition) / StoredMaximum * CurrentMaximum);
}

int64_t PositionBarValue(int64_t Minimum, int64_t Maximum, double Seconds, double Length) {
    // Written as a negation so that a NaN length is caught along with zero and negative ones.
    if (!(Length > 0))
        return Minimum;
    // From 0 to 1000, 2.5 seconds of 8 give 312.5 and so 312. Seconds is not limited here: beyond
    // Length the result passes Maximum.
    return Minimum + int64_t(std::trunc(double(Maximum - Minimum) * Seconds / Length));
}

// ---- records

void THistorySlideShowRecord::FillFromSlideShow(const THistoryDocument &Document,
                                                THistoryWindow *Window) {
    if (!Document.Show || !Window)
        return;
    XMLData.clear();
    {
        auto lock = LockShow(Document.Show);
        try {
            QBuffer buffer(&XMLData);
            buffer.open(QIODevice::WriteOnly);
            TProjectFile file;
            file.AttachStream(&buffer, false);
            writeSnapshot(file, RecordType, Document);
            // The container must be complete before it is packed below.
            file.FlushXML();
            file.CloseFile();
            // Ten snapshots of a long show's text are kept: packed, each takes a tenth or less.
            XMLData = qCompress(XMLData, 1);
        } catch (const std::exception &) {
            // Half a snapshot must not be restored. Restoring an empty one leaves the document
            // alone, though the window values below are still stored and given back.
            XMLData.clear();
        }
    }
    FirstSlideEmpty = Window->FirstSlideEmpty();
    TimePosition = MyTimers[kPlayerContext].Get();
    FrameIndex = Window->FrameIndex();
    SelectSlides = Window->CellSelection();
    TrackSelIndex = Window->TrackIndex();
    RecordsSelIndex = Window->RecordIndex();
    TimeLineScrollPos = Window->ScrollPosition();
    TimeLineScrollMax = Window->ScrollMaximum();
}

void THistorySlideShowRecord::PasteToSlideShow(const THistoryDocument &Document,
                                               THistoryWindow *Window,
                                               const THistorySlideShowRecord *SlidesFrom) const {
    if (!Document.Show || !Window)
        return;
    if (RecordType == thssrtStandard) {
        restoreSnapshot(XMLData, Document, true, true);
    } else {
        // Slides come first and without their tracks; this record's own track lists then follow.
        if (SlidesFrom)
            restoreSnapshot(SlidesFrom->XMLData, Document, true, false);
        restoreSnapshot(XMLData, Document, false, true);
    }
    if (RecordType == thssrtStandard || SlidesFrom) {
        Window->SetFirstSlideEmpty(FirstSlideEmpty);
        Window->SyncCellsWithShow();
    }
    Window->SetFrameIndex(FrameIndex);
    // The flags belong to cells, so they are set after SyncCellsWithShow has matched the cells to
    // the restored slides.
    Window->SetCellSelection(SelectSlides);
    MyTimers[kPlayerContext].SetTime(TimePosition);
    const double length = Document.Show->GetTimeInMs() / 1000.0;
    // The stored time may lie past the end of the restored show: at 12.5 seconds of a 10 second
    // show the block gets 12500 and the bar 10.
    Window->SetPlayPosition(Round(TimePosition * 1000), std::min(TimePosition, length));
    Window->SetScrollPosition(
        ScaledScrollPosition(TimeLineScrollPos, TimeLineScrollMax, Window->ScrollMaximum()));
    if (TrackSelIndex != -1)
        Window->SelectTrack(TrackSelIndex);
    if (RecordsSelIndex != -1)
        Window->SelectRecord(RecordsSelIndex);
    Window->RefreshAfterRestore();
}

// ---- manager

THistorySlideShowManager::THistorySlideShowManager(const THistoryDocument &Document,
                                                   THistoryWindow *Window)
    : FSlideShow(Document), FOwnerForm(Window) {
    // This already calls HistoryChanged, so the window must be able to take that call while the
    // manager is being constructed.
    Clear();
}

// Outstanding locks are dropped too; a late Unlock then leaves the counter at zero.
void THistorySlideShowManager::Clear() {
    LockCounter = 0;
    HistoryIndex = -1;
    LastRedoFound = false;
    List.clear();
    changed();
}

void THistorySlideShowManager::changed() {
    if (FOwnerForm)
        FOwnerForm->HistoryChanged();
}

void THistorySlideShowManager::dropRedoPart() {
    // An index equal to the size means that nothing has been undone, and -1 that the history is
    // empty; neither has anything to drop.
    if (HistoryIndex >= 0 && HistoryIndex < int(List.size()))
        List.erase(List.begin() + HistoryIndex, List.end());
    LastRedoFound = false;
}

void THistorySlideShowManager::append(std::unique_ptr<THistorySlideShowRecord> Record) {
    List.push_back(std::move(Record));
    // With ten records an eleventh sets the index to 11; dropping the oldest brings it back to 10,
    // still one past the end.
    HistoryIndex = int(List.size());
    while (int(List.size()) > kMaxRecords) {
        List.erase(List.begin());
        --HistoryIndex;
    }
    changed();
}

std::unique_ptr<THistorySlideShowRecord>
THistorySlideShowManager::CreateRecord(THistorySlideShowRecordType RecordType) {
    if (IsLocked())
        return nullptr;
    // The steps that could be redone go now, even if the caller never commits the record.
    dropRedoPart();
    auto record = std::make_unique<THistorySlideShowRecord>();
    record->RecordType = RecordType;
    record->FillFromSlideShow(FSlideShow, FOwnerForm);
    return record;
}

void THistorySlideShowManager::AddRecord(THistorySlideShowRecordType RecordType) {
    if (auto record = CreateRecord(RecordType))
        append(std::move(record));
}

std::unique_ptr<THistorySlideShowRecord>
THistorySlideShowManager::AddRecord(std::unique_ptr<THistorySlideShowRecord> HistoryRecord) {
    if (IsLocked() || !HistoryRecord)
        return HistoryRecord;
    // An undo may have come between CreateRecord and this call, so the redo part is cut once more.
    dropRedoPart();
    append(std::move(HistoryRecord));
    return nullptr;
}

void THistorySlideShowManager::restore(int Index) {
    // Both records stay owned by List and must outlive the paste. A record added from a window
    // callback meanwhile would cut the list at HistoryIndex and could free one of them.
    const THistorySlideShowRecord &record = *List[size_t(Index)];
    // The slides of a tracks-only step are those of the next whole-show record.
    const THistorySlideShowRecord *slidesFrom = nullptr;
    if (record.RecordType == hssrtOnlyTracks)
        for (size_t i = size_t(Index) + 1; i < List.size() && !slidesFrom; ++i)
            if (List[i]->RecordType == thssrtStandard)
                slidesFrom = List[i].get();
    record.PasteToSlideShow(FSlideShow, FOwnerForm, slidesFrom);
}

void THistorySlideShowManager::Undo() {
    if (IsLocked())
        return; // the present state could not be stored to come back to
    // With records A and B, the first Undo appends the present state P, sets the index to 2,
    // restores B and ends at 1. A second one restores A and ends at 0; Redo then walks through B
    // to P.
    if (!LastRedoFound) {
        AddRecord(thssrtStandard);
        // The append left the index past the end; this moves it onto the present state. The flag
        // is set only afterwards, because AddRecord clears it through dropRedoPart.
        --HistoryIndex;
        LastRedoFound = true;
    }
    if (HistoryIndex - 1 >= 0 && HistoryIndex - 1 < int(List.size())) {
        restore(HistoryIndex - 1);
        --HistoryIndex;
    }
    changed();
}

void THistorySlideShowManager::Redo() {
    // Once the last record, the state stored by the first Undo, has been reached, only the
    // notification is left.
    if (HistoryIndex + 1 >= 0 && HistoryIndex + 1 < int(List.size())) {
        restore(HistoryIndex + 1);
        ++HistoryIndex;
    }
    changed();
}
