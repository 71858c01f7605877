// The browser in the main window, driven with Qt Test under a display server: browsing by double
// click, adding by double click, dragging thumbnails onto the strip, dropping outside files on the
// start page, opening a favourite, and pictures of the photo page and the favourites dialogs.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "WaitForEvents.h"
#include "dialogs/DlgCutVideo.h"
#include "editor/FrameStart.h"
#include "editor/storyboard/CommandGuards.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerImage.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "testkit/NumberedClips.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/CraftedMedia.h"
#include "tests/support/MarkedClip.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedProjectFiles.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ThumbnailView.h"

namespace {

// A small picture: a coloured field with a lighter disc, so thumbnails read as photos.
void writePhoto(const std::string &path, QColor color) {
    TBitmap32 bitmap(160, 120, color.rgba());
    // The view shares the bitmap's pixels, so painting on it changes what is saved below. The
    // painter is ended first so that nothing is still drawing when the file is written. The sides
    // differ, 160 by 120, which lets a later test see a quarter turn by size alone.
    QImage view = bitmap.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color.lighter(170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(100, 50), 30, 30);
    painter.end();
    platform::imaging::saveFile(bitmap, path);
}

// Each test gets its own main window over a fresh photos folder: two sub-folders and five photos
// at the top. The window opens on the start page, so tests of the browser call leaveStartPage
// first.
class BrowserWindowTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // The application must exist before any widget is made, so this comes first. A real
        // display is asked for because the tests rely on shown windows, menus and positions on the
        // screen.
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        RegisterEngineLayerKinds(); // as the program's start-up does
        // The slash is part of the value: CurrentFolder and the slides' file names are compared
        // with strings built from it.
        root = path("photos") + "/";
        std::filesystem::create_directories(root + "summer");
        std::filesystem::create_directories(root + "winter");
        const QColor colors[] = {QColor(200, 60, 40), QColor(40, 120, 200), QColor(60, 160, 80),
                                 QColor(220, 170, 40), QColor(140, 70, 170)};
        for (int i = 0; i < 5; ++i)
            writePhoto(root + "photo" + std::to_string(i + 1) + ".jpg", colors[i]);
        for (int i = 0; i < 3; ++i)
            writePhoto(root + "summer/s" + std::to_string(i) + ".png", colors[i + 2]);
        writePhoto(root + "winter/w.jpg", QColor(220, 230, 250));

