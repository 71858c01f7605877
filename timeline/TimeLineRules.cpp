/*
 * Computes where dragged cells and tracks land, how fast a drag scrolls, and which zoom steps,
 * ruler marks and lengths apply. The list functions change the model they are given; the others
 * only return a value. For tracks, SilenceDuration is the gap before the sound and KeptLength the
 * length that sounds, so a start time is the sum of both over all earlier tracks plus the track's
 * own silence.
 */
#include "TimeLineRules.h"

#include "engine/base/Numbers.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace {

int SelectedCount(const TFrameList &list) {
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += list.GetItem(i)->Select() ? 1 : 0;
    return n;
}

} // namespace

// Gathers the selected cells against the grabbed one, then shifts the whole run. In A B C D E with
// B and E selected, moving 1 to 4 first gives A B E C D, then A C D B E.
void MoveSelectionInList(TFrameList &list, int oldIndex, int newIndex) {
    const int count = list.Count();
    const int selected = SelectedCount(list);
    if (selected == 1) {
        list.MoveFrame(oldIndex, newIndex);
        return;
    }
    if (selected == count || oldIndex < 0 || oldIndex >= count)
        return;
    // Close the selected cells up around the grabbed one.
    int target = oldIndex - 1;
    // Walking outwards from the grabbed cell keeps the run's order: each move shifts only cells
    // already passed, so the next i is still valid.
    for (int i = oldIndex - 1; i >= 0; --i)
        if (list.GetItem(i)->Select())
            list.MoveFrame(i, target--);
    const int first = target + 1;
    target = oldIndex + 1;
    for (int i = oldIndex + 1; i < count; ++i)
        if (list.GetItem(i)->Select())
            list.MoveFrame(i, target++);
    const int last = target - 1;
    // A target inside first..last leaves the gathered run where it is; to the left the run starts
    // at newIndex, to the right it ends there.
    if (newIndex < first) {
        target = std::max(0, newIndex);
        for (int i = 0; i < count; ++i)
            if (list.GetItem(i)->Select())
                list.MoveFrame(i, target++);
    } else if (newIndex > last) {
        target = std::min(count - 1, newIndex);
        for (int i = count - 1; i >= 0; --i)
            if (list.GetItem(i)->Select())
                list.MoveFrame(i, target--);
    }
}

void DropTrackOnTrack(TTrackList &list, int p, int t, bool rightOfMiddle) {
    if (p < 0 || p >= list.Count() || t < 0 || t >= list.Count() || p == t)
        return;
    // Held by pointer, as taking out p shifts the indexes behind it.
    TMusicTrack *target = list.GetItem(t);
    auto dropped = list.TakeTrack(p);
    const int64_t d = dropped->KeptLength();
    // The track that followed the dropped one keeps its place.
    if (TMusicTrack *successor = list.GetItem(p))
        successor->SilenceDuration += dropped->SilenceDuration + d;
    const int at = list.IndexOf(target) + (rightOfMiddle ? 1 : 0);
    TMusicTrack *follower = list.GetItem(at);
    if (rightOfMiddle) {
        dropped->SilenceDuration = 0;
        if (follower != nullptr)
            follower->SilenceDuration = std::max<int64_t>(0, follower->SilenceDuration - d);
    } else {
        // follower is the target here. With 5000 ms of silence and d = 3000 the dropped track gets
        // 2000 and the target still starts at the same time; with less silence than d it is pushed
        // back.
        dropped->SilenceDuration = std::max<int64_t>(0, follower->SilenceDuration - d);
        follower->SilenceDuration = 0;
    }
    TMusicTrack *moved = dropped.get();
    list.InsertTrack(at, std::move(dropped));
    if (moved->Select())
        list.SetLastSelectIndex(list.IndexOf(moved));
}

void DropTrackAtTime(TTrackList &list, int p, int64_t startTime, int64_t pointerTime) {
    if (p < 0 || p >= list.Count())
        return;
    auto dropped = list.TakeTrack(p);
    const int64_t d = dropped->KeptLength();
    if (TMusicTrack *successor = list.GetItem(p))
        successor->SilenceDuration += dropped->SilenceDuration + d;
    int64_t sum = 0;
    int at = 0;
    // Stops at the first track whose sound starts at or after the pointer, so a pointer within a
    // sound places the dropped track behind it.
    for (; at < list.Count(); ++at) {
        const TMusicTrack *track = list.GetItem(at);
        if (sum + track->SilenceDuration >= pointerTime)
            break;
        sum += track->SilenceDuration + track->KeptLength();
    }
    // With sum 4000, startTime 6000, d 3000 and 10000 of silence before next, dropped gets 2000
    // and next keeps 5000, so next still starts at 14000.
    dropped->SilenceDuration = std::max<int64_t>(0, startTime - sum);
    if (TMusicTrack *next = list.GetItem(at))
        next->SilenceDuration =
            std::max<int64_t>(0, next->SilenceDuration - dropped->SilenceDuration - d);
    TMusicTrack *moved = dropped.get();
    list.InsertTrack(at, std::move(dropped));
    if (moved->Select())
        list.SetLastSelectIndex(list.IndexOf(moved));
}

