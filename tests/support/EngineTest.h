#pragma once
// Fixture for tests that draw with the engine: an off-screen context with the engine's extension
// entry points and, as the fixture asks, the engine's global state a show needs. Everything it
// made is undone after each test, in the order the engine needs: the load thread stops before
// the show goes, and GPU names are given up while the context lives.

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "tests/support/GLTest.h"

class EngineTest : public GLTest {
protected:
    struct EngineParts {
        bool extensions = true;     // the engine's GL entry points, loaded from this context
        bool caches = false;        // every context's texture cache, told the GPU's limits
        bool videoMode = true;      // caches as the export uses them, not as the player does
        bool geometryPools = false; // every context's geometry pool, its buffers given up after
        bool loadThread = false;    // the thread that decodes pictures for the caches
        bool show = false;          // an empty global SlideContainer, dropped after
        bool scratchFolder = false; // a folder of this test's own, removed after
    };
    // What SetUp makes besides the context; fixtures override it.
    virtual EngineParts engineParts() const { return {}; }

    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        parts = engineParts();
        if (parts.extensions)
            LoadGLExtensions(*context);
        if (parts.scratchFolder) {
            const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
            folder = std::filesystem::temp_directory_path() /
                     ("kalvaris-" + std::to_string(::getpid()) + "-" + test->test_suite_name() +
                      "-" + std::to_string(test->line()));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        // Caches take requests only once they know the GPU's limits.
        if (parts.caches)
            for (auto &cache : TextureContainerGroups)
                cache.Init(parts.videoMode);
        if (parts.geometryPools)
            for (TGeometryContainer &pool : GeometryContainers)
                pool.Init(); // the render thread sets the pools' limits when it starts
        if (parts.loadThread) {
            loader = std::make_unique<TLoadThread>();
            loader->Start();
        }
        if (parts.show) {
            SlideContainer = std::make_unique<TSlideContainer>();
            SlideContainer->Clear();
        }
    }
    void TearDown() override {
        if (loader)
            loader->Close();
        loader.reset();
        if (parts.show)
            SlideContainer.reset();
        if (context && parts.geometryPools)
            for (TGeometryContainer &pool : GeometryContainers)
                releasePool(pool);
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        parts = {};
        GLTest::TearDown();
    }

    // A path in the scratch folder.
    std::string file(const std::string &name) const { return (folder / name).string(); }

    // The pools outlive the context: their buffers go with it, made again in the next one.
    static void releasePool(TGeometryContainer &pool) {
        auto released = std::async(std::launch::async, [&pool] { return pool.Release(); });
        while (released.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            pool.Frame();
        EXPECT_TRUE(released.get());
        pool.CanBind();
    }
    // Gives up the GPU resources of a context while its render thread still runs, as an export
    // does before it ends.
    static void releaseWhileRunning(int gpu, bool withVideo = false) {
        if (withVideo) {
            EXPECT_TRUE(TextureContainerGroups[gpu].releaseAllVideo());
        }
        EXPECT_TRUE(TextureContainerGroups[gpu].ReleaseAll());
        EXPECT_TRUE(GeometryContainers[gpu].Release());
        TextureContainerGroups[gpu].canBind();
        GeometryContainers[gpu].CanBind();
    }

    std::filesystem::path folder;
    std::unique_ptr<TLoadThread> loader;

private:
    EngineParts parts;
};
