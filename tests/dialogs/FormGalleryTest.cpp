#include "tests/support/WidgetTestApp.h"

#include "platform/imaging/Imaging.h"
#include "dialogs/FormGallery.h"
#include "widgets/ThumbnailView.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class FormGalleryTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
        TFormGalleryCategory::LastBackgroundCategory = 0; // as after a start of the program
    }
    void TearDown() override {
        TFormGalleryCategory::LastBackgroundCategory = 0;
        ScratchFolderTest::TearDown();
    }
    // A small picture at a path relative to the scratch folder; returns its full path.
    QString picture(const std::string &relative, TColor32 color = 0xFF3080C0) {
        const auto file = folder / relative;
        std::filesystem::create_directories(file.parent_path());
        platform::imaging::saveFile(TBitmap32(24, 16, color), file.string());
        return QString::fromStdString(file.string());
    }
    template <typename Form> void prepare(Form &form, const QString &gallery) {
        form.ProgramFolder = QString::fromStdString(folder.string());
        form.GalleryFolderName = gallery;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    static QStringList entries(const TFormGalleryCategory &form) {
        QStringList list;
        for (int i = 0; i < form.ListCategories->count(); ++i)
            list << form.ListCategories->item(i)->text();
        return list;
    }
    static QStringList names(const TThumbnailView &view) {
        QStringList list;
        for (int i = 0; i < view.Count(); ++i)
            list << QString::fromStdString(
                std::filesystem::path(view.FileName(i).toStdString()).filename().string());
        return list;
    }
};

TEST_F(FormGalleryTest, CategoryListShowsDisplayNamesWithMiscLast) {
    struct Case {
        QString gallery;
        std::vector<std::string> folders;
        QStringList expected;
    };
    const Case cases[] = {
        {"Clipart", {"Animals", "Misc", "Zoo"}, {"Все темы", "Животные", "Zoo", "Разное"}},
        {"Images\\Background",
         {"Category 2", "Category 1"},
         {"Все изображения", "Современные", "Необычные"}},
        {"Images\\Sunlight",
         {"Category 3", "Category 1"},
         {"Все эффекты", "Засветки", "Старинные"}},
        // Gallery names compare exactly: another spelling is shown with the default names.
        {"images\\background", {"Category 1"}, {"Все темы", "Category 1"}},
    };
    for (const Case &c : cases) {
        std::string gallery = c.gallery.toStdString();
        std::replace(gallery.begin(), gallery.end(), '\\', '/');
        for (const auto &sub : c.folders)
            picture(gallery + "/" + sub + "/a.png");
        TFormGalleryCategory form;
        prepare(form, c.gallery);
        EXPECT_EQ(entries(form), c.expected) << c.gallery.toStdString();
        std::filesystem::remove_all(folder / gallery);
    }
}

TEST_F(FormGalleryTest, CategoriesFillWithNumberedSidePicturesFirst) {
    for (const char *category : {"Alpha", "Beta", "Gamma"}) {
        const std::string base = std::string("Clipart/") + category;
        picture(base + "/z.png");
        picture(base + "/a.png");
    }
    picture("Clipart/Beta (2).png");
    picture("Clipart/Beta (1).png");
    picture("Clipart/Beta (21).png"); // beyond the twenty numbered ones
    TFormGalleryCategory form;
    prepare(form, "Clipart");
    EXPECT_EQ(names(*form.BrowserGallery),
              QStringList({"a.png", "z.png", "Beta (1).png", "Beta (2).png", "a.png", "z.png",
                           "a.png", "z.png"}));
    EXPECT_EQ(form.BrowserGallery->SelectedIndex(), 0);

    // Switching category by a click on the list.
    QListWidget *list = form.ListCategories;
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(names(*form.BrowserGallery),
              QStringList({"Beta (1).png", "Beta (2).png", "a.png", "z.png"}));
    EXPECT_EQ(form.BrowserGallery->SelectedIndex(), 0);
}

TEST_F(FormGalleryTest, PreselectionAndItsFallbackPerDialog) {
    const QString first = picture("Textures/one.png");
    const QString second = picture("Textures/two.png");
    picture("Clipart/Misc/one.png");
    const QString clip = picture("Clipart/Misc/two.png");
    struct Case {
        bool categories;
        QString gallery, preselect;
        int selected;
        QString result;
    };
    const Case cases[] = {
        {false, "Textures", second.toUpper(), 1, second}, // compared ignoring case
        {false, "Textures", "/nowhere/x.png", -1, ""},
        {false, "Textures", "", -1, ""},
        {false, "Missing", first, -1, ""},
        {true, "Clipart", clip, 1, clip},
        {true, "Clipart", "/nowhere/x.png", 0,
         QString::fromStdString(path("Clipart/Misc/one.png"))},
        {true, "Missing", first, -1, ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TFormGalleryBase> form;
        if (c.categories)
            form = std::make_unique<TFormGalleryCategory>();
        else
            form = std::make_unique<TFormGallery>();
        form->GalleryFile = c.preselect;
        if (c.categories)
            prepare(static_cast<TFormGalleryCategory &>(*form), c.gallery);
        else
            prepare(static_cast<TFormGallery &>(*form), c.gallery);
        const std::string name = c.gallery.toStdString() + " " + c.preselect.toStdString();
        EXPECT_EQ(form->BrowserGallery->SelectedIndex(), c.selected) << name;
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Accepted) << name;
        EXPECT_EQ(form->GalleryFile, c.result) << name;
    }
}

