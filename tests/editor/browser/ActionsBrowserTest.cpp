// The browser's action object with stand-ins for the story board, the project and the soundtrack:
// browsing through the tree and the history, adding by double click, the file commands, the
// "added" marks, drops from outside and the favourites with their dialogs.

#include "editor/browser/ActionsBrowser.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "WaitForEvents.h"
#include "editor/browser/ThreadPreview.h"
#include "platform/imaging/Imaging.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/FakeBrowserHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Puts an environment variable for the life of the object.
class TEnvironmentValue {
public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten.
    TEnvironmentValue(const char *name, const std::string &value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~TEnvironmentValue() {
        // qgetenv gives an empty array both for an unset variable and for an empty one; FHad tells
        // them apart, so an unset variable is unset again.
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// Runs Action on the next modal dialog that opens.
void onNextDialog(std::function<void(QWidget *)> action) {
    // The timer lives on the heap because this function returns before the dialog opens. The
    // caller goes on to start the modal dialog, whose own event loop then lets the timer fire.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // Stopped before the action runs: an action that processes events would otherwise be
            // started again by the next tick. The timer is inside its own signal here, so it is
            // freed with deleteLater.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// Builds a small photo folder on disk and a host whose callbacks write what they are asked into
// log. The tests drive the browser through its methods and widgets, then compare log, added, the
// asked messages and the files themselves.
class ActionsBrowserTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        root = dir("photos");
        dir("photos/trip");
        // Windows the actions ask run modally, for onNextDialog to drive.
        dialogs.OnExec = [](QDialog &Dialog) { return Dialog.exec(); };
        // The pictures are 40 x 30, not square, so that a quarter turn shows in their size.
        for (const char *name : {"a.png", "b.png", "c.png"})
            platform::imaging::saveFile(TBitmap32(40, 30, 0xFF336699), root + name);
        // A single byte stands for the video; tests tell from the size of 1 that the file was left
        // alone.
        std::ofstream(root + "clip.mp4") << "x";
        parent = std::make_unique<QWidget>();
        parent->resize(640, 400);
        // The log gets the number of files, added gets their full paths in the order they were
        // handed over.
        host.OnAddImages = [this](const std::vector<std::string> &files) {
            log.push_back("add " + std::to_string(files.size()));
            added.insert(added.end(), files.begin(), files.end());
        };
        host.OnInsertImages = [this](int index, const std::vector<std::string> &files) {
            log.push_back("insert " + std::to_string(index) + " " + std::to_string(files.size()));
        };
        host.OnNewProject = [this] { log.push_back("new"); };
        host.OnLoadProject = [this](const std::string &p) {
            log.push_back("load " + p);
            return true;
        };
        // The variables openProject, mainPanelVisible and used are read at the time of the call,
        // so a test can change them after the browser is made.
        host.OnThisProjectIsOpen = [this](const std::string &p) { return p == openProject; };
        host.OnAddMusic = [this](const std::vector<std::string> &files, bool isMusic) {
            log.push_back((isMusic ? "music " : "voice ") + std::to_string(files.size()));
            return true;
        };
        host.OnMainPanelVisible = [this] { return mainPanelVisible; };
        host.OnUsedFiles = [this] { return used; };
        // Questions are answered with yes unless a test sets another button, so a test of a
        // refusal must set idNo first.
        dialogs.DefaultButton = idYes;
        host.OnOpenInShell = [this](const std::string &p) {
            log.push_back("shell " + p);
            return true;
        };
    }
    // The browser was built on parent and browses the scratch folder, so it goes first, then the
    // widget, and the folder last.
    void TearDown() override {
        browser.reset();
        parent.reset();
        ScratchFolderTest::TearDown();
    }
    // Creates the folder with its parents and returns the path with a closing slash, so that file
    // names can be appended directly. CurrentFolder has the same form, which is why the tests
    // compare the two as plain strings.
    std::string dir(const std::string &name) {
        std::filesystem::create_directories(path(name));
        return path(name) + "/";
    }
    // Makes the browser under test, replacing an earlier one. Its picture callback returns a grey
    // 8 x 8 image whatever the path, so thumbnails do not depend on what the files contain.
    TActionsBrowser &make() {
        browser = std::make_unique<TActionsBrowser>(parent.get(), host, dialogs, nullptr,
                                                    [](const std::string &, int) {
                                                        QImage image(8, 8, QImage::Format_ARGB32);
                                                        image.fill(Qt::gray);
                                                        return image;
                                                    });
        return *browser;
    }
    // Finds an item by its exact caption, or gives -1. Positions hold for the folder shown at the
    // moment, so the tests look them up anew instead of keeping them across a change of folder or
    // a deletion.
    int item(const std::string &caption) const {
        for (int i = 0; i < browser->ImageBrowser->Count(); ++i)
            if (browser->ImageBrowser->Caption(i).toStdString() == caption)
                return i;
        return -1;
    }
    // Packs the paths as local file URLs, the form in which a file manager hands over dropped
    // files.
    std::unique_ptr<QMimeData> files(const std::vector<std::string> &paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const auto &p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
        data->setUrls(urls);
        return data;
    }

    TempSettingsFile settings;
    std::string root;
    std::unique_ptr<QWidget> parent;
    TFakeBrowserHost host;
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TActionsBrowser> browser;
    std::vector<std::string> log, added, used;
    std::string openProject;
    bool mainPanelVisible = true;
};

TEST_F(ActionsBrowserTest, TreeOpensFoldersAndTheHistoryStepsBackAndForward) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    EXPECT_EQ(b.CurrentFolder, root);
    // Position 0 is the "<..>" item and the folder comes next, ahead of the files.
    EXPECT_EQ(item("trip"), 1);
    b.ImageBrowserDblClick(item("trip"));
    EXPECT_EQ(b.CurrentFolder, root + "trip/");
    b.ImageBrowserDblClick(0); // "<..>"
    EXPECT_EQ(b.CurrentFolder, root);
    // The history lists visits, not distinct folders: going up to root adds it a second time,
    // which makes three entries.
    EXPECT_EQ(b.Navigation.List(), (std::vector<std::string>{root, root + "trip/", root}));
    EXPECT_TRUE(b.ButtonBack->isEnabled());
    EXPECT_FALSE(b.ButtonNext->isEnabled());

    b.Back();
    EXPECT_EQ(b.CurrentFolder, root + "trip/");
    // The tree must follow the step back too. QFileSystemModel returns a folder's path without a
    // closing slash, so one is added for the comparison.
    EXPECT_EQ(b.ShellModel->filePath(b.ShellTreeView->currentIndex()).toStdString() + "/",
              root + "trip/");
    EXPECT_EQ(b.Navigation.List().size(), 3u); // going back adds nothing
    EXPECT_TRUE(b.ButtonNext->isEnabled());
    // The step forward goes to the third entry, which is root again.
    b.Next();
    EXPECT_EQ(b.CurrentFolder, root);
}

TEST_F(ActionsBrowserTest, DoubleClickAndAddButtonsHandFilesToTheStoryBoard) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    b.ImageBrowserDblClick(item("b.png"));
    EXPECT_EQ(added, std::vector<std::string>{root + "b.png"});

