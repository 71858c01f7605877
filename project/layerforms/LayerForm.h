#pragma once
// The file form of the layer kinds: one row per class name a document stores, each with the
// writer and reader of what that kind puts into its layer element after the keys every layer
// has. The slide's writer and reader keep the frame around it (the common keys, the key frames,
// the order of the layers) and find a kind here by its stored class name or by its type, as a
// source kind's table of functions stands for it.
//
// Threads: those of the slide writer and reader, inside the show lock the caller holds.

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "project/MediaCollection.h"

class TElementDocXML;
class TLayer;
class TProjectFile;
class TSlideContainer;
struct TSlideReadOptions;
struct TSlideWriteOptions;

// What a kind's writer is given.
struct TLayerWriting {
    TProjectFile &File;
    TElementDocXML *Element; // the layer's element
    const TSlideWriteOptions &Options;
    const TSaveAsTemplateInfo *TemplateInfo; // the layer's entry in template mode, or nullptr
};

// What a kind's reader is given.
struct TLayerReading {
    TProjectFile &File;
    TElementDocXML *Element; // the layer's element
    TSlideContainer *Show;
    const TSlideReadOptions &Options;
    int Version;       // the slide's "Ver": 1 for the oldest files
    int &GroupCounter; // the next placeholder group a template photo gets; 0 gives none
};

struct TLayerForm {
    const char *ClassName;                // the stored "Class"
    const char *OlderClassName = nullptr; // read as this kind too, never written
    std::type_index Type;
    std::unique_ptr<TLayer> (*Make)() = nullptr;
    // The keys after the common ones: the picture keys and the kind's own data.
    void (*Write)(const TLayerWriting &, const TLayer &) = nullptr;
    void (*Read)(const TLayerReading &, TLayer &) = nullptr;

    // The rest may be left empty: nothing to do for the kind.
    // A restore whose stored sources equal the layer's own reads only these keys, keeping its
    // textures.
    void (*ReadKeepingSources)(const TLayerReading &, TLayer &) = nullptr;
    // Run after a load read the layer's key frames, for what needs them: fix-ups of older files,
    // textures drawn from a text. False drops the layer (a text with nothing to show).
    bool (*Loaded)(const TLayerReading &, TLayer &) = nullptr;
    // Run after a restore read new sources into the layer: what its reader left to build.
    void (*Restored)(TSlideContainer *Show, TLayer &) = nullptr;
    // The photo the template mode sees in the layer.
    std::optional<TTemplatePhoto> (*TemplatePhoto)(const TLayer &) = nullptr;
};

template <class Kind> std::unique_ptr<TLayer> MakeLayer() { return std::make_unique<Kind>(); }

// Every row, and the row of a stored class name (exact) or of a layer's type; nullptr for none
// (the player's frame has no row: no document holds it).
const std::vector<TLayerForm> &LayerForms();
const TLayerForm *LayerFormOfClass(const std::string &ClassName);
const TLayerForm *LayerFormOf(const TLayer &Layer);
// The kinds that live only while the program runs (the player's frame, added again when it
// draws; the transitions' backdrop, made from the show's settings): no document holds them and the writer leaves them out. Any other layer without a row
// cannot be written, and the writer refuses it rather than lose it.
bool LayerNeverStored(const TLayer &Layer);

// The families of kinds, each in its own file.
std::vector<TLayerForm> PictureLayerForms();  // photos, clip art, clips, nested slides, light
std::vector<TLayerForm> FillLayerForms();     // backgrounds and shapes filled by a fill key
std::vector<TLayerForm> TextLayerForms();     // flat, 3D and animated texts
std::vector<TLayerForm> ParticleLayerForms(); // snow and particles