TEST_F(FormGalleryTest, DoubleClickPicksAndEmptyGalleryShowsItsLabel) {
    picture("Textures/one.png");
    const QString second = picture("Textures/two.png");
    TFormGallery form;
    form.ProgramFolder = QString::fromStdString(folder.string());
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = form.BrowserGallery->ThumbnailRect(1).center();
        QTest::mouseDClick(form.BrowserGallery->viewport(), Qt::LeftButton, {}, centre);
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.GalleryFile, second);
    EXPECT_EQ(form.BrowserGallery->EmptyText(), "(пусто)");
}

TEST_F(FormGalleryTest, GridFollowsTheViewWidth) {
    picture("Textures/one.png");
    TFormGallery form;
    prepare(form, "Textures");
    TThumbnailView *view = form.BrowserGallery;
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    view->setMinimumWidth(0);
    view->resize(3 * view->ThumbnailWidth() + bar + 20, 200);
    EXPECT_EQ(view->GridWidth(), -1);
    EXPECT_EQ(view->HorizontalBorder(), 5); // 20 pixels over four gaps
    view->resize(view->ThumbnailWidth() - 10 + bar, 200);
    EXPECT_EQ(view->GridWidth(), 1);
    EXPECT_EQ(view->HorizontalBorder(), 0);
}

// The pickers as the user opens them: every column that fits is used, so the strip left free
// beside the last column is narrower than another thumbnail, and no thumbnail is cut.
TEST_F(FormGalleryTest, ShownPickersFillTheRowsTheirViewHasRoomFor) {
    for (int n = 1; n <= 8; ++n) {
        picture("Images/Sunlight/Category 1/" + std::to_string(n) + ".png");
        picture("Textures/" + std::to_string(n) + ".png");
    }
    TFormGalleryCategory leaks;
    prepare(leaks, "Images\\Sunlight");
    TFormGallery textures;
    prepare(textures, "Textures");
    for (TThumbnailView *view : {leaks.BrowserGallery, textures.BrowserGallery}) {
        SCOPED_TRACE(view->window()->metaObject()->className());
        ASSERT_EQ(view->Count(), 8);
        const int top = view->ThumbnailRect(0).top();
        int right = 0;
        for (int i = 0; i < view->Count() && view->ThumbnailRect(i).top() == top; ++i)
            right = view->ThumbnailRect(i).right() + 1;
        const int free = view->viewport()->width() - right;
        EXPECT_GE(free, 0) << "the last thumbnail of the row is whole";
        EXPECT_LT(free, view->ThumbnailWidth() + view->HorizontalBorder())
            << "room for another column is not left empty";
    }
}

TEST_F(FormGalleryTest, BackgroundCategoryIsRememberedForTheRunOnly) {
    for (const char *category : {"Category 1", "Category 2", "Category 3"})
        picture(std::string("Images/Background/") + category + "/a.png");
    auto chooseAndClose = [&](int row, QPushButton *TFormGalleryBase::*button) {
        TFormGalleryCategory form;
        prepare(form, "Images\\Background");
        form.SelectCategory(row);
        QTest::mouseClick(form.*button, Qt::LeftButton);
    };
    chooseAndClose(2, &TFormGalleryBase::ButtonOK);
    {
        TFormGalleryCategory form;
        prepare(form, "Images\\Background");
        EXPECT_EQ(form.ListCategories->currentItem()->text(), "Необычные");
        EXPECT_EQ(form.size(), QSize(760, 520));
        EXPECT_EQ(form.BrowserGallery->ThumbnailWidth(), 150);
    }
    chooseAndClose(3, &TFormGalleryBase::ButtonCancel); // a cancelled choice is not kept
    {
        TFormGalleryCategory clipart; // other galleries start at the first entry
        picture("Clipart/Misc/a.png");
        prepare(clipart, "Clipart");
        EXPECT_EQ(clipart.ListCategories->currentRow(), 0);
    }
    TFormGalleryCategory::LastBackgroundCategory = 0; // a new run of the program
    TFormGalleryCategory form;
    prepare(form, "Images\\Background");
    EXPECT_EQ(form.ListCategories->currentItem()->text(), "Все изображения");
}

} // namespace