    b.ImageBrowser->SetSelectedIndex(item("a.png"));
    // Toggling adds the video to the selection that SetSelectedIndex began, so two files are
    // selected.
    b.ImageBrowser->ToggleSelected(item("clip.mp4"));
    EXPECT_TRUE(b.ButtonAdd->isEnabled());
    EXPECT_FALSE(BrowserButtonStates(b.Facts()).Rotate &&
                 b.ImageBrowser->IsSelected(item("clip.mp4")) &&
                 !b.ImageBrowser->IsSelected(item("a.png")));
    // The argument is the position in the show: "insert 1 2" in the log means two files at
    // position 1.
    b.InsertSelected(1);
    b.AddAll();
    // AddAll hands over four files, the three pictures and the video; "<..>" and the trip folder
    // are left out.
    EXPECT_EQ(log, (std::vector<std::string>{"add 1", "insert 1 2", "add 4"}));
}

// Each step changes the selection; the files then go in the order the user picked them.
TEST_F(ActionsBrowserTest, SelectedFilesKeepTheOrderTheyWerePicked) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    TThumbnailView &v = *b.ImageBrowser;
    struct Step {
        const char *name;
        std::function<void()> pick;
        std::vector<std::string> files;
    };
    // The steps build on one another, each starting from the selection the last one left, so they
    // cannot be reordered or run alone. Dropping a.png from c, a, clip gives c, clip; picking it
    // again gives c, clip, a.
    const std::vector<Step> steps = {
        {"one picked", [&] { v.SetSelectedIndex(item("c.png")); }, {"c.png"}},
        {"another added", [&] { v.ToggleSelected(item("a.png")); }, {"c.png", "a.png"}},
        {"a video added",
         [&] { v.ToggleSelected(item("clip.mp4")); },
         {"c.png", "a.png", "clip.mp4"}},
        {"a folder is no file",
         [&] { v.ToggleSelected(item("trip")); },
         {"c.png", "a.png", "clip.mp4"}},
        {"one dropped", [&] { v.ToggleSelected(item("a.png")); }, {"c.png", "clip.mp4"}},
        {"picked again goes last",
         [&] { v.ToggleSelected(item("a.png")); },
         {"c.png", "clip.mp4", "a.png"}},
        {"a plain pick starts anew", [&] { v.SetSelectedIndex(item("b.png")); }, {"b.png"}},
        {"select all takes the view's order",
         [&] { b.SelectAll(); },
         {"a.png", "b.png", "c.png", "clip.mp4"}},
        {"another folder has its own", [&] { b.SetTreePath(root + "trip/"); }, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.pick();
        // Built after the pick, because the last step changes CurrentFolder.
        std::vector<std::string> expected;
        for (const std::string &name : step.files)
            expected.push_back(b.CurrentFolder + name);
        EXPECT_EQ(b.SelectedFiles(), expected);
    }
    b.SetTreePath(root);
    // Picked against the view's order, b before a, so the result shows that adding follows the
    // picks as well.
    v.SetSelectedIndex(item("b.png"));
    v.ToggleSelected(item("a.png"));
    b.AddSelected();
    EXPECT_EQ(added, (std::vector<std::string>{root + "b.png", root + "a.png"}));
}

