// The program's own user dialogs driven as the user does: the photo crop window with the photo's
// turn and the preview it gives back, the preview crop window and the name prompt with its check.
#include "tests/support/WidgetTestApp.h"

#include "core/ZelLocalization.h"
#include "dialogs/FormCrop.h"
#include "dialogs/QtUserDialogs.h"
#include "platform/imaging/Imaging.h"
#include "platform/settings/SettingsKey.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "widgets/CommonDialogs.h"
#include "widgets/HintWindows.h"
#include "widgets/ZelColorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Runs Act on the next modal window of type Window once it shows.
template <class Window> void whenModal(std::function<void(Window &)> act) {
    // A zero timer fires only once an event loop runs, so whenModal must be called before the
    // blocking dialog call, whose own loop then runs this lambda. The lambda holds a copy of act,
    // but what act itself captures by reference must live until the dialog has closed.
    QTimer::singleShot(0, [act] {
        Window *window = nullptr;
        // The cast gives null for a modal window of another type, so the wait goes on, handling
        // events, until the right one is active. On a timeout the ASSERT leaves the lambda and act
        // is not run.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            window = qobject_cast<Window *>(QApplication::activeModalWidget());
            return window != nullptr;
        }));
        act(*window);
    });
}

// The settings member is declared before dialogs, so it is in place when dialogs is constructed
// and is destroyed after it.
class QtUserDialogsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
    }
    TempSettingsFile settings;
    TQtUserDialogs dialogs;
};

