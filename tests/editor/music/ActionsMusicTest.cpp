// The soundtrack actions on a real time line and music page with a stand-in main window: undo
// steps of the commands, the page's states and clicks, the cut popup, the fades dialog, and
// playback from a show time with per-slide volumes, mixed by hand.
#include "MusicTestHost.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

#include "editor/music/MusicPageRules.h"
#include "sounddialogs/CutMusicRules.h"
#include "sounddialogs/DlgAudioRecord.h"
#include "sounddialogs/DlgFaders.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/FakeStripOwner.h"
#include "widgets/WzSpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace sound_test;

namespace {

// Soundtrack commands of TActionsMusic run here against a real time line and page, while the host
// plays the main window: it supplies answers, chosen files and clocks, and keeps the undo steps
// and questions it receives. Tests put tracks straight into the lists, call a command or click the
// page, then compare the tracks, the page and the host's records. The derived playback fixture
// adds three overlapping slides and mixes samples by hand, moving the host's clock along with
// them. The host must be linked to the time line and the actions before any command runs, which
// SetUp does.
class ActionsMusicTest : public WidgetAppFirst<Platform::XServer>, public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Linked here because the host is built before the actions, which take it by reference.
        host.TimeLine = &timeLine;
        host.Actions = &actions;
        page.resize(640, 420);
        // Three cells give SyncMusic something to spread the music over.
        for (int i = 0; i < 3; ++i)
            timeLine.AddEmptyFrame();
    }
    // Bypasses the commands, so no undo step is recorded. Times are in milliseconds, and the
    // returned reference is valid only while the list keeps the track.
    TMusicTrack &addTrack(bool music, const std::string &file, int64_t silence = 0,
                          int64_t cutBegin = 0, int64_t cutEnd = 4000) {
        TTrackList &list = music ? timeLine.TrackList() : timeLine.RecordsTrackList();
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = file;
        track->SilenceDuration = silence;
        track->CutBegin = cutBegin;
        track->CutEnd = cutEnd;
        // The whole length is taken to be the cut's end. A test that needs a longer file sets
        // Duration itself.
        track->Duration = cutEnd;
        // Taken before the move, which leaves the pointer empty.
        TMusicTrack &added = *track;
        list.AddTrack(std::move(track));
        // The list changed without a command, so the page's rows have to be refreshed by hand.
        actions.UpdateListBoxs();
        return added;
    }
    std::vector<std::string> names(bool music) {
        std::vector<std::string> list;
        const TTrackList &tracks = music ? timeLine.TrackList() : timeLine.RecordsTrackList();
        for (int i = 0; i < tracks.Count(); ++i)
            list.push_back(tracks.GetItem(i)->FileName);
        return list;
    }

    // The order of these members matters: each is built after the objects it refers to and
    // destroyed before them, with the actions last in and first out.
    TFakeStripOwner stripOwner;
    TTimeLine timeLine{stripOwner};
    TMusicPage page;
    TMusicTestHost host;
    TActionsMusic actions{host, timeLine, page, &mixer};
};

