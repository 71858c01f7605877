/*
 * Plays one clip at a time in a host widget, wrapping a platform player that delivers decoded
 * frames through a callback. Each frame is copied into CurrentBitmap under CurrentBitmapLock, then
 * a queued call asks the panel to repaint on this object's thread. The panel's paint events are
 * intercepted by an event filter, which draws the latest stored frame. Opening, closing and
 * restarting all turn on FFileName, which is empty whenever no clip has been opened successfully.
 */
#include "widgets/ZelFFPlayer.h"

#include "platform/audio/ClipSoundOutput.h"
#include "platform/media/MediaError.h"

#include <QEvent>
#include <QPainter>

using platform::media::ClipPlayerState;

namespace {
const char *const kOpenFailed = "Не удалось загрузить файл, возможно он поврежден.";
}

TMyFFPlayer::TMyFFPlayer(QWidget *VideoPanel) : FVideoPanel(VideoPanel) {
    FFPlayer = std::make_unique<platform::media::ClipPlayer>(
        [this](const platform::media::VideoFrameView &frame) { TakeFrame(frame); });
    BugRemoveTimer.setInterval(55);
    // The timer stops itself on its first tick, so each start gives one delayed PlayPause, and
    // only while the tag is 0.
    BugRemoveTimer.setProperty("tag", 0);
    connect(&BugRemoveTimer, &QTimer::timeout, this, [this] {
        BugRemoveTimer.stop();
        if (BugRemoveTimer.property("tag").toInt() == 0)
            PlayPause();
    });
    if (FVideoPanel)
        FVideoPanel->installEventFilter(this);
}

TMyFFPlayer::~TMyFFPlayer() {
    // The presenting thread calls back into this object: end it first.
    FFPlayer.reset();
    if (FVideoPanel)
        FVideoPanel->removeEventFilter(this);
}

// Returns true only when a new clip was loaded. Asking for the name already open returns false
// with no error text and leaves that clip alone; FOpening turns away nested calls.
bool TMyFFPlayer::OpenFile(const std::string &FileName, bool Play) {
    if (FOpening || !FFPlayer)
        return false;
    FOpening = true;
    FOpenError.clear();
    bool opened = false;
    if (FileName != FFileName) {
        CloseFile();
        FFrameSize = {-1, -1};
        try {
            FFPlayer->open(FileName, !Play, platform::audio::ClipSoundOutput::forClip(FileName));
            // Set only after open succeeds, so a file that failed can be tried again under the
            // same name.
            FFileName = FileName;
            FFrameSize = {FFPlayer->frameWidth(), FFPlayer->frameHeight()};
            opened = true;
        } catch (const platform::media::MediaError &e) {
            FOpenError = std::string(kOpenFailed) + "\r\n(" + e.what() + ")";
        } catch (const std::exception &e) {
            FOpenError = std::string(kOpenFailed) + "\r\n\r\n" + typeid(e).name() + " " + e.what();
        }
    }
    FOpening = false;
    return opened;
}

void TMyFFPlayer::ReOpen() {
    // A copy is needed because CloseFile clears FFileName, and without that clearing OpenFile
    // would skip the name as already open.
    const std::string name = FFileName;
    CloseFile();
    OpenFile(name, false);
}

void TMyFFPlayer::CloseFile() {
    if (FFPlayer)
        FFPlayer->close();
    FFileName.clear();
    {
        std::lock_guard lock(CurrentBitmapLock);
        CurrentBitmap = QImage();
    }
    UpdateScreenPosition();
}

void TMyFFPlayer::PlayPause() {
    if (FOpening || !FFPlayer)
        return;
    // An ended clip is reloaded paused, and the timer's PlayPause 55 ms later toggles it into
    // playback.
    if (FFPlayer->state() == ClipPlayerState::Ended) {
        const std::string name = FFileName;
        CloseFile();
        OpenFile(name, false);
        BugRemoveTimer.setProperty("tag", 0);
        BugRemoveTimer.start();
        return;
    }
    FFPlayer->togglePause();
}

void TMyFFPlayer::Pause(bool CheckPlaying) {
    if (!FFPlayer || (CheckPlaying && !Playing()))
        return;
    FFPlayer->pause();
}

void TMyFFPlayer::Stop() {
    if (!FFPlayer)
        return;
    FFPlayer->pause();
    FFPlayer->seek(0, true);
    UpdateScreenPosition();
}

