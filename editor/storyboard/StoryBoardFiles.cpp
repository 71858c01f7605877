// The story board's adding of files: pictures, animated GIFs and videos become slides with a cell
// and a quick preview each; audio files become music or voice tracks.

#include <QApplication>
#include <QProgressBar>

#include <algorithm>

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/storyboard/CellPictures.h"
#include "editor/storyboard/CommandGuards.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "layers/PictureRoutines.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/media/SoundDecoder.h"
#include "project/LayerRoutines.h"
#include "project/TrackList.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/UserDialogs.h"

namespace {

// Counted in bytes of UTF-8, not in characters.
constexpr size_t FailureTextLimit = 765;

// The job's files and where they go, handed to the progress window.
struct TAddJob {
    // Travels in the window's std::any field; addFilesJob must ask for exactly this type to get it
    // back.
    std::vector<std::string> Files;
};

} // namespace

// Whole milliseconds from the decoder's microseconds: 2500900 gives 2500. A file that cannot be
// opened gives 0 instead of an exception.
int64_t AudioFileLength(const std::string &fileName) {
    try {
        platform::media::SoundDecoder decoder;
        decoder.open(fileName);
        return decoder.durationUs() / 1000;
    } catch (const std::exception &) {
        return 0;
    }
}

namespace {

// The layer of a file, on top of the slide; nullptr when it could not be made.
TLayer *addFileLayer(TSlide *slide, const std::string &file, int fitMode,
                     const TSlideShowSettings &settings) {
    try {
        const auto mode = static_cast<TFitPhotosMode>(fitMode);
        if (IsVideoFile(file)) {
            TLayer *layer = AddVideoLayer(0, slide, file, mode, &settings, 1);
            // A video longer than the slide stretches the slide to its own length and leaves the
            // transition length as it was; a shorter one changes nothing. The cast also covers a
            // null layer.
            if (auto *video = dynamic_cast<TLayerVideo *>(layer);
                video && video->mLength > slide->mTimeLength)
                SlideContainer->SetSlideLengths(*slide, video->mLength, slide->mAnimationLength);
            return layer;
        }
        // Tested before the plain image call, which would otherwise take the GIF as well. A GIF
        // gets no fit mode.
        if (IsAnimatedGif(file))
            return AddGifLayer(0, slide, file, &settings, 1);
        return AddImageLayer(0, slide, file, mode, &settings, 1);
    } catch (const std::exception &) {
        return nullptr; // an undecodable file leaves the background only
    }
}

} // namespace

std::string TActionsStoryBoard::CutFailureText(const std::string &Text) {
    if (Text.size() <= FailureTextLimit)
        return Text;
    size_t cut = FailureTextLimit;
    // Text[cut] is the first byte dropped. A UTF-8 continuation byte has the form 10xxxxxx, so the
    // cut steps back to the lead byte: for a two-byte letter at 764 and 765 it moves to 764 and
    // the whole letter goes.
    while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80)
        --cut; // never inside a character
    return Text.substr(0, cut) + "...";
}

int TActionsStoryBoard::AddImage(const std::string &FileName) {
    return FileExists(FileName) ? AddImages({FileName}) : 0;
}

int TActionsStoryBoard::AddImages(const std::vector<std::string> &Files) {
    return runAddJob(-1, Files, false);
}

int TActionsStoryBoard::InsertImages(int Index, const std::vector<std::string> &Files) {
    return runAddJob(Index, Files, true);
}