TEST_F(ActionsMusicTest, EachChangeRecordsOneUndoStepThatBringsTheTracksBack) {
    struct Case {
        const char *name;
        int select; // the music track selected first, -1 for none
        std::function<void(TActionsMusic &)> command;
        std::vector<std::string> after; // the music list; empty: unchanged
    };
    const std::vector<std::string> before = {"a", "b", "c"};
    // Each row starts from a, b, c. For example "one up" with track 1 selected moves b before a,
    // and "copy" of track 0 puts a second a in front of b.
    const std::vector<Case> cases = {
        {"remove", 1, [](TActionsMusic &a) { a.RemoveMusic(true); }, {"a", "c"}},
        {"copy", 0, [](TActionsMusic &a) { a.CopyMusic(true); }, {"a", "a", "b", "c"}},
        {"to the begin", 2, [](TActionsMusic &a) { a.MoveMusicToBegin(true); }, {"c", "a", "b"}},
        {"to the end", 0, [](TActionsMusic &a) { a.MoveMusicToEnd(true); }, {"b", "c", "a"}},
        {"one up", 1, [](TActionsMusic &a) { a.MoveMusicToTop(true); }, {"b", "a", "c"}},
        {"one down", 1, [](TActionsMusic &a) { a.MoveMusicToBottom(true); }, {"a", "c", "b"}},
        {"clear", -1, [](TActionsMusic &a) { a.ClearMusic(true); }, {"-"}},
        {"add files",
         -1,
         [](TActionsMusic &a) { a.AddMusic(std::vector<std::string>{"d"}, true); },
         {"a", "b", "c", "d"}},
        {"add one file",
         -1,
         [](TActionsMusic &a) { a.AddMusic(std::string("d")); },
         {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh list, so the result of one does not carry over into the
        // next.
        timeLine.TrackList().Clear(false, false);
        for (const std::string &name : before)
            addTrack(true, name);
        // Leaves only the steps of this case's command to be counted below.
        host.History.clear();
        if (c.select >= 0)
            actions.SelectMusic(c.select, true);
        else
            timeLine.DeselectTracks();
        c.command(actions);
        // The single name "-" in the table stands for a list that ends up empty.
        const std::vector<std::string> expected =
            c.after == std::vector<std::string>{"-"} ? std::vector<std::string>{} : c.after;
        EXPECT_EQ(names(true), expected) << c.name;
        ASSERT_EQ(host.History.size(), 1u) << c.name;
        EXPECT_EQ(host.Locks, 0) << c.name << ": the history is unlocked again";
        host.Undo();
        EXPECT_EQ(names(true), before) << c.name;
        // Undo has to refresh the page as well as the tracks.
        EXPECT_EQ(page.ListBoxMusic->count(), 3) << c.name;
    }
}

TEST_F(ActionsMusicTest, CommandsWithoutASelectedTrackRecordNothing) {
    for (const char *name : {"a", "b"})
        addTrack(true, name);
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"remove", [&] { actions.RemoveMusic(true); }},
        {"copy", [&] { actions.CopyMusic(true); }},
        {"to the begin", [&] { actions.MoveMusicToBegin(true); }},
        {"to the end", [&] { actions.MoveMusicToEnd(true); }},
        {"one up", [&] { actions.MoveMusicToTop(true); }},
        {"one down", [&] { actions.MoveMusicToBottom(true); }},
        {"voice: clear an empty list", [&] { actions.ClearMusic(false); }},
        {"add nothing", [&] { EXPECT_FALSE(actions.AddMusic(std::vector<std::string>{}, true)); }},
    };
    timeLine.DeselectTracks(); // the story board itself never selects "no track"
    for (const auto &[name, command] : commands) {
        // The history and the list are checked after each command, so a failure names the command
        // that caused it.
        command();
        EXPECT_TRUE(host.History.empty()) << name;
        EXPECT_EQ(names(true), (std::vector<std::string>{"a", "b"})) << name;
    }
    // The first cannot move up, the last cannot move down.
    actions.SelectMusic(0, true);
    // Both upward moves are tried on the first track and both downward moves on the last. One
    // check at the end covers all four.
    actions.MoveMusicToTop(true);
    actions.MoveMusicToBegin(true);
    actions.SelectMusic(1, true);
    actions.MoveMusicToBottom(true);
    actions.MoveMusicToEnd(true);
    EXPECT_TRUE(host.History.empty());
}

TEST_F(ActionsMusicTest, ClearMusicAsksFirst) {
    addTrack(true, "a");
    addTrack(false, "v");
    host.Answer = 7; // No
    actions.ClearMusic(false);
    // A refusal leaves the voice list as it was and records no step, although the question has
    // been asked.
    EXPECT_EQ(names(false), std::vector<std::string>{"v"});
    EXPECT_TRUE(host.History.empty());
    ASSERT_EQ(host.Questions.size(), 1u);
    EXPECT_EQ(host.Questions[0], QStringLiteral("Очистить список голосовых комментариев?"));
    // This answer lets the clearing go ahead. The question names the list it is about, so its text
    // differs from the voice one.
    host.Answer = 6;
    actions.ClearMusic(true);
    EXPECT_EQ(host.Questions.back(), QStringLiteral("Очистить список музыки?"));
    EXPECT_TRUE(names(true).empty());
    EXPECT_EQ(page.ListBoxMusic->count(), 0);
    EXPECT_TRUE(host.Modified);
}