// A hint the user asked not to see again stays away for the program's dialogs of a later run: the
// answer is in the program settings file.
TEST_F(QtUserDialogsTest, AHintTickedAwayThroughTheProgramsDialogsStaysAway) {
    // The answer is queued first because ShowAfterCutVideoDialog returns only when the hint has
    // closed. The tick is set before Escape, so the test also shows that it counts when the hint
    // is dismissed by key.
    whenModal<TFormAfterCutVideo>([](TFormAfterCutVideo &hint) {
        hint.CheckBox->setChecked(true);
        QTest::keyClick(&hint, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowAfterCutVideoDialog(dialogs.HintSettings(), dialogs), 2);
    // A second object stands in for a later run: what it knows of the tick can't come from the
    // members of the first. No answer is queued for it, so it has to return the same 2 without
    // opening the hint.
    TQtUserDialogs later;
    EXPECT_EQ(ShowAfterCutVideoDialog(later.HintSettings(), later), 2)
        << "not shown: nothing answers it";
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", false));
    EXPECT_EQ(key.ReadBool("NoShowCutVideo"), true);
}

// The open dialog starts in the user's pictures folder, not where the program was started, and
// later where the user last took files from.
TEST_F(QtUserDialogsTest, TheOpenDialogStartsInThePicturesFolderThenWhereFilesWereTaken) {
    // HOME has to point into the scratch folder before the first dialog opens, so that the
    // pictures and documents folders are looked up there and not in the real home.
    qputenv("HOME", QByteArray::fromStdString(path("home")));
    std::filesystem::create_directories(path("home/Pictures"));
    std::filesystem::create_directories(path("home/trip"));
    platform::imaging::saveFile(TBitmap32(8, 6, 0xFF336699), path("home/trip/a.png"));
    std::vector<std::string> shownFolders;
    // Queues the answer to the next open dialog: an empty name cancels it, another name is
    // selected and accepted. The file is captured by value because the lambda runs after pick has
    // returned, while shownFolders is a reference to the list that outlives all the dialogs.
    const auto pick = [&](const std::string &file) {
        whenModal<QFileDialog>([&shownFolders, file](QFileDialog &dialog) {
            shownFolders.push_back(dialog.directory().absolutePath().toStdString());
            if (file.empty()) {
                dialog.reject();
                return;
            }
            dialog.selectFile(QString::fromStdString(file));
            // The accept slot is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
    };
    // Three dialogs in a row: the first is cancelled, so the second still starts in Pictures; the
    // second takes a file from trip, so the third starts there. The last result is ignored because
    // only the starting folder matters.
    pick("");
    EXPECT_TRUE(dialogs.OpenFileNames("", "Изображения|*.png", true, "").empty());
    pick(path("home/trip/a.png"));
    EXPECT_EQ(dialogs.OpenFileNames("", "Изображения|*.png", true, ""),
              std::vector<std::string>{path("home/trip/a.png")});
    pick("");
    dialogs.OpenFileNames("", "Изображения|*.png", true, "");
    EXPECT_EQ(shownFolders, (std::vector<std::string>{path("home/Pictures"), path("home/Pictures"),
                                                      path("home/trip")}));

    // A bare name to save is proposed in the documents folder, then where the user last saved.
    std::filesystem::create_directories(path("home/Documents"));
    std::vector<std::string> proposed;
    // Queues the answer to the next save dialog. The folder and the name in its edit are noted
    // first, as "folder name", because setDirectory would change what was proposed. An empty
    // argument accepts the dialog in the folder it opened in.
    const auto save = [&](const std::string &folder) {
        whenModal<QFileDialog>([&proposed, folder](QFileDialog &dialog) {
            proposed.push_back(dialog.directory().absolutePath().toStdString() + " " +
                               dialog.findChild<QLineEdit *>()->text().toStdString());
            if (!folder.empty())
                dialog.setDirectory(QString::fromStdString(folder));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
    };
    save(path("home/trip"));
    // The proposed name has no extension; the result gains .qlvp from the filter and lies in the
    // folder chosen inside the dialog, not in the Documents folder it opened in.
    EXPECT_EQ(dialogs.SaveFileName("", "Проекты|*.qlvp", "Проект 1"),
              path("home/trip/Проект 1.qlvp"));
    save("");
    dialogs.SaveFileName("", "Проекты|*.qlvp", "Проект 2");
    EXPECT_EQ(proposed, (std::vector<std::string>{path("home/Documents") + " Проект 1",
                                                  path("home/trip") + " Проект 2"}));
}

// A name typed without its extension is the file with the extension: the dialog asks before
// replacing that file, and "No" leaves it as it was.
TEST_F(QtUserDialogsTest, ANameTypedWithoutItsExtensionAsksBeforeReplacingTheFileWithIt) {
    std::filesystem::create_directories(path("shows"));
    std::ofstream(path("shows/show.qlvp")) << "old";
    // "No" goes first, so the file must survive a refusal and still be there to raise the question
    // for "Yes".
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        std::string question;
        whenModal<QFileDialog>([&](QFileDialog &dialog) {
            dialog.setDirectory(QString::fromStdString(path("shows")));
            // fileNameEdit is the object name inside Qt's own file dialog, as are listView and
            // buttonBox in the next test. These lookups work only while the dialog is drawn by Qt
            // and is not the native one of the desktop.
            auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // The edit already holds the proposed "Проект 1"; selecting it makes the typed text
            // replace it rather than join it.
            name->selectAll();
            QTest::keyClicks(name, "show");
            // The answer to the question is queued before Return is pressed, because the key press
            // opens the message box in a nested event loop and does not return until the box is
            // closed.
            whenModal<QMessageBox>([&](QMessageBox &box) {
                question = box.text().toStdString();
                box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QTest::keyClick(name, Qt::Key_Return);
            // "No" leaves the file dialog open, and it has to be rejected here or SaveFileName
            // would never return. After "Yes" it has already closed.
            if (dialog.isVisible())
                dialog.reject();
        });
        const std::string chosen = dialogs.SaveFileName("", "Файлы проектов|*.qlvp", "Проект 1");
        // The question has to name show.qlvp although only "show" was typed, which proves that the
        // extension is added before the check for an existing file.
        EXPECT_NE(question.find("show.qlvp"), std::string::npos) << question;
        EXPECT_EQ(chosen, replace ? path("shows/show.qlvp") : std::string());
        std::ifstream kept(path("shows/show.qlvp"));
        // The content is "old" after "Yes" too: the dialog only gives back a name and leaves the
        // writing to its caller.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    }
}

// The music dialog takes several files at once, picked with the mouse and Ctrl in its list.
TEST_F(QtUserDialogsTest, SeveralMusicFilesAreChosenAtOnce) {
    std::filesystem::create_directories(path("music"));
    for (const char *name : {"a.mp3", "b.mp3", "c.wav"})
        std::ofstream(path("music/") + name) << "x";
    whenModal<QFileDialog>([](QFileDialog &dialog) {
        auto *list = dialog.findChild<QListView *>("listView");
        ASSERT_NE(list, nullptr);
        // Qt's file model reads the folder in the background, so the rows are not there as soon as
        // the dialog shows. Three rows also prove that the filter lets through both .mp3 and .wav.
        ASSERT_TRUE(
            QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 3; }));
        // The file list sorts its rows a moment after they come in: a file is found by its name.
        const auto click = [list](const QString &name, Qt::KeyboardModifiers keys) {
            QModelIndex index;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex at = list->model()->index(row, 0, list->rootIndex());
                if (at.data().toString() == name)
                    index = at;
            }
            ASSERT_TRUE(index.isValid()) << name.toStdString();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                              list->visualRect(index).center());
        };
        // The plain click selects a.mp3 alone and the Ctrl click adds c.wav to it. Leaving out
        // b.mp3, which lies between them, shows that single files are picked and not a range.
        click("a.mp3", Qt::NoModifier);
        click("c.wav", Qt::ControlModifier);
        auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    const std::vector<std::string> files =
        dialogs.OpenFileNames({}, ZelLocalization::MusicOpenFilter(), true, path("music"));
    EXPECT_EQ(files, (std::vector<std::string>{path("music/a.mp3"), path("music/c.wav")}));
}

// A colour added to the extra palette stays there when the dialog is cancelled: the next colour
// dialog shows it.
TEST_F(QtUserDialogsTest, ColoursAddedToTheExtraPaletteOutliveCancel) {
    // The colour is typed, added to the palette and only then is the dialog cancelled. PickColor
    // must therefore give no colour, while the palette entry is kept all the same.
    whenModal<TFormZelColorDialog>([](TFormZelColorDialog &form) {
        form.sEditHex->selectAll();
        QTest::keyClicks(form.sEditHex, "3366CC");
        QTest::mouseClick(form.sBitBtn3, Qt::LeftButton); // "Добавить в набор"
        QTest::mouseClick(form.sBitBtn2, Qt::LeftButton); // "Отмена"
    });
    EXPECT_FALSE(dialogs.PickColor(0xFFFFFF).has_value());
    std::vector<std::string> shown;
    whenModal<TFormZelColorDialog>([&shown](TFormZelColorDialog &form) {
        // The palette is read as the second dialog opens, before anything is done in it, so what
        // it holds came from the first one.
        shown = form.AddPal->Colors();
        QTest::mouseClick(form.sBitBtn2, Qt::LeftButton);
    });
    dialogs.PickColor(0xFFFFFF);
    // front() on an empty vector is undefined, so an empty palette ends the test here. The colour
    // added last is expected at the front.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "3366CC");
}

// Music, pictures and clips each start where the user last took such a file, the first time in
// the desktop's folder for them.
TEST_F(QtUserDialogsTest, EachKindOfFileStartsWhereTheLastOfItsKindWasTaken) {
    qputenv("HOME", QByteArray::fromStdString(path("home")));
    for (const char *folder : {"Music", "Pictures", "Videos", "songs", "trip", "clips"})
        std::filesystem::create_directories(path("home/") + folder);
    for (const char *file : {"songs/a.mp3", "trip/a.png", "clips/a.mp4"})
        std::ofstream(path("home/") + file) << "x";
    const std::string music = ZelLocalization::MusicOpenFilter();
    const std::string pictures = "Изображения|*.jpg;*.png";
    const std::string clips = "Видео|*.mp4;*.avi";
    // The filter is a reference to one of the three strings above, which live until the end of the
    // test. The same string marks the same kind of file in both rounds.
    struct Step {
        const std::string &filter;
        const char *take; // nothing: cancelled
        const char *startsIn;
    } steps[] = {
        {music, "songs/a.mp3", "Music"},  {pictures, "trip/a.png", "Pictures"},
        {clips, "clips/a.mp4", "Videos"}, {music, nullptr, "songs"},
        {pictures, nullptr, "trip"},      {clips, nullptr, "clips"},
    };
    // The first three steps take one file of each kind, and only then are the kinds asked again.
    // If they shared one remembered folder, the fourth step would start in clips, where the last
    // file was taken, instead of in songs.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.startsIn);
        std::string shown;
        const std::string take = step.take ? path("home/") + step.take : std::string();
        whenModal<QFileDialog>([&shown, take](QFileDialog &dialog) {
            shown = dialog.directory().absolutePath().toStdString();
            if (take.empty()) {
                dialog.reject();
                return;
            }
            dialog.selectFile(QString::fromStdString(take));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        dialogs.OpenFileNames({}, step.filter, true, {});
        EXPECT_EQ(shown, path("home/") + step.startsIn);
    }
}

TEST_F(QtUserDialogsTest, TheCropWindowShowsTheTurnedPhotoAndGivesTheCroppedPreview) {
    TBitmap32 photo(24, 12, 0xFF808080);
    photo.SetPixel(0, 0, 0xFFFF0000);
    platform::imaging::saveFile(photo, path("photo.png"));
    TCropRequest request;
    request.FileName = path("photo.png");
    // The frame is in shares of the turned photo. The 24 x 12 picture stands 12 x 24 after 90
    // degrees, so a bottom of 0.5 keeps 12 x 12 pixels, which PreviewSize then brings down to 8 x
    // 8.
    request.Crop = {0, 0, 1, 0.5f};
    request.Angle = 90;
    request.OfferAutoCrop = false;
    request.PreviewSize = 8;
    QSize shown;
    // Starts as true, so the check for false below also proves that the handler ran and read the
    // box.
    bool autoCropShown = true;
    whenModal<TFormCropPhoto>([&](TFormCropPhoto &form) {
        shown = QSize(form.Picture().Width(), form.Picture().Height());
        autoCropShown = form.CheckBoxAutoCrop->isVisible();
        // Set from code, the box emits no activated signal. The index must come back in the
        // request while the frame keeps its bottom at 0.5.
        form.ComboBoxProportions->setCurrentIndex(1);
        form.ButtonApply->click();
    });
    ASSERT_TRUE(dialogs.Crop(request));
    EXPECT_EQ(shown, QSize(12, 24)) << "a quarter turn stands the photo up";
    EXPECT_FALSE(autoCropShown);
    EXPECT_EQ(request.Proportions, 1);
    EXPECT_FLOAT_EQ(request.Crop.Bottom, 0.5f) << "the frame as it was";
    // The preview's size is looked at only if there is a preview.
    ASSERT_FALSE(request.Preview.Empty());
    EXPECT_EQ(request.Preview.Height(), 8) << "the upper half, 12 x 12, no larger than asked";
    EXPECT_EQ(request.Preview.Width(), 8);

    // The same request is used again; Cancel is reported by the result alone.
    whenModal<TFormCropPhoto>([](TFormCropPhoto &form) { form.ButtonCancel->click(); });
    EXPECT_FALSE(dialogs.Crop(request));
}

TEST_F(QtUserDialogsTest, ThePreviewWindowGivesTheFramedSquareOfTheFrame) {
    TBitmap32 frame(300, 200, 0xFF0000FF);
    // Only the top left 100 x 100 pixels are red and the rest is blue, so the colour of the
    // preview tells where it was cut from.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            frame.SetPixel(x, y, 0xFFFF0000);
    // The button is clicked without moving the frame, so the result is the frame the window opens
    // with.
    whenModal<TFormCropBitmap32>([](TFormCropBitmap32 &form) { form.ButtonSelect->click(); });
    const std::optional<TBitmap32> preview = dialogs.PickPreview(frame);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->Width(), 100) << "a third of the width at the top left";
    EXPECT_EQ(preview->Height(), 100);
    // The middle of the preview is red, so the square came from the top left corner; the size
    // alone would fit any place in the picture.
    EXPECT_EQ(preview->Pixel(50, 50), 0xFFFF0000u);

    whenModal<TFormCropBitmap32>([](TFormCropBitmap32 &form) { form.ButtonCancel->click(); });
    EXPECT_FALSE(dialogs.PickPreview(frame).has_value());
}

TEST_F(QtUserDialogsTest, TheNamePromptStaysOpenOnARefusedNameAndGivesTheAcceptedOne) {
    std::vector<std::string> checked;
    // Notes each name the prompt asks about and refuses just "Taken", so the list shows both how
    // often the check is called and with what text.
    const auto check = [&](const std::string &name) {
        checked.push_back(name);
        return name != "Taken";
    };
    QString caption, title, ok;
    whenModal<TFormInput>([&](TFormInput &prompt) {
        caption = prompt.windowTitle();
        title = prompt.GroupBox->title();
        ok = prompt.ButtonOk->text();
        EXPECT_EQ(prompt.Edit->text(), "Новый шаблон");
        prompt.Edit->setText("Taken");
        // click() runs the handler before it returns, so the refusal has already been dealt with
        // when the next line looks at the prompt.
        prompt.ButtonOk->click();
        EXPECT_TRUE(prompt.isVisible()) << "a refused name keeps the prompt open";
        // The spaces are cut before the check is asked: it sees "Mine", and the same text is given
        // back.
        prompt.Edit->setText("  Mine ");
        prompt.ButtonOk->click();
    });
    // The fields are, in order, the window caption, the title of the group box, the text of the OK
    // button, the name first shown in the edit and the check.
    const std::optional<std::string> name = dialogs.AskName(
        {"Создание шаблона", "Введите имя шаблона:", "Сохранить", "Новый шаблон", check});
    EXPECT_EQ(name, "Mine");
    EXPECT_EQ(checked, (std::vector<std::string>{"Taken", "Mine"}));
    EXPECT_EQ(caption, "Создание шаблона");
    EXPECT_EQ(title, "Введите имя шаблона:");
    EXPECT_EQ(ok, "Сохранить");

    whenModal<TFormInput>([](TFormInput &prompt) { prompt.ButtonCancel->click(); });
    const std::optional<std::string> cancelled = dialogs.AskName(
        {"Создание шаблона", "Введите имя шаблона:", "Сохранить", "Новый шаблон", check});
    EXPECT_FALSE(cancelled.has_value());
}

} // namespace

namespace {

// A sound for a slide is chosen from the same types as music: an OGG file is listed, and "Все
// файлы" lists anything else.
TEST_F(QtUserDialogsTest, TheSoundDialogListsOggAndAllFiles) {
    std::filesystem::create_directories(path("sounds"));
    for (const char *file : {"a.ogg", "b.mp3", "c.txt"})
        std::ofstream(path("sounds/") + file) << "x";
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog &dialog) {
        // The filters are read while the dialog is open, since it is gone once OpenMediaFile
        // returns.
        filters = dialog.nameFilters();
        dialog.setDirectory(QString::fromStdString(path("sounds")));
        dialog.selectFile(QString::fromStdString(path("sounds/a.ogg")));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(dialogs.OpenMediaFile(TMediaKind::Sound), path("sounds/a.ogg"));
    // An ASSERT, because the next lines index both filters.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].contains("*.ogg")) << filters[0].toStdString();
    EXPECT_TRUE(filters[1].startsWith("Все файлы")) << filters[1].toStdString();
}

// The slide editor's video and GIF dialogs: every video format at once first, then one entry per
// format; the animated GIFs under their own name.
TEST_F(QtUserDialogsTest, TheVideoAndGifDialogsListTheirFormats) {
    // The 25 video entries are the one for all formats and 24 single formats. A null second name
    // means that there is no second filter to look at, as for GIF.
    const struct {
        TMediaKind kind;
        const char *first, *second;
        qsizetype count;
    } rows[] = {{TMediaKind::Video, "Все форматы видео (", "3GP (", 25},
                {TMediaKind::Gif, "GIF-анимация (*.gif)", nullptr, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        QStringList filters;
        whenModal<QFileDialog>([&](QFileDialog &dialog) {
            filters = dialog.nameFilters();
            dialog.reject();
        });
        // The dialog was rejected after its filters were noted, and a cancelled dialog gives
        // nullopt rather than an empty name.
        EXPECT_EQ(dialogs.OpenMediaFile(row.kind), std::nullopt);
        // The count is asserted before any filter is indexed; on a mismatch the whole list is
        // printed.
        ASSERT_EQ(filters.size(), row.count) << filters.join(";;").toStdString();
        EXPECT_TRUE(filters[0].startsWith(QString::fromUtf8(row.first)))
            << filters[0].toStdString();
        if (row.second) {
            EXPECT_TRUE(filters[1].startsWith(QString::fromUtf8(row.second)))
                << filters[1].toStdString();
        }
    }
}

} // namespace
