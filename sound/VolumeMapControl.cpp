/*
 * Keeps the envelope's points and finds a volume by interpolating between the two points around a
 * time. A lookup starts at the point the last one hit, so growing times need no search from the
 * front.
 */
#include "sound/VolumeMapControl.h"

#include <algorithm>
#include <cmath>

void TVolumeMapControl::Clear() {
    FPoints.clear();
    FIDCounter = 0;
    ResetLastBufferParams();
}

int TVolumeMapControl::AddPoint(const TVolumePoint &Point) {
    if (Point.Time < 0)
        return -1;
    TVolumePoint copy = Point;
    copy.ID = ++FIDCounter;
    FPoints.push_back(copy);
    return GetCount() - 1;
}

bool TVolumeMapControl::DelPoint(int32_t ID) {
    if (ID < 0)
        return false;
    const auto found =
        std::find_if(FPoints.begin(), FPoints.end(), [&](const auto &p) { return p.ID == ID; });
    if (found == FPoints.end())
        return false;
    FPoints.erase(found);
    // The remembered index may point at another point after the removal, so it is dropped.
    ResetLastBufferParams();
    return true;
}

int TVolumeMapControl::FindPointFrom(int start, int64_t Time) const {
    for (int i = start; i < GetCount(); ++i)
        if (FPoints[i].Time >= Time)
            return i;
    return -1;
}

int32_t TVolumeMapControl::GetVolume(int64_t Time) {
    if (FPoints.empty())
        return 100;
    // The search does not step back from the remembered point, so a jump to an earlier time needs
    // ResetLastBufferParams first.
    const int start = std::clamp(FLastPoint, 0, GetCount() - 1);
    int i = FindPointFrom(start, Time);
    if (i < 0 && start > 0)
        i = FindPointFrom(0, Time);
    if (i < 0)
        return 100;
    FLastPoint = i;
    const TVolumePoint &to = FPoints[i];
    const TVolumePoint from = i > 0 ? FPoints[i - 1] : TVolumePoint{0, 0, 100};
    // Points at one time (or a point at time 0) give the point's own volume.
    if (to.Time == from.Time)
        return to.Volume;
    const double share =
        static_cast<double>(Time - from.Time) / static_cast<double>(to.Time - from.Time);
    // Between 100 % at 1000 ms and 50 % at 2000 ms, the time 1500 gives 75 %.
    return static_cast<int32_t>(std::nearbyint(share * (to.Volume - from.Volume) + from.Volume));
}
