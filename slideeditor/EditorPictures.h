#pragma once
// The pictures of the slide editor's top bar, drawn in code: they stand alone when the bar is too
// narrow for the captions.
//
// User-interface thread only.

#include <QIcon>

namespace EditorPictures {

QIcon CameraMode(); // a film camera: switches to camera mode
QIcon LayersMode(); // stacked sheets: back to the layers
QIcon AddLayer();   // a sheet with a plus
QIcon SnowMode();   // a snowflake: the slide's effects

} // namespace EditorPictures
