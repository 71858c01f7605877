// The soundtrack actions playing through the sound device as the editor does: SDL's disk driver
// writes the device's samples into a pipe, read here block by block, so the show clock follows
// the samples and nothing depends on how fast the machine is. Play from a show time seeks all
// five playlists; music over a slide at 50 % is half as loud as over one at 100 %, with the
// lane's fades on or off.
#include "tests/editor/music/MusicTestHost.h"
#include "tests/support/WidgetTestApp.h"

#include "tests/support/FakeStripOwner.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kAmplitude = 6000;
constexpr int kBlockFrames = 1024; // what one read takes, one device buffer

// The device's pipe: made, and opened for reading, before the first player opens the device,
// which SDL then keeps for the process. Its reading end stays open until the process ends.
class DevicePipe {
public:
    static DevicePipe &Get() {
        static DevicePipe pipe;
        return pipe;
    }
    bool Ok() const { return mFd >= 0; }
    // Before the process ends: the driver's next write fails, which ends its thread, so that
    // closing the device at exit does not wait on a pipe nobody reads.
    void Close() {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
        unlink(mFile.c_str());
    }

    // Drops what the device mixed before this point, every channel being stopped. The device
    // runs at most two blocks ahead of the reader, one in the pipe and one it is writing, and
    // mixes only silence once nothing plays: after two silent blocks in a row nothing from
    // before is left. Reading only what the pipe holds would leave the block being written,
    // which then passed for the first sound of the next Play.
    void Drain() {
        for (int silent = 0; silent < 2;) {
            const std::vector<int16_t> block = Block();
            if (block.empty())
                return;
            const bool quiet =
                std::all_of(block.begin(), block.end(), [](int16_t s) { return s == 0; });
            silent = quiet ? silent + 1 : 0;
        }
    }
    // The next block of interleaved stereo samples; empty when the device wrote nothing for
    // long (a safety bound, not a measure of speed).
    std::vector<int16_t> Block() {
        std::vector<int16_t> block(kBlockFrames * 2);
        char *at = reinterpret_cast<char *>(block.data());
        size_t left = block.size() * sizeof(int16_t);
        while (left > 0) {
            pollfd wait{mFd, POLLIN, 0};
            if (poll(&wait, 1, 5000) <= 0)
                return {};
            const ssize_t got = read(mFd, at, left);
            if (got <= 0)
                return {};
            at += got;
            left -= size_t(got);
        }
        return block;
    }

private:
    DevicePipe() {
        // Closing the reading end at exit ends the driver's writes with an error, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string file = "/tmp/kalvaris-sound-device-" + std::to_string(getpid());
        unlink(file.c_str());
        if (mkfifo(file.c_str(), 0600) != 0)
            return;
        mFd = open(file.c_str(), O_RDONLY | O_NONBLOCK);
        if (mFd < 0)
            return;
        // The driver opens it by name when the first player starts the device.
        fcntl(mFd, F_SETPIPE_SZ, 4096); // one device block: the pipe holds no more
        fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        mFile = file;
    }
    int mFd = -1;
    std::string mFile;
};

// 16-bit stereo WAV: silence, with a tone of Hertz from FromMs for LengthMs.
void WriteToneWindow(const std::string &File, int64_t TotalMs, double Hertz, int64_t FromMs,
                     int64_t LengthMs) {
    const int64_t frames = TotalMs * kRate / 1000;
    std::ofstream out(File, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out << "RIFF";
    u32(uint32_t(36 + frames * 4));
    out << "WAVEfmt ";
    u32(16), u16(1), u16(2), u32(kRate), u32(kRate * 4), u16(4), u16(16);
    out << "data";
    u32(uint32_t(frames * 4));
    const int64_t from = FromMs * kRate / 1000, to = (FromMs + LengthMs) * kRate / 1000;
    for (int64_t i = 0; i < frames; ++i) {
        const double s =
            i >= from && i < to ? kAmplitude * std::sin(2 * M_PI * Hertz * i / kRate) : 0;
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s)));
        u16(v), u16(v);
    }
}

