/*
 * Turns an encoded title video into a DVD folder, a disc image or a burnt disc, and keeps the menu
 * editor whose picture becomes the menu video. The finishing chain runs menu encoding, authoring,
 * then burning, and passes its results on through MenuFile, ButtonRect and OutputDir, so the order
 * of the steps is fixed. A step that fails shows its message, stops the host's chain and returns
 * false, after which MakeDvd clears away what the run left. On the editing side, loading a
 * template lays its document out as layers, edits change those layers, and saving writes them back
 * into the document. The layer pointers refer to objects held by MenuView and are valid until the
 * canvas is cleared.
 */
#include "videomaker/dvd/ActionsDVD.h"

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "platform/burner/Burner.h"
#include "platform/media/SoundDecoder.h"
#include "videomaker/CollageRender.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/dvd/FormDVDOptions.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "widgets/UserDialogs.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char *VolumeName = "DVD Slide Show";

// Counts up from the given number until a name is free: with "DVD_MENU0.vob" present the answer is
// "DVD_MENU1.vob". The file is not created here, so asking twice before writing gives the same
// name.
std::string firstFreeName(const std::string &base, const std::string &ext, int from) {
    for (int i = from;; ++i) {
        const std::string name = base + std::to_string(i) + ext;
        if (!fs::exists(name))
            return name;
    }
}

// A folder, an empty name or a path that cannot be examined all count as no file; the error code
// keeps the last case from throwing.
bool fileExists(const std::string &name) {
    std::error_code ignored;
    return !name.empty() && fs::is_regular_file(name, ignored);
}

// The length of a music file as the player would play it; 0, with the reason, when it cannot
// be decoded.
int64_t musicLengthMs(const std::string &file, std::string &error) {
    try {
        platform::media::SoundDecoder decoder;
        decoder.open(file);
        // A file that opens but reports no length is treated as a failure too, with its name as
        // the reason, so callers need to test just for 0.
        if (decoder.durationUs() > 0)
            return decoder.durationUs() / 1000;
        error = file;
    } catch (const std::exception &failure) {
        error = failure.what();
    }
    return 0;
}

} // namespace

int MenuGauge(int64_t MenuFramesDone, int64_t MenuFrames) {
    // Without frames there is nothing to wait for, so the gauge goes straight to its end and the
    // division below never meets a zero.
    if (MenuFrames <= 0)
        return 120;
    // 125 frames of 250 give 100 + 10 = 110; the clamp holds the result within 100 to 120 even if
    // more frames are reported than planned.
    return 100 + std::clamp(Round(double(MenuFramesDone) * 20 / double(MenuFrames)), 0, 20);
}

std::string DvdErrorText(const std::string &detail) {
    return "Ошибка при создании DVD.\n" + detail;
}

TActionsDVD::TActionsDVD(TDvdMakerHost &host, TDvdToolSettings tools)
    : Tools(std::move(tools)), FHost(host) {}

TActionsDVD::~TActionsDVD() { ClearLayers(); }

// Leaves the editor without a menu. The preview's file name is read from its layer, so the file
// has to be dealt with before the canvas is cleared.
void TActionsDVD::ClearLayers() {
    // The file is deleted when it lies directly in TempFolder, compared without regard to case. A
    // picture the user opened from another folder stays on disk.
    if (PreviewLayer && !TempFolder.empty() &&
        QString::fromStdString(fs::path(PreviewLayer->FileName()).parent_path().string() + "/")
                .compare(QString::fromStdString(TempFolder), Qt::CaseInsensitive) == 0) {
        std::error_code ignored;
        fs::remove(PreviewLayer->FileName(), ignored); // a taken preview dies with its menu
    }
    RubLayer = nullptr;
    TitleLayer = ChapterLayer = nullptr;
    PreviewLayer = nullptr;
    // The heights are keyed by layer address. An entry left behind could be taken for that of a
    // new layer created at the same address.
    FDesignFontHeight.clear();
    MenuView.Clear();
}

// Returns false so that a step can show its message, stop the chain and leave in one statement.
bool TActionsDVD::Fail(const std::string &text) {
    FHost.ShowMessage(TDvdMessage::Error, text);
    FHost.StopChain();
    return false;
}

platform::dvd::VideoNorm TActionsDVD::Norm() const {
    return Params.OO.NormType == ntNTSC ? platform::dvd::VideoNorm::Ntsc
                                        : platform::dvd::VideoNorm::Pal;
}

// The full width is tried first and the height follows from it. With a pixel aspect of 16/15 on a
// 576-line frame, 16:9 gives 720 * 16/15 / (16/9) = 432 lines. A square show would need 768 lines,
// so the height is held at 576 and the width becomes 576 / (16/15) = 540.
TFrameSizePoint DvdPictureSize(const TVideoOutputOptions &Options, double Aspect) {
    // The NTSC rates are fractions over 1001, such as 30000/1001, so the denominator tells the
    // norm.
    const int frameH = OutputFrameRate(Options).Den == 1001 ? 480 : 576;
    // Written as a negation so that a NaN is caught along with zero and negative values; each of
    // them gets the whole frame.
    if (!(Aspect > 0))
        return {720, frameH};
    const double pixel = DvdPixelAspect(Options);
    int w = 720, h = int(Round(720 * pixel / Aspect));
    if (h > frameH) {
        h = frameH;
        w = std::min(720, int(Round(frameH * Aspect / pixel)));
    }
    // Clearing the lowest bit rounds down to an even size, 433 to 432, and the lower limit of 2
    // keeps a very narrow show from ending at zero.
    return {std::max(2, w & ~1), std::max(2, h & ~1)};
}