        // Loading a project reports success without reading anything. The stub is set before the
        // window is built, because the window is given a pointer to this object.
        files.OnLoad = [](const std::string &, TSlideContainer *, const TShowReadOptions &) {
            return TDocumentResult{true, {}};
        };
        form = std::make_unique<TMainForm>(
            QStringList{},
            TMainFormOptions{.Files = &files, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        // The window becomes usable only once the main panel is enabled, which takes running
        // events. If that does not happen in ten seconds the ASSERT ends the set-up and gtest
        // skips the test body, so no test meets the null pointers below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        // Both pointers are borrowed from the window and are valid only until TearDown resets it.
        browser = form->ActionsBrowser.get();
        view = browser->ImageBrowser;
    }
    void TearDown() override {
        // The window goes first, while the folder it shows still exists and the project files
        // object it points to is alive.
        form.reset();
        ScratchFolderTest::TearDown();
    }
    void leaveStartPage() {
        // Page 0 is the photo page with the browser. The events are run so that the view has its
        // shown size and layout before a test asks where a thumbnail lies.
        form->FrameStart->HideFrame();
        form->PageControl->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    // The favourites' menu with one favourite, "Зима", dropped down by its button; null when it
    // does not show.
    QMenu *dropFavourites() {
        leaveStartPage();
        // The list is filled in memory, not through the settings. Names and Paths are parallel, so
        // both are set to one entry.
        browser->Favorites.Names = {"Зима"};
        browser->Favorites.Paths = {root + "winter/"};
        QTest::mouseClick(browser->ButtonFavorites, Qt::LeftButton);
        QMenu *menu = browser->PopupFavorites;
        return QTest::qWaitFor([&] { return menu->isVisible(); }, 5000) ? menu : nullptr;
    }
    // Finds an item by its exact caption, case included, and returns -1 when none has it.
    // Positions shift with the folder shown and its parent item, so tests look an item up again
    // after each change of folder.
    int item(const std::string &caption) const {
        for (int i = 0; i < view->Count(); ++i)
            if (view->Caption(i).toStdString() == caption)
                return i;
        return -1;
    }
    QPoint centre(int index) const {
        // Thumbnail rectangles are given in the whole scrolled content, mouse events in the
        // visible part. A thumbnail centred at height 500 in a view scrolled down by 200 is
        // therefore clicked at 300.
        return view->ThumbnailRect(index).center() - QPoint(0, view->ViewTop());
    }
    // Waits until no folder lacks its preview and no thumbnail is pending. A folder's tag changes
    // from bikFolder to bikFolderPreview when its preview is made. A thumbnail that failed is also
    // finished, so broken files do not hold the wait.
    bool thumbnailsDone() {
        return WaitForEvents([this] {
            for (int i = 0; i < view->Count(); ++i)
                if (view->Tag(i) == bikFolder ||
                    view->ThumbnailState(i) == TThumbnailView::TThumbnailState::Pending)
                    return false;
            return true;
        });
    }
    // The photo of each slide of the show, in strip order (slides without one left out).
    static std::vector<std::string> slidePhotos() {
        std::vector<std::string> files;
        for (int s = 0; s < SlideContainer->Count(); ++s) {
            const TSlide *slide = SlideContainer->GetItems(s);
            // Only the first image layer of a slide counts, so a slide with several pictures still
            // gives one name and the result can be compared slide by slide.
            for (int i = 0; i < slide->Count(); ++i)
                if (auto *photo = dynamic_cast<TZelLayerImage *>(slide->GetItems(i))) {
                    files.push_back(photo->EffectsAndCropData.FileName);
                    break;
                }
        }
        return files;
    }
    // Sends one mouse event straight to the widget, so a drag can be built step by step. The last
    // argument is the buttons held after the event: left while pressing and moving, none on
    // release.
    void mouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    TempSettingsFile settings;
    std::string root;
    // Declared before the window so that it is destroyed after it, since the window keeps a
    // pointer to it.
    TScriptedProjectFiles files;
    std::unique_ptr<TMainForm> form;
    TActionsBrowser *browser = nullptr;
    TThumbnailView *view = nullptr;
};

TEST_F(BrowserWindowTest, BrowsesAndAddsByDoubleClick) {
    leaveStartPage();
    browser->SetTreePath(root);
    ASSERT_EQ(browser->CurrentFolder, root);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(item("summer")));
    EXPECT_EQ(browser->CurrentFolder, root + "summer/");
    EXPECT_EQ(form->StatusText2->text().toStdString(), root + "summer/");
    // The index is looked up in the sub-folder's list, which replaced the one the first double
    // click used. The show then has one slide in all, so the photo did not go in beside an empty
    // first slide.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(item("s1.png")));
    EXPECT_FALSE(form->ActionsStoryBoard->FirstSlideEmpty);
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 1);
    // The file is used by the show now, and its caption says so.
    EXPECT_TRUE(WaitForEvents([&] { return view->CaptionBold(item("s1.png")); }));
    EXPECT_FALSE(view->CaptionBold(item("s0.png")));
    // Both SetTreePath and the double click went into the folder history, so one step back leads
    // from the sub-folder to the root.
    QTest::mouseClick(browser->ButtonBack, Qt::LeftButton);
    EXPECT_EQ(browser->CurrentFolder, root);
}