TEST_F(ActionsMusicTest, ReplaceMusicTakesTheNewFileWithoutAnUndoStep) {
    const std::string tone = wavTone("tone.wav", 1.5);
    TMusicTrack &track = addTrack(true, "old.wav", 700, 100, 900);
    actions.SelectMusic(0, true);
    // The chosen file stands for what the user picks in the file dialog.
    host.Chosen = {path("broken.wav")};
    touch("broken.wav");
    actions.ReplaceMusic(true);
    EXPECT_EQ(track.FileName, "old.wav") << "a file that cannot be opened changes nothing";
    host.Chosen = {tone};
    actions.ReplaceMusic(true);
    EXPECT_EQ(track.FileName, tone);
    // The new file is 1.5 seconds long, so the cut ends near 1500 ms. The tolerance allows for how
    // the file's length is measured.
    EXPECT_NEAR(static_cast<double>(track.CutEnd), 1500, 30);
    // The old cut from 100 to 900 belonged to the old file and is dropped, while the silence of
    // 700 before the track stays because it is the track's place on the time line.
    EXPECT_EQ(track.CutBegin, 0);
    EXPECT_EQ(track.Duration, track.CutEnd);
    EXPECT_EQ(track.SilenceDuration, 700);
    EXPECT_TRUE(host.History.empty());
    EXPECT_TRUE(host.Modified);
}

TEST_F(ActionsMusicTest, RecordedTakeIsAddedAsVoiceUnderTheFirstFreeName) {
    // The number is taken although the name has a folder and an extension around it, so the next
    // take is offered as number 2.
    addTrack(false, "/x/Запись1.wav");
    host.Recorded = wavTone("take.wav", 0.5);
    actions.AddRecordAudio();
    EXPECT_EQ(host.TakeNames, std::vector<std::string>{"Запись2"});
    EXPECT_EQ(names(false), (std::vector<std::string>{"/x/Запись1.wav", host.Recorded}));
    ASSERT_EQ(host.History.size(), 1u) << "the take is one undo step";
    EXPECT_EQ(host.Locks, 0);
    // The recorder reports a file that does not exist. Neither a track nor a step may come from
    // it, so the undo below still takes back the first take.
    host.Recorded = path("missing.wav");
    actions.AddRecordAudio();
    EXPECT_EQ(names(false).size(), 2u) << "a take that cannot be opened is not added";
    EXPECT_EQ(host.History.size(), 1u);
    host.Undo();
    EXPECT_EQ(names(false), std::vector<std::string>{"/x/Запись1.wav"});
}

TEST_F(ActionsMusicTest, TheRecorderOpensWithTheTakeNameAndAddsToTheProject) {
    // The window goes through the dialogs, which cancel it here.
    TScriptedUserDialogs dialogs;
    // Called in place of running the window, so the test can look at the form without showing it.
    dialogs.OnExec = [](QDialog &dialog) {
        auto *form = dynamic_cast<TFormAudioRecord *>(&dialog);
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_EQ(form->ButtonSave->text(), QStringLiteral("Добавить к проекту"));
            EXPECT_EQ(form->DefaultFileName(), "Запись3");
        }
        // Zero ends the dialog as cancelled, which makes RunAudioRecorder return an empty name.
        return 0;
    };
    EXPECT_EQ(RunAudioRecorder(dialogs, nullptr, "Запись3", &actions.BassPlayerSimple), "");
    EXPECT_EQ(dialogs.ExecCount, 1);
}