// The left bands are tested first and win in a narrow control. With width 400 and smallChange 10,
// x = 16 gives -20 and x = 360 gives 5.
int AutoScrollDelta(int x, int width, int smallChange) {
    const int sc = smallChange;
    if (x <= 0)
        return -3 * sc;
    if (x <= 16)
        return -2 * sc;
    if (x <= 32)
        return -sc;
    if (x <= 48)
        return -sc / 2;
    if (x >= width)
        return 3 * sc;
    if (x >= width - 16)
        return 2 * sc;
    if (x >= width - 32)
        return sc;
    if (x >= width - 48)
        return sc / 2;
    return 0;
}

const std::array<float, 60> TimeLineScales = {
    0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f,  0.12f, 0.15f, 0.18f, 0.2f,  0.25f, 0.3f,
    0.35f, 0.4f,  0.45f, 0.5f,  0.6f,  0.7f,  0.8f,  0.9f,  1.0f,  1.1f,  1.2f,  1.3f,
    1.4f,  1.5f,  1.6f,  1.75f, 1.9f,  2.0f,  2.2f,  2.4f,  2.6f,  2.8f,  3.0f,  3.2f,
    3.5f,  3.8f,  4.0f,  4.3f,  4.6f,  5.0f,  5.5f,  6.0f,  6.5f,  7.0f,  7.5f,  8.0f,
    8.6f,  9.5f,  11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f};

// The strict comparison also serves scales between two steps: 0.55 goes up to 0.6, and
// NextScaleDown takes it to 0.5.
float NextScaleUp(float scale) {
    for (float step : TimeLineScales)
        if (step > scale)
            return step;
    return scale;
}

float NextScaleDown(float scale) {
    for (auto it = TimeLineScales.rbegin(); it != TimeLineScales.rend(); ++it)
        if (*it < scale)
            return *it;
    return scale;
}

float ClampScale(float scale) {
    if (!(scale > 0.05f)) // NaN too
        return 0.05f;
    return std::min(scale, 20.0f);
}

// Scale 1 gives k = 32: a label every 5 s, middle ticks 1 s apart and small ones 200 ms apart.
TRulerRange RulerRangeFor(float scale) {
    const int k = Round(scale * 32.0);
    if (k <= 3)
        return {30000, 5, 2};
    if (k <= 5)
        return {30000, 5, 4};
    if (k <= 13)
        return {15000, 4, 2};
    if (k <= 24)
        return {10000, 9, 2};
    if (k <= 50)
        return {5000, 4, 4};
    if (k <= 206)
        return {1000, 1, 4};
    if (k <= 400)
        return {500, 0, 4};
    return {250, 0, 4};
}

QString RulerLabel(int64_t ms, int rangeInMs) {
    const int64_t seconds = ms / 1000;
    // Minutes wrap at 60 and the hours go in front: 3725000 ms gives 1:02:05.
    QString text = QStringLiteral("%1:%2")
                       .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                       .arg(seconds % 60, 2, 10, QChar('0'));
    if (ms >= 3600000)
        text = QString::number(seconds / 3600) + ':' + text;
    if (rangeInMs < 1000)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QChar('0'));
    return text;
}

// Clamped in 64 bits before the cast, so a huge typed value becomes INT_MAX instead of wrapping; a
// minimum of zero still yields at least 1.
int StoredLength(int64_t typed, int64_t minimum) {
    return static_cast<int>(std::clamp<int64_t>(typed, std::max<int64_t>(minimum, 1), INT_MAX));
}

QRect SlideEditorRect(QRect label, int textButtonRight, int starButtonLeft, int optimalWidth,
                      int editorHeight) {
    // For a label from 60 to 100 with textButtonRight 50 and starButtonLeft 20, the widths 45 and
    // 50 both fall short, so left ends at 20.
    int left = label.left();
    const int right = label.left() + label.width();
    if (right - left < 52)
        left = textButtonRight + (left - textButtonRight) / 2;
    if (right - left < 52)
        left = textButtonRight;
    if (right - left < 52)
        left = starButtonLeft;
    const int width = std::max(optimalWidth, right - left);
    const int bottom = label.top() + label.height();
    return QRect(right - width + 4, bottom - editorHeight, width, editorHeight);
}

QRect EffectEditorRect(QRect label, int optimalWidth, int editorHeight) {
    const int right = label.left() + label.width();
    const int width = std::max(optimalWidth, label.width());
    const int bottom = label.top() + label.height();
    return QRect(right - width, bottom - editorHeight, width, editorHeight);
}

// 2500 gives 2.5 and 2350 gives 2.35.
QString SecondsText(int ms) { return QString::number(ms / 1000.0, 'f', ms % 100 != 0 ? 2 : 1); }

QString SlideSecondsText(int ms) { return QString::number(ms / 1000.0, 'f', 2); }
