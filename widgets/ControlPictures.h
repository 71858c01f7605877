#pragma once
// The pictures the bitmap-drawn controls show by default, drawn here in code so that every
// picture the programs ship is made by this project.

#include <QColor>
#include <QImage>

namespace ControlPictures {

// What a round player button shows on its face.
enum class TPlayerGlyph { Play, Pause, Stop, Sound, SoundOff, CutBegin, CutEnd };
// A round 32 x 32 button face with its glyph: look 0 normal, 1 hover, 2 pressed.
QImage PlayerButton(int look, TPlayerGlyph glyph);
// A round button face with a play triangle (pause bars when paused): normal, hover, pressed look.
QImage PlayButton(int look, bool paused);
QImage PositionThumb();             // 15 x 15
QImage CutHandle(bool left);        // 16 x 16
QImage ScrollTrackPiece(int width); // 14 high
QImage ScrollThumbPiece(int width, int look);
QImage PanelPiece(int width, int height, bool edge);
QImage KnobBackground();                          // 62 x 62
QImage KnobPointer();                             // 62 x 62
QImage ChannelGradient(QColor channel = Qt::red); // 80 x 3, black to the channel

} // namespace ControlPictures