TEST_F(ActionsBrowserTest, FilesInTheShowGetTheAddedMark) {
    // Set before the browser is made, since the marks are checked right after the folder opens.
    used = {root + "a.png", root + "B.png"};
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    EXPECT_TRUE(b.ImageBrowser->CaptionBold(item("a.png")));
    EXPECT_FALSE(b.ImageBrowser->CaptionBold(item("b.png"))); // names compare exactly
    EXPECT_FALSE(b.ImageBrowser->CaptionBold(item("c.png")));
    // VideosList runs parallel to the thumbnails: the position of an item in the view is also its
    // index here. The caption must exist, as -1 would turn into a huge index.
    EXPECT_TRUE(b.VideosList[size_t(item("clip.mp4"))]);
    EXPECT_FALSE(b.VideosList[size_t(item("a.png"))]);
}

TEST_F(ActionsBrowserTest, DeleteMovesTheFileToTheTrashAfterTheQuestion) {
    const TEnvironmentValue home("HOME", folder.string());
    // The desktop trash lies in Trash under XDG_DATA_HOME, with the files themselves in
    // Trash/files. Pointing the variable into the scratch folder keeps the user's own trash out of
    // the test and lets the result be looked up.
    const TEnvironmentValue data("XDG_DATA_HOME", dir("data"));
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    // The press marks the item that the file commands below act on.
    b.BrowserImageMouseDown(item("c.png"), {}, false);

    dialogs.DefaultButton = idNo;
    b.DeleteSelectImage();
    // One message is the question itself, which must name the full path; after "no" the file
    // stays.
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_NE(dialogs.Messages[0].find(root + "c.png"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root + "c.png"));

    dialogs.DefaultButton = idYes;
    b.BrowserImageMouseDown(item("c.png"), {}, false);
    b.DeleteSelectImage();
    EXPECT_FALSE(std::filesystem::exists(root + "c.png"));
    EXPECT_TRUE(std::filesystem::exists(path("data") + "/Trash/files/c.png"));
    // Still one message per attempt, so the successful deletion asked its question and reported
    // nothing more.
    EXPECT_EQ(dialogs.Messages.size(), 2u);
    // The view has dropped the item without the test reading the folder again.
    EXPECT_EQ(item("c.png"), -1);
}

