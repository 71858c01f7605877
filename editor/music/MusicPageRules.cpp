/*
 * Holds the decisions of the music page as functions whose result depends only on their arguments.
 * Slide timing, volume ids, take names, click zones and command states are each worked out here
 * from plain numbers and strings. The popup menu's state is derived from the button state of the
 * same lane, so both enable their commands by one rule.
 */
#include "editor/music/MusicPageRules.h"

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"

#include <QStringList>

#include <algorithm>
#include <set>

TSyncLengths SyncMusicLengths(int64_t MusicMs, int Cells) {
    TSyncLengths result;
    // Returns zero lengths and keeps the division below from dividing by zero.
    if (Cells <= 0)
        return result;
    const int length = Round(static_cast<double>(MusicMs) / Cells);
    result.Length = length;
    // The transition is a fifth of the length: 100000 ms over 10 cells gives 10000 and 2000.
    result.Transition = Round(length * 0.2);
    // Transitions shorter than 300 ms look like a cut; short slides give the time.
    if (result.Transition < 300 && length >= 600) {
        // For 10000 ms over 10 cells the length is 1000 and the transition 200, which becomes 300
        // with a length of 700. The lower limit of 600 keeps the remaining length at 300 or more.
        result.Transition = 300;
        result.Length = length - 300;
    }
    return result;
}

int VolumeIdOf(int Volume) {
    if (Volume < 0 || Volume > 100)
        return -1;
    if (Volume <= 30)
        return 3;
    if (Volume <= 74)
        return 2;
    return 1;
}

// Each value lies inside the range that VolumeIdOf maps back to the same id: 100 to 1, 50 to 2 and
// 10 to 3.
int VolumeOfId(int VolumeID) {
    switch (VolumeID) {
    case 2:
        return 50;
    case 3:
        return 10;
    default:
        return 100;
    }
}

int VolumeSlideId(const std::vector<TSlideVolumes> &Selected, bool HasMusic, bool HasRecords) {
    int shared = -1;
    for (size_t i = 0; i < Selected.size(); ++i) {
        const TSlideVolumes &s = Selected[i];
        // A mute on either side ends the search, even if the project has no tracks of that kind.
        if (s.MusicMute || s.RecordsMute)
            return -1;
        const int music = VolumeIdOf(s.Music);
        const int records = VolumeIdOf(s.Records);
        int id = music;
        if (!HasMusic)
            id = records;
        else if (HasRecords && music != records)
            return -1;
        // The first slide has nothing to compare with, as shared still holds -1. Slides with music
        // volumes 80 and 100 agree on id 1; 80 and 50 do not.
        if (id == -1 || (i > 0 && id != shared))
            return -1;
        shared = id;
    }
    return shared;
}

std::string DefaultTakeName(const std::vector<std::string> &VoiceFiles) {
    const QString base = QStringLiteral("Запись");
    std::set<QString> taken;
    for (const std::string &file : VoiceFiles)
        taken.insert(QString::fromStdString(ExtractFileNameNoExt(file)).toLower());
    int n = 1;
    // Both sides are lower-cased, so a file named "запись1" also blocks the number 1. The loop
    // stops at 999 without testing it.
    while (n < 999 && taken.count((base + QString::number(n)).toLower()))
        ++n;
    return (base + QString::number(n)).toStdString();
}

TAudioListZone AudioListZoneAt(int X, int ListWidth) {
    // Cut is tested first and wins where the zones overlap, in lists narrower than 118. At width
    // 300, x up to 34 is Play, 35 to 216 None and from 217 Cut.
    if (X > ListWidth - 84)
        return TAudioListZone::Cut;
    if (X < 35)
        return TAudioListZone::Play;
    return TAudioListZone::None;
}

TLaneButtons LaneButtonsOf(int Count, int Selected) {
    const bool selected = Selected >= 0 && Selected < Count;
    // The values are matched to TLaneButtons by position, so reordering its fields changes their
    // meaning. Three tracks with the first selected allow delete, move down and clear.
    return {Count == 0, selected, selected && Selected > 0,
            selected && Selected<Count - 1, Count> 0};
}

bool SyncEnabled(int MusicCount, int Cells) { return MusicCount > 0 && Cells > 0; }

bool FadersEnabled(int MusicCount, int RecordsCount) { return MusicCount > 0 || RecordsCount > 0; }

TTrackMenuState TrackMenuStateOf(bool ForMusic, int Count, int Selected) {
    const TLaneButtons buttons = LaneButtonsOf(Count, Selected);
    TTrackMenuState state;
    state.MusicItemsVisible = ForMusic;
    state.RecordItemsVisible = !ForMusic;
    state.Clear = buttons.Clear;
    state.TrackItems = buttons.Delete;
    state.Move1 = buttons.MoveUp;
    state.Move2 = buttons.MoveDown;
    state.ClearCaption =
        ForMusic ? QStringLiteral("Очистить всю музыку") : QStringLiteral("Очистить комментарии");
    return state;
}

QString LaneTimeLabel(bool IsMusic, int64_t Ms) {
    const QString title = IsMusic ? QStringLiteral("Общая длительность музыки")
                                  : QStringLiteral("Общая длительность комментариев");
    return title + ": " + QString::fromStdString(MsToTimeStr(Ms, false, true, true));
}
