// The file dialog the main window opens for "Открыть проект", as the user reads it: the project
// filter shows "*.qlvp" and still lists a project whose name is in capitals, and the folder and
// size columns speak Russian.

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "core/QtTranslations.h"
#include "dialogs/QtUserDialogs.h"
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

} // namespace
