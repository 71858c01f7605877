// A snow preset file holding the ends of the int range: applied to a layer and read back
// without an overflow, the count bounded by what the layer can draw.

#include "KalvarisPaths.h"
#include "slideeditor/snow/SnowParams.h"

#include <gtest/gtest.h>

#include "engine/transitions/GeometryAnimationSnow.h"
#include "layers/LayerSnow.h"

namespace {

TEST(SnowPresetExtremes, ExtremeValuesApplyAndReadBackWithoutOverflow) {
    TSnowLayerPreset preset;
    preset.LoadFromFile(std::string(KALVARIS_TEST_DATA_DIR) + "/snow-extremes.stf");
    ASSERT_EQ(preset.LayerParams.Count, INT32_MAX);
    ASSERT_EQ(preset.LayerParams.VibrAngleMin, INT32_MIN);
    for (const bool special : {false, true}) {
        SCOPED_TRACE(special);
        TLayerSnow layer;
        preset.LayerParams.ApplyToLayer(&layer, special);
        EXPECT_EQ(layer.Settings._NumParticles, TGeometryAnimationSnow::MaxParticles);
        TSnowLayerParams back;
        back.LoadFromLayer(&layer, special);
        EXPECT_GT(back.Count, 0);
    }
}

} // namespace
