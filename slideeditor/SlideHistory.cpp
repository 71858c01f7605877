/*
 * Keeps a line of slide snapshots and moves the live slide along it. While changes are recorded,
 * HistoryIndex stands one past the newest record; the first Undo also appends the live state, and
 * from then on HistoryIndex names the record the slide shows. Undo and Redo go through paste,
 * which restores a record with recording locked. Bind has to come before recording, since a record
 * made without a slide or an editor stays empty.
 */
#include "slideeditor/SlideHistory.h"

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "core/ProjectFile.h"
#include "project/SlideXML.h"
#include "core/AppLog.h"
#include "core/SimploXML.h"

#include <algorithm>
#include <exception>

namespace {

TEditorMode modeOfSlide(const TSlide &slide) {
    // Camera is tested first, so it wins if both flags are set.
    if (slide.UseCamera)
        return emCamera;
    return slide.UseSnow ? emSnow : emLayers;
}

void restoreMode(const THistoryRecord &record, TSlide &slide, THistoryEditor &form) {
    switch (record.EditorMode) {
    case emLayers:
        // The mode is switched before the selection is set, since a switch may change the
        // selection, as LeaveCameraMode does. SelectionID is the value from getSelected, not a
        // layer's ID.
        if (slide.UseCamera)
            form.SetCameraMode(false);
        if (slide.UseSnow)
            form.SetSnowMode(false);
        slide.setSelected(record.SelectionID);
        break;
    case emCamera:
        if (slide.UseCamera)
            slide.setSelected(slide.FoundCameraLayer());
        else
            form.SetCameraMode(true);
        break;
    case emSnow:
        if (!slide.UseSnow)
            form.SetSnowMode(true);
        break;
    }
}

} // namespace

void THistoryRecord::FillFromSlide(int GpuNum, TSlide *Slide, THistoryEditor *Form) {
    if (!Slide || !Form)
        return;
    EditorMode = modeOfSlide(*Slide);
    PageControlIndex = Form->HistoryPageIndex();
    TimePos = int32_t(uint32_t(uint64_t(Form->HistoryTimePos())));
    SelectionID = Slide->getSelected();
    try {
        TProjectFile file;
        TElementDocXML *root = file.SimploXML().CreateRoot("HistoryRoot");
        TSlideWriteOptions options;
        options.Gpu = GpuNum;
        SaveSlideToXML(Slide, &file, root, options);
        XMLData = file.SimploXML().AsString();
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Slide undo: the snapshot could not be written: ") +
                      error.what());
        // AddRecord still stores this record, but PasteToSlide returns at once on empty text, so
        // stepping to it leaves the slide unchanged.
        XMLData.clear();
    }
}

void THistoryRecord::PasteToSlide(TSlideContainer *Show, TSlide *Slide,
                                  THistoryEditor *Form) const {
    if (!Slide || !Form || XMLData.empty())
        return;
    TProjectFile file;
    if (!file.SimploXML().LoadFromString(XMLData) || !file.GetRoot())
        return;
    {
        auto lock = LockShow(Show);
        try {
            TSlideReadOptions options;
            options.Index = Show ? Show->IndexOf(Slide) : -1;
            RestoreSlideFromXML(Show, Slide, file.GetRoot(), &file, options, false);
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Slide undo: the snapshot could not be read: ") +
                          error.what());
        }
        // Runs after a failed read too, so the editor follows whatever the slide then holds.
        Form->ReloadAfterRestore();
        restoreMode(*this, *Slide, *Form);
    }
    Form->FinishRestore(TimePos, PageControlIndex);
}

THistoryManager::THistoryManager(int aGpuNum) : GpuNum(aGpuNum) { Clear(); }

void THistoryManager::Clear() {
    // Outstanding locks are dropped as well; a late Unlock stops at 0.
    LockCounter = 0;
    HistoryIndex = -1;
    LastRedoFound = false;
    FShow = nullptr;
    FSlide = nullptr;
    FOwnerForm = nullptr;
    List.clear();
}

void THistoryManager::Bind(TSlideContainer *Show, TSlide *Slide, THistoryEditor *Form) {
    FShow = Show;
    FSlide = Slide;
    FOwnerForm = Form;
}

void THistoryManager::AddRecord() {
    if (IsLocked())
        return;
    auto record = std::make_unique<THistoryRecord>();
    {
        auto lock = LockShow(FShow);
        record->FillFromSlide(GpuNum, FSlide, FOwnerForm);
    }
    AddRecord(std::move(record));
}

void THistoryManager::AddRecord(std::unique_ptr<THistoryRecord> Record) {
    if (IsLocked() || !Record)
        return;
    // An empty history has index -1: the redo branch then starts at 0.
    const size_t keep = size_t(std::clamp(HistoryIndex, 0, int(List.size())));
    // After an undo the record at HistoryIndex is the state now shown, so it goes together with
    // the redo branch and the new snapshot takes its place: with A, B, C, D and index 1, only A
    // stays and the result is A, E with index 2.
    List.resize(keep);
    LastRedoFound = false;
    List.push_back(std::move(Record));
    HistoryIndex = int(List.size());
}

void THistoryManager::Undo() {
    if (IsLocked())
        return; // the live state could not be kept for redo
    if (!LastRedoFound) {
        // With three records the live state becomes the fourth: the index goes from 3 to 4 and
        // back to 3, then record 2 is pasted and the index ends at 2. Redo can then return to
        // record 3.
        AddRecord();
        --HistoryIndex;
        LastRedoFound = true;
    }
    if (HistoryIndex - 1 >= 0 && HistoryIndex - 1 < int(List.size())) {
        paste(HistoryIndex - 1);
        --HistoryIndex;
    }
}

void THistoryManager::Redo() {
    // On an empty history the index is -1, so 0 is compared with a size of 0 and nothing is
    // pasted.
    if (HistoryIndex + 1 >= 0 && HistoryIndex + 1 < int(List.size())) {
        paste(HistoryIndex + 1);
        ++HistoryIndex;
    }
}

const THistoryRecord *THistoryManager::GetRecord(int Index) const {
    if (Index < 0 || Index >= int(List.size()))
        return nullptr;
    return List[size_t(Index)].get();
}

void THistoryManager::paste(int Index) {
    // A mode switch inside the restore must not record a step of its own.
    Lock();
    List[size_t(Index)]->PasteToSlide(FShow, FSlide, FOwnerForm);
    Unlock();
}
