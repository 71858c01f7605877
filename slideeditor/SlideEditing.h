#pragma once
// The slide editor's changes to the edited slide that need no window: key frames added, deleted
// and nudged, easing, duplicating and pasting layers, alignment and the camera mode. The window
// records the undo step first and calls these inside the show lock.
//
// Threads: user-interface thread, inside the show lock.

#include "engine/base/OrvEasing.h"
#include "engine/base/Vectors.h"

#include <string>

class TLayer;
class TSlide;

// Adds a key frame to Layer after its selected one (or at BarFraction without one) by the timing
// rules, gives it key frame 0's picture and selects it. Returns its time.
double AddKeyFrameToLayer(TLayer &Layer, double DefaultSecondPercent, double BarFraction);
// Deletes key frame Index unless it is the first or the only one; true when deleted.
bool DeleteKeyFrameOfLayer(TLayer &Layer, int Index);
// The arrow keys: the selected key frame moves by 0.05 per step in X and Y. False, changing
// nothing, for backgrounds, frames and layers without a selected key frame.
bool NudgeSelectedKeyFrame(TLayer &Layer, int StepsX, int StepsY);
// The easing of the layer's key frames and of every animated value.
void SetLayerEasing(TLayer &Layer, TOrvEasingMode Mode);

// A copy of Layer on top of Slide, its first key frame shifted right and down, selected.
TLayer *DuplicateLayer(TSlide &Slide, const TLayer &Layer);
// A copy of the clipboard's layer on top of Slide with an id of its own, selected. The copy
// takes its textures again by source (SourceFile: the file behind a clip, video or GIF), since
// the clipboard outlives the editor whose textures it was copied from.
TLayer *PasteLayer(TSlide &Slide, const TLayer &Clipboard, const std::string &SourceFile = {});

// Moves the layer's selected key frame by an alignment item (tag 0..6) inside ScreenBox.
// False without a selected key frame.
bool AlignLayer(TLayer &Layer, int Tag, const TAABB2 &ScreenBox);

// Camera mode: the slide's camera layer (made with Easing when missing) becomes the selected
// layer. View is the preview's letterboxed view and window, in pixels.
struct TPreviewView {
    int X = 0, Y = 0, Width = 0, Height = 0, WindowWidth = 0, WindowHeight = 0;
};
void EnterCameraMode(TSlide &Slide, TOrvEasingMode Easing, const TPreviewView &View);
void LeaveCameraMode(TSlide &Slide);
