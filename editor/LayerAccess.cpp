/*
 * Keeps the concrete layer classes behind TLayer; the crop name comes through a dynamic cast, so a
 * null layer gives an empty string.
 */
#include "editor/LayerAccess.h"

#include "layers/LayerBackground.h"
#include "layers/ZelOpenGLLayers.h"

std::unique_ptr<TLayer> MakeRamkaLayer() {
    auto ramka = std::make_unique<TLayerRamka>();
    ramka->createGeometry(true);
    return ramka;
}

std::string CropFileOf(const TLayer *layer) {
    const auto *image = dynamic_cast<const TZelLayerImage *>(layer);
    return image ? image->EffectsAndCropData.CropFileName : std::string();
}
