#pragma once
// The pictures of the slide editor's top bar, drawn in code: they stand alone when the bar is too
// narrow for the captions.
//
// User-interface thread only.

#include <QIcon>
#include <QImage>

namespace EditorPictures {

QIcon CameraMode(); // a film camera: switches to camera mode
QIcon LayersMode(); // stacked sheets: back to the layers
QIcon AddLayer();   // a sheet with a plus
QIcon SnowMode();   // a snowflake: the slide's effects
// The marker of a key frame on the strip: a tab with a point up to the track, room for its number.
QImage KeyFrameMarker();

} // namespace EditorPictures
