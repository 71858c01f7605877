#pragma once
// Large shows for the load benches: one photo per slide, each photo its own small JPEG, written
// as a project through the program's own save. Made once per size into a folder under the
// temporary folder and kept there for later runs. Needs the texture caches set up and the
// layer kinds registered (as any program that loads a project has them).

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/show/SlideContainer.h"
#include "platform/imaging/Imaging.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"

inline std::filesystem::path LargeBenchShowFolder() {
    return std::filesystem::temp_directory_path() / "kalvaris-large-show";
}

inline std::string MakeBenchPhoto(const std::filesystem::path &Folder, int Index) {
    const std::string path = (Folder / ("photo" + std::to_string(Index) + ".jpg")).string();
    if (std::filesystem::exists(path))
        return path;
    TBitmap32 bitmap(64, 48);
    bitmap.Clear(Color32((Index * 37) & 255, (Index * 11) & 255, (Index / 256) & 255));
    platform::imaging::writeFileAtomically(path, platform::imaging::encodeJpeg(bitmap, 80));
    return path;
}

// The project of SlideCount one-photo slides; empty when it could not be written. The global
// show is replaced by it.
inline std::string MakeLargeBenchShow(int SlideCount) {
    const std::filesystem::path folder = LargeBenchShowFolder();
    std::filesystem::create_directories(folder);
    const std::string file = (folder / ("show" + std::to_string(SlideCount) + ".qlvp")).string();
    if (std::filesystem::exists(file))
        return file;
    if (!SlideContainer)
        SlideContainer = std::make_unique<TSlideContainer>();
    TSlideShowSettings settings;
    SlideContainer->beginLock();
    SlideContainer->Clear();
    for (int i = 0; i < SlideCount; ++i) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 3;
        AddImageLayer(kPlayerContext, slide.get(), MakeBenchPhoto(folder, i), fpmFit, &settings, 1);
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->endLock();
    TShowWriteOptions options;
    options.Settings = &settings;
    const std::string written = file + ".part";
    if (!SaveSlideShowToFile(written, options))
        return {};
    std::filesystem::rename(written, file);
    SlideContainer->Clear();
    return file;
}

// The process's peak resident memory so far, in MB.
inline double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The process's resident memory now, in MB.
inline double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
