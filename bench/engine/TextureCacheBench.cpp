// Decode and upload of twenty 4000 x 3000 JPEG photos through a texture cache in video mode:
// the load thread decodes (scaled towards the size limit) and builds the mip chain, this thread
// plays the render thread and uploads. items_per_second is pictures per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/gl/GLContext.h"
#include "platform/imaging/Imaging.h"

namespace fs = std::filesystem;

namespace {

constexpr int PictureCount = 20;

// Photos with some detail, so that the encoder and decoder do real work.
const std::vector<std::string> &photos() {
    static std::vector<std::string> paths = [] {
        fs::path folder = fs::temp_directory_path() / "kalvaris-texture-cache-bench";
        fs::create_directories(folder);
        std::vector<std::string> result;
        TBitmap32 bitmap(4000, 3000);
        for (int i = 0; i < PictureCount; ++i) {
            std::string path = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
            if (!fs::exists(path)) {
                for (int y = 0; y < bitmap.Height(); ++y) {
                    TColor32 *row = bitmap.ScanLine(y);
                    for (int x = 0; x < bitmap.Width(); ++x)
                        row[x] = Color32((x + i * 17) & 255, (y * 3) & 255, (x ^ y) & 255);
                }
                platform::imaging::writeFileAtomically(path,
                                                       platform::imaging::encodeJpeg(bitmap, 90));
            }
            result.push_back(path);
        }
        return result;
    }();
    return paths;
}

void BM_DecodeAndUploadPhotos(benchmark::State &state) {
    const std::vector<std::string> &paths = photos();
    std::unique_ptr<platform::gl::GLContext> context;
    try {
        context = platform::gl::GLContext::createOffscreen(64, 64);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    LoadGLExtensions(*context);
    for (auto _ : state) {
        TTextureContainerGroup cache(0);
        cache.Init(true);
        TLoadThread loader({&cache});
        loader.Start();
        std::vector<TID> ids;
        for (const std::string &path : paths) {
            TTextureSize size;
            ids.push_back(
                cache.loadTexture(path, {.minFilter = GL_LINEAR_MIPMAP_LINEAR, .format = 0}, size));
        }
        size_t resident = 0;
        while (resident < ids.size()) {
            resident = 0;
            for (const TID &id : ids)
                resident += cache.load(id, 1) ? 1 : 0;
        }
        loader.Close();
        glFinish();
        cache.releaseAllThisThread();
    }
    state.SetItemsProcessed(state.iterations() * PictureCount);
}

} // namespace

BENCHMARK(BM_DecodeAndUploadPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