TEST_F(ActionsMusicTest, SyncMusicFitsTheCellsToTheMusic) {
    addTrack(true, "a", 1000, 0, 5000); // 6000 ms with its silence, over 3 cells
    host.Answer = 7;
    actions.SyncMusic();
    EXPECT_EQ(timeLine.FrameList().GetItem(0)->Duration(), 4000) << "No changes nothing";
    host.Answer = 6;
    actions.SyncMusic();
    // The expected lengths come from the shared rule for 6000 ms over 3 cells. What is tested is
    // that the command applies them to the right cells.
    const TSyncLengths lengths = SyncMusicLengths(6000, 3);
    EXPECT_EQ(timeLine.FrameList().GetItem(0)->Duration(), lengths.Length);
    // The last cell is longer than the first by one transition.
    EXPECT_EQ(timeLine.FrameList().GetItem(2)->Duration(), lengths.Length + lengths.Transition);
    EXPECT_EQ(timeLine.FrameList().GetItem(1)->EffectDuration(), lengths.Transition);
    // One step and one time update in total, so the run answered with No added neither.
    EXPECT_EQ(host.Kinds, std::vector<THistoryStepKind>{thssrtStandard});
    EXPECT_EQ(host.TimeUpdates, 1);
}

TEST_F(ActionsMusicTest, PageStatesFollowTheTracks) {
    // With both lists empty the big add button is shown, and syncing and fades are off.
    actions.UpdateComponents(false);
    EXPECT_FALSE(page.ButtonAddMusicBig->isHidden());
    EXPECT_FALSE(page.ButtonMusicSync->isEnabled());
    EXPECT_FALSE(page.ButtonMusicFaders->isEnabled());
    addTrack(true, "a", 0, 0, 125000);
    addTrack(true, "b", 20000, 0, 60000);
    addTrack(false, "v");
    actions.SelectMusic(1, true);
    EXPECT_TRUE(page.ButtonAddMusicBig->isHidden());
    EXPECT_EQ(page.ListBoxMusic->ItemIndex(), 1);
    EXPECT_TRUE(page.ButtonDelMusic->isEnabled());
    EXPECT_TRUE(page.ButtonMoveMusic1->isEnabled());
    // Track 1 is the last of two, so only one of the two move buttons has somewhere to move it.
    EXPECT_FALSE(page.ButtonMoveMusic2->isEnabled());
    EXPECT_TRUE(page.ButtonMusicSync->isEnabled());
    // There is a voice track, but the selection is in the music list.
    EXPECT_FALSE(page.ButtonDelRecord->isEnabled());
    // 125 s of the first track, 20 s of silence and 60 s of the second make 205 s, which is 3:25.
    EXPECT_EQ(page.LabelMusicTime->text(), QStringLiteral("Общая длительность музыки: 0:03:25"));
}

TEST_F(ActionsMusicTest, ClicksOnATrackRowPreviewOrOpenTheCutPopup) {
    const std::string tone = wavTone("tone.wav", 3);
    addTrack(true, tone, 0, 0, 3000);
    page.show();
    // The row and viewport positions used for the clicks need a window that is really laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget *list = page.ListBoxMusic;
    // The height is the middle of the row. The horizontal position decides the action: near the
    // left edge plays the file, 50 pixels from the right edge opens the cut popup.
    const int y = list->visualItemRect(list->item(0)).center().y();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_EQ(actions.BassPlayerSimple.Mode(), bsmPlay);
    EXPECT_EQ(actions.BassPlayerSimple.FileName, tone);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_NE(actions.BassPlayerSimple.Mode(), bsmPlay) << "the same click stops the preview";
    EXPECT_FALSE(host.Cut->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->viewport()->width() - 50, y));
    EXPECT_TRUE(host.Cut->isVisible());
    EXPECT_EQ(host.Cut->EditBeginTime->displayText(), QStringLiteral(" 0:00:00"));
    EXPECT_EQ(host.Cut->EditEndTime->displayText(), QStringLiteral(" 0:00:03"));
    host.Cut->ButtonCancel->click();
    EXPECT_FALSE(host.Cut->isVisible());
}