int TActionsStoryBoard::runAddJob(int Index, const std::vector<std::string> &Files,
                                  bool Inserting) {
    // The job itself keeps the window disabled, so a command that arrives while addFilesJob
    // handles events is turned away here instead of starting a second job.
    if (Files.empty() || (Window && !Window->isEnabled()))
        return 0;
    const int cellsBefore = TimeLine ? TimeLine->FrameList().Count() : 0;
    // Declared before the other guards so that it is destroyed last, whichever branch fills it:
    // updates come back first, then UpdateAttachSlides runs, then the history is unlocked, and
    // only then is the window enabled.
    std::unique_ptr<TDisabledWindow> disabled;
    if (Inserting)
        disabled = std::make_unique<TDisabledWindow>(Window);
    THistoryStep step(&Project);
    if (!Inserting)
        disabled = std::make_unique<TDisabledWindow>(Window);
    TScopeExit attach([this] { UpdateAttachSlides(false); });
    TLockedUpdates updates(Window);
    {
        TFormProgress progress(QApplication::activeWindow());
        progress.setWindowTitle("Загрузка...");
        progress.Data = TAddJob{Files};
        progress.DataInt = Index;
        progress.OnProgressEvent = [this, Inserting](TFormProgress *sender) {
            addFilesJob(sender, Inserting);
        };
        // One or two files are added directly and the progress window serves only to carry the
        // data; from three on the dialog is run and its event calls the same job. The limit
        // matches the count > 2 test in addFilesJob.
        if (Files.size() < 3) {
            const bool video = std::any_of(Files.begin(), Files.end(),
                                           [](const std::string &f) { return IsVideoFile(f); });
            TBusyCursor busy(video);
            addFilesJob(&progress, Inserting);
        } else {
            Dialogs.Ask(progress);
        }
    }
    if (TimeLine && TimeLine->FrameList().Count() != cellsBefore)
        Host.HideImagePreview();
    updateOtherButtons();
    return 1;
}

void TActionsStoryBoard::addFilesJob(TFormProgress *Sender, bool Inserting) {
    // The pointer form of any_cast gives null for missing or different data instead of throwing.
    const auto *job = Sender ? std::any_cast<TAddJob>(&Sender->Data) : nullptr;
    if (!job || !TimeLine || !SlideContainer)
        return;
    const std::vector<std::string> &files = job->Files;
    const int at = Sender->DataInt;
    // Rendering stops before the show is locked and its slides change.
    Host.StopRender();
    std::string failures;
    TSlide *lastSlide = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        // Declared after the lock, so the player's references are taken back while the show is
        // still locked.
        TPlayerHold hold(SlideContainer.get());
        const int count = int(files.size());
        for (int n = 0; n < count; ++n) {
            // Inserted files all go to the same index, each pushing the earlier ones right, so
            // they are walked backwards: A, B, C at 5 are added as C, B, A and end up at 5, 6 and
            // 7.
            const std::string &file = files[size_t(Inserting ? count - 1 - n : n)];
            if (count > 2) {
                // Lets the window repaint and its stop request arrive. Stopping ends the loop but
                // keeps the slides already added.
                QApplication::processEvents();
                if (Sender->Stop)
                    break;
                if (Sender->ProgressBar)
                    Sender->ProgressBar->setValue(
                        Round(double(Sender->ProgressBar->maximum()) * (n + 1) / count));
            }
            // Only missing files are reported as failures. One that exists but cannot be decoded
            // still gets a slide and a cell, with the background alone.
            if (!FileExistsWithPath(file)) {
                failures += file + "\r\n";
                continue;
            }
            TSlide *slide = NewSlide(Inserting ? at : -1);
            if (!slide)
                continue;
            const TLayer *layer = addFileLayer(slide, file, FitPhotosMode(), ProjectSettings());
            const int cell = Inserting ? std::clamp(at, 0, TimeLine->FrameList().Count())
                                       : TimeLine->FrameList().Count();
            TimeLine->InsertFrame(cell, MakeCell(slide));
            // An appended file without a layer passes an empty name, so its picture is the fill
            // alone; an inserted file passes its name in either case.
            DrawStoryBoardPreview(TimeLine, slide, cell, FitPhotosMode(), &ProjectSettings(),
                                  Inserting || layer ? file : std::string());
            lastSlide = slide;
        }
        if (lastSlide) {
            SeekToSlide(lastSlide, true, false);
            // The last slide made is the one at the insertion index when inserting and the final
            // one when appending, so the selected cell matches the slide sought above.
            const int select = Inserting ? std::clamp(at, 0, TimeLine->FrameList().Count() - 1)
                                         : TimeLine->FrameList().Count() - 1;
            TimeLine->SelectFrame(select, false, true);
        }
        // Set after SelectFrame so that the hold follows the new selection; -1 leaves the choice
        // to the show's selected slide.
        hold.TakeAt(Inserting ? TimeLine->FrameIndex() : -1);
    }
    // The lock and the hold have ended by now, so the frame is drawn with the player's references
    // back in place.
    if (Inserting)
        Host.RenderOneFrameAndWait();
    else
        Host.RenderOneFrameAndStop();
    Host.RequestRefresh();
    TimeLine->Resize();
    // Ends the dialog before the message, so that the list of failures does not open over a
    // running progress window.
    Sender->done(1);
    if (!failures.empty())
        MessageBox("Не удалось добавить следующие файлы, возможно они были удалены или "
                   "перемещены.\r\n\r\n" +
                       Trimmed(CutFailureText(failures)),
                   TMsgFlags::IconInformation);
}

