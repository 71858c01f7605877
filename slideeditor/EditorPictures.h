#pragma once
// The pictures of the slide editor's top bar, drawn in code: they stand alone when the bar is too
// narrow for the captions; and the kind pictures of the layer list's rows.
//
// User-interface thread only.

#include <QIcon>
#include <QImage>

namespace EditorPictures {

QIcon CameraMode(); // a film camera: switches to camera mode
QIcon LayersMode(); // stacked sheets: back to the layers
QIcon AddLayer();   // a sheet with a plus
QIcon SnowMode();   // a snowflake: the slide's effects
// A 16-pixel pencil: the selected layer row's rename place.
QIcon RenameLayer();
// The marker of a key frame on the strip: a tab with a point up to the track, room for its number.
QImage KeyFrameMarker();
// The 16-pixel picture of a layer kind by the layer's icon index (9 photo, 10 text, 11 shape,
// 12 clipart, 23 snow, 24 glow, 32 video, 33 animated text, 37 GIF, 38 and 39 nested slides,
// 40 light leaks); the photo's for any other index.
QIcon LayerKind(int Icon);
// The nested-slide panel's picture of the slide a layer shows: a 160 by 90 screen holding the
// slide's number, 1 (the slide the transition leaves) on blue, 2 (the next one) on amber.
QImage NestedSlide(int Number);

} // namespace EditorPictures
