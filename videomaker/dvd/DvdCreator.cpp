/*
 * Builds a DVD folder by running two outside tools in turn. Generate leads: when there are
 * buttons, MakeSubpictures paints them and has spumux write MenuDst, then Author hands that file
 * and the titles to dvdauthor. Both pass the tool's result to Check, which records a failure in
 * Errors instead of throwing. Generate tests that string between the steps and throws it at the
 * end, after removing the intermediate files. The caller fills the public fields before calling
 * Generate.
 */
#include "videomaker/dvd/DvdCreator.h"

#include "core/AppLog.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace platform::dvd;

namespace {

bool toolExists(const std::string &folder, const char *name) {
    if (folder.empty())
        return !QStandardPaths::findExecutable(name).isEmpty();
    return QFileInfo(QString::fromStdString((fs::path(folder) / name).string())).isExecutable();
}

std::string folderOf(const std::string &file) { return fs::path(file).parent_path().string(); }

bool saysNoSpace(const std::vector<std::string> &Lines) {
    return std::any_of(Lines.begin(), Lines.end(), [](const std::string &line) {
        return line.find("No space left") != std::string::npos;
    });
}

// Less than a megabyte left where the tool wrote (the nearest folder that exists).
bool diskFull(const std::string &Folder) {
    std::error_code error;
    fs::path at = Folder;
    // The tool may have failed before its folder was made, so the walk goes up to a parent that
    // exists. A relative path can run out to empty, which counts as not full.
    while (!at.empty() && !fs::exists(at, error))
        at = at.parent_path();
    if (at.empty())
        return false;
    const fs::space_info space = fs::space(at, error);
    // A failed query also counts as not full. The limit is 1 << 20 = 1048576 bytes.
    return !error && space.available < (std::uintmax_t{1} << 20);
}

// Spumux wants few colours: pictures are stretched without smoothing.
void drawButtonPicture(QImage &canvas, const std::string &file, const TRect32 &rect) {
    QImage picture;
    if (!picture.load(QString::fromStdString(file)))
        throw std::runtime_error("Не удалось прочитать картинку кнопки меню: " + file);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
                      picture);
}

void savePicture(const QImage &image, const std::string &file) {
    if (!image.save(QString::fromStdString(file), "PNG"))
        throw std::runtime_error("Не удалось записать файл " + file);
}

} // namespace

std::string ToolFailureText(const ToolResult &Result, const std::string &Tool,
                            const std::string &WrittenFolder) {
    const std::string program = "Программа " + Tool;
    // Comes before the exit code tests because a full disk tells the user more than a number. Exit
    // code 1 with a "No space left" line names the folder; the same code without that line, and
    // with room on the disk, gives the plain text with code 1.
    if (Result.Started && !Result.TimedOut && !Result.Cancelled && !Result.Ok() &&
        (saysNoSpace(Result.Lines) || diskFull(WrittenFolder)))
        return "Недостаточно места на диске для записи DVD: " + WrittenFolder + "\n" + Result.Error;
    if (!Result.Started)
        return "Не удалось запустить программу " + Tool + ".";
    if (Result.TimedOut)
        return program + " не закончила работу вовремя и остановлена.";
    if (Result.Cancelled)
        return program + " остановлена.";
    // A negative code is read as a crash, not as a status the tool chose.
    if (Result.ExitCode < 0)
        return program + " завершилась аварийно.";
    return program + " завершилась с ошибкой (код " + std::to_string(Result.ExitCode) + ").";
}

TDvdCreator::TDvdCreator(TDvdToolWaiter &Waiter, std::string ToolsFolder)
    : FWaiter(Waiter), FToolsFolder(std::move(ToolsFolder)) {
    for (const char *tool : {"dvdauthor", "spumux"})
        if (!toolExists(FToolsFolder, tool))
            throw std::runtime_error(std::string("Не найдена программа ") + tool + ".");
}

// The button canvases take their size from MenuW and MenuH, so changing Norm alone would leave
// them at the old height.
void TDvdCreator::SetNorm(VideoNorm norm) {
    Norm = norm;
    MenuW = 720;
    MenuH = norm == VideoNorm::Ntsc ? 480 : 576;
}

