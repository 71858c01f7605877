#pragma once
// The XML form of one slide: the writer and the reader of the slide's own keys and of the frame
// around each layer (the keys every layer has, its key frames, the order of the layers) with the
// fix-ups of older files, the transition parameters a slide takes from its kind, and the colour
// packers. What each layer kind stores is its own form (project/layerforms/).
//
// Threads: user-interface thread (or the video maker's), inside the show lock the caller holds.

#include "engine/base/Vectors.h"
#include "project/MediaCollection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TLayer;
class TSlide;
class TSlideContainer;
class TProjectFile;
class TElementDocXML;

// The options of the writers; the callers' combinations are listed with the project writer.
struct TSlideWriteOptions {
    int Gpu = 0;               // the context whose transition renderer holds the masks
    bool TemplateMode = false; // photos become placeholder pictures in groups
    bool WithPreview = false;  // the slide's preview is embedded as a PNG
    TMediaList *CollectedNames = nullptr;
    TMediaList *SourcePaths = nullptr;
    bool GroupByType = false;
    bool EmbedFiles = false; // a photo's crop file goes in as a file, not as a path
};

void SaveSlideToXML(TSlide *Slide, TProjectFile *ProjectFile, TElementDocXML *Element,
                    const TSlideWriteOptions &Options);

struct TSlideReadOptions {
    int Index = -1;               // the slide's index in the container; -1 outside the show
    bool KeepBlurBorders = false; // nested-slide layers keep their stored blur mode
    bool ForceCropUpdate = false; // photos make their crop pictures again
    bool PlaceholderMode = false;
    std::string BaseFolder; // the document's folder, with a trailing "/"
    bool ReadPreview = false;
    bool InsideTransitionSlide = false; // a transition slide holds no transition slide
    // Asked now and then while a slide is read; true stops reading its layers.
    std::function<bool()> Cancelled;
};

// Adds the stored layers to Slide. Errors other than unknown classes and missing elements
// propagate (std::exception).
void LoadSlideFromXML(TSlideContainer *Container, TSlide *Slide, TElementDocXML *Element,
                      TProjectFile *ProjectFile, const TSlideReadOptions &Options);

// Reads a stored slide into an existing one: its id from "Id", layers reused by id and class,
// textures rebuilt only where their sources changed, layers not stored deleted, stored layers of
// a class no form reads skipped. The transition part and the preview are read only
// WithTransition. Errors propagate; the layers stay sorted.
void RestoreSlideFromXML(TSlideContainer *Container, TSlide *Slide, TElementDocXML *Element,
                         TProjectFile *ProjectFile, const TSlideReadOptions &Options,
                         bool WithTransition);

// Equal names, texts and children in order; an element holding only "BeginPos" (an embedded
// stream) equals anything; both missing are equal, one missing is not.
bool EqualElementsXML(const TElementDocXML *A, const TElementDocXML *B);

// How the template mode sees a layer: the photo it shows, or nothing for other layers.
std::optional<TTemplatePhoto> TemplatePhotoOfLayer(const TLayer &Layer);

// The class of a stored "Class" text (exact), or nullptr.
std::unique_ptr<TLayer> CreateLayerByClassName(const std::string &ClassName);
// The "Class" text of a layer; empty for a kind no document names.
std::string LayerClassName(const TLayer &Layer);

void ApplyTransitionGeometryParams(TSlide *Slide);
// The source file of the slide's gradient mask as render context Gpu holds it; empty without one.
std::string GradientMaskSource(TSlide &Slide, int Gpu);

// Each channel 0..1 times 255, rounded half to even and clamped to 0..255; x (or R) in the low
// byte.
int32_t Vector3ToColor(const TVector3 &Value);
TVector3 ColorToVector3(int64_t Color);
int32_t RGBFloatsToColor(double R, double G, double B);
// A in the top byte, then R, G, B.
uint32_t FloatsToColor32(double R, double G, double B, double A);