int TActionsDVD::MenuHeight() const { return Params.OO.NormType == ntNTSC ? 480 : 576; }

// The driver is made once and kept for later runs. A failure shows its warning but does not stop
// the chain; a caller inside the chain has to do that itself.
bool TActionsDVD::EnsureCreator() {
    if (DVDCreator)
        return true;
    try {
        DVDCreator = std::make_unique<TDvdCreator>(FHost, Tools.Folder);
        return true;
    } catch (const std::exception &) {
        FHost.ShowMessage(TDvdMessage::Warning, "Не удалось загрузить модуль DVD Author, создание "
                                                "DVD к сожалению невозможно.");
        return false;
    }
}

// Paints the visible layers over the background in the canvas's order, so a later layer covers an
// earlier one. The selection frame is skipped by its pointer, which is why RubLayer must name the
// frame whenever one exists.
TBitmap32 TActionsDVD::RenderMenuView() const {
    TBitmap32 picture = MenuView.Bitmap;
    for (const auto &layer : MenuView.Layers())
        if (layer.get() != RubLayer && layer->Visible)
            layer->Paint(picture);
    return picture;
}

bool TActionsDVD::DVDFinishStage() {
    const bool made = MakeDvd();
    // A stop can arrive while the last step is finishing, so a DVD that was made still counts as
    // not finished when the chain was stopped.
    return made && !FHost.ChainStopped();
}

// Runs the whole chain and decides what stays on disk. The title in VideoFileName is used up by
// the run: it is deleted after authoring, so another run needs it encoded again.
bool TActionsDVD::MakeDvd() {
    FBurnFailed = false;
    // The tools get absolute paths: a folder named "-..." never reads as an option.
    std::error_code relative;
    // An empty path is left empty, because making it absolute would have no meaning here; if the
    // conversion fails the path stays as given.
    if (const fs::path absolute = fs::absolute(DVDPath, relative); !DVDPath.empty() && !relative)
        DVDPath = absolute.string();
    if (RubLayer) {
        MenuView.Delete(RubLayer);
        RubLayer = nullptr;
    }
    // Emptied first because a non-empty OutputDir means "a folder made by this run" to the cleanup
    // below. A name kept from an earlier run would get that run's DVD deleted if this one failed
    // early.
    OutputDir.clear();
    const bool authored = CreateDvdMenu() && CreateDvdPaths();
    // The menu and the title are only the authoring's input: they go however it ended.
    std::error_code ignored;
    if (!MenuFile.empty())
        fs::remove(MenuFile, ignored);
    fs::remove(VideoFileName, ignored);
    if (!authored) {
        // A structure left half-written is no DVD. It is always a folder this run made under a
        // new name, so a DVD that was there before is never touched.
        if (!OutputDir.empty())
            fs::remove_all(OutputDir, ignored);
        OutputDir.clear();
        return false;
    }
    const bool burnt = BurnDVD();
    // Called after a failed burn as well; FBurnFailed, set by WriteImage, tells it whether the
    // authored folder has to survive.
    RemoveTempFiles();
    return burnt;
}

int TActionsDVD::MenuDurationS() const {
    // The template's value comes from a file and may be anything, so it is held between 1 second
    // and DvdMenuMaxSeconds; 0 becomes 1.
    return DvdOptions ? std::clamp(DvdOptions->FDurationMenu, 1, DvdMenuMaxSeconds) : 10;
}