// The amplitude of Hertz in the left channel over [FromMs, ToMs) (Goertzel).
double ToneAmplitude(const std::vector<int16_t> &Samples, double Hertz, int64_t FromMs,
                     int64_t ToMs) {
    const size_t from = size_t(FromMs * kRate / 1000);
    const size_t to = std::min(Samples.size() / 2, size_t(ToMs * kRate / 1000));
    if (to <= from)
        return 0;
    const double w = 2 * M_PI * Hertz / kRate;
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s = Samples[2 * i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(to - from);
}

// Largest absolute left sample in [FromMs, ToMs).
int Peak(const std::vector<int16_t> &Samples, int64_t FromMs, int64_t ToMs) {
    int most = 0;
    const size_t end = std::min(Samples.size() / 2, size_t(ToMs * kRate / 1000));
    for (size_t i = size_t(FromMs * kRate / 1000); i < end; ++i)
        most = std::max(most, std::abs(int(Samples[2 * i])));
    return most;
}

class PipeEnvironment : public testing::Environment {
public:
    void TearDown() override { DevicePipe::Get().Close(); }
};

[[maybe_unused]] testing::Environment *const pipeEnvironment =
    testing::AddGlobalTestEnvironment(std::make_unique<PipeEnvironment>().release());

class PipeFirst {
protected:
    PipeFirst() { DevicePipe::Get(); }
};

class DiskPlaybackTest : public PipeFirst,
                         public WidgetAppFirst<Platform::XServer>,
                         public ScratchFolderTest {
protected:
    // Three slides at 0-5, 3-8 and 6-11 s.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (!DevicePipe::Get().Ok())
            GTEST_SKIP() << "no pipe for the sound device";
        host.TimeLine = &timeLine;
        host.Actions = &actions;
        for (int i = 0; i < 3; ++i) {
            timeLine.AddEmptyFrame();
            TSoundtrackSlide slide;
            slide.Begin = 3.0 * i;
            slide.Length = 5;
            slide.TransitionLength = 2;
            host.Show.Slides.push_back(slide);
        }
        host.Show.TotalTime = 11;
    }
    void AddTrack(bool Music, const std::string &File, int64_t Silence, int64_t CutBegin,
                  int64_t CutEnd) {
        TTrackList &list = Music ? timeLine.TrackList() : timeLine.RecordsTrackList();
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = File;
        track->SilenceDuration = Silence;
        track->CutBegin = CutBegin;
        track->CutEnd = track->Duration = CutEnd;
        list.AddTrack(std::move(track));
        actions.UpdateListBoxs();
    }
    static TBassTrack Sound(const std::string &File, int64_t CutEnd) {
        TBassTrack t;
        t.FileName = File;
        t.CutEnd = CutEnd;
        return t;
    }
    // Plays from FromMs and takes Ms of the device's samples from the first sound on, the show
    // clock following the samples taken.
    std::vector<int16_t> PlayAndTake(int64_t FromMs, int64_t Ms) {
        DevicePipe &pipe = DevicePipe::Get();
        pipe.Drain();
        host.ShowClock = FromMs / 1000.0;
        actions.Play(FromMs);
        std::vector<int16_t> taken;
        const size_t wanted = size_t(Ms * kRate / 1000) * 2;
        bool sounding = false;
        for (int blocks = 0; taken.size() < wanted && blocks < 4000; ++blocks) {
            std::vector<int16_t> block = pipe.Block();
            if (block.empty())
                break;
            auto first = block.begin();
            if (!sounding) {
                first = std::find_if(block.begin(), block.end(), [](int16_t s) { return s != 0; });
                first -= (first - block.begin()) % 2; // a whole frame
                sounding = first != block.end();
            }
            taken.insert(taken.end(), first, block.end());
            host.ShowClock = (FromMs + double(taken.size() / 2) * 1000 / kRate) / 1000;
            actions.PlayerForMusic.BassPlayer()->UpdateVolume();
            QCoreApplication::processEvents();
        }
        actions.Pause();
        return taken;
    }

    TFakeStripOwner stripOwner;
    TTimeLine timeLine{stripOwner};
    TMusicPage page;
    TMusicTestHost host;
    TActionsMusic actions{host, timeLine, page};
};

