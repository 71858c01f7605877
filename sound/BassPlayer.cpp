/*
 * Plays one sound at a time through a mixer channel and steers its volume by a timer. Init comes
 * first, then Open, then Play or PlayAfter; most calls throw before Init. FMode tells whether a
 * sound is open, and FTicket identifies it, so that a late end message for an earlier sound can be
 * told apart. UpdateVolume works out fades and envelope from the position and passes the result to
 * SetVolume, which sets the channel's gain. When a sound ends, HandleEnd either takes over the
 * settings of the sound queued by PrepareNext or closes the player, and then calls OnEndPlaying.
 */
#include "sound/BassPlayer.h"

#include "core/AppLog.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/media/SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using platform::audio::Channel;
using platform::audio::ChannelEnd;
using platform::audio::ChannelState;
using platform::audio::Mixer;

namespace {

constexpr int kVolumeStepMs = 55;

// Multiplies before dividing so that parts of a second survive; the rest is cut off. At a rate of
// 44100, 5 ms would give 220 frames, and msOfFrames turns 220 back into 5 because it rounds.
int64_t framesOfMs(int64_t ms) { return ms * platform::media::kSoundRate / 1000; }
// Nearest millisecond, halves to even.
int64_t msOfFrames(int64_t frames) {
    return static_cast<int64_t>(
        std::nearbyint(static_cast<double>(frames) * 1000.0 / platform::media::kSoundRate));
}
// Rounds halves to even in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t roundToInt(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

bool fileExists(const std::string &name) {
    std::error_code error;
    return !name.empty() && std::filesystem::exists(std::filesystem::path(name), error);
}

} // namespace

// FOwnMixer records that the device's mixer is used, and Init starts the device output only then.
// The mixer itself is borrowed in both cases and must outlive the player.
TBassPlayer::TBassPlayer(QObject *AOwner, Mixer *mixer)
    : QObject(AOwner), FChannel(std::make_shared<Channel>()),
      FMixer(mixer ? mixer : &Mixer::device()), FOwnMixer(mixer == nullptr) {
    // Runs on the mixing thread: only hands the news to this object's thread.
    FChannel->setEndHandler([this](const ChannelEnd &end) {
        // The end is captured by value because the reference is good only during the handler. With
        // this object as the context, Qt discards calls still queued when the object is destroyed.
        QMetaObject::invokeMethod(
            this, [this, end] { HandleEnd(end); }, Qt::QueuedConnection);
    });
    FMixer->add(FChannel);
    FVolumeTimer.setObjectName("TimerVolume");
    FVolumeTimer.setInterval(kVolumeStepMs);
    // Ticks only while the channel plays or waits: an idle editor's thread sleeps.
    connect(&FVolumeTimer, &QTimer::timeout, this, [this] {
        UpdateVolume();
        if (FChannel->state() == ChannelState::Stopped)
            FVolumeTimer.stop();
    });
}

TBassPlayer::~TBassPlayer() {
    FVolumeTimer.stop();
    // Once removed the channel is not mixed, so no end can be posted to this object any more.
    FMixer->remove(FChannel.get());
}

bool TBassPlayer::Init() {
    // A repeated Init closes any open sound before it starts again.
    FreeBass();
    FBassLoaded = true;
    if (!FOwnMixer)
        return true;
    std::string error;
    if (platform::audio::startDeviceOutput(&error))
        return true;
    // FBassLoaded stays true after a device failure, so the other members keep working without
    // throwing; only the result and the log tell of it.
    AppLog().LogW(error);
    return false;
}

bool TBassPlayer::FreeBass() {
    if (!FBassLoaded)
        return false;
    // Close has to run before the flag is cleared, since it calls CheckLoaded when a sound is
    // open.
    Close();
    FBassLoaded = false;
    return true;
}

void TBassPlayer::CheckLoaded() const {
    if (!FBassLoaded)
        throw std::runtime_error("Не найден компонент для воспроизведения аудио.");
}

int32_t TBassPlayer::ErrorCode() const {
    if (!FBassLoaded)
        return -17;
    return FOpenFailed ? 1 : 0;
}

// Closes the old sound and opens FileName, with the volume step suspended until the guard leaves
// scope on any path. If a sound was open, Close also zeroes MinPosition and MaxPosition, so a
// caller who wants a cut window must close first, then set the window, then call Open.
uint64_t TBassPlayer::Open() {
    struct LockGuard {
        TBassPlayer &player;
        explicit LockGuard(TBassPlayer &p) : player(p) { player.Lock(); }
        ~LockGuard() { player.UnLock(); }
    } guard(*this);
    CheckLoaded();
    Close();
    try {
        FTicket = FChannel->open(FileName);
    } catch (const std::exception &error) {
        // The mode is still bsmClose and the ticket 0 from the Close above, so a failed open
        // leaves the player properly closed.
        FOpenFailed = true;
        FErrorText = error.what();
        AppLog().LogW(FErrorText);
        return 0;
    }
    FOpenFailed = false;
    FErrorText.clear();
    // Has to precede ApplyEndFrame: Length gives 0 while the mode is bsmClose, and the end cut
    // would then be ignored.
    FMode = bsmOpen;
    ApplyVolume();
    ApplyEndFrame();
    HalveLongFades();
    return FTicket;
}