// Encodes the menu as a short video showing one still picture, and works out ButtonRect for the
// authoring step, so it must run before CreateDvdPaths.
bool TActionsDVD::CreateDvdMenu() {
    // Cleared before the first return, so that a run without a menu does not make MakeDvd delete a
    // file named by an earlier run.
    MenuFile.clear();
    MenuFramesDone = 0;
    if (!EnabledMenu)
        return true;
    MenuFile = firstFreeName(DVDPath + "DVD_MENU", ".vob", 0);
    if (FHost.ChainStopped())
        return false;
    const int bg = DvdMenu.FindObject(otBackground);
    // The background picture is checked on disk again because it may have been moved or deleted
    // since the template was loaded; the run then ends with its name in the message.
    if (bg >= 0) {
        const auto *background = static_cast<const TBackgroundObject *>(DvdMenu.GetObject(bg));
        if (background->FFillStyle == fsPicture && !fileExists(background->FPictureName))
            return Fail(DvdErrorText("Не найдена картинка фона меню: " + background->FPictureName));
    }
    // The menu is laid out in square pixels on the frame as the player shows it; the encoder
    // stores it in the DVD's 720 pixels, whose shape it knows.
    const double pixel = DvdPixelAspect(Params);
    // With a pixel aspect of 16/15 the frame is 768 square pixels wide, although the DVD stores
    // 720.
    const int frameW = int(Round(720 * pixel));
    const int frameH = MenuHeight();
    const TBitmap32 view = RenderMenuView();
    if (view.Empty())
        return Fail(DvdErrorText("Меню DVD пусто."));
    // The largest picture of the view's proportions that fits the frame, centred.
    const double scale = std::min(double(frameW) / view.Width(), double(frameH) / view.Height());
    const int picW = std::min(frameW, int(Round(view.Width() * scale)));
    const int picH = std::min(frameH, int(Round(view.Height() * scale)));
    const int offX = (frameW - picW) / 2, offY = (frameH - picH) / 2;
    // Opaque black, which stays visible as bars wherever the picture does not reach.
    TBitmap32 frame(frameW, frameH, 0xFF000000);
    view.DrawTo(frame, TRect32{offX, offY, offX + picW, offY + picH});
    if (ChapterLayer) {
        // The button's place for spumux, in the stored frame's pixels.
        const TRect32 r = LayerDrawRect(ChapterLayer->Location);
        // Horizontal values are also divided by the pixel aspect, as the stored frame is 720 wide,
        // while vertical ones are not. In the 640 x 360 example sx is 1.2 / (16/15) = 1.125, so a
        // left edge at 160 lands on 180, and a top edge at 100 lands on 120 + 72 = 192.
        const double sx = double(picW) / view.Width() / pixel, sy = double(picH) / view.Height();
        const double stored = offX / pixel;
        ButtonRect = {int(Round(r.Left * sx + stored)), int(Round(r.Top * sy)) + offY,
                      int(Round(r.Right * sx + stored)), int(Round(r.Bottom * sy)) + offY};
    } else {
        // A menu without a chapter text still needs a button, since authoring always adds one when
        // the menu is enabled.
        ButtonRect = {50, 50, 200, 100};
    }
    TSoundParamsDynArray sound;
    const int durationS = MenuDurationS();
    // A music file that has gone missing is no error: the sound list stays empty and the menu is
    // made without it.
    if (DvdOptions && fileExists(DvdOptions->FMusicFileName))
        sound.push_back({DvdOptions->FMusicFileName, DvdOptions->FMusicFileDuration, 0,
                         DvdOptions->FMusicFileDuration, 0});
    TImage2Avi encoder;
    encoder.FaderUp = encoder.FaderDown = 2000;
    if (!encoder.StartConvert(MenuFile, sound, int64_t(durationS) * 1000, Params))
        return Fail(DvdErrorText(encoder.UserError()));
    const TFrameRateRational rate = OutputFrameRate(Params);
    // The rate is rounded to whole frames before multiplying: 30000/1001 becomes 30, so a menu of
    // 10 seconds has 300 frames, and 250 at 25 frames a second.
    const int frames = int(Round(double(rate.Num) / rate.Den)) * durationS;
    for (int i = 0; i < frames && !FHost.ChainStopped(); ++i) {
        if (!encoder.AddImage(frame))
            break;
        MenuFramesDone = i + 1;
        FHost.SetGauge(DvdMenuLine, MenuGauge(MenuFramesDone, frames));
        // Lets the window handle its events between frames, which is how a press on Stop can reach
        // the loop's condition.
        FHost.ProcessMessages();
    }
    // Checked before Stop so that an interrupted encoding is cancelled without an error message.
    // MakeDvd removes the partial file through MenuFile.
    if (FHost.ChainStopped()) {
        encoder.Cancel();
        return false;
    }
    if (!encoder.Stop())
        return Fail(DvdErrorText(encoder.UserError()));
    FHost.SetGauge(DvdMenuLine, 120);
    FHost.LineDone(DvdMenuLine);
    return true;
}

// Draws the three pictures of the menu button and widens ButtonRect to take in the frame around
// the caption. It changes that member, so calling it twice for one menu would widen the button
// twice.
std::unique_ptr<TDvdButton> TActionsDVD::CreateDvdButtons() {
    std::string folder;
    const fs::path temp = fs::temp_directory_path();
    // Takes the first unused "DVDTMP" number. If the folder cannot be created, the pictures go
    // into the system's temporary folder itself, a case CreateDvdPaths has to tell apart.
    for (int n = 1;; ++n) {
        const fs::path candidate = temp / ("DVDTMP" + std::to_string(n));
        if (fs::exists(candidate))
            continue;
        std::error_code error;
        folder = fs::create_directory(candidate, error) ? candidate.string() : temp.string();
        break;
    }
    const int menuH = MenuHeight();
    // The frame around the caption, kept inside the menu (spumux refuses buttons outside it).
    TRect32 r{std::max(0, ButtonRect.Left - 18), std::max(0, ButtonRect.Top - 18),
              std::min(720, ButtonRect.Right + 18), std::min(menuH, ButtonRect.Bottom + 18)};
    r.Top &= ~1; // subpicture rows go in field pairs
    // An odd height gets one more row: a top of 32 and a bottom of 119 make 87 rows, so the bottom
    // moves to 120. The menu height is even, so the limit does not undo this.
    r.Bottom = std::min(menuH, r.Bottom + (r.Bottom - r.Top) % 2);
    ButtonRect = r;
    // The outline is inset by 8 pixels on each side. At 17 pixels it still runs from 8 to 9; a
    // smaller picture would turn it inside out.
    const int w = std::max(r.Width(), 17), h = std::max(r.Height(), 17);
    auto picture = [&](const char *name, Qt::GlobalColor color) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        // The normal picture stays plain black; the outline is drawn just for the highlighted and
        // selected states.
        if (color != Qt::black) {
            QPainter painter(&image);
            painter.setPen(QPen(color, 2));
            painter.drawRect(QRect(QPoint(8, 8), QPoint(w - 8, h - 8)));
        }
        const std::string file = (fs::path(folder) / name).string();
        image.save(QString::fromStdString(file), "BMP");
        return file;
    };
    auto button = std::make_unique<TDvdButton>();
    button->NormalImage = picture("1.bmp", Qt::black);
    button->HighlightImage = picture("2.bmp", Qt::blue);
    button->SelectImage = picture("3.bmp", Qt::green); // lime
    return button;
}

