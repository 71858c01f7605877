// Opening a folder of 1000 pictures in the file browser's view (JPEGs with and without an EXIF
// thumbnail, and PNGs): how long the listing takes, until the thumbnails of the visible cells are
// there, and until the last one is.

#include <benchmark/benchmark.h>

#include "editor/browser/BrowserPictures.h"
#include "editor/browser/FolderView.h"
#include "editor/browser/ThreadPreview.h"
#include "platform/imaging/Imaging.h"
#include "testkit/ImageFixtures.h"
#include "widgets/ThumbnailView.h"

#include "testkit/TestApplication.h"
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Three kinds of picture are encoded once in memory and written out as 1000 files, which the
// benchmark opens in an 800 x 600 thumbnail view. The call that opens the folder is timed by
// itself; after it, the benchmark processes events and polls the view's counts and cell states to
// find the other two moments. All three times run from the same clock start, so they are
// cumulative, not separate stages.
constexpr int PictureCount = 1000;

TBitmap32 photo(int width, int height) {
    TBitmap32 picture(width, height);
    for (int y = 0; y < picture.Height(); ++y) {
        TColor32 *row = picture.ScanLine(y);
        // The xor makes blue jump from pixel to pixel over the smooth red and green ramps, so the
        // encoders have fine detail to store.
        for (int x = 0; x < picture.Width(); ++x)
            row[x] = Color32(x * 255 / width, y * 255 / height, ((x * 7) ^ (y * 13)) & 255);
    }
    return picture;
}

void write(const std::filesystem::path &file, const std::vector<uint8_t> &bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// A third each: camera-like JPEGs with a 160 x 120 EXIF thumbnail, the same without it, PNGs.
const QTemporaryDir &folder() {
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        const auto plain = platform::imaging::encodeJpeg(photo(2000, 1500), 90);
        const auto withThumbnail = fixtures::withExifOrientation(
            plain, 1, platform::imaging::encodeJpeg(photo(160, 120), 80));
        const auto png = platform::imaging::encodePng(photo(800, 600));
        const std::filesystem::path root = d->path().toStdString();
        // The kinds take turns: 334 JPEGs with the thumbnail (i = 0, 3, ... 999), 333 without it
        // and 333 PNGs.
        for (int i = 0; i < PictureCount; ++i) {
            const std::string name = std::string("p").append(std::to_string(i));
            if (i % 3 == 0)
                write(root / (name + ".jpg"), withThumbnail);
            else if (i % 3 == 1)
                write(root / (name + ".jpg"), plain);
            else
                write(root / (name + ".png"), png);
        }
        return d;
    }();
    return *dir;
}

// Scans the cells in index order and stops at the first one that starts at or below the viewport's
// lower edge, which relies on cell tops not decreasing with the index. Any state but Pending
// counts as done, and a view with no cells gives true.
bool visibleDone(const TThumbnailView &view) {
    for (int i = 0; i < view.Count(); ++i) {
        const QRect rect = view.ThumbnailRect(i);
        if (rect.top() >= view.ViewTop() + view.viewport()->height())
            return true;
        if (view.ThumbnailState(i) == TThumbnailView::TThumbnailState::Pending)
            return false;
    }
    return true;
}

void BM_OpenFolderOf1000Pictures(benchmark::State &state) {
    testkit::application();
    const std::string path = folder().path().toStdString();
    double listed = 0, visible = 0, last = 0;
    for (auto _ : state) {
        TThumbnailView view;
        view.resize(800, 600);
        view.SetThumbnailSize(120, 100);
        view.show();
        // Declared after the view, so it is destroyed before the view at the end of the iteration.
        TThreadPreview thread;
        std::vector<std::string> folders;
        QElapsedTimer clock;
        clock.start();
        OpenFolderInView(path, &view, DrawFolderPicture(), folders, thread);
        listed = double(clock.nsecsElapsed()) / 1e6;
        // -1 stands for not reached yet. The check in the loop runs after each pass of events and
        // stores only its first success; if every thumbnail were finished before the loop began,
        // -1 would be reported.
        visible = -1;
        while (view.FinishedCount() < view.Count()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (visible < 0 && visibleDone(view))
                visible = double(clock.nsecsElapsed()) / 1e6;
        }
        last = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["list_ms"] = listed;
    state.counters["visible_ms"] = visible;
    state.counters["last_ms"] = last;
}

} // namespace

BENCHMARK(BM_OpenFolderOf1000Pictures)->Iterations(1)->Unit(benchmark::kMillisecond);
