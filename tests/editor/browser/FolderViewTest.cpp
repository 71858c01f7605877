// The folder view and its thumbnail worker on small fixture folders: what the view lists, the
// folder previews, the "no picture" mark, and the worker's hand-over when folders change under it.

#include "editor/browser/FolderView.h"
#include "editor/browser/BrowserFolders.h"
#include "editor/browser/BrowserPictures.h"
#include "editor/browser/ThreadPreview.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "WaitForEvents.h"
#include "core/ZelUtils.h"
#include "platform/imaging/Imaging.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/ThumbnailView.h"

namespace {

// Opening a folder into a thumbnail view, and the background worker that fills in the pictures,
// are checked here on files made on disk. OpenFolderInView lists the folder and gives it to a
// TThreadPreview, whose results reach the view only while the event loop runs, so tests that look
// at pictures go through allDone first. Fake decoders replace real decoding where only the order
// or the origin of a picture matters, and a gate holds the worker at a chosen moment. The view and
// the folder list belong to the fixture, while each worker is a local of its test and is gone
// before them.
void writePicture(const std::string &path, QColor color, int w = 40, int h = 30) {
    TBitmap32 bitmap(w, h, color.rgba());
    platform::imaging::saveFile(bitmap, path);
}

// One plain colour, so a single pixel tells which folder's decoder call made the thumbnail.
QImage solid(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A gate the fake decoder waits at until the test opens it.
struct TGate {
    std::mutex lock;
    std::condition_variable changed;
    // Both flags are guarded by the lock and are never reset: once the gate is open, later
    // arrivals pass straight through.
    bool reached = false, open = false;
    void arriveAndWait() {
        std::unique_lock l(lock);
        reached = true;
        changed.notify_all();
        // Waiting gives up the lock, which lets the test thread call wasReached and release
        // meanwhile. The predicate also covers a release that came first.
        changed.wait(l, [this] { return open; });
    }
    void release() {
        std::lock_guard l(lock);
        open = true;
        changed.notify_all();
    }
    // Polled instead of waited for, because the test thread has to keep its event loop running
    // until the worker arrives.
    bool wasReached() {
        std::lock_guard l(lock);
        return reached;
    }
};

class FolderViewTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // The application has to exist before the first widget is built, which is also why the
        // view is created here and not as a plain member.
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        view = std::make_unique<TThumbnailView>();
        view->resize(420, 320);
        view->SetThumbnailSize(120, 100);
    }
    // Creates missing parents too and accepts a folder that already exists. The trailing slash
    // lets tests append file names directly.
    std::string dir(const std::string &name) {
        std::filesystem::create_directories(path(name));
        return path(name) + "/";
    }
    // A file is done when it is no longer pending, a folder when its kind has changed from
    // bikFolder to bikFolderPreview. The "<..>" item is not waited for, and an empty view is done
    // at once.
    bool allDone(int timeoutMs = 10000) {
        return WaitForEvents(
            [this] {
                for (int i = 0; i < view->Count(); ++i)
                    if ((view->Tag(i) == bikFile &&
                         view->ThumbnailState(i) == TThumbnailView::TThumbnailState::Pending) ||
                        view->Tag(i) == bikFolder)
                        return false;
                return true;
            },
            timeoutMs);
    }
    std::unique_ptr<TThumbnailView> view;
    std::vector<std::string> folders;
};

TEST_F(FolderViewTest, ListsParentFoldersAndFilesInNaturalOrder) {
    const std::string root = dir("show");
    dir("show/sub 10");
    dir("show/sub 2");
    dir("show/.cache");
    for (const char *name : {"img10.jpg", "img2.png", "clip.mp4", "notes.txt", ".hidden.jpg"})
        std::ofstream(root + name) << "x";
    // The decoder's result does not matter: the event loop is not run before the checks, so the
    // items still have the kinds they were listed with.
    TThreadPreview thread([](const std::string &, int) { return QImage(); });

    EXPECT_EQ(OpenFolderInView(path("show"), view.get(), DrawFolderPicture(), folders, thread),
              root);
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < view->Count(); ++i)
        items.emplace_back(view->Caption(i).toStdString(), view->Tag(i));
    // Folders come before files, and numbers compare by value, so "sub 2" precedes "sub 10". The
    // dot names and the text file are left out.
    const std::vector<std::pair<std::string, int>> expected = {
        {"<..>", bikParent},   {"sub 2", bikFolder},  {"sub 10", bikFolder},
        {"clip.mp4", bikFile}, {"img2.png", bikFile}, {"img10.jpg", bikFile}};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(folders, (std::vector<std::string>{root + "sub 2", root + "sub 10"}));
    EXPECT_EQ(view->SelectedIndex(), 0);
}