// Makes a new output folder and has the driver author the menu and the title into it. ButtonRect
// and MenuFile must already be set when the menu is enabled.
bool TActionsDVD::CreateDvdPaths() {
    if (FHost.ChainStopped())
        return false;
    FHost.SetGauge(DvdAuthorLine, 0);
    FHost.LineRunning(DvdAuthorLine);
    OutputDir = DVDPath + "DVD";
    // Tries "DVD", then "DVD_1", "DVD_2" and so on, so the result never mixes with an existing
    // DVD.
    for (int i = 1; fs::exists(OutputDir); ++i)
        OutputDir = DVDPath + "DVD_" + std::to_string(i);
    std::error_code error;
    // A false result also covers a folder that appeared after the search above, which then does
    // not belong to this run.
    if (!fs::create_directories(OutputDir, error)) {
        AppLog().LogW("DVD folder " + OutputDir + ": " + error.message());
        const std::string folder = OutputDir;
        OutputDir.clear(); // not ours to remove
        return Fail(DvdErrorText("Не удалось создать папку " + folder + "."));
    }
    if (!EnsureCreator()) {
        // EnsureCreator has already shown its warning, so the chain is stopped directly; going
        // through Fail would show a second message.
        FHost.StopChain();
        return false;
    }
    TDvdCreator &creator = *DVDCreator;
    // The driver is reused between runs, so buttons, titles and paths of the previous DVD have to
    // go before new ones are added.
    creator.FButtons.clear();
    creator.FTitles.clear();
    creator.SetNorm(Norm());
    creator.TimeOut = Tools.TimeOut;
    creator.TempPath.clear();
    creator.MenuDst.clear();
    if (EnabledMenu) {
        creator.MenuSrc = MenuFile;
        creator.MenuDst = MenuFile + ".dst";
        std::unique_ptr<TDvdButton> button = CreateDvdButtons();
        button->Name = "button1";
        button->Command = "g0 = 1; jump title 1;";
        button->Rect = ButtonRect;
        // The command moves to the only title. The folder is read back from the picture's path
        // because CreateDvdButtons returns just the button.
        creator.TempPath = fs::path(button->NormalImage).parent_path().string();
        if (creator.TempPath == fs::temp_directory_path().string())
            creator.TempPath.clear(); // never the system's temporary folder itself
        creator.FButtons.push_back(std::move(button));
    }
    auto title = std::make_unique<TDvdTitle>();
    title->TitleFile = VideoFileName;
    title->ChaptersMs = ChaptersMs;
    creator.FTitles.push_back(std::move(title));
    creator.DvdPath = OutputDir;
    FHost.SetGauge(DvdAuthorLine, 20);
    try {
        creator.Generate();
    } catch (const std::exception &failure) {
        return Fail(DvdErrorText(failure.what()));
    }
    // From here DVDPath names the finished DVD and no longer the working folder; OpenCreatedDvd
    // shows this path for the folders type.
    DVDPath = OutputDir + "/";
    // For a disc or an image the line is not done yet: WriteImage carries the same gauge on from
    // 20.
    if (DvdType == dtFolders) {
        FHost.SetGauge(DvdAuthorLine, 100);
        FHost.LineDone(DvdAuthorLine);
    }
    return true;
}

// Asks again after each retry, so the user can change discs as often as needed. Giving up stops
// the chain without a further message.
bool TActionsDVD::WaitForWritableDisc() {
    for (;;) {
        const platform::burner::MediaState state =
            platform::burner::inspectDrive(Device, Tools.Folder);
        if (state.IsDvd && state.Writable)
            return true;
        if (!FHost.AskRetry(
                "Этап записи. Запись DVD невозможна, пожалуйста, вставьте другой диск.")) {
            FHost.StopChain();
            return false;
        }
    }
}