TEST_F(ActionsBrowserTest, NothingIsDeletedWhereNoTrashTakesTheFile) {
    const TEnvironmentValue home("HOME", folder.string());
    // A plain file in the place of the data folder means no Trash folder can be created under it,
    // whatever rights the test runs with.
    std::ofstream(path("blocked")) << "a file where the data folder should be";
    const TEnvironmentValue data("XDG_DATA_HOME", path("blocked"));
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    b.BrowserImageMouseDown(item("c.png"), {}, false);
    b.DeleteSelectImage();
    // The first message is the question, answered with yes by default, and the second tells the
    // user that nothing was deleted.
    ASSERT_EQ(dialogs.Messages.size(), 2u);
    EXPECT_NE(dialogs.Messages[1].find("Ничего не удалено"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root + "c.png"));
    // The item must stay in the view too, as its file is still there.
    EXPECT_NE(item("c.png"), -1);
}

TEST_F(ActionsBrowserTest, DeleteOnTheParentItemOffersTheBrowsedFolder) {
    const TEnvironmentValue home("HOME", folder.string());
    const TEnvironmentValue data("XDG_DATA_HOME", dir("data"));
    TActionsBrowser &b = make();
    b.SetTreePath(root + "trip");
    // Item 0 is "<..>". The question has to name trip, the folder being browsed, and not the
    // parent that a double click on this item would open.
    b.BrowserImageMouseDown(0, {}, false);
    dialogs.DefaultButton = idNo;
    b.DeleteSelectImage();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_NE(dialogs.Messages[0].find(root + "trip"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(root + "trip"));
}

TEST_F(ActionsBrowserTest, RotateTurnsThePictureOnDiskAndRefusesVideos) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    b.BrowserImageMouseDown(item("a.png"), {}, false);
    b.RotateSelectImage(true);
    // The size is read from the file, so the turn must have been written to disk: 40 x 30 has
    // become 30 x 40.
    const auto info = platform::imaging::probeFile(root + "a.png");
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 40);
    EXPECT_TRUE(dialogs.Messages.empty());

    b.BrowserImageMouseDown(item("clip.mp4"), {}, false);
    b.RotateSelectImage(true);
    // A video is refused silently, with no message, and its single byte is unchanged.
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(std::filesystem::file_size(root + "clip.mp4"), 1u);
}

TEST_F(ActionsBrowserTest, OpenUsesTheDesktopHandlerOnThePressedItem) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    b.BrowserImageMouseDown(item("b.png"), {}, false);
    b.OpenSelectImage();
    b.BrowserImageMouseDown(item("trip"), {}, false);
    // Here the edit command ends in the same host call as the open command, and the folder's path
    // is passed without a closing slash.
    b.EditSelectImage();
    EXPECT_EQ(log, (std::vector<std::string>{"shell " + root + "b.png", "shell " + root + "trip"}));
}