void TActionsStoryBoard::DrawStoryBoardPreview(TTimeLine *TimeLine, TSlide *Slide, int Index,
                                               int FitMode, const TSlideShowSettings *Settings,
                                               const std::string &FileName) {
    if (!TimeLine || !Slide || Index < 0 || Index >= TimeLine->FrameList().Count())
        return;
    TCellSource source;
    source.File = FileName;
    source.Clip = !FileName.empty() && IsVideoFile(FileName);
    if (Settings)
        source.Fill = Settings->DefaultBackgroundData;
    source.FitMode = FitMode;
    // Drawn at once on the calling thread, hence false for AnyThread.
    Slide->PreviewBitmap32 = DrawCellPicture(
        source, CellPictureWidth(TimeLine->StoryBoardRatioX(), TimeLine->StoryBoardRatioY()),
        CellPictureHeight, false);
    // The cell only borrows the slide's bitmap: the slide must outlive this pointer. A later
    // preview is assigned into the same object, so the address stays good.
    TimeLine->FrameList().GetItem(Index)->PreviewData = &Slide->PreviewBitmap32;
}

bool TActionsStoryBoard::AddTrack(const std::string &FileName, bool IsMusic) {
    return FileExists(FileName) && AddTracks({FileName}, IsMusic);
}

bool TActionsStoryBoard::AddTracks(const std::vector<std::string> &Files, bool IsMusic) {
    if (Files.empty() || !TimeLine)
        return false;
    TTrackList &list = IsMusic ? TimeLine->TrackList() : TimeLine->RecordsTrackList();
    const int countBefore = list.Count();
    Host.StopSound();
    std::string failures;
    for (const std::string &file : Files) {
        int64_t length = 0;
        try {
            // An exception, a zero and a negative length all count as failure, and the loop goes
            // on with the next file.
            length = Host.AudioLength(file);
        } catch (const std::exception &) {
            length = 0;
        }
        if (length <= 0) {
            failures += "\r\n" + file;
            continue;
        }
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = file;
        track->Duration = length;
        // A new track plays the whole file: the cut runs from 0 to its full length.
        track->CutBegin = 0;
        track->CutEnd = length;
        list.AddTrack(std::move(track));
    }
    Host.UpdatePageButtons();
    SetModified();
    // The host hears of new tracks only when the list grew. The result is true even if each file
    // failed; false means there was nothing to do or no time line.
    if (list.Count() > countBefore)
        Host.TracksAdded(IsMusic);
    if (!failures.empty())
        MessageBox("Не удалось добавить файлы музыки.\r\n" + failures, TMsgFlags::IconInformation);
    return true;
}

void TActionsStoryBoard::DeleteTrack(int Index, bool IsMusic) {
    if (TimeLine) {
        TTrackList &list = IsMusic ? TimeLine->TrackList() : TimeLine->RecordsTrackList();
        // An index outside the list deletes nothing.
        if (Index >= 0 && Index < list.Count())
            list.DelTrack(Index);
    }
    SetModified();
    Host.UpdateAudioLists();
}
