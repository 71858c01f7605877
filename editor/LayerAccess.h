#pragma once
// The few layer kinds the editor shell makes or reads, kept out of the units that see the show
// container (a layer header and the container's both declare a TPoint).

#include <memory>
#include <string>

class TLayer;

// The frame overlay every slide of the player carries, its geometry built.
std::unique_ptr<TLayer> MakeRamkaLayer();
// The name of a picture layer's processed copy; empty for other layers or without one.
std::string CropFileOf(const TLayer *layer);
