/*
 * Turns menu and title descriptions into XML control files and starts spumux or dvdauthor on them.
 * Each run function builds its text, saves it, and only then fills in the caller's ToolRun and
 * passes it to runTool; a failed save returns an error without starting the tool. When there is a
 * menu, spumux comes first, since the dvdauthor project names a menu file that already has its
 * subpictures. Nothing is kept between calls.
 */
#include "platform/dvd/DvdTools.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cstdio>

namespace platform::dvd {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

const char *normName(VideoNorm norm) { return norm == VideoNorm::Ntsc ? "ntsc" : "pal"; }

std::string toolPath(const std::string &folder, const char *name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Returns an empty string on success. QSaveFile writes to a temporary file and puts it in place on
// commit, so a failed write leaves an earlier file at this path as it was.
std::string writeControlFile(const std::string &path, const std::string &text) {
    QSaveFile file(q(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return "cannot write " + path + ": " + file.errorString().toStdString();
    return {};
}

// Keeps the order given and does no sorting: 0 and 300000 ms give "0:00:00.000,0:05:00.000".
std::string chapterList(const std::vector<int64_t> &ms) {
    std::string text;
    for (int64_t t : ms) {
        if (!text.empty())
            text += ',';
        text += dvdTime(t);
    }
    return text;
}

void writeVideo(QXmlStreamWriter &xml, VideoNorm norm) {
    xml.writeStartElement("video");
    xml.writeAttribute("format", normName(norm));
    xml.writeEndElement();
}

} // namespace

// A negative value counts as 0, since its remainders would put minus signs inside the text. As an
// example, 3723450 ms splits into 1 h, 2 min, 3 s and 450 ms, "1:02:03.450"; hours are neither
// padded nor wrapped.
std::string dvdTime(int64_t ms) {
    if (ms < 0)
        ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", (long long)(ms / 3600000),
                  (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60),
                  (long long)(ms % 1000));
    return text;
}

std::string spumuxXml(const SpuStream &stream) {
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("subpictures");
    xml.writeStartElement("stream");
    xml.writeStartElement("spu");
    xml.writeAttribute("start", "00:00:00.00");
    xml.writeAttribute("image", q(stream.ImageFile));
    xml.writeAttribute("highlight", q(stream.HighlightFile));
    xml.writeAttribute("select", q(stream.SelectFile));
    xml.writeAttribute("transparent", "000000");
    xml.writeAttribute("force", "yes");
    for (const SpuButton &b : stream.Buttons) {
        xml.writeStartElement("button");
        xml.writeAttribute("name", q(b.Name));
        xml.writeAttribute("x0", QString::number(b.X0));
        xml.writeAttribute("y0", QString::number(b.Y0));
        xml.writeAttribute("x1", QString::number(b.X1));
        xml.writeAttribute("y1", QString::number(b.Y1));
        xml.writeEndElement();
    }
    // Also closes the elements still open: spu, stream and subpictures.
    xml.writeEndDocument();
    return out.toStdString();
}

// An empty MenuFile drops the menus block, the first-play jump and the titles' post commands
// together; the vmgm element is still written, but empty.
std::string dvdauthorXml(const AuthorProject &project) {
    const bool menu = !project.MenuFile.empty();
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("dvdauthor");
    xml.writeAttribute("dest", q(project.OutputFolder));
    xml.writeStartElement("vmgm");
    if (menu)
        xml.writeTextElement("fpc", "jump titleset 1 menu;"); // the disc opens on the menu
    xml.writeEndElement();
    xml.writeStartElement("titleset");
    if (menu) {
        xml.writeStartElement("menus");
        writeVideo(xml, project.Norm);
        xml.writeStartElement("pgc");
        for (const AuthorButton &b : project.Buttons) {
            xml.writeStartElement("button");
            xml.writeAttribute("name", q(b.Name));
            xml.writeCharacters(q(b.Command));
            xml.writeEndElement();
        }
        xml.writeStartElement("vob");
        xml.writeAttribute("file", q(project.MenuFile));
        xml.writeAttribute("pause", "inf"); // the menu's last frame stays until a button
        xml.writeEndElement();
        xml.writeEndElement(); // pgc
        xml.writeEndElement(); // menus
    }
    xml.writeStartElement("titles");
    writeVideo(xml, project.Norm);
    // List order gives the title numbers that the commands use: the first entry is the one "jump
    // title 1;" plays.
    for (const AuthorTitle &t : project.Titles) {
        xml.writeStartElement("pgc");
        xml.writeStartElement("vob");
        xml.writeAttribute("file", q(t.File));
        if (!t.ChaptersMs.empty())
            xml.writeAttribute("chapters", q(chapterList(t.ChaptersMs)));
        xml.writeEndElement();
        if (menu && !t.PostCommand.empty())
            xml.writeTextElement("post", q(t.PostCommand));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return out.toStdString();
}

// The menu video passes through the tool's standard input and output, from MenuSrc to MenuDst, so
// runTool takes the messages from standard error. run is a copy, and the files set here replace
// the caller's.
ToolResult runSpumux(const std::string &ToolsFolder, const SpuStream &stream,
                     const std::string &ControlFile, const std::string &MenuSrc,
                     const std::string &MenuDst, VideoNorm norm, ToolRun run) {
    if (std::string error = writeControlFile(ControlFile, spumuxXml(stream)); !error.empty()) {
        ToolResult result;
        result.Error = "spumux: " + error;
        return result;
    }
    run.Program = toolPath(ToolsFolder, "spumux");
    run.Arguments = {ControlFile};
    run.InputFile = MenuSrc;
    run.OutputFile = MenuDst;
    // Added to the caller's variables; setUp in runTool lets it override an inherited
    // VIDEO_FORMAT.
    run.Environment.emplace_back("VIDEO_FORMAT", norm == VideoNorm::Ntsc ? "NTSC" : "PAL");
    return runTool(run);
}

ToolResult runDvdauthor(const std::string &ToolsFolder, const AuthorProject &project,
                        const std::string &ControlFile, ToolRun run) {
    if (std::string error = writeControlFile(ControlFile, dvdauthorXml(project)); !error.empty()) {
        ToolResult result;
        result.Error = "dvdauthor: " + error;
        return result;
    }
    run.Program = toolPath(ToolsFolder, "dvdauthor");
    // The output folder is not an argument: it travels in the XML as the dest attribute.
    run.Arguments = {"-x", ControlFile};
    run.Environment.emplace_back("VIDEO_FORMAT", project.Norm == VideoNorm::Ntsc ? "NTSC" : "PAL");
    return runTool(run);
}

} // namespace platform::dvd
