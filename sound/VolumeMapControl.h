#pragma once
// The volume envelope over show time: points of (time in ms, volume in percent), linear between
// neighbours, a ramp from 100 % at time 0 to the first point, and 100 % after the last point.
// Used by one thread at a time.

#include <cstdint>
#include <vector>

struct TVolumePoint {
    int32_t ID = 0;
    int64_t Time = 0;   // show time, ms
    int32_t Volume = 0; // percent
};
using TVolumePoints = std::vector<TVolumePoint>;

class TVolumeMapControl {
public:
    void Clear();
    // Appends a copy with the next ID; the index, or -1 (nothing added) for a negative time.
    // Callers add points in ascending time.
    int AddPoint(const TVolumePoint &Point);
    // False for a negative ID or one that no point has.
    bool DelPoint(int32_t ID);
    int GetCount() const { return static_cast<int>(FPoints.size()); }
    const TVolumePoints &Points() const { return FPoints; }
    // Forgets where the last lookup ended; owners call it when playback restarts.
    void ResetLastBufferParams() { FLastPoint = -1; }
    // The volume in percent at a show time; lookups are quickest with growing times.
    int32_t GetVolume(int64_t Time);

private:
    int FindPointFrom(int start, int64_t Time) const;

    int32_t FIDCounter = 0;
    TVolumePoints FPoints;
    int FLastPoint = -1; // the point the last lookup hit
};
