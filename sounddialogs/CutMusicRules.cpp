/*
 * Computes the silences around a cut voice track, the popup's position and the conversion between
 * times and their edit text. The functions are independent of each other and work on their
 * arguments alone.
 */
#include "sounddialogs/CutMusicRules.h"

#include "core/ZelUtils.h"

#include <algorithm>

TVoiceCutShift ShiftVoiceCut(const TVoiceCut &Cut) {
    // Cutting 500 ms off the front lengthens a silence of 1000 to 1500, so the kept sound stays in
    // place.
    int64_t silence = Cut.Silence + (Cut.NewBegin - Cut.OldBegin);
    TVoiceCutShift result;
    if (Cut.NextSilence) {
        int64_t next = *Cut.NextSilence - (Cut.NewEnd - Cut.OldEnd);
        // Sound moved before the show's hold on it is taken from the next track's silence.
        if (silence < 0)
            next += silence;
        // When the longer sound needs more than the next silence offers, the rest is taken from
        // the silence before it.
        if (next < 0)
            silence += next;
        result.NextSilence = std::max<int64_t>(next, 0);
    }
    result.Silence = std::max<int64_t>(silence, 0);
    return result;
}

QPoint CutPopupPlace(const TPopupAnchor &Anchor, QSize Form, QSize Screen) {
    QPoint place;
    if (Anchor.ItemBottomRight) {
        place = {Anchor.ItemBottomRight->x() - Form.width() + 2, Anchor.ItemBottomRight->y() - 12};
    } else if (Anchor.ControlBottomMiddle) {
        place = {std::min(Anchor.ControlBottomMiddle->x() - Form.width() + 52,
                          Screen.width() - Form.width()),
                 Anchor.ControlBottomMiddle->y() - 2};
    }
    place.setX(std::min(std::max(place.x(), 0), Screen.width() - Form.width()));
    place.setY(std::min(std::max(place.y(), 0), Screen.height() - Form.height()));
    // If the form is larger than the screen the limits above turn negative; 0 keeps its top-left
    // corner visible.
    return {std::max(place.x(), 0), std::max(place.y(), 0)};
}

QString CutTimeText(int64_t Ms) {
    return QString::fromStdString(MsToTimeStr(Ms, false, true, true)).rightJustified(8, ' ');
}

int64_t CutTimeOfText(const QString &Text) {
    if (Text.size() != 8)
        return 0;
    auto part = [&](int at, int limit) {
        bool ok = false;
        const int value = Text.mid(at, 2).trimmed().toInt(&ok);
        // An unreadable part counts as 0 and a large one is limited: " 0:75:05" reads as 59
        // minutes and 5 seconds, 3545000 ms.
        return ok ? std::min(std::max(value, 0), limit) : 0;
    };
    const int64_t hours = part(0, 99), minutes = part(3, 59), seconds = part(6, 59);
    return (hours * 3600 + minutes * 60 + seconds) * 1000;
}
