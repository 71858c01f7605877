// The file dialog the main window opens for "Открыть проект", as the user reads it: the project
// filter shows "*.qlvp" and still lists a project whose name is in capitals, and the folder and
// size columns speak Russian. The photo dialog of a collage opens where the user last took photos
// through the main window.

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/QtTranslations.h"
#include "dialogs/QtUserDialogs.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/wiring/MainAfterPasteHost.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/WidgetTestApp.h"

namespace {

struct SeenInDialog {
    QString filter;
    QStringList names;
    QString folderType, projectSize;
};

// What the open dialog lists in Folder once it has read it; the dialog is then cancelled.
void readOpenDialog(const QString &Folder, SeenInDialog &Seen) {
    QTimer::singleShot(0, [Folder, &Seen] {
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            },
            10000));
        dialog->setDirectory(Folder);
        Seen.filter = dialog->findChild<QComboBox *>("fileTypeCombo")->currentText();
        QAbstractItemModel *model = dialog->proxyModel();
        auto *view = dialog->findChild<QAbstractItemView *>("listView");
        // The folder is read on a thread: its entries come in a little later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 5000));
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString name = model->index(row, 0, root).data().toString();
            Seen.names << name;
            if (name == "Альбом")
                Seen.folderType = model->index(row, 2, root).data().toString();
            if (name == "Отпуск.QLVP")
                Seen.projectSize = model->index(row, 1, root).data().toString();
        }
        dialog->reject();
    });
}

TEST(ProjectFileDialog, ShowsThePlainPatternListsCapitalNamesAndSpeaksRussian) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    LoadQtTranslations();
    const QString folder = settings.Folder.path() + "/projects";
    QDir().mkpath(folder + "/Альбом");
    std::ofstream(QString(folder + "/Отпуск.QLVP").toStdString()) << std::string(5000, 'x');
    std::ofstream(QString(folder + "/notes.txt").toStdString()) << "x";
    auto form = ShowMainForm();
    ASSERT_TRUE(MainFormReady(*form));
    SeenInDialog seen;
    readOpenDialog(folder, seen);
    form->Action("ItemOpenProject")->trigger();
    EXPECT_EQ(seen.filter, "Файлы проектов (*.qlvp)");
    EXPECT_TRUE(seen.names.contains("Отпуск.QLVP")) << seen.names.join(", ").toStdString();
    EXPECT_FALSE(seen.names.contains("notes.txt"));
    EXPECT_EQ(seen.folderType, "Папка");
    EXPECT_EQ(seen.projectSize, "4,9 КБ");
    form->close();
}

TEST(ProjectFileDialog, SizesReadInRussianUnits) {
    const std::pair<int64_t, const char *> cases[] = {
        {0, "0 байт"}, {512, "512 байт"}, {5000, "4,9 КБ"}, {3 << 20, "3,0 МБ"}};
    for (auto [bytes, text] : cases)
        EXPECT_EQ(FileSizeText(bytes), QString::fromUtf8(text)) << bytes;
}

// Runs Act on the next file dialog once it shows.
void inFileDialog(std::function<void(QFileDialog &)> Act) {
    QTimer::singleShot(0, [Act] {
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            },
            10000));
        Act(*dialog);
    });
}

TEST(ProjectFileDialog, TheCollagesPhotoDialogOpensWhereTheLastPhotosWereTaken) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    const QString trip = settings.Folder.path() + "/trip";
    QDir().mkpath(trip);
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(trip + "/beach.jpg"));
    auto form = ShowMainForm();
    ASSERT_TRUE(MainFormReady(*form));

    // "Добавить фотографии" of the main window: the user takes a photo from the trip's folder.
    inFileDialog([trip](QFileDialog &dialog) {
        dialog.setDirectory(trip);
        dialog.selectFile(trip + "/beach.jpg");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    form->Action("ItemAddPhotos1")->trigger();
    ASSERT_EQ(form->ActionsProject->IsModified(), true) << "the photo became a slide";

    // A collage then asks for its photos.
    QString shown;
    inFileDialog([&shown](QFileDialog &dialog) {
        shown = dialog.directory().absolutePath();
        dialog.reject();
    });
    {
        TFormAfterCollage collage(*form->AfterPasteHost, form->Dialogs, nullptr, form.get());
        collage.ButtonAddPhoto->click();
    }
    EXPECT_EQ(shown, QDir(trip).absolutePath());
    form->ActionsProject->SetModified(false);
    form->close();
}

} // namespace