TEST_F(ActionsBrowserTest, ContextMenuActsOnTheItemUnderTheMouse) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    TThumbnailView *view = b.ImageBrowser;
    // ThumbnailRect counts from the top of the whole list, while the signal carries a point in the
    // visible part; taking off ViewTop converts one to the other.
    const QPoint onItem = view->ThumbnailRect(item("c.png")).center() - QPoint(0, view->ViewTop());
    emit view->customContextMenuRequested(onItem);
    // The request alone must both select the item and make it the target of the commands, as no
    // mouse press came before it.
    EXPECT_EQ(b.LastSelectIndex, item("c.png"));
    EXPECT_EQ(view->SelectedIndex(), item("c.png"));
    EXPECT_TRUE(BrowserButtonStates(b.Facts()).Rotate);
    // The menu does not block its caller, so it is still open here and has to be closed by hand.
    b.PopupBrowser->hide();
    b.OpenSelectImage();
    EXPECT_EQ(log, std::vector<std::string>{"shell " + root + "c.png"});
}

TEST_F(ActionsBrowserTest, PropertiesNameThePictureAndItsSize) {
    const auto rows = FilePropertiesRows(root + "a.png");
    // A map lets the rows be checked by label. A label that is absent reads as an empty string, so
    // the check fails instead of reading out of range.
    std::map<std::string, std::string> values(rows.begin(), rows.end());
    EXPECT_EQ(values["Имя:"], "a.png");
    EXPECT_EQ(values["Папка:"], root);
    EXPECT_EQ(values["Размер изображения:"], "40 x 30");
    EXPECT_FALSE(values["Размер:"].empty());
}

