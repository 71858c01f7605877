/*
 * Feeds arbitrary bytes to the container, XML, picture, key-frame and project readers. Each entry
 * point puts the bytes into the form its reader takes: a memory buffer, a text, a span or a file
 * in a temporary folder. The container and picture entries catch the error type with which their
 * reader refuses input, and any other exception leaves them. The two project entries first run a
 * one-time set-up and share one file name that each input overwrites, so they must run one after
 * the other within a process.
 */
#include "tests/fuzz/FuzzTargets.h"

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "kinetra/KeyFrameXml.h"
#include "platform/imaging/Imaging.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerImage.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

#include <string_view>

namespace fuzz {

namespace {

// A view, not a copy: it holds while the caller's bytes live, and no null byte ends it, so readers
// must go by its length.
std::string_view text(std::span<const uint8_t> data) {
    return {reinterpret_cast<const char *>(data.data()), data.size()};
}

// Every element's text through the typed readers, walked with a stack (documents may be deep).
void readEveryValue(const TProjectFile &doc) {
    std::vector<TElementDocXML *> pending;
    // A document without a root leaves the stack empty, and the loop does not run.
    if (doc.GetRoot())
        pending.push_back(doc.GetRoot());
    while (!pending.empty()) {
        TElementDocXML *element = pending.back();
        pending.pop_back();
        for (int i = 0; i < element->Count(); ++i) {
            TElementDocXML *child = element->Element(i);
            doc.ReadInteger(element, child->Name, 0);
            doc.ReadDouble(element, child->Name, 0);
            doc.ReadDateTime(element, child->Name, {});
            pending.push_back(child);
        }
    }
}

} // namespace

void readContainer(std::span<const uint8_t> data) {
    QBuffer stream;
    stream.setData(QByteArray(reinterpret_cast<const char *>(data.data()),
                              static_cast<qsizetype>(data.size())));
    stream.open(QIODevice::ReadOnly);
    TProjectFile doc;
    // Attaching and reading both stand inside the try, since a malformed container may be refused
    // at either point.
    try {
        doc.AttachStream(&stream, true);
        readEveryValue(doc);
        // Blobs are copied into memory; extracting files to disk is left to the container tests.
        QBuffer copy;
        copy.open(QIODevice::ReadWrite);
        for (const char *name : {"Data", "Stream", "Image"})
            doc.ReadStream(nullptr, name, &copy);
    } catch (const EProjectFileError &) {
    }
}

void readXml(std::span<const uint8_t> data) {
    TSimploXML xml;
    // A refused text ends here. An accepted one is written out and parsed again, so text made by
    // the writer passes through the parser too.
    if (!xml.LoadFromString(text(data)))
        return;
    TSimploXML again;
    again.LoadFromString(xml.AsString());
}

void readPicture(std::span<const uint8_t> data) {
    try {
        const platform::imaging::ImageInfo info = platform::imaging::probeMemory(data, "fuzz");
        // The product is taken in 64 bits: 65536 by 65536 is 2^32, too much for a 32-bit int. A
        // picture of exactly the limit, such as 16384 by 16384 at 2^28, is still decoded.
        if (std::int64_t{info.width} * info.height > largestDecodedPicture)
            return;
    } catch (const platform::imaging::ImageError &) {
    }
    // Runs even when the probe threw, so the decoder has to refuse such input by itself.
    try {
        platform::imaging::decodeMemory(data, "fuzz");
    } catch (const platform::imaging::ImageError &) {
    }
}

namespace {

// The layer kinds draw text and measure pictures: a window system without a screen, and caches
// that take requests, made once for every input.
void prepareForProjects() {
    static const bool ready = [] {
        // Qt allows one application object per process, so one that the host made is used as it
        // is. The platform variable must be set before the object is built, which is when Qt reads
        // it, and argc and argv are static because the application keeps referring to them.
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "fuzz";
            static char *argv[] = {name, nullptr};
            static QGuiApplication app(argc, argv);
        }
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        RegisterEngineLayerKinds();
        return true;
    }();
    (void)ready;
}

// Data as a project file; empty when it cannot be written.
std::string projectFileOf(std::span<const uint8_t> data) {
    // One folder and one file name serve the whole process. Truncating drops the tail of a longer
    // input before it.
    static QTemporaryDir folder;
    const QString file = folder.filePath("fuzz.qlvp");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The file is closed, and so flushed, as the function returns; the loader then opens it by
    // name and sees all the bytes.
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<qint64>(data.size()));
    return file.toStdString();
}

} // namespace

void readProject(std::span<const uint8_t> data) {
    prepareForProjects();
    const std::string file = projectFileOf(data);
    if (file.empty())
        return;
    TSlideContainer show;
    TTrackList music, voices;
    TSlideShowSettings settings;
    TShowReadOptions options;
    options.MusicTracks = &music;
    options.VoiceTracks = &voices;
    options.Settings = &settings;
    LoadSlideShowFromFile(file, &show, options);
}

void roundTripProject(std::span<const uint8_t> data) {
    prepareForProjects();
    const std::string file = projectFileOf(data);
    if (file.empty())
        return;
    // The writer reads the program's one show.
    SlideContainer = std::make_unique<TSlideContainer>();
    TTrackList music, voices;
    TSlideShowSettings settings;
    TShowReadOptions read;
    read.MusicTracks = &music;
    read.VoiceTracks = &voices;
    read.Settings = &settings;
    if (LoadSlideShowFromFile(file, SlideContainer.get(), read)) {
        TShowWriteOptions write;
        write.MusicTracks = &music;
        write.VoiceTracks = &voices;
        write.Settings = &settings;
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        TProjectFile doc;
        doc.AttachStream(&out, false);
        SaveSlideShowToXML(&doc, write);
        doc.FlushXML();
    }
    // Leaves no show behind for the next input. If an exception skips this line, the assignment at
    // the top of the next call replaces the old show.
    SlideContainer.reset();
}

void readKeyFrames(std::span<const uint8_t> data) {
    kinetra::TextAnimation animation;
    // The string is built by length, so null bytes inside the input reach the reader.
    kinetra::readKeyFrames(animation, std::string(text(data)));
}

} // namespace fuzz
