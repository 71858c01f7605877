/*
 * Answers the soundtrack actions from plain public fields and counts or records what they ask, so
 * a test sets a field, runs an action and reads the outcome here. AddTracks, DeleteTrack and Undo
 * change the lists of TimeLine and then have Actions refresh the list boxes. Both are raw pointers
 * that start out null and are not owned, so the test must set them before any of these calls.
 * AddHistoryRecord copies both lists as they are at that moment, and Undo puts the newest copies
 * back.
 */
#pragma once
// A stand-in for the main window behind the soundtrack actions: a play clock the test sets, the
// story board's track commands on a real time line, and an undo history of the track lists
// that can be stepped back. Dialog answers are set by the test.

#include "editor/music/ActionsMusic.h"
#include "editor/music/MusicPage.h"
#include "sounddialogs/DlgCutMusic.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "timeline/TimeLine.h"

#include <QApplication>

#include <memory>
#include <utility>

class TMusicTestHost : public TMusicHost {
public:
    // Only context 1 reads the editor's clock; any other number gets the show's.
    double PlayClockSeconds(int k) override { return k == 1 ? EditorClock : ShowClock; }
    bool SlideEditorOpen() override { return EditorOpen; }
    bool ShowIsPlaying() override { return false; }
    void PauseIfPlaying() override { ++Pauses; }
    TSoundtrackShow SoundtrackShow() override { return Show; }
    int CurrentRenderSlide() override { return RenderSlide; }

    void AddTracks(const std::vector<std::string> &Files, bool IsMusic) override {
        TTrackList &list = IsMusic ? TimeLine->TrackList() : TimeLine->RecordsTrackList();
        for (const std::string &file : Files) {
            auto track = std::make_unique<TMusicTrack>(&list);
            track->FileName = file;
            // A new track starts uncut at its end: both the duration and the end of the cut are
            // TrackLength, whatever the file holds. Set TrackLength before adding to get another
            // length.
            track->Duration = track->CutEnd = TrackLength;
            list.AddTrack(std::move(track));
        }
        // Once after the loop, so several files cause a single refresh.
        Actions->UpdateListBoxs();
    }
    void DeleteTrack(int Index, bool IsMusic) override {
        (IsMusic ? TimeLine->TrackList() : TimeLine->RecordsTrackList()).DelTrack(Index);
        Actions->UpdateListBoxs();
    }
    void ShowAfterAddMusicDialog() override { ++AfterAddDialogs; }
    void UpdateTimeFromTimeLine() override { ++TimeUpdates; }
    void ChangeTrackBar() override {}

    void AddHistoryRecord(THistoryStepKind Kind) override {
        // The pair sits on the heap, so the copied lists keep their addresses when History grows.
        auto step = std::make_unique<std::pair<TTrackList, TTrackList>>();
        step->first.Assign(&TimeLine->TrackList());
        step->second.Assign(&TimeLine->RecordsTrackList());
        History.push_back(std::move(step));
        // Undo takes entries off History but not off Kinds, which therefore stays a log of every
        // step recorded.
        Kinds.push_back(Kind);
    }
    // A balance and not a total: it is back at 0 once each lock has had its unlock.
    void LockHistory() override { ++Locks; }
    void UnlockHistory() override { --Locks; }
    void SetModified() override { Modified = true; }
    // Steps back to the last recorded state.
    void Undo() {
        // Needs at least one recorded step, since History.back() is not defined on an empty
        // vector. The selection is dropped before the tracks it may refer to are replaced.
        TimeLine->DeselectTracks();
        TimeLine->TrackList().Assign(&History.back()->first);
        TimeLine->RecordsTrackList().Assign(&History.back()->second);
        History.pop_back();
        Actions->UpdateListBoxs();
    }

    TUserDialogs &Dialogs() override { return UserDialogs; }
    int MessageBox(const QString &Text, TMsgFlags) override {
        // The question is kept for the test to read; the flags are ignored and the preset Answer
        // comes back at once, with no window.
        Questions.push_back(Text);
        return Answer;
    }
    std::vector<std::string> ChooseMusicFiles(bool) override { return Chosen; }
    std::string RecordAudio(const std::string &DefaultName, TBassPlayer *) override {
        TakeNames.push_back(DefaultName);
        return Recorded;
    }
    TFormCutMusic *CutForm() override { return Cut.get(); }

    double ShowClock = 0, EditorClock = 0;
    bool EditorOpen = false;
    TSoundtrackShow Show;
    int RenderSlide = 0;
    int64_t TrackLength = 4000;
    int Pauses = 0, AfterAddDialogs = 0, TimeUpdates = 0, Locks = 0;
    bool Modified = false;
    std::vector<std::unique_ptr<std::pair<TTrackList, TTrackList>>> History;
    std::vector<THistoryStepKind> Kinds;
    int Answer = 6;
    std::vector<QString> Questions;
    std::vector<std::string> Chosen, TakeNames;
    std::string Recorded;
    TTimeLine *TimeLine = nullptr;
    TActionsMusic *Actions = nullptr;
    // Built together with the host, so a QApplication must exist before the host does: Qt widgets
    // cannot be created without one.
    std::unique_ptr<TFormCutMusic> Cut = std::make_unique<TFormCutMusic>();
    // Windows the actions ask run modally, for the test to drive.
    TScriptedUserDialogs UserDialogs = [] {
        TScriptedUserDialogs dialogs;
        dialogs.OnExec = [](QDialog &Dialog) { return Dialog.exec(); };
        return dialogs;
    }();
};
