// Opening the category picker on 300 photographs of 4000 x 3000: how long until the first
// thumbnails are painted, and until the last one is.

#include <benchmark/benchmark.h>

#include "dialogs/FormGallery.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/imaging/Imaging.h"
#include "widgets/ThumbnailView.h"

#include "testkit/TestApplication.h"
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// One generated JPEG is written 300 times into three category folders, and the picker is shown
// with its program folder pointed at them. The view's ready signal gives the first time; its
// finished count, polled while events are processed, gives the last. This constant sets both the
// number of files written and the count waited for, so the wait ends only when the view has
// counted that many.
constexpr int PictureCount = 300;

// A gallery of three categories holding copies of one photograph-like JPEG.
const QTemporaryDir &gallery() {
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        TBitmap32 picture(4000, 3000);
        for (int y = 0; y < picture.Height(); ++y) {
            TColor32 *row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x)
                row[x] = Color32(x * 255 / 4000, y * 255 / 3000, ((x * 7) ^ (y * 13)) & 255);
        }
        const auto jpeg = platform::imaging::encodeJpeg(picture, 90);
        const std::filesystem::path root = d->path().toStdString() + "/Clipart";
        for (int i = 0; i < PictureCount; ++i) {
            // Deals the files out in turn, 100 to a folder: p0 and p3 go to Category 0, p4 to
            // Category 1.
            const auto folder = root / std::string("Category ").append(std::to_string(i % 3));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / std::string("p").append(std::to_string(i)).append(".jpg"),
                          std::ios::binary)
                .write(reinterpret_cast<const char *>(jpeg.data()), std::streamsize(jpeg.size()));
        }
        return d;
    }();
    return *dir;
}

void BM_CategoryPickerThumbnails(benchmark::State &state) {
    testkit::application();
    const QString folder = gallery().path();
    double first = 0, last = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        // Started before the form is built, so both times include its construction.
        clock.start();
        TFormGalleryCategory form;
        form.ProgramFolder = folder;
        form.GalleryFolderName = "Clipart";
        first = -1;
        // Connected before show(), so that a signal sent while the form is being shown is not
        // missed. Later signals find first no longer negative and leave it alone.
        QObject::connect(form.BrowserGallery, &TThumbnailView::thumbnailReady, [&] {
            if (first < 0)
                first = double(clock.nsecsElapsed()) / 1e6;
        });
        form.show();
        while (form.BrowserGallery->FinishedCount() < PictureCount)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        last = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["first_ms"] = first;
    state.counters["last_ms"] = last;
}

} // namespace

BENCHMARK(BM_CategoryPickerThumbnails)->Iterations(1)->Unit(benchmark::kMillisecond);
