#pragma once
// The rules behind the music page, as plain functions of plain values: fitting the slide
// lengths to the music, per-slide volume ids, the default take name, the click zones of a track
// list and which commands are available (the cut dialog's own are in CutMusicRules.h).
//
// Threads: any; nothing here keeps state.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Slide lengths that spread the music over the slide cells, ms.
struct TSyncLengths {
    int Length = 0;     // the first cell; every later cell gets Length + Transition
    int Transition = 0; // every cell's transition
};
// MusicMs: the music list with its silences; Cells above 0.
TSyncLengths SyncMusicLengths(int64_t MusicMs, int Cells);

// 0..30 % -> 3 (minimum), 31..74 % -> 2 (middle), 75..100 % -> 1 (maximum), else -1.
int VolumeIdOf(int Volume);
// The volume a menu id sets: 50 for 2, 10 for 3, 100 otherwise.
int VolumeOfId(int VolumeID);
// The per-slide volumes of one selected slide.
struct TSlideVolumes {
    int Music = 100;
    int Records = 100;
    bool MusicMute = false;
    bool RecordsMute = false;
};
// The id all selected slides share, or -1 (none selected, a mute, ids that differ). Without
// music only the voice volume counts, without voice only the music volume.
int VolumeSlideId(const std::vector<TSlideVolumes> &Selected, bool HasMusic, bool HasRecords);

// "Запись" + the first n in 1..999 not used by a voice file's name (no folder, no extension,
// any case); 999 when all are taken.
std::string DefaultTakeName(const std::vector<std::string> &VoiceFiles);

// What a click at x in a track list row does.
enum class TAudioListZone { None, Play, Cut };
TAudioListZone AudioListZoneAt(int X, int ListWidth);

// Enabled and visible states of one lane's buttons.
struct TLaneButtons {
    bool AddBigVisible = false;
    bool Delete = false;
    bool MoveUp = false;   // to the begin / one up
    bool MoveDown = false; // to the end / one down
    bool Clear = false;
    bool operator==(const TLaneButtons &) const = default;
};
TLaneButtons LaneButtonsOf(int Count, int Selected);
// The sync button: music present and slide cells to fit; the fades button: either lane used.
bool SyncEnabled(int MusicCount, int Cells);
bool FadersEnabled(int MusicCount, int RecordsCount);

// The track popup menu for one lane.
struct TTrackMenuState {
    bool MusicItemsVisible = false;  // add music, music collection
    bool RecordItemsVisible = false; // record, voice from a file
    bool Clear = false;
    bool TrackItems = false; // cut, delete, copy, replace
    bool Move1 = false, Move2 = false;
    QString ClearCaption;
    bool operator==(const TTrackMenuState &) const = default;
};
TTrackMenuState TrackMenuStateOf(bool ForMusic, int Count, int Selected);

// The time label of a lane: "Общая длительность музыки: 0:03:25".
QString LaneTimeLabel(bool IsMusic, int64_t Ms);