TEST_F(ActionsMusicTest, SavingAVoiceCutKeepsItsSoundAndTheNextTrackInPlace) {
    const std::string tone = wavTone("tone.wav", 10);
    // The sound at 3000 ms of the file is heard at 2000 + (3000 - 1000) = 4000 ms, and the track
    // ends at 2000 + 8000 = 10000 ms. The next one starts 100 ms later, at 10100.
    TMusicTrack &first = addTrack(false, tone, 2000, 1000, 9000);
    TMusicTrack &second = addTrack(false, tone, 100, 0, 3000);
    actions.SelectMusic(0, false);
    actions.ShowCutForm(false);
    TFormCutMusic &cut = *host.Cut;
    ASSERT_TRUE(cut.isVisible());
    EXPECT_EQ(cut.EditBeginTime->displayText(), QStringLiteral(" 0:00:01"));
    cut.EditBeginTime->setText(CutTimeText(3000));
    cut.EditEndTime->setText(CutTimeText(8000));
    // Typing changes the popup's own track at once. The project's track is compared only after the
    // save.
    EXPECT_EQ(cut.EditTrack().CutBegin, 3000);
    EXPECT_EQ(cut.EditTrack().CutEnd, 8000);
    cut.ButtonSave->click();
    EXPECT_FALSE(cut.isVisible());
    EXPECT_EQ(first.CutBegin, 3000);
    EXPECT_EQ(first.CutEnd, 8000);
    // Starting 2000 ms later in the file adds 2000 ms of silence, so what remains is heard when it
    // was before.
    EXPECT_EQ(first.SilenceDuration, 4000);
    // The first track now ends at 4000 + 5000 = 9000 ms, so 1100 ms of silence keep the second one
    // starting at 10100.
    EXPECT_EQ(second.SilenceDuration, 1100);
    EXPECT_EQ(host.History.size(), 1u) << "one step, recorded before the save";
    EXPECT_TRUE(host.Modified);
}

TEST_F(ActionsMusicTest, CuttingAMusicTrackLeavesTheSilencesAlone) {
    const std::string tone = wavTone("tone.wav", 10);
    TMusicTrack &first = addTrack(true, tone, 2000, 1000, 9000);
    first.Duration = 10000; // the file's whole length, as adding it found
    TMusicTrack &second = addTrack(true, tone, 100, 0, 3000);
    actions.SelectMusic(0, true);
    actions.ShowCutForm(true);
    // Clearing widens the cut from 1000-9000 back to the whole file.
    host.Cut->ButtonClear->click();
    host.Cut->ButtonSave->click();
    EXPECT_EQ(first.CutBegin, 0);
    EXPECT_NEAR(static_cast<double>(first.CutEnd), 10000, 30);
    // Unlike a voice track, a music track keeps its silence when its cut changes, so the tracks
    // after it may shift.
    EXPECT_EQ(first.SilenceDuration, 2000);
    EXPECT_EQ(second.SilenceDuration, 100);
}

TEST_F(ActionsMusicTest, FadesDialogLoadsAndStoresBothLanes) {
    addTrack(true, "a");
    TTrackList &music = timeLine.TrackList();
    TTrackList &voice = timeLine.RecordsTrackList();
    music.Volume = 70;
    music.FadersStart = 2500;
    music.FadersEnabled = false;
    voice.Volume = 40;
    struct Edit {
        bool accept;
        int volumeMusic, fadeInMusic, volumeVoice;
        bool enabledMusic;
    };
    // The cancelled round comes first: it must leave the stored values alone, since the second
    // round expects the form to open with the same ones.
    for (const Edit edit : {Edit{false, 70, 2500, 40, false}, Edit{true, 55, 7500, 90, true}}) {
        // Queued before the dialog opens, because ShowFormFaders does not return until it is
        // closed. The function runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TFormFaders *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->TrackBarVolumeMusic->value(), 70);
            EXPECT_FALSE(form->CheckBoxEnabled1->isChecked());
            // The track list keeps fades in milliseconds and the form shows seconds, so 2500
            // appears as 2.5 and 7.5 is stored as 7500.
            EXPECT_EQ(form->EditFaderIn1->Value(), 2.5);
            form->TrackBarVolumeMusic->setValue(55);
            EXPECT_EQ(form->LabelVolumeMusic2->text(), QStringLiteral("55%"));
            form->TrackBarVolumeRecords->setValue(90);
            form->EditFaderIn1->SetValue(7.5);
            // The text is entered as well, since it is typing that should switch the fades on.
            form->EditFaderIn1->setText(QStringLiteral("7.5"));
            EXPECT_TRUE(form->CheckBoxEnabled1->isChecked()) << "typing a fade switches it on";
            (edit.accept ? form->ButtonSave : form->ButtonCancel)->click();
        });
        host.History.clear();
        actions.ShowFormFaders();
        EXPECT_EQ(music.Volume, edit.volumeMusic);
        EXPECT_EQ(music.FadersStart, edit.fadeInMusic);
        EXPECT_EQ(music.FadersEnabled, edit.enabledMusic);
        EXPECT_EQ(voice.Volume, edit.volumeVoice);
        // The cancelled round records nothing, and the accepted one makes a single step for both
        // lanes.
        EXPECT_EQ(host.History.size(), edit.accept ? 1u : 0u);
    }
}

