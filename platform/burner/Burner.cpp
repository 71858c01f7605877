/*
 * Runs xorriso and genisoimage as child processes and turns the text they print into drives,
 * medium states, percentages and error messages. The short queries share one helper with a
 * time-out, and their lines go to parsing functions that touch no device. The two long jobs take
 * the caller's ToolRun, fill in program and arguments, and correct the file size after a good run:
 * an image is padded up to whole blocks, a pseudo-drive file is cut back to the image.
 */
#include "platform/burner/Burner.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace platform::burner {

namespace {

std::string toolPath(const std::string &folder, const char *name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string absolutePath(const std::string &Path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(Path, ec);
    return ec ? Path : absolute.string();
}

// Runs one short query and waits for its end. No Idle, Stopped or OnLine is set here, so the
// calling thread can be blocked for as long as the time-out.
dvd::ToolResult xorriso(const std::string &ToolsFolder, std::vector<std::string> arguments,
                        std::chrono::milliseconds timeOut = std::chrono::seconds(60)) {
    dvd::ToolRun run;
    run.Program = toolPath(ToolsFolder, "xorriso");
    run.Arguments = std::move(arguments);
    run.TimeOut = timeOut;
    return dvd::runTool(run);
}

bool startsWith(const std::string &text, const std::string &head) {
    return text.compare(0, head.size(), head) == 0;
}

// Takes the text after the first colon and its blanks: "Media status : is blank" gives "is blank".
// A line without a colon, or with only blanks after it, gives an empty string.
std::string afterColon(const std::string &line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    const size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// Image sizes a DVD writer uses: whole error-correction blocks.
constexpr qint64 dvdBlockBytes = 32768;

bool padToBlocks(const std::string &file) {
    QFile image(QString::fromStdString(file));
    const qint64 size = image.size();
    // Rounds up to the next multiple: 40000 bytes become 72767 / 32768 = 2 blocks, 65536 bytes,
    // while 65536 stays as it is and needs no resize.
    const qint64 padded = (size + dvdBlockBytes - 1) / dvdBlockBytes * dvdBlockBytes;
    return padded == size || image.resize(padded);
}

// A pseudo-drive file ends on xorriso's 64 KiB write chunk whatever padding is asked for
// (-nopad, padsize=0 and dvd_obs=32k all leave it): the file is cut back to the image, as the
// disc would hold it. Only zeros are cut; a device file is left alone.
bool trimPseudoDrive(const std::string &file, qint64 imageSize) {
    QFile written(QString::fromStdString(file));
    const QFileInfo info(written);
    // An imageSize of 0 is what QFile reports for an image it cannot find; going on could empty
    // the written file.
    if (!info.isFile() || imageSize <= 0 || written.size() <= imageSize)
        return true;
    if (!written.open(QIODevice::ReadWrite) || !written.seek(imageSize))
        return false;
    const QByteArray tail = written.readAll();
    if (!std::all_of(tail.begin(), tail.end(), [](char c) { return c == 0; }))
        return true; // not padding: keep what was written
    return written.resize(imageSize);
}

// The tools' lines are read with QRegularExpression: libstdc++'s std::regex makes GCC 12 warn of
// its own uninitialised members in the sanitised build.
QRegularExpressionMatch matchLine(const QRegularExpression &pattern, const std::string &line) {
    return pattern.match(QString::fromStdString(line));
}

} // namespace

// Lines that do not match the pattern are passed over. The captures are the path in quotes after
// -dev, then vendor and model: the sample below gives "/dev/sr0" and "HL-DT-ST DVDRAM GH24NSD1".
std::vector<Drive> parseDeviceList(const std::vector<std::string> &lines) {
    // "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'"
    static const QRegularExpression device(
        QStringLiteral(R"(^\s*\d+\s+-dev\s+'([^']+)'\s+\S+\s*:\s*'([^']*)'\s*'([^']*)')"));
    std::vector<Drive> drives;
    for (const std::string &line : lines) {
        const QRegularExpressionMatch m = matchLine(device, line);
        if (!m.hasMatch())
            continue;
        std::string vendor = m.captured(2).toStdString(), model = m.captured(3).toStdString();
        auto trim = [](std::string s) {
            // For a string of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so
            // the whole string is erased and the second erase has nothing to remove.
            s.erase(s.find_last_not_of(' ') + 1);
            s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size()
                                                                     : s.find_first_not_of(' '));
            return s;
        };
        vendor = trim(vendor);
        model = trim(model);
        drives.push_back(
            {m.captured(1).toStdString(), vendor.empty() ? model : vendor + " " + model});
    }
    return drives;
}

// Reads the three outputs in turn: -toc for drive and medium, -list_profiles for what the drive
// can write, -list_speeds for the speeds. A field whose line is missing keeps its default.
// Writable is built in steps: first from the blank status, then widened for overwritable kinds,
// and at the end limited to DVD media.
MediaState parseMediaState(const std::vector<std::string> &tocLines,
                           const std::vector<std::string> &speedLines,
                           const std::vector<std::string> &profileLines) {
    MediaState state;
    bool pseudo = false;
    for (const std::string &line : tocLines) {
        if (startsWith(line, "Drive current:"))
            state.DriveOk = true;
        if (startsWith(line, "Drive current:") && line.find("'stdio:") != std::string::npos)
            pseudo = true;
        if (startsWith(line, "Media current:")) {
            state.MediaType = afterColon(line);
            // The exact comparisons further down rely on everything from the comma on being cut
            // off.
            const size_t comma = state.MediaType.find(',');
            if (comma != std::string::npos)
                state.MediaType.erase(comma);
            state.Present =
                state.MediaType != "is not recognizable" && !startsWith(state.MediaType, "none");
        }
        if (startsWith(line, "Media status :")) {
            const std::string status = afterColon(line);
            state.Blank = status.find("is blank") != std::string::npos;
            state.Writable = state.Blank;
        }
    }
    if (state.MediaType == "stdio file") {
        state.IsDvd = pseudo;
    } else {
        state.IsDvd = startsWith(state.MediaType, "DVD");
        // Overwritable kinds (DVD+RW, DVD-RAM, formatted DVD-RW) take a new image whatever they
        // hold.
        if (state.MediaType == "DVD+RW" || state.MediaType == "DVD-RAM" ||
            state.MediaType == "DVD-RW restricted overwrite")
            state.Writable = true;
    }
    state.CanWriteDvd = pseudo;
    for (const std::string &line : profileLines) {
        // "Profile      : 0x001B (DVD+R)"
        if (startsWith(line, "Profile") && line.find("(DVD") != std::string::npos &&
            line.find("ROM") == std::string::npos)
            state.CanWriteDvd = true;
    }
    static const QRegularExpression speed(QStringLiteral(R"(^Write speed\s*:\s*(\d+)k)"));
    for (const std::string &line : speedLines) {
        if (const QRegularExpressionMatch m = matchLine(speed, line); m.hasMatch()) {
            const int kbs = m.captured(1).toInt();
            if (std::find(state.WriteSpeedsKBs.begin(), state.WriteSpeedsKBs.end(), kbs) ==
                state.WriteSpeedsKBs.end())
                state.WriteSpeedsKBs.push_back(kbs);
        }
    }
    // Ascending order over reverse iterators leaves the vector descending, so the fastest speed
    // comes first.
    std::sort(state.WriteSpeedsKBs.rbegin(), state.WriteSpeedsKBs.rend());
    // Has to follow the IsDvd decision: a blank CD is Writable up to here and is turned down by
    // this line.
    state.Writable = state.Writable && state.IsDvd;
    return state;
}

std::vector<Drive> listDrives(const std::string &ToolsFolder) {
    const dvd::ToolResult result = xorriso(ToolsFolder, {"-devices"});
    return parseDeviceList(result.Lines);
}

MediaState inspectDrive(const std::string &Device, const std::string &ToolsFolder) {
    const dvd::ToolResult toc = xorriso(ToolsFolder, {"-outdev", Device, "-toc"});
    // If the program cannot be started, the other two queries would fail the same way, so its
    // start error is returned at once.
    if (!toc.Started) {
        MediaState state;
        state.Error = toc.Error;
        return state;
    }
    const dvd::ToolResult speeds = xorriso(ToolsFolder, {"-outdev", Device, "-list_speeds"});
    const dvd::ToolResult profiles =
        xorriso(ToolsFolder, {"-outdev", Device, "-list_profiles", "out"});
    MediaState state = parseMediaState(toc.Lines, speeds.Lines, profiles.Lines);
    // The drive counts as answering when parseMediaState saw its "Drive current:" line, whatever
    // the exit status. Otherwise the tool's own error is preferred, and a general message stands
    // in when there is none.
    if (!state.DriveOk)
        state.Error =
            toc.Error.empty() ? "xorriso: the drive " + Device + " did not answer" : toc.Error;
    return state;
}

// Fractions are dropped: "12.34% done" gives 12, and "3 of 7 MB written" gives 300 / 7 = 42. The
// patterns are not anchored, so the numbers may stand anywhere in the line. A total of 0 MB gives
// -1, which also avoids dividing by zero.
int progressPercent(const std::string &line) {
    static const QRegularExpression percent(QStringLiteral(R"((\d+(?:\.\d+)?)% done)"));
    static const QRegularExpression written(QStringLiteral(R"((\d+) of\s+(\d+) MB written)"));
    if (const QRegularExpressionMatch m = matchLine(percent, line); m.hasMatch())
        return int(std::min(100.0, m.captured(1).toDouble())); // clamped before it is an int
    if (const QRegularExpressionMatch m = matchLine(written, line); m.hasMatch()) {
        const double total = m.captured(2).toDouble();
        return total > 0 ? int(std::min(100.0, m.captured(1).toDouble() * 100 / total)) : -1;
    }
    return -1;
}

// run is a copy: the caller's time-out and callbacks stay in force while Program and Arguments are
// replaced. Padding waits for a successful run.
dvd::ToolResult buildDvdVideoImage(const std::string &Folder, const std::string &IsoFile,
                                   const std::string &VolumeId, dvd::ToolRun run,
                                   const std::string &ToolsFolder) {
    run.Program = toolPath(ToolsFolder, "genisoimage");
    // Absolute paths: a folder named "-..." is then never read as an option.
    run.Arguments = {
        "-dvd-video",        "-udf", "-quiet", "-V", VolumeId, "-o", absolutePath(IsoFile),
        absolutePath(Folder)};
    dvd::ToolResult result = dvd::runTool(run);
    if (result.Ok() && !padToBlocks(IsoFile))
        result.Error = "genisoimage: cannot complete the image " + IsoFile;
    if (!result.Ok())
        QFile::remove(QString::fromStdString(IsoFile)); // a half-written image is no image
    return result;
}

dvd::ToolResult burnImage(const std::string &Device, const std::string &IsoFile, int SpeedKBs,
                          dvd::ToolRun run, const std::string &ToolsFolder) {
    run.Program = toolPath(ToolsFolder, "xorriso");
    run.Arguments = {"-as", "cdrecord", "-v", "dev=" + Device, "-nopad"};
    if (SpeedKBs > 0)
        run.Arguments.push_back("speed=" + std::to_string(SpeedKBs) + "k");
    run.Arguments.push_back(absolutePath(IsoFile));
    dvd::ToolResult result = dvd::runTool(run);
    // Trimming applies to pseudo-drives only; substr(6) drops the six characters of "stdio:" to
    // leave the file path.
    if (result.Ok() && startsWith(Device, "stdio:") &&
        !trimPseudoDrive(Device.substr(6), QFile(QString::fromStdString(IsoFile)).size()))
        result.Error =
            "xorriso: the written file " + Device.substr(6) + " cannot be cut to the image";
    return result;
}

bool loadMedium(const std::string &Device, const std::string &ToolsFolder) {
    // Acquiring a drive closes its tray.
    return xorriso(ToolsFolder, {"-outdev", Device, "-toc"}).Ok();
}

} // namespace platform::burner
