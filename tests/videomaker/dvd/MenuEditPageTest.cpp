// The menu editor page driven as a user would, under a real window system.
#include "DvdTestApp.h"
#include "services/ZelUtils.h"
#include "services/controls/DlgSettingsWatermark.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Host : public TDvdMakerHost {
public:
    bool ChainStopped() const override { return false; }
    void StopChain() override {}
    void ShowMessage(TDvdMessage, const std::string &) override {}
    bool AskRetry(const std::string &) override { return false; }
};

} // namespace

TEST(MenuEditPage, EditsReachTheLayersAndClicksSelect) {
    DvdTestApp();
    const fs::path dir = fs::current_path() / ("dvd-page-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Blue");
    TSimpleCollage doc;
    auto bg = std::make_unique<TBackgroundObject>();
    bg->FFillStyle = fsTwoColor;
    bg->FFillColor1 = 0x603010;
    bg->FFillColor2 = 0xC08040;
    doc.AddObject(std::move(bg));
    auto image = std::make_unique<TImageObject>();
    image->FLeft = 0.08f, image->FTop = 0.2f, image->FRight = 0.48f, image->FBottom = 0.7f;
    doc.AddObject(std::move(image));
    const float tops[] = {0.05f, 0.75f};
    for (float top : tops) {
        auto t = std::make_unique<TTextObject>();
        t->FText = "Text";
        t->FLeft = 0.3f, t->FTop = top, t->FRight = 0.9f, t->FBottom = top + 0.12f;
        doc.AddObject(std::move(t));
    }
    doc.AddObject(std::make_unique<TDVDMenuObject>());
    ASSERT_TRUE(doc.SaveToXML((dir / "Blue/Template.qvtf").string()));

    Host host;
    TActionsDVD dvd(host);
    dvd.TemplatesFolder = dir.string() + "/";
    dvd.ProjectName = "Summer.qlvp";
    ASSERT_TRUE(dvd.LoadDvdTemplate("Blue"));
    TFrameDvdMenuEdit page(dvd);
    page.resize(820, 640);
    page.MenuToComponents();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.EditMenuChapter->text(), "Summer");

    page.EditMenuTitle->selectAll();
    QTest::keyClicks(page.EditMenuTitle, "Our summer");
    ASSERT_TRUE(page.TextUpdateTimer.isActive());
    QTest::qWaitFor([&] { return !page.TextUpdateTimer.isActive(); });
    EXPECT_EQ(dvd.TitleLayer->OriginalText, "Our summer");

    // A click on the chapter caption frames it and focuses its edit.
    const TFloatRect r = dvd.ChapterLayer->Location;
    const QPointF at =
        page.MenuEdit32->FromCanvas({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    QTest::mouseClick(page.MenuEdit32, Qt::LeftButton, {}, at.toPoint());
    ASSERT_NE(dvd.RubLayer, nullptr);
    EXPECT_EQ(dvd.RubLayer->ChildLayer, dvd.ChapterLayer);
    // A click on empty background removes the frame.
    const QPointF empty = page.MenuEdit32->FromCanvas({770, 5});
    QTest::mouseClick(page.MenuEdit32, Qt::LeftButton, {}, empty.toPoint());
    EXPECT_EQ(dvd.RubLayer, nullptr);
    QApplication::processEvents();
    page.grab().save(QString::fromStdString(GetProgramFolder() + "dvd-menu-editor-gallery.png"));
    fs::remove_all(dir);
}