TEST_F(DiskPlaybackTest, PlayFromAShowTimeSeeksAllFivePlaylists) {
    // Each playlist's file sounds its own tone only where the seek must land.
    struct Lane {
        const char *Name;
        double Hertz;
        int64_t ToneAtMs;  // in its file
        int64_t HeardAtMs; // after the first sound of the device
    };
    const Lane lanes[] =
        {
            {"music", 300, 3000, 0},       {"voice", 500, 2000, 1000},
            {"even slides", 700, 4000, 0}, {"odd slides", 900, 1000, 0},
            {"transitions", 1100, 500, 0}, // the 1000 ms sound centred on 4000: from its middle
        };
    std::vector<std::string> files;
    for (const Lane &lane : lanes) {
        files.push_back(path(std::string(lane.Name) + ".wav"));
        WriteToneWindow(files.back(), 12000, lane.Hertz, lane.ToneAtMs, 400);
    }
    AddTrack(true, files[0], 1000, 0, 10000);
    AddTrack(false, files[1], 5000, 2000, 6000);
    for (TTrackList *lane : {&timeLine.TrackList(), &timeLine.RecordsTrackList()}) {
        lane->Volume = 100;
        lane->FadersEnabled = false; // the voice would still be fading in
    }
    host.Show.Slides[0].Audio.SlideTrack = Sound(files[2], 10000);
    host.Show.Slides[1].Audio.SlideTrack = Sound(files[3], 10000);
    host.Show.Slides[2].Audio.SlideTrack = Sound(files[2], 10000);
    host.Show.Slides[0].Audio.TransitionTrack = Sound(files[4], 1000);

    const std::vector<int16_t> heard = PlayAndTake(4000, 1800);
    ASSERT_GE(heard.size() / 2, size_t(1800 * kRate / 1000));
    for (const Lane &lane : lanes) {
        SCOPED_TRACE(lane.Name);
        const int64_t at = lane.HeardAtMs;
        EXPECT_GT(ToneAmplitude(heard, lane.Hertz, at + 100, at + 300), kAmplitude * 0.4);
        // Before the seek point and after the tone the lane is silent.
        if (at > 0) {
            EXPECT_LT(ToneAmplitude(heard, lane.Hertz, 100, 300), kAmplitude * 0.05);
        }
        EXPECT_LT(ToneAmplitude(heard, lane.Hertz, at + 550, at + 750), kAmplitude * 0.05);
    }
}

TEST_F(DiskPlaybackTest, MusicOverASlideAtHalfVolumeIsHalfAsLoud) {
    const std::string tone = path("tone.wav");
    WriteToneWindow(tone, 12000, 400, 0, 12000);
    AddTrack(true, tone, 0, 0, 11500);
    timeLine.TrackList().Volume = 100;
    timeLine.TrackList().FadersStart = timeLine.TrackList().FadersEnd = 500;
    host.Show.Slides[2].Audio.MusicVolume = 50;
    for (const bool fades : {true, false}) {
        SCOPED_TRACE(fades ? "fades on" : "fades off");
        timeLine.TrackList().FadersEnabled = fades;
        const std::vector<int16_t> heard = PlayAndTake(0, 10500);
        const int full = Peak(heard, 1500, 2500);
        const int half = Peak(heard, 9000, 10000);
        EXPECT_GT(full, kAmplitude / 2);
        EXPECT_NEAR(double(half) / full, 0.5, 0.06);
        if (fades) // the fade-in starts from silence
            EXPECT_LT(Peak(heard, 0, 50), full / 4);
        else
            EXPECT_GT(Peak(heard, 20, 70), full * 3 / 4);
    }
}

} // namespace