void TMyFFPlayer::BackFrame() {
    if (FFPlayer && FFPlayer->isOpen())
        FFPlayer->stepFrame(-1);
}

void TMyFFPlayer::NextFrame() {
    if (FFPlayer && FFPlayer->isOpen())
        FFPlayer->stepFrame(+1);
}

void TMyFFPlayer::Seek(int64_t Position, bool WaitForSeekEnd) {
    if (FFPlayer)
        FFPlayer->seek(Position, WaitForSeekEnd);
}

// Only schedules a repaint; the drawing happens in PaintPanel when the paint event reaches the
// filter.
void TMyFFPlayer::UpdateScreenPosition() {
    if (FVideoPanel)
        FVideoPanel->update();
}

bool TMyFFPlayer::Opening() const { return FFPlayer && FFPlayer->isOpen() && !FOpening; }

bool TMyFFPlayer::Playing() const {
    // A clip reporting no positive duration never counts as playing, so Pause(true) leaves it
    // untouched.
    return FFPlayer && FFPlayer->state() == ClipPlayerState::Playing && Duration() > 0;
}

bool TMyFFPlayer::Paused() const {
    return FFPlayer && FFPlayer->state() == ClipPlayerState::Paused;
}

bool TMyFFPlayer::Ended() const { return FFPlayer && FFPlayer->state() == ClipPlayerState::Ended; }

int64_t TMyFFPlayer::Time() const {
    if (!FFPlayer)
        return 0;
    // Duration is never negative, which keeps the clamp bounds in order; with no clip open the
    // result is 0.
    return std::clamp<int64_t>(FFPlayer->positionUs(), 0, Duration());
}

int64_t TMyFFPlayer::Duration() const {
    if (!FFPlayer || !FFPlayer->isOpen())
        return 0;
    return std::max<int64_t>(FFPlayer->durationUs(), 0);
}

QImage TMyFFPlayer::CurrentFrame() const {
    std::lock_guard lock(CurrentBitmapLock);
    // The returned image shares its pixels but stays unchanged, since TakeFrame replaces the
    // bitmap instead of writing into it.
    return CurrentBitmap;
}

void TMyFFPlayer::SetVolume(int Value) {
    if (!FFPlayer || Value == FFPlayer->volume())
        return;
    FVolume = Value;
    FFPlayer->setVolume(Value);
    // A changed volume also unmutes; setting the current volume again returns earlier and leaves
    // mute as it was.
    SetMute(false);
}

void TMyFFPlayer::SetMute(bool Value) {
    if (!FFPlayer || Value == FFPlayer->mute())
        return;
    FMute = Value;
    FFPlayer->setMute(Value);
}

void TMyFFPlayer::TakeFrame(const platform::media::VideoFrameView &frame) {
    // B, G, R, A bytes are Format_RGB32 on this platform; copied, the view ends with the call.
    QImage picture(frame.data, frame.width, frame.height, frame.stride, QImage::Format_RGB32);
    {
        std::lock_guard lock(CurrentBitmapLock);
        CurrentBitmap = picture.copy();
    }
    // Widgets may be updated only from the interface thread, so the request is queued rather than
    // made from the presenting thread.
    QMetaObject::invokeMethod(
        this, [this] { UpdateScreenPosition(); }, Qt::QueuedConnection);
}

bool TMyFFPlayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FVideoPanel && event->type() == QEvent::Paint) {
        PaintPanel();
        // Returning true keeps the panel's own paint handler from running over the frame.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TMyFFPlayer::PaintPanel() {
    QPainter painter(FVideoPanel);
    const QRect area = FVideoPanel->rect();
    painter.fillRect(area, FVideoPanel->palette().window());
    const QImage frame = CurrentFrame();
    if (frame.isNull())
        return;
    // Fitted into the panel keeping the clip's proportions, centred.
    QSize size = frame.size().scaled(area.size(), Qt::KeepAspectRatio);
    FScreenFrameSize = {size.width(), size.height()};
    // QRect::center rounds down for even sizes, hence the + 1: a 480 wide picture in a 640 wide
    // panel starts at 319 - 240 + 1 = 80, leaving 80 on both sides.
    const QRect target(area.center().x() - size.width() / 2 + 1,
                       area.center().y() - size.height() / 2 + 1, size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}