void TBassPlayer::ApplyEndFrame() {
    // Only an end strictly inside the file counts as a cut. For a 5000 ms sound, MaxPosition 3000
    // stops it there, while 0 or 6000 gives -1 and lets it run to its end.
    const bool cut = MaxPosition > 0 && MaxPosition < Length();
    FChannel->setEndFrame(cut ? framesOfMs(MaxPosition) : -1);
}

void TBassPlayer::HalveLongFades() {
    // Fades that would overlap share the window equally: a window of 3000 ms with two fades of
    // 2000 ms gets 1500 ms each, so the rise ends just where the fall begins.
    if (MaxPosition - MinPosition < FaderIn + FaderOut) {
        FaderIn = (MaxPosition - MinPosition) / 2;
        FaderOut = FaderIn;
    }
}

bool TBassPlayer::Play() {
    CheckLoaded();
    if (FMode == bsmClose)
        return false;
    ApplyVolume();
    // Sets the gain for the current position before any sound is mixed. Without it a sound with a
    // fade-in would start at the earlier volume until the first timer tick.
    UpdateVolume();
    FChannel->play();
    FVolumeTimer.start();
    FMode = bsmPlay;
    return true;
}

bool TBassPlayer::PlayAfter(int64_t Delay) {
    CheckLoaded();
    if (FMode == bsmClose)
        return false;
    ApplyVolume();
    UpdateVolume();
    // FMode is left alone here; Mode reports bsmPlay once the channel has got through the silence.
    FChannel->play(framesOfMs(Delay));
    FVolumeTimer.start();
    return true;
}

bool TBassPlayer::IsWaiting() const {
    return FMode != bsmClose && FChannel->state() == ChannelState::Waiting;
}

bool TBassPlayer::Pause() {
    CheckLoaded();
    if (FMode == bsmClose)
        return false;
    FChannel->pause();
    FMode = bsmPause;
    return true;
}

void TBassPlayer::Stop() {
    CheckLoaded();
    if (FMode == bsmClose)
        return;
    FChannel->pause();
    // Goes to the start of the file, not to MinPosition. The sound stays open and can be played
    // again.
    FChannel->seek(0);
    FMode = bsmPause;
}

bool TBassPlayer::Close() {
    // Returning early leaves the cut window as the caller set it, and lets Close be called before
    // Init without throwing.
    if (FMode == bsmClose)
        return false;
    CheckLoaded();
    FChannel->close();
    FNext.reset();
    // No open sound matches 0, so an end already queued for the closed sound is dropped in
    // HandleEnd.
    FTicket = 0;
    MaxPosition = 0;
    MinPosition = 0;
    FMode = bsmClose;
    return true;
}

void TBassPlayer::ClearParams() {
    CheckLoaded();
    Close();
    FileName.clear();
    // Repeated here because Close leaves the window alone when the player is already closed.
    MinPosition = 0;
    MaxPosition = 0;
    FaderIn = 0;
    FaderOut = 0;
    MaxVolume = 100;
    SetVolume(100);
}

TBassPlayerMode TBassPlayer::Mode() const {
    // A start that waited out its silence has begun on the sound clock.
    if (FMode != bsmClose && FMode != bsmPlay && FChannel->state() == ChannelState::Playing)
        return bsmPlay;
    return FMode;
}

int64_t TBassPlayer::Position() const {
    CheckLoaded();
    return FMode == bsmClose ? 0 : msOfFrames(FChannel->position());
}

// Takes ms of the file, not of the cut window, and limits them to 0 .. Length: 7000 in a 5000 ms
// sound becomes 5000. A closed player has length 0, so a nonzero position first opens FileName if
// that file exists.
void TBassPlayer::SetPosition(int64_t Position) {
    if (FBassLoaded && Position == this->Position())
        return;
    CheckLoaded();
    if (Length() == 0 && fileExists(FileName))
        Open();
    Position = std::clamp<int64_t>(Position, 0, Length());
    FChannel->seek(framesOfMs(Position));
}

int64_t TBassPlayer::Length() const {
    CheckLoaded();
    return FMode == bsmClose ? 0 : msOfFrames(FChannel->lengthFrames());
}

void TBassPlayer::ApplyVolume() {
    FChannel->setGain(FMute ? 0.0f : std::clamp(FVolume / 100.0f, 0.0f, 1.0f));
}

int32_t TBassPlayer::Volume() const {
    CheckLoaded();
    if (FMode == bsmClose || FMute)
        return FVolume;
    // Read back from the gain, which is limited to 0 .. 1, so a stored 150 reads as 100 while a
    // sound is open.
    return roundToInt(FChannel->gain() * 100.0);
}