// Builds the image and, for the disc type, burns it. An image file left after a failure or a stop
// is deleted here; after a success it stays, and the caller decides about it.
bool TActionsDVD::WriteImage(const std::string &isoFile) {
    platform::dvd::ToolRun run;
    run.TimeOut = Tools.TimeOut;
    run.Idle = [this] { FHost.ProcessMessages(); };
    run.Stopped = [this] { return FHost.ChainStopped(); };
    run.OnLine = [this](const std::string &line) {
        const int percent = platform::burner::progressPercent(line);
        // Maps the tool's 0 to 100 percent onto 20 to 99, leaving 100 for the moment all is done.
        // Building and burning share this callback, so for a disc the gauge goes through the range
        // twice.
        if (percent >= 0)
            FHost.SetGauge(DvdAuthorLine, int(Round(percent / 100.0 * 79)) + 20);
    };
    platform::dvd::ToolResult result = platform::burner::buildDvdVideoImage(
        fs::path(OutputDir).string(), isoFile, VolumeName, run, Tools.Folder);
    // The tool ran through but its result could not be completed: the image or the written
    // pseudo-disc.
    std::string unfinished = "Не удалось дописать образ диска " + isoFile + ".";
    std::string tool = "genisoimage";
    std::string written = fs::path(isoFile).parent_path().string();
    // Burning starts only from a complete image. The texts are switched together with the result,
    // so a later message names the tool that really failed.
    if (result.Ok() && DvdType == dtDisc) {
        result = platform::burner::burnImage(Device, isoFile, SpeedKBs, run, Tools.Folder);
        unfinished = "Не удалось записать диск " + Device + ".";
        tool = "xorriso";
        written.clear(); // a disc, not a folder
    }
    // Told before the cut image goes: a full disk is seen while it is still full.
    const std::string text = result.Ok() ? std::string()
                             : result.Started && result.ExitCode == 0
                                 ? unfinished
                                 : ToolFailureText(result, tool, written);
    if (FHost.ChainStopped() || !result.Ok()) {
        std::error_code ignored;
        fs::remove(isoFile, ignored); // a cut image is no image
    }
    // Tested before the result, because a stopped tool may also report a failure. The user then
    // sees no error, and FBurnFailed stays false, so the DVD folder is cleaned up.
    if (FHost.ChainStopped())
        return false;
    if (!result.Ok()) {
        // Keeps RemoveTempFiles from deleting the folder that the message below promises was kept.
        FBurnFailed = true;
        AppLog().LogW("DVD image or burning: " + result.Error);
        return Fail(DvdErrorText(text + "\nПапка DVD сохранена: " + OutputDir));
    }
    FHost.SetGauge(DvdAuthorLine, 100);
    FHost.LineDone(DvdAuthorLine);
    return true;
}

bool TActionsDVD::BurnDVD() {
    if (FHost.ChainStopped())
        return false;
    if (DvdType == dtFolders)
        return true;
    std::error_code error;
    // The disc's main index file stands for the whole structure: without it there is nothing worth
    // writing, and no disc is asked for.
    if (!fs::exists(fs::path(OutputDir) / "VIDEO_TS" / "VIDEO_TS.IFO", error)) {
        FHost.ShowMessage(TDvdMessage::Warning, "Невозможно сохранить. Файл проекта пуст.");
        FHost.StopChain();
        return false;
    }
    FHost.ProcessMessages();
    if (DvdType == dtISO)
        return WriteImage(IsoFile);
    if (!WaitForWritableDisc())
        return false;
    // The temporary image goes beside the DVD folder. OutputDir has no trailing "/", so its parent
    // is the working folder.
    const std::string image =
        firstFreeName(fs::path(OutputDir).parent_path().string() + "/DVD_IMAGE", ".iso", 0);
    const bool written = WriteImage(image);
    // Removed after a success too, since the image was just a step on the way to the disc; a file
    // already gone is not an error here.
    fs::remove(image, error);
    return written;
}