TEST_F(ActionsBrowserTest, DropsOnTheWindow) {
    const std::string show = path("show.qlvp"), song = path("song.mp3");
    std::ofstream(show) << "x";
    std::ofstream(song) << "x";
    TActionsBrowser &b = make();
    struct TCase {
        const char *name;
        std::vector<std::string> files;
        bool mainPanel;
        std::string open;
        std::vector<std::string> expected;
    };
    // In the first case the main panel is hidden, so a new project must come before the files, and
    // the song goes to the music separately from the three pictures. In the second the picture
    // beside the project is ignored.
    const TCase cases[] = {
        {"start page: new project, pictures, then music",
         {root + "a.png", root + "b.png", root + "c.png", song},
         false,
         "",
         {"new", "add 3", "music 1"}},
        {"a project wins", {root + "a.png", show}, true, "", {"load " + show}},
        {"the open project is not loaded again", {show}, true, show, {}},
        {"nothing usable is refused", {path("notes.txt")}, true, "", {}},
    };
    for (const TCase &c : cases) {
        log.clear();
        mainPanelVisible = c.mainPanel;
        openProject = c.open;
        const auto data = files(c.files);
        // A drop follows only an accepted entry, as in Qt, so a refused set of files leaves the
        // log empty.
        if (b.DragEnter(data.get()))
            b.Drop(data.get(), {});
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(ActionsBrowserTest, FavouriteOpensItsFolderAndMissingOnesDoNothing) {
    TActionsBrowser &b = make();
    // Names and Paths are parallel lists: entry i of one belongs to entry i of the other. The
    // second path has no folder behind it.
    b.Favorites.Names = {"Trip", "Gone"};
    b.Favorites.Paths = {root + "trip/", path("gone") + "/"};
    b.SetTreePath(root);
    b.GenerateFavoritesMenu();
    // The separator, then one item per favourite.
    const QList<QAction *> items = b.PopupFavorites->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_EQ(items[2]->text(), "Gone");
    items[1]->trigger();
    EXPECT_EQ(b.CurrentFolder, root + "trip/");
    // The argument counts favourites, not menu items: 1 is "Gone", which stands third in the menu
    // after the separator. The browser stays in the folder it was in.
    b.FavoritesMenuClick(1);
    EXPECT_EQ(b.CurrentFolder, root + "trip/");
}

TEST_F(ActionsBrowserTest, AddingTheRootProposesTheFavouritesName) {
    TActionsBrowser &b = make();
    // The root has no folder name to propose, so the general name is expected in its place.
    b.SetTreePath("/");
    std::string proposed;
    // Set up before the call below, which does not return until the dialog is closed. That also
    // keeps the captured locals alive while the action runs.
    onNextDialog([&](QWidget *dialog) {
        auto *editor = static_cast<TFormEditFavorites *>(dialog);
        proposed = editor->Name();
        editor->EditName->setText("Root");
        editor->ButtonSave->click();
    });
    b.AddCurrentFolderToFavorites();
    EXPECT_EQ(proposed, "Избранное");
    EXPECT_EQ(b.Favorites.Names, std::vector<std::string>{"Root"});
    EXPECT_EQ(b.Favorites.Paths, std::vector<std::string>{"/"});
    // Read back through LoadFavorites, which shows that the addition was stored at once and not
    // just kept in memory.
    TFavorites stored;
    LoadFavorites(stored);
    EXPECT_EQ(stored, b.Favorites);
}

// The favourite's entry answered as a value: a cancel adds nothing, an entry is added and stored.
TEST_F(ActionsBrowserTest, AFavouriteAnsweredAsAValueIsAddedAndStored) {
    TActionsBrowser &b = make();
    b.SetTreePath(root);
    // Replaces the handler from SetUp, so a dialog that really runs, instead of taking its queued
    // answer, fails the test.
    dialogs.OnExec = [](QDialog &) {
        ADD_FAILURE() << "a window ran";
        return 0;
    };
    // The answers are used in the order they were queued: the empty one is the cancel for the
    // first call, the entry serves the second.
    dialogs.AnswerDialog<TFormEditFavorites>(std::nullopt);
    dialogs.AnswerDialog<TFormEditFavorites>(TFormEditFavorites::TEntry{"Trip", root + "trip/"});
    b.AddCurrentFolderToFavorites();
    EXPECT_TRUE(b.Favorites.Names.empty());
    b.AddCurrentFolderToFavorites();
    EXPECT_EQ(b.Favorites.Names, std::vector<std::string>{"Trip"});
    EXPECT_EQ(b.Favorites.Paths, std::vector<std::string>{root + "trip/"});
    TFavorites stored;
    LoadFavorites(stored);
    EXPECT_EQ(stored, b.Favorites);
}

// Adds a ready list of three favourites and a snapshot of the dialog's buttons to the browser's
// fixture, whose scripted dialogs and photo folders the dialog tests use.
class FavoritesDialogTest : public ActionsBrowserTest {
protected:
    TFavorites three() {
        TFavorites f;
        f.Names = {"A", "B", "C"};
        f.Paths = {"/a/", "/b/", "/c/"};
        return f;
    }
    // The defaulted comparison lets a test check the five buttons at once; the values go in the
    // order edit, delete, up, down, clear.
    struct TButtons {
        bool edit, del, up, down, clear;
        bool operator==(const TButtons &) const = default;
    };
    static TButtons buttons(const TFormFavorites &form) {
        return {form.ButtonEdit->isEnabled(), form.ButtonDelete->isEnabled(),
                form.ButtonUp->isEnabled(), form.ButtonDown->isEnabled(),
                form.ButtonClear->isEnabled()};
    }
};

TEST_F(FavoritesDialogTest, ButtonsFollowTheSelectedRow) {
    TFavorites favorites = three();
    TFormFavorites form(favorites, dialogs);
    EXPECT_EQ(form.ListView->headerItem()->text(0), "Имя");
    EXPECT_EQ(form.ListView->headerItem()->text(1), "Расположение");
    EXPECT_EQ(form.SelectedRow(), 0);
    // The dialog opens with the first row selected, so only the move up is off; on the last row it
    // is the move down.
    EXPECT_EQ(buttons(form), (TButtons{true, true, false, true, true}));
    form.SelectRow(2);
    EXPECT_EQ(buttons(form), (TButtons{true, true, true, false, true}));
    // C moves from row 2 to row 1, giving A, C, B, and the selection goes along with it.
    form.MoveSelected(-1);
    EXPECT_EQ(form.Working.Names, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(form.SelectedRow(), 1);
    form.SelectRow(2);
    form.DeleteSelected();
    EXPECT_EQ(form.SelectedRow(), 1); // the last row went, the new last one is selected
    dialogs.DefaultButton = idNo;
    form.ClearList();
    // The question was answered with no, so A and C are still there.
    EXPECT_EQ(form.Working.Count(), 2);
    dialogs.DefaultButton = idYes;
    form.ClearList();
    EXPECT_EQ(form.Working.Count(), 0);
    EXPECT_EQ(buttons(form), (TButtons{false, false, false, false, false}));
}

TEST_F(FavoritesDialogTest, CancelDiscardsAndSaveKeeps) {
    TFavorites favorites = three();
    {
        TFormFavorites form(favorites, dialogs);
        // The first row is selected on opening, so this deletes A, and only in the dialog's
        // working copy.
        form.DeleteSelected();
        form.ButtonCancel->click();
    }
    EXPECT_EQ(favorites, three());
    {
        TFormFavorites form(favorites, dialogs);
        form.DeleteSelected();
        form.ButtonSave->click();
    }
    // Saving hands the working copy back to the caller's list and stores it in the settings as
    // well, which the reading below confirms.
    EXPECT_EQ(favorites.Names, (std::vector<std::string>{"B", "C"}));
    TFavorites stored;
    LoadFavorites(stored);
    EXPECT_EQ(stored, favorites);
}

TEST_F(FavoritesDialogTest, EditingARowThroughTheEntryDialog) {
    TFavorites favorites = three();
    TFormFavorites form(favorites, dialogs);
    form.SelectRow(1);
    // The action fills the nested dialog while EditSelected waits for it. The new folder has to be
    // one that exists, here the trip folder made in SetUp, or the entry would not be accepted.
    onNextDialog([&](QWidget *dialog) {
        auto *editor = static_cast<TFormEditFavorites *>(dialog);
        EXPECT_EQ(editor->windowTitle(), "Изменить");
        EXPECT_EQ(editor->Name(), "B");
        editor->SetEntry("Trip", root + "trip/");
        editor->ButtonSave->click();
    });
    form.EditSelected();
    EXPECT_EQ(form.Working.Names[1], "Trip");
    EXPECT_EQ(form.Working.Paths[1], root + "trip/");
    // The changed entry keeps its place and its selection.
    EXPECT_EQ(form.SelectedRow(), 1);
}

TEST_F(FavoritesDialogTest, EntryDialogNeedsANameAndAnExistingFolder) {
    TFormEditFavorites editor(dialogs);
    EXPECT_FALSE(editor.ButtonSave->isEnabled());
    editor.SetEntry("X", "");
    EXPECT_FALSE(editor.ButtonSave->isEnabled());
    // The button looks only at whether both fields are filled; whether the folder exists is
    // checked on the click.
    editor.SetEntry("X", path("missing"));
    EXPECT_TRUE(editor.ButtonSave->isEnabled());
    // Shown without blocking, so that the test can see the dialog stay open after the refused
    // save.
    editor.show();
    editor.ButtonSave->click();
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"Не удается найти указанную папку."});
    EXPECT_TRUE(editor.isVisible());
    editor.SetEntry("X", root);
    editor.ButtonSave->click();
    // With an existing folder the same click closes the dialog as accepted.
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

} // namespace