void TBassPlayer::SetVolume(int32_t Volume) {
    CheckLoaded();
    FVolume = Volume;
    // Kept in step even while muted, so the volume step goes on moving the level that unmuting
    // will restore.
    FMuteVolume = Volume;
    if (FMode != bsmClose)
        ApplyVolume();
}

void TBassPlayer::SetMute(bool Mute) {
    if (Mute == FMute)
        return;
    CheckLoaded();
    if (Mute) {
        // Must be read before FVolume is zeroed and FMute is set, as Volume returns FVolume once
        // muted.
        FMuteVolume = Volume();
        FVolume = 0;
        FMute = true;
        ApplyVolume();
        return;
    }
    // Cleared before SetVolume, because ApplyVolume forces the gain to 0 as long as the flag is
    // set.
    FMute = false;
    SetVolume(FMuteVolume);
}

void TBassPlayer::UpdateVolume() {
    if (FLocked || !FBassLoaded)
        return;
    try {
        // An envelope counts without a fade too: per-slide volumes apply as in the export.
        const bool envelope =
            VolumeMapControl && OnGetTotalTimeEvent && VolumeMapControl->GetCount() > 0;
        if ((FaderIn > 0 || FaderOut > 0 || envelope) && FMode != bsmClose) {
            double v = 100;
            if (VolumeMapControl && OnGetTotalTimeEvent) {
                int64_t time = 0;
                OnGetTotalTimeEvent(this, time);
                v = VolumeMapControl->GetVolume(time);
            }
            const int64_t pos = Position();
            const int64_t inEnd = MinPosition + FaderIn;
            const int64_t outStart = MaxPosition - FaderOut;
            // Example: MinPosition 1000, FaderIn 2000, MaxVolume 80 and no envelope. At 1500 the
            // fade-in ends 1500 ms ahead, so v = 100 - 75 = 25 and the target is 20. Where the
            // fades meet, the second test keeps that point out of the fade-in, and it gets full
            // volume.
            if (pos <= inEnd && pos < outStart) {
                if (FaderIn > 0)
                    v -= roundToInt((inEnd - pos) * v / FaderIn);
            } else if (pos >= outStart && FaderOut > 0) {
                v -= roundToInt((pos - outStart) * v / FaderOut);
            }
            const int32_t target = roundToInt(v * (MaxVolume / 100.0));
            // Compares with the level in force, so a steady stretch does not set the gain at each
            // tick.
            if (target != Volume())
                SetVolume(target);
        } else if (FMode != bsmClose && Volume() != MaxVolume) {
            SetVolume(MaxVolume);
        }
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Volume step: ") + error.what());
    }
}

bool TBassPlayer::PrepareNext(const TBassNextSound &Next) {
    CheckLoaded();
    if (FMode == bsmClose)
        return false;
    platform::audio::QueuedSound queued;
    try {
        // The file is opened and positioned now, so the change of sound need not wait for it. The
        // decoder seeks in microseconds, hence the factor 1000. A failure returns before the queue
        // or FNext is touched.
        queued.decoder = std::make_unique<platform::media::SoundDecoder>();
        queued.decoder->open(Next.FileName);
        if (Next.MinPosition > 0)
            queued.decoder->seek(Next.MinPosition * 1000);
    } catch (const std::exception &error) {
        AppLog().LogW(error.what());
        return false;
    }
    const int64_t length =
        msOfFrames(queued.decoder->durationUs() * platform::media::kSoundRate / 1000000);
    queued.startFrame = framesOfMs(Next.MinPosition);
    queued.endFrame =
        Next.MaxPosition > 0 && Next.MaxPosition < length ? framesOfMs(Next.MaxPosition) : -1;
    queued.silenceFrames = framesOfMs(std::max<int64_t>(Next.Silence, 0));
    FChannel->queue(std::move(queued));
    // The end of the current sound arrives as a queued call on this same thread, so FNext is in
    // place before HandleEnd can look at it.
    FNext = std::make_unique<TBassNextSound>(Next);
    return true;
}

void TBassPlayer::HandleEnd(const ChannelEnd &End) {
    if (End.ticket != FTicket || FMode == bsmClose)
        return; // the sound was closed or replaced since
    // The channel is already playing the queued sound; here the player's fields catch up with it.
    // The mode stays as it is and nothing is reopened.
    if (End.continued && FNext) {
        FTicket = End.nextTicket;
        FileName = FNext->FileName;
        MinPosition = FNext->MinPosition;
        MaxPosition = FNext->MaxPosition;
        FaderIn = FNext->FaderIn;
        FaderOut = FNext->FaderOut;
        MaxVolume = FNext->MaxVolume;
        // Emptied before the event, because the handler may call PrepareNext and store the sound
        // after this one.
        FNext.reset();
        HalveLongFades();
        FContinued = true;
        if (OnEndPlaying)
            OnEndPlaying(this);
        FContinued = false;
        return;
    }
    // Closed before the event, so a handler finds the player free to open another sound.
    Close();
    if (OnEndPlaying)
        OnEndPlaying(this);
}
