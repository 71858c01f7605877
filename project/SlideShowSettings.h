#pragma once
// The per-project settings that are not slides or tracks: the defaults new slides and layers
// take, the background behind transitions, the logo overlay and the two show-template flags; with
// them the resource folder table that the media collection consults.

#include "engine/base/OrvEasing.h"
#include "layers/BackgroundData.h"
#include "project/MediaCollection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;
class TSlideContainer;

class TSlideShowSettings {
public:
    TSlideShowSettings() { Clear(); }

    bool SaveFirstSlide; // a show template keeps its first slide instead of filling it
    bool SaveLastSlide;  // the same for the last slide
    TOrvEasingMode DefaultAnimationMode;
    uint8_t DefaultSecondKeyFrame; // percent of the slide, 0..100
    float DefaultTimeLength;       // seconds
    float DefaultAnimationLength;  // seconds
    TBackgroundData DefaultBackgroundData;
    bool BackgroundDataTransEnabled;
    TBackgroundData DefaultBackgroundDataTrans;
    std::string WatermarkData; // the logo canvas as text; empty for no logo

    void Clear();
    // The defaults, then a copy of Settings when given.
    void Assign(const TSlideShowSettings *Settings);
};

// Folders relative to the program folder at which a collected name must not already exist:
// row 0 for every media path, row 1 for the emitter mask of particle layers.
extern const std::array<std::vector<std::string>, 2> ResourceFolderRows;
inline constexpr int ResourceRowMedia = 0;
inline constexpr int ResourceRowParticleMask = 1;

// Writes the settings keys into Element; nothing without Settings.
void SaveSlideShowSettings(TProjectFile *ProjectFile, TElementDocXML *Element,
                           const TSlideShowSettings *Settings, TMediaList *CollectedNames,
                           TMediaList *SourcePaths, bool GroupByType);
// Reads them back, missing keys giving the defaults; nothing unless all three are given.
void LoadSlideShowSettings(TProjectFile *ProjectFile, TElementDocXML *Element,
                           TSlideShowSettings *Settings, bool PlaceholderMode,
                           const std::string &BaseFolder);
// Gives the main player's transition renderer the settings' transition background; a black
// colour is kept but not drawn.
void ApplyTransitionBackground(TSlideContainer *Container, const TSlideShowSettings *Settings);
