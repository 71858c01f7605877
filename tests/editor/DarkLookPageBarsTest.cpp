// The page selectors of the real main window in both looks: the selection bar under the shown
// add sheet's header and under the shown music sub-page's header takes the look's picture and
// follows the header; a cleared picture preview shows the program's logo, not an empty box.

#include "editor/MainForm.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "editor/FrameStart.h"
#include "editor/music/MusicPage.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/skins/PageSelectBar.h"
#include "widgets/skins/SkinLooks.h"

namespace {

class DarkLookPageBarsTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        form = ShowMainForm(&dialogs, PlayerWindowOfTheDisplay());
        ASSERT_TRUE(MainFormReady(*form));
        form->FrameStart->HideFrame();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (form)
            form->ActionsProject->SetModified(false);
    }
    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

// The colour the user sees in the middle of a widget.
QColor seenAt(QWidget &window, QWidget &widget) {
    const QImage shot = window.grab().toImage();
    return shot.pixelColor(widget.mapTo(&window, widget.rect().center()));
}

// The bar shows its look's picture, amber in the dark look and blue in the light one.
void expectLookPicture(QWidget &window, QLabel &bar, bool dark) {
    ASSERT_TRUE(bar.isVisible()) << bar.objectName().toStdString();
    EXPECT_EQ(bar.pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              SkinDataPicture(dark ? "ImageSelectPage2" : "ImageSelectPage1"));
    const QColor seen = seenAt(window, bar);
    if (dark)
        EXPECT_GT(seen.red(), seen.blue() + 80) << seen.name().toStdString();
    else
        EXPECT_GT(seen.blue(), seen.red() + 80) << seen.name().toStdString();
}

} // namespace

TEST_F(DarkLookPageBarsTest, AddPageBarFollowsTheShownSheetInEachLook) {
    auto *sheets = form->PageControl->findChild<QTabWidget *>("PageControlAdd");
    auto *headers = form->PageControl->findChild<QWidget *>("PanelSubPageControl");
    ASSERT_NE(sheets, nullptr);
    ASSERT_NE(headers, nullptr);
    auto *bar = headers->findChild<QLabel *>("ImageSelectPage");
    ASSERT_NE(bar, nullptr);
    QList<QLabel *> labels;
    for (QLabel *label : headers->findChildren<QLabel *>())
        if (label != bar && label->objectName().isEmpty())
            labels.push_back(label);
    ASSERT_EQ(labels.size(), 4);
    std::sort(labels.begin(), labels.end(),
              [](const QLabel *a, const QLabel *b) { return a->x() < b->x(); });
    form->PageControl->setCurrentIndex(0);
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        form->Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        for (int sheet : {0, 2, 1}) {
            sheets->setCurrentIndex(sheet);
            QCoreApplication::processEvents();
            // Behind the shown sheet's label, from its left edge.
            EXPECT_EQ(bar->geometry().left(), labels[sheet]->x() - 1) << sheet;
            EXPECT_GE(bar->geometry().right(), labels[sheet]->geometry().right()) << sheet;
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                      SkinDataPicture(dark ? "ImageSelectPage2" : "ImageSelectPage1"));
            // Left of the caption, where the picture is seen.
            const QColor seen = form->grab().toImage().pixelColor(
                bar->mapTo(form.get(), QPoint(3, bar->height() / 2)));
            if (dark)
                EXPECT_GT(seen.red(), seen.blue() + 80) << seen.name().toStdString();
            else
                EXPECT_GT(seen.blue(), seen.red() + 80) << seen.name().toStdString();
        }
    }
}

TEST_F(DarkLookPageBarsTest, MusicPageBarFollowsTheClickedHeaderInEachLook) {
    form->PageControl->setCurrentIndex(3);
    TMusicPage &page = *form->MusicPage;
    QLabel *bar = page.ImageSelectPageAudio;
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        form->Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        for (QLabel *header : {page.LabelRecordsPage, page.LabelMusicPage}) {
            QTest::mouseClick(header, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(page.RecordsPageShown(), header == page.LabelRecordsPage);
            // Under the header, as wide as it and a little more, never over its caption.
            EXPECT_EQ(bar->geometry().top(), header->geometry().bottom() + 1);
            EXPECT_LE(bar->geometry().left(), header->geometry().left());
            EXPECT_GE(bar->geometry().right(), header->geometry().right());
            expectLookPicture(*form, *bar, dark);
        }
    }
}

TEST_F(DarkLookPageBarsTest, ClearedPreviewShowsTheLogo) {
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        form->Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        form->ActionsBrowser->ShowClearPreview();
        QCoreApplication::processEvents();
        QLabel &preview = *form->Image32Preview;
        ASSERT_TRUE(preview.isVisible());
        ASSERT_FALSE(preview.pixmap().isNull());
        // The picture fills the preview's width or height, and is the logo's deep blue field.
        const QSize shown = preview.pixmap().size();
        EXPECT_TRUE(shown.width() >= preview.width() - 1 || shown.height() >= preview.height() - 1)
            << shown.width() << "x" << shown.height();
        QRect picture(QPoint(0, 0), shown);
        picture.moveCenter(preview.rect().center());
        const QImage seen = form->grab().toImage();
        const QColor field =
            seen.pixelColor(preview.mapTo(form.get(), picture.topLeft() + QPoint(6, 6)));
        EXPECT_GT(field.blue(), field.red() + 40) << field.name().toStdString();
        // A wider player fits the logo again.
        const QSize before = shown;
        form->resize(form->width() + 200, form->height() + 100);
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.pixmap().size() != before; }, 5000));
        form->resize(1104, 700);
        (void)QTest::qWaitFor([&] { return preview.pixmap().size() == before; }, 5000);
    }
}
