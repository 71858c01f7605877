/*
 * Prepares the surroundings in which layers and slides can be built in a test, on top of the GL
 * test base. Setup runs from the GL context through caches, fonts and layer kinds to the global
 * slide container, and teardown releases the container first. Derived fixtures call this setup
 * first and stop if it skipped or failed.
 */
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
#include "tests/support/GLTest.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/tools/vectorfonts/TestFont.h"

class ShowFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and line of the test keep the folders of tests running side by side
        // apart.
        folder = std::filesystem::temp_directory_path() /
                 ("kalvaris-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" +
                  std::to_string(test->line()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Caches take requests only once they know the GPU's limits.
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        WidgetTestApp();
        VectorFonts.Fonts = {testFamily()};
        textAnimation = LoadTextAnimationLibrary();
        RegisterEngineLayerKinds();
        // A fixed seed makes random choices repeat from run to run.
        RandSeed(7);
        SlideContainer = std::make_unique<TSlideContainer>();
        show = SlideContainer.get();
        picture = path("photo.png");
        writePicture(picture, 8, 6);
    }
    void TearDown() override {
        // The slides go while fonts, animation library and GL context still exist; show dangles
        // from here on.
        SlideContainer.reset();
        VectorFonts.Clear();
        if (textAnimation)
            FreeTextAnimationLibrary();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GLTest::TearDown();
    }

    std::string path(const std::string &name) const { return (folder / name).string(); }

    // Returns void because ASSERT_TRUE needs it; a failed save is recorded but does not stop the
    // caller.
    static void writePicture(const std::string &file, int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
    }

    std::filesystem::path folder;
    TSlideContainer *show = nullptr;
    std::string picture;
    bool textAnimation = false;
};