namespace {

// The mount table writes a blank as "\040" (a tab, a line break and "\" likewise).
std::string unescapeMountField(const std::string &field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Takes exactly three octal digits, so "Trip\0402024" becomes "Trip 2024": 040 is the
        // blank and the digits after it stay. A backslash without three such digits is copied as
        // it is.
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            text += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

std::string DvdMountPoint(const std::string &Device, const std::string &Mounts) {
    if (Device.empty())
        return {};
    std::error_code error;
    fs::path device = fs::weakly_canonical(Device, error); // "/dev/cdrom" is a link to the drive
    // When the path cannot be resolved the name is compared as given.
    if (error)
        device = Device;
    std::istringstream lines(Mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, target;
        // Entries such as "proc" or "tmpfs" have no device path and cannot be a drive.
        if (!(fields >> source >> target) || source.empty() || source[0] != '/')
            continue;
        // Equal names need no look at the file system. Otherwise both sides are compared with
        // their links resolved, so "/dev/cdrom" matches a table entry for "/dev/sr0" when it links
        // there.
        if (source != Device) {
            const fs::path real = fs::weakly_canonical(source, error);
            if (error || real != device)
                continue;
        }
        return unescapeMountField(target);
    }
    return {};
}

std::string TActionsDVD::FinishButtonCaption(TDvdType Type) {
    switch (Type) {
    case dtDisc:
        return "Открыть созданный DVD";
    case dtFolders:
        return "Открыть созданные DVD папки";
    case dtISO:
        return "Открыть папку с созданным ISO образом";
    }
    return {};
}

// Folders and images open at once. A burnt disc has to be mounted first, so the mount table is
// looked at 11 times with MountRetry between the looks, about 5 seconds at the default 500 ms.
void TActionsDVD::OpenCreatedDvd() {
    if (DvdType == dtFolders) {
        FHost.OpenFolder(DVDPath);
        return;
    }
    if (DvdType == dtISO) {
        FHost.OpenFolder(fs::path(IsoFile).parent_path().string());
        return;
    }
    platform::burner::loadMedium(Device, Tools.Folder);
    for (int attempt = 0; attempt < 11; ++attempt) {
        if (attempt > 0) {
            const auto until = std::chrono::steady_clock::now() + Tools.MountRetry;
            // The wait is cut into sleeps of at most 20 ms so that the window keeps answering.
            while (std::chrono::steady_clock::now() < until) {
                FHost.ProcessMessages();
                std::this_thread::sleep_for(
                    std::min(Tools.MountRetry, std::chrono::milliseconds(20)));
            }
        }
        // Read anew on each attempt, since the drive's entry appears once the system has mounted
        // the disc.
        std::ifstream table(Tools.MountsFile);
        const std::string mounts((std::istreambuf_iterator<char>(table)),
                                 std::istreambuf_iterator<char>());
        const std::string mountPoint = DvdMountPoint(Device, mounts);
        std::error_code error;
        // A mounted disc counts only when it holds a VIDEO_TS folder.
        if (!mountPoint.empty() && fs::is_directory(fs::path(mountPoint) / "VIDEO_TS", error)) {
            FHost.OpenFolder((fs::path(mountPoint) / "VIDEO_TS").string());
            return;
        }
    }
    FHost.ShowMessage(TDvdMessage::Information,
                      "Не удалось открыть DVD, возможно диск был извлечен.");
}

void TActionsDVD::RemoveTempFiles() {
    // For a disc or an image the folder was an intermediate result; for the folders type it is the
    // DVD itself and must stay.
    if ((DvdType == dtDisc || DvdType == dtISO) && !OutputDir.empty() && !FBurnFailed) {
        std::error_code ignored;
        fs::remove_all(OutputDir, ignored);
    }
}

// ---- menu templates and the menu editor's model

namespace {

constexpr const char *TemplateDocument = "Template.qvtf";
constexpr const char *TemplateThumbnail = "Template.jpg";

bool sameFolderIgnoringCase(const std::string &file, const std::string &folder) {
    if (file.empty() || folder.empty())
        return false;
    const QString a = QString::fromStdString(fs::path(file).parent_path().string() + "/");
    const QString b = QString::fromStdString(folder);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Finds the object of a type after passing over skip earlier ones. The counter falls only on a
// type match, so skip 1 gives the second text whatever lies between. The cast is unchecked: T must
// be the class that belongs to the type.
template <class T> T *objectOf(TSimpleCollage &document, int type, int skip = 0) {
    for (int i = 0; i < document.GetCountObjects(); ++i)
        if (document.GetObject(i)->FObjectType == type && skip-- == 0)
            return static_cast<T *>(document.GetObject(i));
    return nullptr;
}

} // namespace

void TActionsDVD::CopyTemplatesToAppData(TAppDataManager &manager,
                                         const std::string &ProgramTemplates) {
    manager.AddPath("Templates/DVD/", ProgramTemplates, true, [this] { FHost.ProcessMessages(); });
}

std::vector<std::string> TActionsDVD::ShowTemplateList() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(TemplatesFolder, error)) {
        if (!entry.is_directory())
            continue;
        if (fs::exists(entry.path() / TemplateDocument) &&
            fs::exists(entry.path() / TemplateThumbnail))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// Asks for the document alone, while ShowTemplateList also wants the thumbnail. A template whose
// thumbnail failed is therefore not listed, yet it loads by name and its name counts as taken.
bool TActionsDVD::IsFoundTemplate(const std::string &Name) const {
    return fs::exists(fs::path(TemplatesFolder) / Name / TemplateDocument);
}

// Replaces the menu being edited. The old layers go first, so a document that fails to load leaves
// the editor without layers, not with the previous menu.
bool TActionsDVD::LoadDvdTemplate(const std::string &Name) {
    if (Name.empty() || !IsFoundTemplate(Name))
        return false;
    ClearLayers();
    try {
        if (!DvdMenu.LoadFromXML((fs::path(TemplatesFolder) / Name / TemplateDocument).string())) {
            FHost.ShowMessage(TDvdMessage::Information,
                              "Не удалось загрузить шаблон для DVD. Возможно файл имеет неверный "
                              "формат.");
            return false;
        }
        RenderCollageToView(MenuView, DvdMenu, ShowAspect);
        DvdOptions = objectOf<TDVDMenuObject>(DvdMenu, otDVDMenu);
        if (DvdOptions) {
            // Holds the slide within the show: 9 with five slides becomes 4. Without slides the
            // inner limit is -1 and the outer one brings it back to 0.
            DvdOptions->FIndexSlide =
                std::max(0, std::min(DvdOptions->FIndexSlide, FHost.SlideCount() - 1));
            // Templates keep the music file, not its length.
            std::string ignored;
            if (fileExists(DvdOptions->FMusicFileName) && DvdOptions->FMusicFileDuration <= 0)
                DvdOptions->FMusicFileDuration = musicLengthMs(DvdOptions->FMusicFileName, ignored);
        }
        // Roles go by order: the first picture is the preview, the first text the title and the
        // second the chapter; further ones get no role. SaveDvdTemplate relies on the same order.
        for (const auto &layer : MenuView.Layers()) {
            if (auto *image = dynamic_cast<TImageLayer *>(layer.get()); image && !PreviewLayer)
                PreviewLayer = image;
            else if (auto *text = dynamic_cast<TTextLayer *>(layer.get())) {
                if (!TitleLayer)
                    TitleLayer = text;
                else if (!ChapterLayer)
                    ChapterLayer = text;
            }
        }
        // Noted before the texts are fitted; afterwards the shrunken size would pass for the
        // designed one and a shorter text could not grow back.
        for (TTextLayer *text : {TitleLayer, ChapterLayer})
            if (text)
                FDesignFontHeight[text] = text->Text.FontHeight();
        if (ChapterLayer) {
            // The chapter caption starts as the project's file name without folder and extension.
            ChapterLayer->OriginalText = fs::path(ProjectName).stem().string();
            ChapterLayer->RepaintText();
        }
        for (TTextLayer *text : {TitleLayer, ChapterLayer})
            FitTextLayer(text);
        // The dialog is built but not shown; pressing its button in code takes the same path as
        // the user's own choice.
        TFormSelectDvdPreview preview(*this);
        preview.ButtonOK->click(); // the current choice becomes the preview at once
        return true;
    } catch (const std::exception &failure) {
        FHost.ShowMessage(TDvdMessage::Information,
                          std::string("Не удалось загрузить шаблон для DVD.\n") +
                              typeid(failure).name() + ": " + failure.what());
        return false;
    }
}

bool TActionsDVD::OnCheckTemplateName(const std::string &Text) {
    if (IsFoundTemplate(Text)) {
        FHost.ShowMessage(TDvdMessage::Information, "Шаблон с таким именем уже существует.");
        return false;
    }
    static const std::string forbidden = "\\/:*?\"><|'";
    if (Text.find_first_of(forbidden) != std::string::npos) {
        FHost.ShowMessage(TDvdMessage::Information,
                          "Имя шаблона не должно содержать следующих знаков:\n"
                          "\\ / : * ? \" > < | '");
        return false;
    }
    // The last test catches an empty name as well as one made of blanks, while "." and ".." would
    // point at existing folders.
    if (Text == "." || Text == ".." || Text.find_first_not_of(' ') == std::string::npos) {
        FHost.ShowMessage(TDvdMessage::Information, "Недопустимое имя шаблона.");
        return false;
    }
    return true;
}

bool TActionsDVD::SaveDvdTemplate(const std::string &Name) {
    // Checked again here because a "/" or ".." would place the files outside the template's own
    // folder, whoever calls.
    if (Name.empty() || Name == "." || Name == ".." || Name.find('/') != std::string::npos)
        return false;
    const fs::path folder = fs::path(TemplatesFolder) / Name;
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder))
        return false;
    // Moves and edits live in the layers, so they are written back to the document's objects
    // before it is saved; without this the file would hold the menu as it was loaded.
    if (auto *image = objectOf<TImageObject>(DvdMenu, otImage); image && PreviewLayer) {
        LoadImageObjectFromLayer(*image, *PreviewLayer, MenuView);
        if (sameFolderIgnoringCase(image->FFileName, TempFolder))
            image->FFileName.clear(); // a taken preview is no part of a template
    }
    if (auto *title = objectOf<TTextObject>(DvdMenu, otText); title && TitleLayer)
        LoadTextObjectFromLayer(*title, *TitleLayer, MenuView);
    if (auto *chapter = objectOf<TTextObject>(DvdMenu, otText, 1); chapter && ChapterLayer)
        LoadTextObjectFromLayer(*chapter, *ChapterLayer, MenuView);
    if (!DvdMenu.SaveToXML((folder / TemplateDocument).string()))
        return false;
    SelectLayer(nullptr);
    const TBitmap32 view = RenderMenuView();
    // Saved already: a failed thumbnail only keeps the template out of the list.
    SaveMenuThumbnail(view, (folder / TemplateThumbnail).string());
    return true;
}

bool TActionsDVD::RemoveTemplate(TAppDataManager &manager, const std::string &Name) {
    // The question is asked only for a template that exists, and a No leaves it alone.
    if (!IsFoundTemplate(Name) || !FHost.AskYes("Удалить выбранный шаблон DVD?"))
        return false;
    return manager.DeleteAppPath((fs::path(TemplatesFolder) / Name).string() + "/", true, true,
                                 false);
}

// At most one frame exists at a time. Selecting the framed layer again keeps its frame, and a
// layer that is not a bitmap layer just loses the old one.
void TActionsDVD::SelectLayer(TPositionedLayer *Layer) {
    if (Layer && Layer == RubLayer)
        return;
    const bool framed = RubLayer && RubLayer->ChildLayer == Layer;
    if (RubLayer && !framed) {
        MenuView.Delete(RubLayer);
        RubLayer = nullptr;
    }
    if (!Layer || framed || !dynamic_cast<TWzBitmapLayer *>(Layer))
        return;
    RubLayer = MenuView.Add<TWzRubberbandLayer>(MenuView);
    RubLayer->ChildLayer = Layer;
    RubLayer->KeepProportions = true;
    RubLayer->FollowChild();
}

void TActionsDVD::UpdateTextLayers(const std::string &Title, const std::string &Chapter) {
    for (auto [layer, text] : {std::pair{TitleLayer, &Title}, std::pair{ChapterLayer, &Chapter}}) {
        if (layer && layer->OriginalText != *text) {
            layer->OriginalText = *text;
            // Each new text starts again from the designed height, so after a long text has shrunk
            // the font, a short one gets its full size back.
            if (const auto design = FDesignFontHeight.find(layer);
                design != FDesignFontHeight.end())
                layer->Text.SetFontHeight(design->second);
            layer->RepaintText();
            FitTextLayer(layer);
        }
    }
    UpdateSelection();
}

void TActionsDVD::FitTextLayer(TTextLayer *Layer) {
    const int menuW = MenuView.Bitmap.Width();
    if (!Layer || menuW <= 0)
        return;
    // On a menu 720 wide the margin is 28.8 and the room 662.4. A text 800 wide at height 40 goes
    // to floor(40 * 662.4 / 800) = 33.
    const double margin = menuW * 0.04, room = menuW - 2 * margin;
    // The glyphs do not scale exactly with the height: a few steps close in.
    for (int step = 0; step < 4; ++step) {
        const double width = Layer->Location.Right - Layer->Location.Left;
        const float height = Layer->Text.FontHeight();
        // Height 6 is the smallest used, so a very long text may still be wider than the room when
        // the loop ends.
        if (width <= room || height <= 6)
            break;
        Layer->Text.SetFontHeight(std::max(6.0f, float(std::floor(height * room / width))));
        Layer->RepaintText();
    }
    const double over = Layer->Location.Right - (menuW - margin);
    if (over > 0) {
        // The shift is limited by the space on the left, so a text too wide for the room does not
        // cross the left margin while moving.
        const double shift = std::min(over, double(Layer->Location.Left) - margin);
        if (shift > 0) {
            Layer->Location.Left -= shift;
            Layer->Location.Right -= shift;
        }
    }
}

void TActionsDVD::UpdateSelection() {
    if (RubLayer)
        RubLayer->FollowChild();
}

// The text is fitted to the box the user dragged, and the resulting height becomes its new
// designed size, from which UpdateTextLayers starts.
void TActionsDVD::RBMouseUp() {
    if (RubLayer) {
        if (auto *text = dynamic_cast<TTextLayer *>(RubLayer->ChildLayer)) {
            text->AdaptiveText(text->Location);
            text->RepaintText();
            FDesignFontHeight[text] = text->Text.FontHeight(); // the user's own size
        } else if (auto *picture = dynamic_cast<TImageLayer *>(RubLayer->ChildLayer)) {
            picture->RepaintBitmap();
        }
    }
    UpdateSelection();
}

bool TActionsDVD::SelectBackground(const std::string &FileName) {
    if (!fileExists(FileName))
        return false;
    auto *background = objectOf<TBackgroundObject>(DvdMenu, otBackground);
    // A menu without a background object gets one. The raw pointer is taken before ownership
    // passes to the document, and stays usable for the changes below.
    if (!background) {
        auto made = std::make_unique<TBackgroundObject>();
        background = made.get();
        DvdMenu.AddObject(std::move(made));
    }
    background->FFillStyle = fsPicture;
    background->FPictureName = FileName;
    // Draws into the canvas bitmap beneath the layers, so texts and preview are untouched.
    background->DrawToBitmap(MenuView.Bitmap, MenuView.Bitmap.Width(), MenuView.Bitmap.Height());
    return true;
}

bool TActionsDVD::SelectMusic(const std::string &FileName) {
    if (!fileExists(FileName) || !DvdOptions)
        return false;
    std::string error;
    // Measured before anything is stored, so a file that cannot be decoded leaves the current
    // music and its length in place.
    const int64_t lengthMs = musicLengthMs(FileName, error);
    if (lengthMs <= 0) {
        AppLog().LogW("DVD menu music " + FileName + ": " + error);
        FHost.ShowMessage(TDvdMessage::Warning,
                          "Не удалось открыть музыкальный файл.\n" + FileName);
        return false;
    }
    DvdOptions->FMusicFileName = FileName;
    DvdOptions->FMusicFileDuration = lengthMs;
    return true;
}

void TActionsDVD::ShowSelectPreview(QWidget *Owner) {
    try {
        TFormSelectDvdPreview dialog(*this, Owner);
        FHost.Dialogs().Ask(dialog);
    } catch (const std::exception &) {
        // The menu stays as it was.
    }
}

void TActionsDVD::ShowOptionsDVD(QWidget *Owner) {
    try {
        TFormDVDOptions dialog(*this, Owner);
        FHost.Dialogs().Ask(dialog);
    } catch (const std::exception &) {
        // The menu stays as it was.
    }
}

bool TActionsDVD::SetPreviewPicture(const TBitmap32 &Picture) {
    if (Picture.Empty() || !PreviewLayer || TempFolder.empty() || !ForceFolders(TempFolder))
        return false;
    // The new picture gets its own name and is saved completely before the old one is touched, so
    // a failed save leaves the menu with a usable preview.
    const std::string file = MakeUniqueFileName(TempFolder, "Preview", ".png");
    if (!SaveBitmap32ToFile(&Picture, file, -1)) {
        std::error_code ignored;
        fs::remove(file, ignored);
        FHost.ShowMessage(TDvdMessage::Warning,
                          "Не удалось сохранить картинку для меню DVD:\n" + file);
        return false;
    }
    const std::string old = PreviewLayer->FileName();
    // Both names are compared by folder: an old picture from elsewhere belongs to the user or the
    // template and is not deleted.
    if (!old.empty() && old != file &&
        fs::path(old).parent_path() == fs::path(file).parent_path()) {
        std::error_code ignored;
        fs::remove(old, ignored); // only a preview taken earlier lies there
    }
    PreviewLayer->SetFileName(file);
    PreviewLayer->RepaintBitmap();
    // The frame is made to follow the preview again, since the layer was repainted with a new
    // picture.
    if (RubLayer && dynamic_cast<TImageLayer *>(RubLayer->ChildLayer)) {
        RubLayer->ChildLayer = PreviewLayer;
        RubLayer->FollowChild();
    }
    return true;
}