TEST_F(ActionsMusicTest, WithoutTheAudioLibraryEveryCommandStillWorks) {
    const std::string tone = wavTone("tone.wav", 2);
    TMusicTrack &track = addTrack(true, tone, 0, 0, 2000);
    // Releasing the library in all players leaves the commands in the state of a machine without
    // it.
    for (TBassPlaylist *playlist :
         {&actions.PlayerForMusic, &actions.PlayerForRecords, &actions.PlayerForSlides1,
          &actions.PlayerForSlides2, &actions.PlayerForTransitions})
        playlist->BassPlayer()->FreeBass();
    actions.BassPlayerSimple.FreeBass();
    actions.SelectMusic(0, true);
    host.Chosen = {tone};
    EXPECT_NO_THROW(actions.Play(0));
    EXPECT_NO_THROW(actions.Pause());
    EXPECT_NO_THROW(actions.PlayPauseMusic(true, false));
    EXPECT_NO_THROW(actions.ReplaceMusic(true));
    EXPECT_EQ(track.CutEnd, 2000) << "nothing could be read, nothing changed";
    EXPECT_NO_THROW(actions.ShowCutForm(true));
    EXPECT_TRUE(host.Cut->isVisible());
    // The timer's handler is called directly, so the test does not depend on a real tick.
    EXPECT_NO_THROW(host.Cut->TimerProgressTimer());
    EXPECT_NO_THROW(host.Cut->ButtonPlay->click());
    EXPECT_NO_THROW(host.Cut->close());
    // Copying works on the track list alone, so it still adds a track without any sound.
    EXPECT_NO_THROW(actions.CopyMusic(true));
    EXPECT_EQ(timeLine.TrackList().Count(), 2);
}

// --- playback

class ActionsPlaybackTest : public ActionsMusicTest {
protected:
    // Three slides at 0-5, 3-8 and 6-11 s.
    void SetUp() override {
        ActionsMusicTest::SetUp();
        double begin = 0;
        for (int i = 0; i < 3; ++i) {
            TSoundtrackSlide slide;
            slide.Begin = begin;
            slide.Length = 5;
            slide.TransitionLength = 2;
            host.Show.Slides.push_back(slide);
            // Each slide starts 3 s after the one before, its 5 s less the 2 s transition they
            // share. The last begins at 6 and ends at 11, the total time below.
            begin += 3;
        }
        host.Show.TotalTime = 11;
    }
    TBassTrack sound(const std::string &file, int64_t cutEnd) {
        TBassTrack t;
        t.FileName = file;
        t.CutEnd = cutEnd;
        return t;
    }
    // Mixes `ms` of the show while the play clock follows the samples.
    std::vector<int16_t> playFor(int64_t fromMs, int64_t ms) {
        // The clock moves on by 1024 samples per callback, converted to the show's seconds. The
        // volume is updated right after, so it is worked out for the new time.
        int64_t done = 0;
        return pull(static_cast<int>(ms * kRate / 1000), [&] {
            done += 1024;
            host.ShowClock = (fromMs + done * 1000.0 / kRate) / 1000;
            actions.PlayerForMusic.BassPlayer()->UpdateVolume();
        });
    }
};

