#pragma once
// A story board over the real show without a player: a strip, the project's undo history, a
// page-less transition catalogue and a host that records what the commands asked of the player.

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ZelFilesUtils.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "tests/support/FakeEffectsHost.h"
#include "tests/support/FakeProjectHost.h"
#include "tests/support/FakeStoryBoardHost.h"
#include "tests/support/FakeStripOwner.h"
#include "tests/support/FakeTransitionsHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/CommonDialogs.h"
#include "widgets/PositionControls.h"

class StoryBoardFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        transitions = std::make_unique<TActionsTransitions>(
            TCatalogFolders{path("program") + "/", path("app") + "/"}, transitionsHost, sb, project,
            strip);
        transitions->FillTransitionGroups();
        TEffectsControls controls;
        controls.TimeLine = strip;
        effects = std::make_unique<TActionsEffects>(effectsHost, sb, project, *transitions,
                                                    controls, path("program") + "/");
        effectsHost.OnPreviewRequested = [this] { effects->OnSelectPreview(); };
        host.Transitions = transitions.get();
        host.Effects = effects.get();
        projectHost.StoryBoard = &sb;
        dialogs.DefaultButton = 6; // Yes
        host.Clock = -1;           // no seek yet
        // The add job runs at once in place of its progress window.
        dialogs.OnExec = [this](QDialog &window) {
            auto &progress = dynamic_cast<TFormProgress &>(window);
            if (duringProgress)
                duringProgress();
            progress.OnProgressEvent(&progress);
            return progress.result();
        };
        projectHost.OnUpdateAttachSlides = [this](bool) { SyncCellsWithShow(*strip, false); };
        SlideContainer = std::make_unique<TSlideContainer>();
        project.Initialize();
    }
    void TearDown() override {
        project.HistoryManager.reset(); // it refers to the strip's tracks and the show
        transitions.reset();
        effects.reset();
        window.reset();
        SlideContainer = std::make_unique<TSlideContainer>();
        ScratchFolderTest::TearDown();
    }

    // A show of n slides with cells, lengths as NewSlide gives them.
    void makeShow(int n) {
        for (int i = 0; i < n; ++i) {
            TSlide *slide = sb.NewSlide(-1);
            strip->AddFrame(sb.MakeCell(slide));
        }
    }
    void selectCells(std::initializer_list<int> cells) {
        strip->DeselectAll(-1);
        for (int i : cells)
            strip->FrameList().GetItem(i)->SetSelectRaw(true);
        strip->SetFrameIndex(cells.size() ? *cells.begin() : -1);
    }
    // Slide ids in show order.
    std::vector<int> order() const {
        std::vector<int> ids;
        for (int i = 0; i < SlideContainer->Count(); ++i)
            ids.push_back(SlideContainer->GetItems(i)->ID);
        return ids;
    }
    // Whole-show undo steps recorded so far (the history keeps ten).
    int undoSteps() const { return project.HistoryManager->Count(); }
    // Cells and slides are paired as outside a command they must be.
    ::testing::AssertionResult paired() const {
        const int cells = strip->FrameList().Count(), slides = SlideContainer->Count();
        if (sb.FirstSlideEmpty)
            return slides == 1 && cells == 0 ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure()
                                                   << "placeholder show with " << slides
                                                   << " slides and " << cells << " cells";
        if (cells != slides)
            return ::testing::AssertionFailure() << cells << " cells for " << slides << " slides";
        for (int i = 0; i < cells; ++i)
            if (strip->FrameList().GetItem(i)->DataPointer != SlideContainer->GetItems(i))
                return ::testing::AssertionFailure() << "cell " << i << " names another slide";
        return ::testing::AssertionSuccess();
    }

    // What the commands asked of the player.
    int renderStops() const { return host.Count("StopRender"); }
    int refreshes() const { return host.Count("RequestRefresh"); }
    int framesAsked() const {
        return host.Count("RenderOneFrameAndWait") + host.Count("RenderOneFrameAndStop");
    }
    int emptyShows() const { return host.Count("ShowEmptyShow"); }

    // The window with the strip and the position bar, before the action objects that steer them.
    static std::unique_ptr<QWidget> makeWindow() {
        WidgetTestApp(Platform::XServer);
        auto window = std::make_unique<QWidget>();
        window->resize(900, 300);
        return window;
    }
    TTimeLine *makeStrip() {
        auto *made = new TTimeLine(stripOwner, window.get());
        made->resize(880, 160);
        return made;
    }
    TPosbar *makeBar() {
        auto *made = new TPosbar(window.get());
        made->SetMax(int64_t(100000));
        return made;
    }
    TProjectControls projectControls() const {
        TProjectControls controls;
        controls.TimeLine = strip;
        return controls;
    }
    TStoryBoardControls boardControls() const {
        TStoryBoardControls controls;
        controls.TimeLine = strip;
        controls.TrackBar = bar;
        controls.Window = window.get();
        return controls;
    }

    TFakeStripOwner stripOwner; // outlives the window's strip
    std::unique_ptr<QWidget> window = makeWindow();
    TTimeLine *strip = makeStrip();
    TPosbar *bar = makeBar();
    TScriptedUserDialogs dialogs;
    TFakeProjectHost projectHost;
    TFakeStoryBoardHost host;
    TFakeTransitionsHost transitionsHost;
    TFakeEffectsHost effectsHost;
    TProjectDocumentFiles files;
    TActionsProject project{projectHost, dialogs, files, projectControls()};
    TActionsStoryBoard sb{host, dialogs, project, boardControls()};
    std::unique_ptr<TActionsTransitions> transitions;
    std::unique_ptr<TActionsEffects> effects;
    // Progress windows shown, questions asked and the button that answers them.
    int &progressWindows = dialogs.ExecCount;
    std::vector<std::string> &messages = dialogs.Messages;
    int &answer = dialogs.DefaultButton;
    std::function<void()> duringProgress;
};
