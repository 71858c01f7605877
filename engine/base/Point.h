#pragma once
// A point or size in whole pixels, shared by the show, the picture helpers and the text units.

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint &) const = default;
};
