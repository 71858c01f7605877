/*
 * Stands between the template pages and a show, so page commands can run without the main window.
 * Calls that change slides go through Show() to a real slide container. The others leave a count,
 * a flag or a pointer in public fields for a test to read afterwards. The raw pointers are
 * borrowed and must outlive the host's use of them; callbacks are optional.
 */
#pragma once
// The template pages' host for tests: counts what the pages ask of the window and answers from
// scripted values. Without a script a pasted slide is appended to (or inserted into) the show
// itself, the cell count is the show's, and there is no slide editor.

#include "core/AppDataManager.h"
#include "core/ZelUtils.h"
#include "editor/templates/ActionsTitles.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"

#include <functional>
#include <memory>

class TFakeTitlesHost : public TTitlesHost {
public:
    TSlideContainer *ShowTarget = nullptr; // null: the global show
    TTimeLine *Strip = nullptr;
    // FirstEmpty is answered as set, not worked out from the show, so a test has to keep it in
    // step with its slides.
    bool Modified = false, FirstEmpty = false;
    bool AfterCollage = false, AfterTitles = false; // the "show the dialog" flags
    // HistoryLocks is a balance, not a count: two locks and one unlock leave 1, and paired calls
    // end at 0.
    int UndoSteps = 0, HistoryLocks = 0, Notices = 0, Rerenders = 0, Drops = 0;
    int ClearedPreviews = 0;
    int Released = 0, Retaken = 0;
    std::vector<TSlide *> DefaultAnimations;
    std::vector<QObject *> PreviewRequests;

    std::function<int()> OnCellCount;
    std::function<void(TSlide *)> OnSlidePasted;
    std::function<int(const std::string &, bool, bool)> OnRunSlideEditor;
    std::function<void(QObject *)> OnPreviewRequested;

    TSlideContainer *Show() override { return ShowTarget ? ShowTarget : SlideContainer.get(); }
    std::string AppDirectory() override { return EnsureAppDataManager().AppDirectory; }
    std::string ProgramFolder() override { return GetProgramDataFolder(); }
    // The raw pointer is taken before the move, since the container owns the slide afterwards.
    // With 3 slides, Index -1 or 3 appends, while 0 to 2 goes to InsertSlide.
    TSlide *NewSlide(int Index) override {
        TSlideContainer *slides = Show();
        auto made = std::make_unique<TSlide>();
        TSlide *slide = made.get();
        if (Index < 0 || Index >= slides->Count())
            slides->AddSlide(std::move(made));
        else
            slides->InsertSlide(Index, std::move(made));
        return slide;
    }
    int CellCount() override { return OnCellCount ? OnCellCount() : Show()->Count(); }
    void RecordUndoStep() override { ++UndoSteps; }
    void LockHistory(bool Lock) override { HistoryLocks += Lock ? 1 : -1; }
    void SlidePasted(TSlide *Slide) override {
        if (OnSlidePasted)
            OnSlidePasted(Slide);
    }
    void ApplyDefaultAnimation(TSlide *Slide) override { DefaultAnimations.push_back(Slide); }
    void RerenderPreviews() override { ++Rerenders; }
    // Release true counts in Released and false in Retaken, so equal totals mean the references
    // were handed back as often as taken away.
    void RenderReferences(bool Release) override { ++(Release ? Released : Retaken); }
    void DeleteSlide(int Index) override {
        Show()->beginLock();
        Show()->DeleteSlide(Index);
        Show()->endLock();
    }
    bool GetModified() override { return Modified; }
    void SetModified(bool Value) override { Modified = Value; }
    void ShowUpdateNotice() override { ++Notices; }
    void ClearImagePreview() override { ++ClearedPreviews; }
    bool HasSlideEditor() override { return bool(OnRunSlideEditor); }
    int RunSlideEditor(const std::string &TemplateName, bool Transition,
                       bool OnlyPreview) override {
        // Without a script the result is 2, and HasSlideEditor() reports false from the same empty
        // callback.
        return OnRunSlideEditor ? OnRunSlideEditor(TemplateName, Transition, OnlyPreview) : 2;
    }
    // Returned by reference, so a page can write the flag as well as read it.
    bool &ShowDlgAfterCollage() override { return AfterCollage; }
    bool &ShowDlgAfterTitles() override { return AfterTitles; }
    TTimeLine *TimeLine() override { return Strip; }
    bool FirstSlideEmpty() override { return FirstEmpty; }
    void AfterDrop() override { ++Drops; }
    void PreviewRequested(QObject *Sender) override {
        // Recorded before the callback runs, so the callback already finds its own request in the
        // list.
        PreviewRequests.push_back(Sender);
        if (OnPreviewRequested)
            OnPreviewRequested(Sender);
    }
};
