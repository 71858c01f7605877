#pragma once
// DejaVu Sans, pinned by file, converted once per test program.

#include "tools/vectorfonts/FontConverter.h"

inline const char *const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

inline const TVectorFontFull &testFamily() {
    static const TVectorFontFull family = [] {
        const std::string d = kDejaVuFolder;
        return convertFontFamily(d + "DejaVuSans.ttf", d + "DejaVuSans-Bold.ttf",
                                 d + "DejaVuSans-Oblique.ttf", d + "DejaVuSans-BoldOblique.ttf");
    }();
    return family;
}