// The callbacks hold this, so the run must not outlive the creator. Lines from both tools gather
// in FLog, which Generate does not clear.
ToolRun TDvdCreator::Run() {
    ToolRun run;
    run.TimeOut = TimeOut;
    run.Idle = [this] { FWaiter.ProcessMessages(); };
    run.Stopped = [this] { return FWaiter.ChainStopped(); };
    run.OnLine = [this](const std::string &line) { FLog.push_back(line); };
    return run;
}

// Leaves Errors untouched on success, so Generate has to clear it before the first tool runs.
void TDvdCreator::Check(const ToolResult &result, const std::string &tool,
                        const std::string &writtenFolder) {
    // A tool can fail with exit status 0 and say so on an "err" line only.
    const std::string err = lastErrorLine(result.Lines);
    if (result.Ok() && err.empty())
        return;
    AppLog().LogW("DVD authoring: " + (err.empty() ? result.Error : err));
    Errors = result.Ok() ? "Программа " + tool + " сообщила об ошибке."
                         : ToolFailureText(result, tool, writtenFolder);
}

// Needs at least one button, because the output folders come from the first one's pictures. Each
// button state gets one canvas of full menu size, black wherever no button is drawn.
void TDvdCreator::MakeSubpictures() {
    QImage normal(MenuW, MenuH, QImage::Format_RGB32);
    normal.fill(Qt::black);
    QImage select = normal, highlight = normal;
    SpuStream stream;
    for (const auto &button : FButtons) {
        drawButtonPicture(normal, button->NormalImage, button->Rect);
        drawButtonPicture(select, button->SelectImage, button->Rect);
        drawButtonPicture(highlight, button->HighlightImage, button->Rect);
        // Drawing treats Right and Bottom as just outside the rectangle, while the stream gets the
        // last pixel inside: Left 100 and Right 220 draw 120 pixels and are passed as 100 and 219.
        stream.Buttons.push_back({button->Name, button->Rect.Left, button->Rect.Top,
                                  button->Rect.Right - 1, button->Rect.Bottom - 1});
    }
    const TDvdButton &first = *FButtons.front();
    stream.ImageFile = (fs::path(folderOf(first.NormalImage)) / "Normal.png").string();
    stream.SelectFile = (fs::path(folderOf(first.SelectImage)) / "Select.png").string();
    stream.HighlightFile = (fs::path(folderOf(first.HighlightImage)) / "Highlight.png").string();
    savePicture(normal, stream.ImageFile);
    savePicture(select, stream.SelectFile);
    savePicture(highlight, stream.HighlightFile);
    const std::string control = (fs::path(folderOf(first.NormalImage)) / "spumux.xml").string();
    Check(runSpumux(FToolsFolder, stream, control, MenuSrc, MenuDst, Norm, Run()), "spumux",
          folderOf(MenuDst));
}

void TDvdCreator::Author() {
    AuthorProject project;
    project.OutputFolder = DvdPath;
    project.Norm = Norm;
    if (!FButtons.empty()) {
        project.MenuFile = MenuDst;
        for (const auto &button : FButtons)
            project.Buttons.push_back({button->Name, button->Command});
    }
    for (const auto &title : FTitles)
        project.Titles.push_back({title->TitleFile, title->TitleCommand, title->ChaptersMs});
    const std::string control = (fs::path(DvdPath) / "dvdauthor.xml").string();
    Check(runDvdauthor(FToolsFolder, project, control, Run()), "dvdauthor", DvdPath);
    std::error_code ignored;
    // The control file lies in the DVD folder itself, so it goes after the run, whether that
    // succeeded or not.
    fs::remove(control, ignored);
}

void TDvdCreator::Generate() {
    Errors.clear();
    if (FTitles.empty())
        throw std::runtime_error("Нет видео для записи на DVD.");
    if (!FButtons.empty())
        MakeSubpictures();
    // After a failed spumux run there is no menu file that dvdauthor could rely on.
    if (Errors.empty())
        Author();
    std::error_code ignored;
    // These are intermediate files, so they go even when a tool has reported an error. TempPath is
    // deleted with everything in it and must not hold files the caller wants to keep.
    if (!MenuDst.empty())
        fs::remove(MenuDst, ignored);
    if (!TempPath.empty() && fs::is_directory(TempPath))
        fs::remove_all(TempPath, ignored);
    if (!Errors.empty())
        throw std::runtime_error(Errors);
}
