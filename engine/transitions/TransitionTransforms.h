#pragma once
// Pure arithmetic of the transitions that move live slides: the 4x4 matrices of squeeze, push,
// drum, flip and circular move, the progress of a frame and the blur render scale. Nothing here
// touches OpenGL, so every value can be checked on its own.

#include <array>
#include <optional>

#include "engine/transitions/TransitionKinds.h"
#include "engine/base/Vectors.h"

// Column-major, as OpenGL loads and returns matrices.
using TMatrix4 = std::array<double, 16>;

TMatrix4 identityMatrix();
TMatrix4 translationMatrix(double x, double y, double z);
TMatrix4 scalingMatrix(double x, double y, double z);
// A turn by angleDegrees about the axis (x, y, z), as glRotate makes it.
TMatrix4 rotationMatrix(double angleDegrees, double x, double y, double z);
// a * b: b applies to a point first.
TMatrix4 multiply(const TMatrix4 &a, const TMatrix4 &b);
// The point through the matrix, divided by w.
TVector3 transformPoint(const TMatrix4 &m, const TVector3 &p);

// The screen area on the layer plane, in world coordinates.
struct TTransitionArea {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double centerX = 0, centerY = 0, centerZ = -5;

    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

// Sizes of the 3D kinds.
struct TTransition3DSizes {
    double drumAngle = 35;   // degrees
    double drumRadius = 15;  // left and right drums
    double drumRadiusY = 15; // up and down drums
    double drumRadiusZ = 2;  // how far left and right drums sink back at mid-transition
    double moveRadius = 10;  // left and right circular moves
    double moveRadiusY = 10; // up and down circular moves
};

// The vertical radii follow the screen's aspect; a zero width leaves the horizontal radius.
double verticalRadius(double radius, int screenWidth, int screenHeight);

// Where the two slides go in one frame: each drawn (or not) under its matrix.
struct TTransitionPose {
    bool drawOutgoing = true;
    bool drawIncoming = true;
    bool incomingFirst = false;
    TMatrix4 outgoing = identityMatrix();
    TMatrix4 incoming = identityMatrix();
};

// The pose of a moving kind (squeeze, push, drum, flip, circular move) at eased progress p.
// Other drawings give the identity pose.
TTransitionPose transitionPose(TTransitionDrawing drawing, TTransitionDirection direction, double p,
                               const TTransitionArea &area, const TTransition3DSizes &sizes);

// Raw progress 0..1 of a transition of length A at the end of a slide of length L at time t
// inside it; none while the slide is still shown without a transition (t <= L - A).
std::optional<double> transitionRawProgress(double t, double L, double A);

// One half of a background variant: the progress inside the half, and which half it is.
struct TBackgroundHalf {
    double progress;
    bool toBackground; // first half: outgoing slide to background; else background to incoming
};
TBackgroundHalf backgroundHalf(double p);

// The scale of the blur kind's render size: 1 down to 0.1 over the first half, back to 1 over the
// second.
double blurRenderScale(double p);
