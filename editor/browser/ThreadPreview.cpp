/*
 * Makes the thumbnail view's pictures on a background thread. Execute repeats RunPass, which has
 * the user-interface thread pick an item (GetFirstIndex), decodes it on the worker, and has the
 * user-interface thread store the result (SetFirstIndex). Synchronize carries those steps across
 * and blocks the worker meanwhile, so the two threads take turns with the pass members. A pass
 * works against a snapshot of FControl: a pause, a resume or a new folder changes that value, and
 * the outdated result is dropped.
 */
#include "editor/browser/ThreadPreview.h"

#include <QPainter>

#include <filesystem>

#include "editor/browser/BrowserFolders.h"
#include "editor/browser/BrowserPictures.h"
#include "platform/imaging/Imaging.h"
#include "layers/PictureRoutines.h"
#include "core/AppLog.h"
#include "platform/media/GrabVideoFrame.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "widgets/ThumbnailView.h"

namespace {

// Checked for each side on its own: 4096 x 4096 passes, 4097 x 10 does not.
constexpr int LargestThumbnailSource = 4096;

// The 1.0 in the minimum keeps small pictures from being enlarged. A 400 x 200 bitmap in a box of
// 128 gets the scale 0.32 and becomes 128 x 64.
QImage fitted(const TBitmap32 &bitmap, int box) {
    if (bitmap.Empty())
        return {};
    const double scale =
        std::min({double(box) / bitmap.Width(), double(box) / bitmap.Height(), 1.0});
    // At least one pixel is kept: 2000 x 3 in a box of 128 would otherwise round to a height of 0.
    const int w = std::max(1, int(bitmap.Width() * scale + 0.5));
    const int h = std::max(1, int(bitmap.Height() * scale + 0.5));
    return bitmap.Resampled(w, h, rsLinear).ToQImage();
}

// Only JPEGs decode at a reduced scale; any other picture is decoded whole, so a huge one is
// refused before it is read.
bool withinSourceLimit(const std::string &fileName) {
    if (IsJpegFile(fileName))
        return true;
    const platform::imaging::ImageInfo info = platform::imaging::probeFile(fileName);
    return info.width <= LargestThumbnailSource && info.height <= LargestThumbnailSource;
}

} // namespace

QImage DecodeBrowserThumbnail(const std::string &FileName, int Box) {
    try {
        if (IsVideoFile(FileName)) {
            QImage frame;
            int64_t duration = 0;
            return GrabVideoFrame(false, FileName, Box, &frame, duration) ? frame : QImage();
        }
        if (!withinSourceLimit(FileName))
            return {};
        TBitmap32 bitmap;
        // A non-empty result counts as a failed load.
        if (!LoadIEBitmap(&bitmap, FileName, true, Box, Box).empty())
            return {};
        return fitted(bitmap, Box);
    } catch (const std::exception &e) {
        AppLog().LogW("Thumbnail of " + FileName + ": " + e.what());
        return {};
    }
}

QImage MakeFolderPreview(const QImage &FolderImage, const std::string &Folder,
                         const TThumbnailDecoder &Decode) {
    QImage preview = FolderImage.convertToFormat(QImage::Format_ARGB32);
    try {
        std::vector<std::string> files;
        if (!ListFolder(Folder, nullptr, &files, true, true))
            return preview;
        // Drawing goes to a second copy, so a failure after some boxes are filled can still return
        // the plain folder picture.
        QImage drawn = preview.copy();
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int box = 0;
        for (const std::string &name : files) {
            if (box == 4)
                break;
            if (name.starts_with('.'))
                continue;
            const QImage picture = Decode(WithTrailingSlash(Folder) + name, 79);
            // One undecodable file gives up the whole preview, even when earlier boxes are already
            // drawn.
            if (picture.isNull())
                throw std::runtime_error("no picture of " + name);
            const int *b = FolderPreviewBoxes[box++];
            // The right and bottom edges in the table are exclusive, while a QRect made of two
            // points includes both: a box from 10 to 50 becomes 10 to 49, 40 pixels wide.
            const QRect area(QPoint(b[0], b[1]), QPoint(b[2] - 1, b[3] - 1));
            QSize size = picture.size();
            size.scale(area.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(), size);
            target.moveCenter(area.center());
            painter.drawImage(target, picture);
        }
        // The painter still refers to the image here, so painting has to end before the image is
        // returned.
        painter.end();
        return drawn;
    } catch (const std::exception &e) {
        AppLog().LogW("Folder preview of " + Folder + ": " + e.what());
        return preview;
    }
}