TEST_F(FolderViewTest, RootHasNoParentItemAndMissingFolderStaysEmpty) {
    TThreadPreview thread([](const std::string &, int) { return QImage(); });
    EXPECT_EQ(OpenFolderInView("/", view.get(), DrawFolderPicture(), folders, thread), "/");
    ASSERT_GT(view->Count(), 0);
    EXPECT_NE(view->Tag(0), bikParent);
    const std::string caption = view->Caption(0).toStdString(); // a temporary here: GCC 12 warns
    // Without a "<..>" item the first folder is item 0, so its caption must match the first entry
    // of the list.
    EXPECT_EQ(folders.front(), "/" + caption);

    // The list still holds the root's folders at this point, so this also shows that opening a
    // folder replaces it.
    EXPECT_EQ(OpenFolderInView(path("missing"), view.get(), DrawFolderPicture(), folders, thread),
              path("missing") + "/");
    EXPECT_EQ(view->Count(), 0);
    EXPECT_TRUE(folders.empty());
}

TEST_F(FolderViewTest, SameFolderKeepsTheViewAndItsThumbnails) {
    const std::string root = dir("show");
    writePicture(root + "a.png", Qt::red);
    TThreadPreview thread;
    OpenFolderInView(root, view.get(), DrawFolderPicture(), folders, thread);
    ASSERT_TRUE(allDone());
    const QImage before = view->Thumbnail(1);
    // The same folder without its trailing slash must still be recognised as the one already open.
    EXPECT_EQ(OpenFolderInView(path("show"), view.get(), DrawFolderPicture(), folders, thread),
              root);
    EXPECT_EQ(view->Count(), 2);
    // No events ran since the second open, so a view that had been filled again would still be
    // pending here.
    EXPECT_EQ(view->ThumbnailState(1), TThumbnailView::TThumbnailState::Ready);
    EXPECT_EQ(view->Thumbnail(1), before);
}

TEST_F(FolderViewTest, FolderPreviewFillsOneBoxPerPicture) {
    const std::string root = dir("show");
    const std::string sub = dir("show/trip");
    writePicture(sub + "1.png", Qt::red);
    writePicture(sub + "2.jpg", Qt::blue);
    QImage plain(188, 156, QImage::Format_ARGB32);
    plain.fill(Qt::white);

    const QImage preview = MakeFolderPreview(plain, sub, DecodeBrowserThumbnail);
    // A box is stored as left, top, right, bottom, so the averages give its centre.
    auto boxCentre = [&](int i) {
        const int *b = FolderPreviewBoxes[i];
        return QColor(preview.pixel((b[0] + b[2]) / 2, (b[1] + b[3]) / 2));
    };
    // The limits are loose because JPEG does not keep colours exactly. The two pictures fill boxes
    // 0 and 1, and the others keep the white of the plain folder.
    EXPECT_GT(boxCentre(0).red(), 200);
    EXPECT_LT(boxCentre(0).blue(), 60);
    EXPECT_GT(boxCentre(1).blue(), 200);
    EXPECT_LT(boxCentre(1).red(), 60);
    EXPECT_EQ(boxCentre(2), QColor(Qt::white));
    EXPECT_EQ(boxCentre(3), QColor(Qt::white));

    // Through the worker the sub-folder's item gets the preview and its kind says so.
    TThreadPreview thread;
    OpenFolderInView(root, view.get(), plain, folders, thread);
    ASSERT_TRUE(allDone());
    EXPECT_EQ(view->Tag(1), bikFolderPreview);
    EXPECT_NE(view->Thumbnail(1), view->Thumbnail(0)); // "<..>" keeps the plain folder
}

