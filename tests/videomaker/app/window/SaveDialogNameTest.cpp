// The save dialog the video maker opens for its video, as the user reads it: the proposed name
// keeps its plain extension, not the case-free pattern the filter matches with
// ("show.[mM][pP]4").

#include "dialogs/QtUserDialogs.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SaveDialogName : public ScratchFolderTest {};

TEST_F(SaveDialogName, ProposedNameKeepsItsExtension) {
    WidgetTestApp(Platform::XServer);
    const struct {
        const char *Filter, *Name;
    } cases[] = {{"Видео в формате MP4|*.mp4", "show.mp4"},
                 {"Файлы образов ISO|*.iso", "Отпуск 2025.iso"},
                 {"AVI-файлы|*.avi", "show.avi"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString shown;
        QTimer::singleShot(0, [&] {
            QFileDialog *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return (dialog =
                                qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
                },
                10000));
            shown = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
            dialog->reject();
        });
        TQtUserDialogs dialogs;
        EXPECT_EQ(dialogs.SaveFileName("Создание видео", c.Filter, path(c.Name)), "");
        EXPECT_EQ(shown.toStdString(), c.Name);
    }
}

} // namespace