// Folders of FIFOs, device links and lists naming them, and of clips of odd shapes: the
// thumbnails of the folder above them (previews of what they hold) and of each of them end, and a
// turned clip's thumbnail shows it turned.
TEST_F(BrowserWindowTest, CraftedMediaFoldersEndTheirThumbnails) {
    leaveStartPage();
    const std::string crafted = path("crafted") + "/";
    // The thirty 64-megapixel pictures test the export's memory, not the thumbnails: decoding
    // them all for previews outlasts the test's time under the sanitizers.
    std::vector<TCraftedMedia> rows = CraftedMediaRows();
    std::erase_if(rows, [](const TCraftedMedia &row) {
        return row.Name.starts_with("thirty-distinct-pngs");
    });
    std::vector<std::string> rowFolders;
    for (const TCraftedMedia &row : rows) {
        rowFolders.push_back(crafted + row.Name + "/");
        std::filesystem::create_directories(rowFolders.back());
        row.Make(rowFolders.back());
    }
    // Opening a FIFO to read blocks until something opens it to write, so one such open could hang
    // a thumbnail for good. The watchdog has to be running before the first folder is shown, and
    // the last line asks whether it had to step in.
    TFifoWatchdog watchdog(crafted, std::chrono::seconds(20));
    browser->SetTreePath(crafted);
    EXPECT_TRUE(thumbnailsDone());
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rowFolders[r]);
        // Each folder is also opened on its own, because the first pass above made only previews
        // of the folders, not thumbnails of their items.
        browser->SetTreePath(rowFolders[r]);
        EXPECT_TRUE(thumbnailsDone());
        // A turned clip's thumbnail stands as the clip is shown.
        for (int i = 0; !rows[r].MarkShownAt.empty() && i < view->Count(); ++i)
            if (view->Tag(i) == bikFile) {
                EXPECT_EQ(MarkedCornerOfClip(view->Thumbnail(i)), rows[r].MarkShownAt);
            }
    }
    EXPECT_FALSE(watchdog.Fired()) << "a thumbnail waited on a FIFO";
}

// Two files whose names differ only in case are two files: after a slide is deleted the show's
// file list is rebuilt, and only the photo the show uses is marked used.
TEST_F(BrowserWindowTest, UsedMarksTellApartNamesThatDifferOnlyInCase) {
    // A folder without capitals, so that a lower-cased list would name the other file.
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    // The process number keeps parallel runs apart and adds only digits. The next check confirms
    // that the system's temporary folder has no capitals either, as otherwise the case under test
    // would not arise.
    const std::string dir = (tmp / ("kalvaris-case-" + std::to_string(::getpid()))).string() + "/";
    ASSERT_EQ(QString::fromStdString(dir).toLower().toStdString(), dir);
    std::filesystem::create_directories(dir);
    // Removes the folder on every way out of the test, including a failed ASSERT, which returns
    // early.
    const TScopeExit removeDir([&] { std::filesystem::remove_all(dir); });
    writePhoto(dir + "Sea.jpg", QColor(40, 120, 200));
    writePhoto(dir + "sea.jpg", QColor(200, 60, 40));
    writePhoto(dir + "other.jpg", QColor(60, 160, 80));
    leaveStartPage();
    form->ActionsStoryBoard->AddImage(dir + "Sea.jpg");
    form->ActionsStoryBoard->AddImage(dir + "other.jpg");
    ASSERT_EQ(form->TimeLine->FrameList().Count(), 2);
    // Leaves slide 1, the one with other.jpg, as the only selected slide and makes it the current
    // one, so the deletion takes that slide and Sea.jpg stays.
    form->TimeLine->DeselectAll(-1);
    form->TimeLine->FrameList().GetItem(1)->SetSelectRaw(true);
    form->TimeLine->SetFrameIndex(1);
    ASSERT_TRUE(form->ActionsStoryBoard->DeleteSelected(false));
    ASSERT_EQ(slidePhotos(), std::vector<std::string>{dir + "Sea.jpg"});

    browser->SetTreePath(dir);
    ASSERT_TRUE(thumbnailsDone());
    // The mark that must appear is waited for first. Asked before the marks are applied, the two
    // checks after it would pass without proving anything.
    EXPECT_TRUE(WaitForEvents([&] { return view->CaptionBold(item("Sea.jpg")); }));
    EXPECT_FALSE(view->CaptionBold(item("sea.jpg"))) << "a file the show does not use is marked";
    EXPECT_FALSE(view->CaptionBold(item("other.jpg"))) << "the deleted slide's file is marked";
}