// The thread starts in the body, after the members are built and the no-image picture is read,
// because Execute uses them at once.
TThreadPreview::TThreadPreview(TThumbnailDecoder Decode, std::function<void()> Idle)
    : FDecode(Decode ? std::move(Decode) : TThumbnailDecoder(DecodeBrowserThumbnail)),
      FIdle(std::move(Idle)) {
    ReloadNoImageMini();
    FThread = std::thread([this] { Execute(); });
}

TThreadPreview::~TThreadPreview() {
    // The stop also ends a wait in Synchronize; without it the join below could block the
    // user-interface thread while the worker waits for that same thread.
    StopLoad();
    if (FThread.joinable())
        FThread.join();
}

// Does not wait for the worker. A pass in progress may finish decoding, but its snapshot no longer
// matches and its picture is not stored.
void TThreadPreview::PauseLoad() { FControl.fetch_or(PauseBit); }

// Changed under the lock the paused worker waits with, so its wake-up cannot slip in between its
// look at the flags and its wait.
void TThreadPreview::ResumeLoad() {
    {
        std::lock_guard lock(FSyncLock);
        // The counter moves before the pause bit goes, so the old count is not visible as a
        // running state. From the initial 1 the value goes to 3 and then to 2.
        FControl.fetch_add(CounterStep);
        FControl.fetch_and(~PauseBit);
    }
    FSyncDone.notify_all();
}

void TThreadPreview::StopLoad() {
    {
        std::lock_guard lock(FSyncLock);
        FControl.fetch_and(~PauseBit);
        FStop = true;
    }
    FSyncDone.notify_all();
}

void TThreadPreview::SetFolder(const std::string &Value) {
    if (Value == FFolder)
        return;
    // Makes a running pass outdated; setting the same folder again leaves the counter alone and
    // the pass valid.
    FControl.fetch_add(CounterStep);
    FFolder = Value;
}

void TThreadPreview::SetView(TThumbnailView *View, const QImage &FolderImage,
                             std::vector<std::string> FolderList) {
    FView = View;
    FFolderImage = FolderImage;
    FFolderList = std::move(FolderList);
}

void TThreadPreview::ReloadNoImageMini() {
    FNoLoadImage = QImage(QString::fromStdString(GetResourcesPath() + "NoImageMini.png"));
}

bool TThreadPreview::Current(unsigned Snapshot) const {
    return !FStop && FControl.load() == Snapshot;
}

bool TThreadPreview::Synchronize(std::function<void()> Step) {
    unsigned ticket = 0;
    {
        std::lock_guard lock(FSyncLock);
        // The ticket lets the wait below tell this step's completion from other notifications on
        // the same condition, such as a resume.
        ticket = ++FSyncTicket;
    }
    QMetaObject::invokeMethod(
        &FContext,
        [this, Step = std::move(Step), ticket] {
            if (!FStop)
                Step();
            {
                // Set under the lock the worker waits with, so the notification cannot fall
                // between its test and its sleep.
                std::lock_guard lock(FSyncLock);
                FSyncFinished = ticket;
            }
            FSyncDone.notify_all();
        },
        Qt::QueuedConnection);
    // The user-interface thread may be the one waiting for this thread to end: a stop ends the
    // wait, and the step, should it still run, only fills members nobody reads any more.
    std::unique_lock lock(FSyncLock);
    FSyncDone.wait(lock, [this, ticket] { return FStop || FSyncFinished >= ticket; });
    return !FStop;
}

void TThreadPreview::Execute() {
    while (!FStop) {
        const unsigned control = FControl.load();
        if ((control & PauseBit) != 0) {
            // Paused, the worker sleeps until a resume or the stop: nothing to look at meanwhile.
            std::unique_lock lock(FSyncLock);
            FSyncDone.wait(lock, [this] { return FStop || (FControl.load() & PauseBit) == 0; });
            continue;
        }
        bool found = true;
        try {
            found = RunPass(control);
        } catch (const std::exception &e) {
            AppLog().LogE(e);
        }
        if (found || FStop)
            continue;
        if (FIdle)
            FIdle();
        // Pauses only when nothing changed since the pass began: a resume for a new folder that
        // came meanwhile has moved the counter, and the next pass serves it.
        unsigned expected = control;
        // With control 2 the value becomes 3, paused; if a resume has made it 4 meanwhile, the
        // exchange fails and the loop goes on.
        FControl.compare_exchange_strong(expected, control | PauseBit);
    }
}

