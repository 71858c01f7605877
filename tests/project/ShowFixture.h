#pragma once
// A global show with the texture caches, the fonts and the text-animation library that the
// layer classes need, and a scratch folder with a small picture; everything is undone after.

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/FontContainer.h"
#include "layers/LayerImage.h"
#include "layers/TextAnimationWrapper.h"
#include "tests/support/EngineTest.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/vectorfonts/TestFont.h"

class ShowFixture : public EngineTest {
protected:
    EngineParts engineParts() const override {
        return {.caches = true, .show = true, .scratchFolder = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        WidgetTestApp();
        VectorFonts.Fonts = {testFamily()};
        textAnimation = LoadTextAnimationLibrary();
        RegisterEngineLayerKinds();
        RandSeed(7);
        show = SlideContainer.get();
        picture = path("photo.png");
        writePicture(picture, 8, 6);
    }
    void TearDown() override {
        SlideContainer.reset(); // its layers go before the fonts and the library
        VectorFonts.Clear();
        if (textAnimation)
            FreeTextAnimationLibrary();
        EngineTest::TearDown();
    }

    std::string path(const std::string &name) const { return file(name); }

    static void writePicture(const std::string &file, int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
    }

    TSlideContainer *show = nullptr;
    std::string picture;
    bool textAnimation = false;
};