TEST_F(FolderViewTest, CorruptPictureShowsTheNoPictureMark) {
    const std::string root = dir("show");
    std::ofstream(root + "broken.jpg") << "not a picture";
    writePicture(root + "good.png", Qt::green);
    const QImage mark(QString::fromStdString(GetResourcesPath() + "NoImageMini.png"));
    ASSERT_FALSE(mark.isNull()) << "the shipped mark is missing";
    TThreadPreview thread;
    OpenFolderInView(root, view.get(), DrawFolderPicture(), folders, thread);
    ASSERT_TRUE(allDone());
    // A failed decode also ends as Ready, with the mark as its picture, so the item does not stay
    // pending.
    EXPECT_EQ(view->ThumbnailState(1), TThumbnailView::TThumbnailState::Ready);
    // Both sides are brought to one format, since images of different formats compare as unequal.
    EXPECT_EQ(view->Thumbnail(1).convertToFormat(QImage::Format_ARGB32),
              mark.convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(view->Thumbnail(2).convertToFormat(QImage::Format_ARGB32),
              mark.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(FolderViewTest, SwitchingFoldersMidDecodeNeverShowsTheOldThumbnail) {
    // Both folders hold files of the same names, so only the worker's bookkeeping tells them
    // apart.
    const std::string a = dir("a"), b = dir("b");
    for (const char *name : {"1.jpg", "2.jpg"}) {
        std::ofstream(a + name) << "x";
        std::ofstream(b + name) << "x";
    }
    // Declared before the worker, whose decoder refers to it, so that it is destroyed after the
    // worker.
    TGate gate;
    TThreadPreview thread([&](const std::string &file, int) {
        if (file.starts_with(a)) {
            gate.arriveAndWait();
            return solid(Qt::red);
        }
        return solid(Qt::blue);
    });
    OpenFolderInView(a, view.get(), DrawFolderPicture(), folders, thread);
    ASSERT_TRUE(WaitForEvents([&] { return gate.wasReached(); }, 10000));
    // The worker is still inside the decoder with a file of the first folder. Its red picture is
    // finished only after the view lists the second folder, where the same index holds a file of
    // the same name.
    OpenFolderInView(b, view.get(), DrawFolderPicture(), folders, thread);
    gate.release();
    ASSERT_TRUE(allDone());
    for (int i = 1; i < view->Count(); ++i)
        EXPECT_EQ(QColor(view->Thumbnail(i).pixel(0, 0)), QColor(Qt::blue)) << i;
}

TEST_F(FolderViewTest, ResumeForANewFolderIsNotLostWhileTheWorkerPausesItself) {
    const std::string empty = dir("empty"), full = dir("full");
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        std::ofstream(full + name) << "x";
    TGate gate;
    bool first = true;
    TThreadPreview thread([](const std::string &, int) { return solid(Qt::green); },
                          [&] {
                              // Only the first call stops at the gate, which is the pass over the
                              // empty folder.
                              if (std::exchange(first, false))
                                  gate.arriveAndWait();
                          });
    // The empty folder's pass finds nothing; the new folder is opened just before the worker
    // would pause itself.
    OpenFolderInView(empty, view.get(), DrawFolderPicture(), folders, thread);
    ASSERT_TRUE(WaitForEvents([&] { return gate.wasReached(); }, 10000));
    OpenFolderInView(full, view.get(), DrawFolderPicture(), folders, thread);
    gate.release();
    // If the resume were lost, the worker would sleep with three files pending and this would time
    // out.
    EXPECT_TRUE(allDone());
    EXPECT_EQ(view->FinishedCount(), view->Count());
}

TEST_F(FolderViewTest, VisibleItemsComeFirstInALargeScrolledFolder) {
    const std::string root = dir("many");
    // Names run from 000.jpg to 499.jpg, so file number n is item n + 1 in the view.
    for (int i = 0; i < 500; ++i)
        std::ofstream(root + QString("%1.jpg").arg(i, 3, 10, QChar('0')).toStdString()) << "x";
    std::mutex lock;
    std::vector<int> order;
    TThreadPreview thread([&](const std::string &file, int) {
        std::lock_guard l(lock);
        // The last seven characters are the number and the extension: "042.jpg" gives 42.
        order.push_back(std::stoi(file.substr(file.size() - 7, 3)));
        return solid(Qt::gray);
    });
    view->show();
    OpenFolderInView(root, view.get(), DrawFolderPicture(), folders, thread);
    // Scrolled before the worker's first search can run on this thread.
    view->SetViewTop(view->ContentHeight() / 2);
    const int firstVisible = view->ImageAt({view->HorizontalBorder() + 8, 8});
    int lastVisible = firstVisible;
    // Counts a row that is only partly in view as visible, as long as its top lies above the lower
    // edge of the viewport.
    while (lastVisible + 1 < view->Count() && view->ThumbnailRect(lastVisible + 1).top() <
                                                  view->ViewTop() + view->viewport()->height())
        ++lastVisible;
    // Far enough down that decoding simply from the top would fail the checks below.
    ASSERT_GT(firstVisible, 200);
    ASSERT_GE(lastVisible, firstVisible);
    ASSERT_TRUE(allDone(60000));
    const int visible = lastVisible - firstVisible + 1;
    std::lock_guard l(lock);
    ASSERT_EQ(order.size(), 500u);
    // As many decodes as there are visible items must all fall in the visible range. Their order
    // among themselves is left open.
    for (int i = 0; i < visible; ++i) {
        const int item = order[size_t(i)] + 1; // item 0 is "<..>"
        EXPECT_GE(item, firstVisible) << i;
        EXPECT_LE(item, lastVisible) << i;
    }
}

} // namespace
