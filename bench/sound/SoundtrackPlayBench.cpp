// Starting the soundtrack with the preview on a long show: 500 slides, each with a slide sound
// and a transition sound, and 20 music tracks. Play rebuilds the five playlists, seeks them to
// the show time and starts them; this is what the user waits for after pressing play.

#include <benchmark/benchmark.h>

#include "../support/BenchDialogs.h"
#include "../support/BenchStripOwner.h"
#include "../support/BenchTone.h"
#include "editor/music/ActionsMusic.h"
#include "editor/music/MusicPage.h"
#include "platform/audio/AudioMixer.h"
#include "sounddialogs/DlgCutMusic.h"
#include "timeline/TimeLine.h"

#include "testkit/TestApplication.h"
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// Also sets the host's current slide, so a new count moves that slide along with the start time.
constexpr int SlideCount = 500;
constexpr int MusicTracks = 20;

// Answers the music actions with fixed values, so no window or dialog takes part in the run. Show
// is the only real input and must be filled before Play.
class TBenchHost : public TMusicHost {
public:
    double PlayClockSeconds(int) override { return 0; }
    bool SlideEditorOpen() override { return false; }
    bool ShowIsPlaying() override { return false; }
    void PauseIfPlaying() override {}
    // Returned by value: the caller gets its own copy of all 500 slides, and later changes to Show
    // do not reach that copy.
    TSoundtrackShow SoundtrackShow() override { return Show; }
    // Slide 250 begins at 750 s, which agrees with the start time of 751 s used in the benchmark.
    int CurrentRenderSlide() override { return SlideCount / 2; }
    void AddTracks(const std::vector<std::string> &, bool) override {}
    void DeleteTrack(int, bool) override {}
    void ShowAfterAddMusicDialog() override {}
    void UpdateTimeFromTimeLine() override {}
    void ChangeTrackBar() override {}
    void AddHistoryRecord(THistoryStepKind) override {}
    void LockHistory() override {}
    void UnlockHistory() override {}
    void SetModified() override {}
    TUserDialogs &Dialogs() override { return BenchDialogs; }
    int MessageBox(const QString &, TMsgFlags) override { return 7; }
    std::vector<std::string> ChooseMusicFiles(bool) override { return {}; }
    std::string RecordAudio(const std::string &, TBassPlayer *) override { return {}; }
    TFormCutMusic *CutForm() override { return nullptr; }

    TSoundtrackShow Show;
    TBenchDialogs BenchDialogs;
};

void BM_PlayFromTheMiddleOfALongShow(benchmark::State &state) {
    testkit::application();
    QTemporaryDir dir;
    const std::string music = dir.path().toStdString() + "/music.wav";
    const std::string slide = dir.path().toStdString() + "/slide.wav";
    const std::string transition = dir.path().toStdString() + "/transition.wav";
    // The tone lengths in seconds match the cut ends set below in milliseconds: 60 and 60000, 6
    // and 6000, 1.5 and 1500.
    WriteBenchTone(music, 60);
    WriteBenchTone(slide, 6);
    WriteBenchTone(transition, 1.5);

    TBenchHost host;
    double begin = 0;
    for (int i = 0; i < SlideCount; ++i) {
        TSoundtrackSlide s;
        s.Begin = begin;
        s.Length = 5;
        s.TransitionLength = 2;
        s.Audio.SlideTrack.FileName = slide;
        s.Audio.SlideTrack.CutEnd = 6000;
        s.Audio.TransitionTrack.FileName = transition;
        s.Audio.TransitionTrack.CutEnd = 1500;
        host.Show.Slides.push_back(s);
        // The step is the 5 s length less the 2 s transition, so neighbours overlap: slide 0
        // covers 0 to 5 s, slide 1 covers 3 to 8 s.
        begin += 3;
    }
    // After the loop begin is 1500, but the last slide starts at 1497 and lasts 5 s, so the show
    // ends at 1502 s.
    host.Show.TotalTime = begin + 2;

    TBenchStripOwner stripOwner;
    TTimeLine timeLine(stripOwner);
    TMusicPage page;
    platform::audio::Mixer mixer; // never pulled: nothing is heard
    // Takes the host, strip, page and mixer declared above it. Being declared last, it is
    // destroyed before them.
    TActionsMusic actions(host, timeLine, page, &mixer);
    for (int i = 0; i < MusicTracks; ++i) {
        auto track = std::make_unique<TMusicTrack>(&timeLine.TrackList());
        track->FileName = music;
        // Each track uses its whole file. Twenty tracks of 60 s make 1200 s of music, enough to
        // reach past the 751 s where playing starts.
        track->CutEnd = track->Duration = 60000;
        track->SilenceDuration = 500;
        timeLine.TrackList().AddTrack(std::move(track));
    }
    // Half the show in milliseconds: seconds times 1000, divided by 2. For 1502 s this is 751000.
    const int64_t middle = static_cast<int64_t>(host.Show.TotalTime * 500);
    for (auto _ : state)
        actions.Play(middle);
    // Playing is stopped once, after the loop, so the pause is not part of the measured time. From
    // the second iteration on, Play is called with no pause before it.
    actions.Pause();
}
BENCHMARK(BM_PlayFromTheMiddleOfALongShow)->Unit(benchmark::kMillisecond);

} // namespace
