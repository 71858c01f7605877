// Makes the previews of the shipped animated-text presets: each preset animates the word
// "ТЕКСТ" on black, rendered with the engine off the screen; a frame with the text shown
// becomes the wizard's thumbnail and every frame the GIF played on hover.
//
//   make_anim_text_previews <resources folder>
// writes <folder>/Resources/Animations/Text/<name>.png and <name>.preview for every
// <name>.animtext there.

#include "layers/TextAnimationWrapper.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "core/ZelFilesUtils.h"
#include "tools/glow/OffscreenShow.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Puts every readable preset on a slide of its own in one show, exports that show once, and then
// cuts the frames back into runs of equal length, one run per preset. The link between the two
// loops is position: names[i] belongs to slide i, so a preset that is skipped must add neither a
// slide nor a name. Unreadable presets and failed writes are reported and passed over, but make
// the exit code 1.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_anim_text_previews <resources folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (!LoadTextAnimationLibrary()) {
        std::fprintf(stderr, "%s\n", TextAnimationLoadError().c_str());
        return 1;
    }
    const fs::path folder = fs::path(argv[1]) / "Resources" / "Animations" / "Text";
    std::vector<std::string> files, names;
    ListFolder(folder.string(), nullptr, &files);
    constexpr double kSeconds = 3;
    constexpr int kFps = 10, kWidth = 200, kHeight = 150;
    bool failed = false;
    {
        // Gives the loop below its SlideContainer and releases it, layers included, at the end of
        // this block, before the animation library is freed.
        TOffscreenShow show;
        for (const std::string &file : files) {
            // The outputs of an earlier run lie in the same folder and are passed over here.
            if (fs::path(file).extension() != ".animtext")
                continue;
            auto layer = std::make_unique<TZelLayerAnimText>();
            layer->mText = u"ТЕКСТ";
            layer->mFont = u"DejaVu Sans";
            layer->mBold = true;
            layer->BackgroundData.BackgroundType = btColor;
            layer->BackgroundData.SingleColor = 0x40D0FF; // warm yellow, as BGR
            if (!layer->Preset.LoadFromFile((folder / file).string())) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                failed = true;
                continue;
            }
            layer->UpdateTexture(SlideContainer.get(), false);
            // Large enough to read in a thumbnail.
            if (TKeyFrame *first = layer->mKeyFrames.GetItems(0)) {
                first->KeyFrameValue[KeyFrameValueScaleX] *= 2.5;
                first->KeyFrameValue[KeyFrameValueScaleY] *= 2.5;
            }
            show.AddSlide(std::move(layer), kSeconds);
            names.push_back(fs::path(file).stem().string());
        }
        const std::vector<TBitmap32> frames = show.Export(kWidth, kHeight, kFps);
        // 3 s at 10 frames per second is 30 frames, so the preset with index 2 owns frames 60 to
        // 89.
        const size_t perSlide = size_t(kSeconds * kFps);
        // Export returns no frames on failure, so this catches a failed export as well as a short
        // one, before any file is written.
        if (frames.size() < names.size() * perSlide) {
            std::fprintf(stderr, "the off-screen export gave %zu frames\n", frames.size());
            return 1;
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const std::vector<TBitmap32> slide(frames.begin() + long(i * perSlide),
                                               frames.begin() + long((i + 1) * perSlide));
            const std::string base = (folder / names[i]).string();
            try {
                // Index 15 of 30, the frame 1.5 s into the slide.
                platform::imaging::saveFile(slide[perSlide / 2], base + ".png");
                platform::imaging::writeFileAtomically(
                    base + ".preview", platform::imaging::encodeGif(slide, 1000 / kFps));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                failed = true;
            }
        }
    }
    FreeTextAnimationLibrary();
    return failed ? 1 : 0;
}
