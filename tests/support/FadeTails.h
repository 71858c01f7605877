#pragma once
// Pieces of tracks against the lengths of their fades, for the player and the video's mix: fades
// that fit the piece stay, longer ones together both become half the piece.

#include <algorithm>

struct TFadeTailCase {
    const char *name;
    int trackMs, showMs, fadeIn, fadeOut;
    int heardIn, heardOut; // the fades the piece is played with
    int pieceMs() const { return std::min(trackMs, showMs); }
    // The share of the track's level heard At ms into the piece.
    double heardShare(double At) const {
        const double rise = heardIn > 0 ? std::min(1.0, At / heardIn) : 1;
        const double fall = heardOut > 0 ? std::min(1.0, (pieceMs() - At) / heardOut) : 1;
        return std::max(0.0, rise * fall);
    }
};

inline const TFadeTailCase FadeTailCases[] = {
    {"both fit", 3000, 3000, 1000, 500, 1000, 500},
    {"exactly fit", 2000, 2000, 1000, 1000, 1000, 1000},
    {"longer than the track", 2500, 2500, 3000, 3000, 1250, 1250},
    {"fade-in alone too long", 1000, 1000, 1500, 0, 500, 500},
    {"cut by the show's end", 6000, 2500, 3000, 3000, 1250, 1250},
};

// Where each piece is measured, in shares of its length.
inline const double FadeTailSamples[] = {0.1, 0.25, 0.5, 0.75, 0.9};