TEST_F(ActionsPlaybackTest, PlayFromAShowTimeSeeksAllFivePlaylists) {
    const std::string tone = wavTone("tone.wav", 12);
    addTrack(true, tone, 1000, 0, 10000);
    addTrack(false, tone, 5000, 2000, 6000);
    for (TSoundtrackSlide &slide : host.Show.Slides)
        slide.Audio.SlideTrack = sound(tone, 10000);
    host.Show.Slides[0].Audio.TransitionTrack = sound(tone, 1000);
    host.Show.Slides[1].Audio.TransitionTrack = sound(tone, 1000);

    // At 4 s the first two slides overlap, so both slide players and the transition player are
    // busy.
    actions.Play(4000);
    struct Expect {
        const char *name;
        TBassPlaylist &playlist;
        int index;
        int64_t position; // in the file, ms
        int64_t silence;
    };
    // Music began after 1000 ms of silence, so it is 3000 in. Voice starts at 5000, so 1000 of
    // silence is left and it waits at its cut's start, 2000. The slides began at 0 and 3000, which
    // gives 4000 and 1000. The transition sound runs from 3500, so it is at 500.
    const Expect expects[] = {
        {"music", actions.PlayerForMusic, 0, 3000, 0},
        {"voice", actions.PlayerForRecords, 0, 2000, 1000},
        {"even slides", actions.PlayerForSlides1, 0, 4000, 0},
        {"odd slides", actions.PlayerForSlides2, 0, 1000, 0},
        {"transitions", actions.PlayerForTransitions, 0, 500, 0}, // centred: 3500 to 4500
    };
    for (const Expect &e : expects) {
        EXPECT_EQ(e.playlist.IndexTrack(), e.index) << e.name;
        EXPECT_NEAR(static_cast<double>(e.playlist.BassPlayer()->Position()),
                    static_cast<double>(e.position), 30)
            << e.name;
        EXPECT_NEAR(static_cast<double>(e.playlist.SilentForPlay()), static_cast<double>(e.silence),
                    30)
            << e.name;
    }
    // Playing the show leaves no row of the music list selected.
    EXPECT_EQ(page.ListBoxMusic->ItemIndex(), -1);
    actions.Pause();
    for (const Expect &e : expects)
        EXPECT_FALSE(e.playlist.IsPlaying()) << e.name;
}

TEST_F(ActionsPlaybackTest, MusicOverASlideAtHalfVolumeIsHalfAsLoud) {
    const std::string tone = wavTone("tone.wav", 12);
    // Longer than the 10.5 s played, so the end of the track does not reach the measured parts.
    addTrack(true, tone, 0, 0, 11500);
    timeLine.TrackList().Volume = 100;
    timeLine.TrackList().FadersStart = timeLine.TrackList().FadersEnd = 500;
    host.Show.Slides[2].Audio.MusicVolume = 50;
    // The slide's music volume has to apply whether or not the fades are on.
    for (bool fades : {true, false}) {
        timeLine.TrackList().FadersEnabled = fades;
        host.ShowClock = 0;
        actions.Play(0);
        const std::vector<int16_t> samples = playFor(0, 10500);
        actions.Pause();
        // Measured after the 500 ms fade-in and before the second slide begins at 3 s.
        const int full = peak(samples, 1500, 2500);
        // Measured in the last slide, past its overlap with the second one, which ends at 8 s.
        const int half = peak(samples, 9000, 10000);
        // Makes sure the ratio below compares real sound and not near silence.
        EXPECT_GT(full, kAmplitude / 2) << "fades " << fades;
        EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.06) << "fades " << fades;
    }
}

TEST_F(ActionsPlaybackTest, TheSoundFollowsTheSlideEditorsClockWhileItIsOpen) {
    host.ShowClock = 1.5;
    host.EditorClock = 7.25;
    // The editor's clock is already set but must be ignored while the editor is closed. Clocks are
    // in seconds and the players get milliseconds, so 1.5 becomes 1500.
    EXPECT_EQ(actions.OnFixTimeForPlayers(nullptr), 1500);
    host.EditorOpen = true;
    EXPECT_EQ(actions.OnFixTimeForPlayers(nullptr), 7250);
}

} // namespace