TEST_F(BrowserWindowTest, DragsThreeThumbnailsOntoTheStripAtIndexOne) {
    leaveStartPage();
    for (const char *name : {"photo3.jpg", "photo5.jpg", "photo1.jpg"})
        form->ActionsStoryBoard->AddImage(root + name);
    ASSERT_EQ(form->TimeLine->FrameList().Count(), 3);
    browser->SetTreePath(root);
    QCoreApplication::processEvents();

    // Where on the strip the insertion mark stands before cell 1.
    QPoint target(-1, form->TimeLine->height() / 3);
    for (int x = 0; x < form->TimeLine->width() && target.x() < 0; x += 4) {
        // Each step puts the insertion mark at a position and takes it away again, and StopMoving
        // tells the index it stood at. The first x that gives 1 is kept, so the test does not
        // depend on cell widths. If none does, x stays at -1 and the ASSERT below stops the test.
        form->TimeLine->StartMoving(mmFrame, {x, target.y()});
        if (form->TimeLine->StopMoving() == 1)
            target.setX(x);
    }
    ASSERT_GE(target.x(), 0);

    // A plain click selects this photo alone and the clicks with Control add to it, so the order
    // picked is 1, 2, 4.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(item("photo1.jpg")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centre(item("photo2.jpg")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centre(item("photo4.jpg")));
    const QPoint press = centre(item("photo2.jpg"));
    // The drag starts on a photo that is already selected, and pressing there must keep all three
    // selected. The first move goes 20 pixels each way, beyond Qt's usual drag distance, so it
    // counts as a drag and not as a click.
    mouse(view->viewport(), QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(view->viewport(), QEvent::MouseMove, press + QPoint(20, 20), Qt::LeftButton);
    // While a button is held, Qt keeps sending mouse events to the widget that was pressed. The
    // point on the strip is therefore turned into the viewport's coordinates, though it lies
    // outside it.
    const QPoint overStrip = view->viewport()->mapFromGlobal(form->TimeLine->mapToGlobal(target));
    mouse(view->viewport(), QEvent::MouseMove, overStrip, Qt::LeftButton);
    mouse(view->viewport(), QEvent::MouseButtonRelease, overStrip, Qt::NoButton);

    // The three go in before the second slide, in the order they were picked.
    EXPECT_EQ(slidePhotos(), (std::vector<std::string>{root + "photo3.jpg", root + "photo1.jpg",
                                                       root + "photo2.jpg", root + "photo4.jpg",
                                                       root + "photo5.jpg", root + "photo1.jpg"}));
    // Three slides and three added ones. The file photo1.jpg now stands in two of them, so being
    // used in the show does not keep a photo from being added again.
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 6);
}

TEST_F(BrowserWindowTest, AddButtonTakesThePicturesInTheOrderTheyWerePicked) {
    leaveStartPage();
    browser->SetTreePath(root);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(item("photo4.jpg")));
    // The picks run 4, 1, 5, 3, and the second Control click on photo5.jpg takes it out again,
    // leaving 4, 1, 3. That differs from the order in the folder, so the result cannot come from
    // walking the list.
    for (const char *name : {"photo1.jpg", "photo5.jpg", "photo3.jpg", "photo5.jpg"})
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          centre(item(name)));
    QTest::mouseClick(browser->ButtonAdd, Qt::LeftButton);
    EXPECT_EQ(slidePhotos(), (std::vector<std::string>{root + "photo4.jpg", root + "photo1.jpg",
                                                       root + "photo3.jpg"}))
        << "a picture picked again after being dropped goes last";
}

TEST_F(BrowserWindowTest, PlayMarkOverAVideoPreviewOpensTheViewerThatAddsTheClip) {
    leaveStartPage();
    // The clip has to be on disk before the folder is shown. Ten frames at ten a second make it
    // one second long.
    numbered_clips::makeNumberedClip(root + "clip.mp4",
                                     {.width = 96, .height = 72, .frames = 10, .fps = 10});
    browser->SetTreePath(root);
    auto *play = form->Image32Preview->findChild<QToolButton *>("ButtonPlayVideo");
    ASSERT_NE(play, nullptr);
    const auto pick = [&](const char *name, bool video) {
        SCOPED_TRACE(name);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(item(name)));
        // Both conditions are needed: the mark may still be as the previous pick left it, so the
        // wait also asks that no preview update is due. The long limit leaves time for a slow
        // video decode.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !form->TimerUpdatePreview->isActive() && play->isVisible() == video; },
            60000));
        EXPECT_FALSE(form->Image32Preview->pixmap().isNull());
        EXPECT_EQ(form->Image32Preview->geometry(), form->PanelPlayer->geometry())
            << "over the player's place";
    };
    pick("clip.mp4", true);
    // The button's place is turned into the preview's coordinates before the centres are compared.
    // Two pixels are allowed because halving odd sizes rounds.
    const QRect mark(play->mapTo(form->Image32Preview, QPoint()), play->size());
    EXPECT_LE((mark.center() - form->Image32Preview->rect().center()).manhattanLength(), 2)
        << "centred on the preview";
    pick("photo1.jpg", false);
    pick("clip.mp4", true);

    std::string title;
    QTimer adder;
    // The viewer is modal, so the click on the play mark does not return until it closes. The
    // timer has to be started before that click and fires inside the viewer's own event loop,
    // where it stops itself and presses the button.
    QObject::connect(&adder, &QTimer::timeout, [&] {
        if (auto *viewer = qobject_cast<TFormCutVideo *>(QApplication::activeModalWidget())) {
            adder.stop();
            // The title is copied while the viewer is still open. If the viewer never appeared,
            // the string would stay empty and the check below would fail.
            title = viewer->windowTitle().toStdString();
            QTest::mouseClick(viewer->ButtonAddToShow, Qt::LeftButton);
        }
    });
    adder.start(20);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(title, "Просмотр видео");
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 1);

    // Closed without adding: the show stays as it is.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *viewer = qobject_cast<TFormCutVideo *>(QApplication::activeModalWidget())) {
            closer.stop();
            viewer->ButtonCancel2->click();
        }
    });
    closer.start(20);
    QTest::mouseClick(play, Qt::LeftButton);
    // The clip added above is still the only slide.
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 1);
}

