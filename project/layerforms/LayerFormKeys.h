#pragma once
// Keys that several layer kinds write alike: the picture keys of every picture layer, the media
// paths the writers collect and the readers find again, and the checked readers of numbers.
//
// Threads: those of the slide writer and reader.

#include <cstdint>
#include <string>

#include "core/ProjectFile.h"
#include "project/SlideShowSettings.h" // the rows of collected media
#include "project/layerforms/LayerForm.h"

class TLayerImage;
struct TID;

// The path as the writer stores it: collected under a new name when the writer collects media.
std::string CollectedMediaPath(const std::string &Path, const TSlideWriteOptions &Options, int Row);
// The file a texture of the player's context was made from; empty for none.
std::string TextureSourceOf(const TID &Id);
// "Resources/" of the program folder, where shipped pictures are found again.
std::string ShippedResourcesFolder();

// A stored integer outside the int32 range reads as Fallback.
int32_t ReadInt32Key(TProjectFile &File, TElementDocXML *Element, const char *Name,
                     int32_t Fallback);
// A stored number that names no member (0..Last) reads as Current.
template <class Enum>
Enum ReadEnumKey(TProjectFile &File, TElementDocXML *Element, const char *Name, Enum Current,
                 int Last) {
    const int64_t value = File.ReadInteger(Element, Name, Current);
    return value < 0 || value > Last ? Current : static_cast<Enum>(value);
}
// Empty or only white space.
bool BlankText(const std::string &Text);

// The picture keys: the texture, background and mask sources, colour, reflection and group.
void WritePictureKeys(const TLayerWriting &Writing, const TLayerImage &Layer);
// WithSources false leaves the textures as they are.
void ReadPictureKeys(const TLayerReading &Reading, TLayerImage &Layer, bool WithSources);

// The functions of a kind whose picture keys are all it stores.
void WritePictureLayer(const TLayerWriting &Writing, const TLayer &Layer);
void ReadPictureLayer(const TLayerReading &Reading, TLayer &Layer);
void ReadPictureLayerKeepingSources(const TLayerReading &Reading, TLayer &Layer);
