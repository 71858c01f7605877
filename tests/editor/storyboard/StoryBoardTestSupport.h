#pragma once
// What the story-board tests share: texture caches that take textures without a render thread
// (the largest size read once from an off-screen context, the layers' key pictures registered),
// and a generated picture.

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerKeyProviders.h"
#include "platform/gl/GLContext.h"

namespace storyboard_test {

// True when both texture caches know the largest texture size; the player's render thread
// would tell them, here a short-lived off-screen context does.
inline bool TextureCachesReady() {
    static const bool ready = [] {
        try {
            auto context = platform::gl::GLContext::createOffscreen(16, 16);
            for (int gpu : {0, 1})
                TextureContainerGroups[gpu].Init(false);
            RegisterLayerTextureKeys();
            return TextureContainerGroups[0].GetMaxTextureSize() > 0;
        } catch (const std::exception &) {
            return false;
        }
    }();
    return ready;
}

// A picture file of one colour; the format follows the extension.
inline bool WritePicture(const std::string &path, int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(QString::fromStdString(path));
}

} // namespace storyboard_test