TEST_F(BrowserWindowTest, OutsideFilesDroppedOnTheStartPageMakeANewProject) {
    ASSERT_TRUE(form->FrameStart->isVisible());
    const std::string song = path("song.mp3");
    // The file goes by its extension as a sound, so it takes its place in the drop although its
    // content cannot be played.
    std::ofstream(song) << "not really a song";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(root + "photo1.jpg")),
                  QUrl::fromLocalFile(QString::fromStdString(root + "photo3.jpg")),
                  QUrl::fromLocalFile(QString::fromStdString(song))});
    const QPoint point(form->width() / 2, form->height() / 2);
    // The drag has to be accepted before a drop would be offered, so that is checked first. Both
    // events only point to the mime data, which must outlive them.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The unreadable song is reported in a message box; close it once it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    // Started before the drop because the message box holds up that call until it is closed. The
    // timer keeps running, so a further box would be closed too.
    closer.start(20);
    QApplication::sendEvent(form.get(), &drop);

    EXPECT_FALSE(form->FrameStart->isVisible());
    EXPECT_TRUE(form->PanelMain->isVisible());
    // Only the two pictures become slides. The song counts as music, since no voice list is in
    // view on the start page, and the window turns to the music page even though it could not be
    // read.
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 2);
    EXPECT_EQ(form->PageControl->currentIndex(), 3); // the music page
}

TEST_F(BrowserWindowTest, OpensAFavourite) {
    QMenu *menu = dropFavourites();
    ASSERT_NE(menu, nullptr);
    // The favourites come after the menu's fixed entries, so the first one is at index 3. The
    // editing command, used in the next test, is at index 1.
    QAction *favourite = menu->actions().at(3);
    EXPECT_EQ(favourite->text(), "Зима");
    // A favourite is drawn with a folder picture before its name.
    const QRect row = menu->actionGeometry(favourite);
    // Takes a square at the left end of the row, plus 8 pixels, where the picture is drawn.
    // Dropping transparency makes equal colours count once, and an empty place would hold hardly
    // more than the background.
    const QImage shot = menu->grab(QRect(row.left(), row.top(), row.height() + 8, row.height()))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "the picture's place is empty";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(favourite).center());
    EXPECT_EQ(browser->CurrentFolder, root + "winter/");
    // Item 0 is the way up to the parent folder, so the folder's only photo is item 1.
    EXPECT_EQ(item("w.jpg"), 1);
}

// The favourites' menu edits the list through the window's own "Избранные папки" command.
TEST_F(BrowserWindowTest, FavouritesMenuOpensTheFavouritesEditor) {
    QMenu *menu = dropFavourites();
    ASSERT_NE(menu, nullptr);
    QAction *edit = menu->actions().at(1);
    EXPECT_EQ(edit->text(), "Редактировать избранное");
    QStringList shown;
    QTimer closer;
    // The editor is modal and is closed by the timer from inside its own loop. Each opening is
    // noted, so a size of 1 below also rules out a second one.
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto *editor = qobject_cast<TFormFavorites *>(QApplication::activeModalWidget())) {
            shown << editor->windowTitle();
            editor->reject();
        }
    });
    closer.start(20);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(edit).center());
    EXPECT_EQ(shown.size(), 1);
    // Closing with reject leaves the browser's list as it was.
    EXPECT_EQ(browser->Favorites.Names, std::vector<std::string>{"Зима"});
}

