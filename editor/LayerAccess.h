#pragma once
// The two things the player's actions need of particular layer kinds, so that they include no
// layer header of their own.

#include <memory>
#include <string>

class TLayer;

// The frame overlay every slide of the player carries, its geometry built.
std::unique_ptr<TLayer> MakeRamkaLayer();
// The name of a picture layer's processed copy; empty for other layers or without one.
std::string CropFileOf(const TLayer *layer);