// True means look again, also when the pass was overtaken or stopped; false is returned only when
// neither search found an item.
bool TThreadPreview::RunPass(unsigned Snapshot) {
    if (!Synchronize([this, Snapshot] {
            if (Current(Snapshot))
                GetFirstIndex(true);
        }) ||
        !Current(Snapshot))
        return true;
    // The first search runs from the visible part to the end of the view; this one starts at the
    // top and so reaches the items above.
    if (FirstIndex == -1 && (!Synchronize([this, Snapshot] {
            if (Current(Snapshot))
                GetFirstIndex(false);
        }) || !Current(Snapshot)))
        return true;
    if (FirstIndex == -1)
        return false;

    Preview = QImage();
    PreviewFolder = QImage();
    try {
        if (!FirstFile.empty()) {
            Preview = FDecode(FirstFile, Box);
            if (Preview.isNull())
                Preview = FPassNoLoadImage;
        } else if (!FirstFolder.empty()) {
            // With an error code the check does not throw; a vanished folder just leaves
            // PreviewFolder null, which SetFirstIndex handles.
            std::error_code error;
            if (std::filesystem::is_directory(FirstFolder, error))
                PreviewFolder = MakeFolderPreview(FPassFolderImage, FirstFolder, FDecode);
        }
    } catch (const std::exception &e) {
        // One broken file costs its own thumbnail only.
        AppLog().LogW("Thumbnail pass: " + std::string(e.what()));
        Preview = FPassNoLoadImage;
    }
    // Tested here to spare a useless round trip; SetFirstIndex tests again, as the state may
    // change while the step is queued.
    if (Current(Snapshot))
        Synchronize([this, Snapshot] { SetFirstIndex(Snapshot); });
    return true;
}

void TThreadPreview::GetFirstIndex(bool FromVisible) {
    FirstIndex = -1;
    FirstFile.clear();
    FirstFolder.clear();
    FPassFolderImage = FFolderImage;
    FPassNoLoadImage = FNoLoadImage;
    TThumbnailView *view = FView;
    if (!view)
        return;
    int start = 0;
    if (FromVisible) {
        // Looks for the item in the top left corner of the visible part. The second point is tried
        // when the first hits no item, and index 0 serves when both miss.
        const int border = view->HorizontalBorder();
        start = view->ImageAt({border + 4, 4});
        if (start < 0)
            start = view->ImageAt({border + 8, 8});
        start = std::max(start, 0);
    }
    // With the parent item in front, the sub-folders begin at view index 1 but at entry 0 of
    // FFolderList, so the index conversion has to know about it.
    const bool hasParent = view->Count() > 0 && view->Tag(0) == bikParent;
    for (int i = start; i < view->Count(); ++i) {
        const int kind = view->Tag(i);
        if (kind == bikFile &&
            view->ThumbnailState(i) == TThumbnailView::TThumbnailState::Pending) {
            FirstIndex = i;
            FirstFile = FFolder + view->Caption(i).toStdString();
            return;
        }
        if (kind == bikFolder) {
            FirstIndex = i;
            const int index = FolderListIndex(i, hasParent, int(FFolderList.size()));
            // Without a matching entry FirstFolder stays empty, and the item later gets the plain
            // folder picture.
            if (index >= 0)
                FirstFolder = WithTrailingSlash(FFolderList[index]);
            return;
        }
    }
}

void TThreadPreview::SetFirstIndex(unsigned Snapshot) {
    TThumbnailView *view = FView;
    if (!Current(Snapshot) || !view || FirstIndex < 0 || FirstIndex >= view->Count())
        return;
    const int kind = view->Tag(FirstIndex);
    if (kind == bikFolder && FirstFile.empty()) {
        // A folder that vanished keeps the plain folder picture, so it is not searched again.
        view->SetThumbnail(FirstIndex, PreviewFolder.isNull() ? FFolderImage : PreviewFolder);
        // The new tag takes the item out of GetFirstIndex's search; with the old one the same
        // folder would be picked in each pass.
        view->SetTag(FirstIndex, bikFolderPreview);
    } else if (kind == bikFile && !FirstFile.empty() &&
               WithTrailingSlash(ParentFolderOf(FirstFile)) == FFolder &&
               FFolder + view->Caption(FirstIndex).toStdString() == FirstFile) {
        // The item's caption must still give the decoded path, so the picture does not land on
        // another file that took this index.
        view->SetThumbnail(FirstIndex, Preview);
    }
    PreviewFolder = QImage();
}