// The thumbnails' menu acts on the item under the mouse: a folder can be neither added nor
// turned; a photo chosen there is turned on disk.
TEST_F(BrowserWindowTest, ThumbnailMenuTurnsThePhotoUnderTheMouse) {
    leaveStartPage();
    browser->SetTreePath(root);
    ASSERT_TRUE(thumbnailsDone());
    QMenu *menu = browser->PopupBrowser;
    const auto openOn = [&](const std::string &caption) {
        const int index = item(caption);
        // An EXPECT and not an ASSERT, because a failed ASSERT returns nothing and this lambda has
        // to return a bool.
        EXPECT_GE(index, 0) << caption;
        // The signal carries a position in the view's own coordinates, while centre gives one in
        // its viewport, so the point is mapped from one to the other.
        emit view->customContextMenuRequested(view->viewport()->mapTo(view, centre(index)));
        return QTest::qWaitFor([&] { return menu->isVisible(); }, 5000);
    };
    ASSERT_TRUE(openOn("summer"));
    for (const char *name :
         {"ItemBrowserAdd", "ItemBrowserOpen", "ItemBrowserRotateCW", "ItemBrowserRotateCCW"})
        EXPECT_FALSE(form->Action(name)->isEnabled()) << name;
    EXPECT_TRUE(form->Action("ItemBrowserProperties")->isEnabled());
    // The same menu object serves both items. Left open, it would make the next openOn succeed at
    // once without having been opened for the photo.
    menu->close();

    browser->SetTreePath(root + "summer/");
    ASSERT_TRUE(thumbnailsDone());
    ASSERT_TRUE(openOn("s1.png"));
    QAction *turn = form->Action("ItemBrowserRotateCW");
    ASSERT_TRUE(turn->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(turn).center());
    const auto turned = platform::imaging::probeFile(root + "summer/s1.png");
    // The file is read again from disk. A photo written as 160 by 120 now measures 120 by 160,
    // which proves a quarter turn but not its direction. The photo beside it keeps its width, so
    // only the item under the mouse was changed.
    EXPECT_EQ(turned.width, 120);
    EXPECT_EQ(turned.height, 160);
    const auto other = platform::imaging::probeFile(root + "summer/s0.png");
    EXPECT_EQ(other.width, 160);
}

TEST_F(BrowserWindowTest, GalleryOfThePhotoPageAndTheFavouritesDialogs) {
    leaveStartPage();
    browser->SetTreePath(root);
    browser->ImageBrowser->SetSelectedIndex(item("photo2.jpg"));
    ASSERT_TRUE(thumbnailsDone());
    // With the thumbnails done, a folder that holds pictures carries the tag of a finished
    // preview, so the picture of the page shows it complete.
    EXPECT_EQ(view->Tag(item("summer")), bikFolderPreview);
    QCoreApplication::processEvents();
    // The path is relative, so the pictures land under the folder the test is run from and outlive
    // the scratch folder.
    QDir().mkpath("gallery");
    EXPECT_TRUE(form->grab().toImage().save("gallery/browser-gallery-photo-page.png"));

    browser->Favorites.Names = {"Лето", "Зима"};
    browser->Favorites.Paths = {root + "summer/", root + "winter/"};
    {
        // The dialog lives in its own block, so it is gone before the next one is shown. The
        // events are run after show so that it is laid out when the picture is taken.
        TFormFavorites favorites(browser->Favorites, form->UserDialogs, form.get());
        favorites.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(favorites.grab().toImage().save("gallery/browser-gallery-favorites.png"));
    }
    {
        TFormEditFavorites editor(form->UserDialogs, form.get());
        // The entry is filled in before the dialog is shown, so the picture has both fields set.
        editor.SetEntry("Лето", root + "summer/");
        editor.setWindowTitle("Изменить");
        editor.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor.grab().toImage().save("gallery/browser-gallery-edit-favorite.png"));
    }
    for (const char *name : {"photo-page", "favorites", "edit-favorite"})
        EXPECT_TRUE(QFile::exists(QString("gallery/browser-gallery-%1.png").arg(name)));
}

} // namespace
