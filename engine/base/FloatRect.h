#pragma once
// Single-precision rectangle and point, used for frame rectangles as fractions of the screen.

struct TFloatRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TFloatPoint {
    float X = 0, Y = 0;
};
