/*
 * Drives the update, news, review and e-book windows through their real entry points against a
 * local HTTPS server. The fixture replaces the clock, the link opener and the modal loop, so a
 * window reaches the test through OnShow, which may show it, click in it and return the dialog's
 * result. What happened is then read from three places: the names in Shown, the addresses in
 * Opened and the values in the temporary settings. These values decide whether a window is due, so
 * tests that loop over cases reset them before each round.
 */
#include "editor/online/ActionsMarketing.h"
#include "editor/online/FormNews.h"
#include "editor/online/FormReview.h"
#include "editor/online/FormUpdate.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"

#include "core/ZelFormUtils.h"
#include "platform/imaging/Imaging.h"
#include "platform/settings/SettingsKey.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/Utf16Text.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Answer = HttpsTestServer::Answer;

namespace {

constexpr double kDay0 = 45000.25;

// An environment with an injected clock, opener and modal loop and a local server's addresses.
class OnlineFixture : public testing::Test {
protected:
    OnlineFixture() {
        TOnlineEnvironment &env = Env;
        // The lambda reads the member at each call, so a test moves the clock simply by changing
        // Now.
        env.Now = [this] { return Now; };
        env.Open = [this](const std::string &address) {
            Opened.push_back(address);
            return true;
        };
        // No event loop runs here. Unless OnShow shows the dialog itself, it is only recorded by
        // its object name and answered as rejected, so a test cannot hang in a window.
        env.ShowModal = [this](QDialog &dialog) {
            Shown.push_back(dialog.objectName().toStdString());
            return OnShow ? OnShow(dialog) : int(QDialog::Rejected);
        };
        env.Addresses = {Server.Url(""), Server.Url(""), Server.Url("/review"),
                         Server.Url("/idea")};
        env.Request.CaFile = Server.CaFile();
        // Both limits lie well below the 20 seconds ProcessUntil waits, so a stuck transfer ends
        // through the client first. Tests of cancelling set the total to 0, which leaves the
        // transfer without that end.
        env.Request.ConnectTimeoutMs = 2000;
        env.Request.TotalTimeoutMs = 3000;
    }

    // Opened on first use and then kept, so that a test and the fixture share one key object.
    platform::settings::TSettingsKey &Key() {
        if (!FKey.IsOpen())
            OpenProgramSettingsKey(&FKey);
        return FKey;
    }
    // Runs the event loop until Done() or the transfer ran out (the client's time-out ends it).
    static void ProcessUntil(const std::function<bool()> &Done) {
        (void)QTest::qWaitFor(Done, 20000);
    }

    struct AppReady {
        AppReady() { WidgetTestApp(); }
    } Ready; // first: the widgets below need the application
    TempSettingsFile Settings;
    HttpsTestServer Server;
    double Now = kDay0;
    std::vector<std::string> Opened;
    std::vector<std::string> Shown;
    std::function<int(QDialog &)> OnShow;
    TOnlineEnvironment Env;
    // Declared after Server and Env and therefore destroyed before them: windows and checks that
    // are still its children go while the server and the environment they use exist.
    QWidget Owner;

private:
    platform::settings::TSettingsKey FKey;
};

std::string utf16(const QString &text) { return Utf16LeWithMark(text); }

// The bytes travel in a string because the server's answers take their body as one; zero bytes
// inside are kept by the iterator pair.
std::string pngOf(int width, int height, TColor32 color) {
    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    bitmap.Clear(color);
    const std::vector<uint8_t> png = platform::imaging::encodePng(bitmap);
    return std::string(png.begin(), png.end());
}

// A PNG signature and header that claim a size; no pixels follow.
std::string pngHeaderClaiming(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1A\n";
    // The length is given because the text starts with zero bytes; built from the bare literal,
    // the string would end at once. The four bytes before IHDR are the chunk's length, 13: two
    // sizes of four bytes and the five bytes added below.
    png += std::string("\0\0\0\x0DIHDR", 8);
    // PNG stores numbers high byte first, so 30000, which is 0x7530, is written as 00 00 75 30.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xFF);
    // Eight bits per channel, colour type 6 (RGB with alpha), then the default compression, filter
    // and interlace methods.
    png += std::string("\x08\x06\0\0\0", 5);
    png += std::string(4, '\0'); // CRC, not checked by a prober that stops at the size
    return png;
}

const QString kNews = QStringLiteral("Active=1\r\nNewsID=3\r\nTitle=Весенние скидки\r\n"
                                     "ButtonCaption=Подробнее...\r\n>> BEGIN_NEWS_BLOCK\r\n"
                                     "<b>Скидка</b> 30 % на все программы до конца месяца.\r\n"
                                     ">> END_NEWS_BLOCK\r\n");

void saveGallery(QWidget &window, const QString &name) {
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(name)) << name.toStdString();
}

} // namespace

using UpdateWindow = OnlineFixture;

TEST_F(UpdateWindow, ShowsEachOutcomeOfTheMenuCheck) {
    struct Case {
        const char *name;
        Answer answer;
        int tag;
        const char *status; // the status page's text, or nothing for the version page
    } cases[] = {
        {"newer", Answer::Text(utf16("11.5\r\nfree\r\nFaster export\r\nNew effects\r\n")), 3,
         nullptr},
        {"latest", Answer::Text(utf16("11.0\r\nfree\r\nnothing\r\n")), 2,
         "Вы используете самую последнюю версию."},
        {"server error", Answer::Text("gone", 500), 1, "Не удалось проверить обновления..."},
        {"never answers", Answer::Silent(), 1, "Не удалось проверить обновления..."},
    };
    // The silent server ends only by this limit, so it is kept short.
    Env.Request.TotalTimeoutMs = 500;
    for (const Case &c : cases) {
        Server.Set("/updates.txt", c.answer);
        // Removed before every case, so that the date found after the check can only have been
        // written by this case.
        Key().DeleteValue("CheckUpdates");
        OnShow = [&](QDialog &dialog) {
            auto &form = static_cast<TFormUpdate &>(dialog);
            form.show(); // the first activation starts the check
            // The answer arrives through the event loop, so the tag has to be awaited before the
            // page can be compared. The same tag is what ExecUpdateCheck returns.
            ProcessUntil([&] { return form.Tag() != TFormUpdate::toNone; });
            EXPECT_EQ(form.Tag(), c.tag) << c.name;
            if (c.status) {
                EXPECT_EQ(form.Pages->currentWidget(), form.PanelCheck) << c.name;
                EXPECT_EQ(form.LabelCheck->text().toStdString(), c.status) << c.name;
                EXPECT_EQ(form.ButtonCancel->text(), "Закрыть") << c.name;
            } else {
                EXPECT_EQ(form.Pages->currentWidget(), form.PanelClient) << c.name;
                EXPECT_EQ(form.LabelVersion->text(), "11.5");
                // The answer's second change, shown with a bullet; the third label stays empty
                // because only two changes were sent.
                EXPECT_EQ(form.Labels[1]->text(), "• New effects");
                EXPECT_EQ(form.Labels[2]->text(), "");
                QTest::mouseClick(form.ButtonMiddle, Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(ExecUpdateCheck(&Owner, Env), c.tag) << c.name;
        // Only a received answer moves the date; a failed check is retried at the next start.
        EXPECT_EQ(ReadStoredDate(Key(), "CheckUpdates").has_value(), c.tag != 1) << c.name;
    }
    // Only the newer version's page is clicked, so the four cases together open one address.
    EXPECT_EQ(Opened, std::vector<std::string>{Server.Url("/download.php")});
}

TEST_F(UpdateWindow, AutomaticCheckShowsOnlyANewerVersion) {
    struct Case {
        Answer answer;
        bool shown;
    } cases[] = {
        {Answer::Text(utf16("12.0\r\nfree\r\nchange\r\n")), true},
        {Answer::Text(utf16("11.0\r\nfree\r\nchange\r\n")), false},
        {Answer::Text("", 404), false},
    };
    for (const Case &c : cases) {
        Server.Set("/updates.txt", c.answer);
        // The date stored by the first answer would make the next check not due, and then no form
        // would be created at all.
        Key().DeleteValue("CheckUpdates");
        Shown.clear();
        StartUpdateCheck(&Owner, Env);
        auto *form = Owner.findChild<TFormUpdate *>();
        ASSERT_NE(form, nullptr);
        // StartUpdateCheck returns before the answer is there; until then the form exists only as
        // a hidden child of Owner.
        ProcessUntil([&] { return form->Tag() != TFormUpdate::toNone; });
        EXPECT_EQ(Shown.size(), c.shown ? 1u : 0u);
        EXPECT_FALSE(form->isVisible());
        // Deleted so that findChild cannot return this form, with its tag already set, in the next
        // case.
        delete form;
    }
}

TEST_F(UpdateWindow, AutomaticCheckWaitsFiveDaysAndNeedsAnAddress) {
    WriteStoredDate(Key(), "CheckUpdates", kDay0 - 4);
    StartUpdateCheck(&Owner, Env);
    EXPECT_EQ(Owner.findChild<TFormUpdate *>(), nullptr);
    // Five days make the check due, so from here on only the cleared address holds it back.
    WriteStoredDate(Key(), "CheckUpdates", kDay0 - 5);
    Env.Addresses.ProductSite.clear();
    StartUpdateCheck(&Owner, Env);
    EXPECT_EQ(Owner.findChild<TFormUpdate *>(), nullptr);
    EXPECT_FALSE(UpdateCheckAvailable(Env));
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(UpdateWindow, CancelDropsALateAnswerAndClosingCancelsTheTransfer) {
    Server.Set("/updates.txt", Answer::Silent());
    Env.Request.TotalTimeoutMs = 0; // only the cancel ends it
    {
        TFormUpdate form(&Owner, Env);
        form.show();
        // Cancel has to hit a transfer that is under way, so wait until the server has seen the
        // request.
        ProcessUntil([&] { return !Server.Requests().empty(); });
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
        // Plays an answer that was already on its way when Cancel was clicked: status 200 and the
        // three lines "9", "" and "x". Accepted, it would set a tag and store the date; after a
        // cancel it must do neither.
        form.ShowResult({true, 200, {0xFF, 0xFE, '9', 0, '\n', 0, '\n', 0, 'x', 0}, {}});
        EXPECT_EQ(form.Tag(), TFormUpdate::toNone);
    } // destroyed during the transfer: joins without hanging
    EXPECT_FALSE(Key().ValueExists("CheckUpdates"));
}

namespace {

// Pixels of the globe's blue on a shown page: neither look paints a control in it.
int globePixels(QWidget &page) {
    const QImage shot = page.grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A difference to red is required because blue alone is high in light greys too: (200,
            // 200, 200) is not counted, (60, 120, 200) is.
            count += c.blue() > 150 && c.blue() > c.red() + 70 ? 1 : 0;
        }
    return count;
}

} // namespace

// The status page shows the web picture above its text while it checks and after the answer.
TEST_F(UpdateWindow, StatusPageShowsTheWebPicture) {
    Server.Set("/updates.txt", Answer::Text(utf16("11.0\r\nfree\r\nnothing\r\n")));
    // Kept outside the lambda, so the counts can be compared after ExecUpdateCheck has returned
    // and its window is done with.
    int checking = 0, answered = 0;
    OnShow = [&](QDialog &dialog) {
        auto &form = static_cast<TFormUpdate &>(dialog);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto *picture = form.PanelCheck->findChild<QLabel *>("ImageWeb");
        EXPECT_NE(picture, nullptr);
        // The lambda returns a value, so an ASSERT, which returns nothing, cannot stop it here;
        // this test guards the pointer instead.
        if (picture) {
            EXPECT_TRUE(picture->isVisible());
        }
        checking = globePixels(*form.Pages->currentWidget());
        ProcessUntil([&] { return form.Tag() != TFormUpdate::toNone; });
        EXPECT_EQ(form.Tag(), TFormUpdate::toLatest);
        answered = globePixels(*form.Pages->currentWidget());
        return int(QDialog::Rejected);
    };
    ExecUpdateCheck(&Owner, Env);
    // A disc 60 pixels across covers about 2800 pixels (30 x 30 x 3.14), so 1500 leaves room for
    // land, lines and softened edges in other colours.
    EXPECT_GT(checking, 1500) << "a globe some 60 pixels across while checking";
    EXPECT_GT(answered, 1500) << "and on the answer";
}

TEST_F(UpdateWindow, GalleryOfBothPages) {
    TFormUpdate form(&Owner, Env);
    saveGallery(form, QStringLiteral("online-gallery-update-check.png"));
    // The result is handed over directly, so the page for a newer version needs no answer from the
    // server.
    form.ShowResult({true,
                     200,
                     [] {
                         const std::string body =
                             utf16("11.5\r\nfree\r\nБыстрее сохранение видео\r\nНовые переходы\r\n"
                                   "Тёмная тема\r\n");
                         return std::vector<uint8_t>(body.begin(), body.end());
                     }(),
                     {}});
    saveGallery(form, QStringLiteral("online-gallery-update-newer.png"));
}

using NewsWindow = OnlineFixture;

TEST_F(NewsWindow, ShowsTheItemOnceAndOpensItsPage) {
    Server.Set("/news/news.dat", Answer::Text(utf16(kNews)));
    Server.Set("/news/news.png", Answer::Text(pngOf(300, 100, Color32(200, 40, 40))));
    // A run count past the opening calls lets the very first check fetch; from an empty store it
    // would only count.
    Key().WriteInteger("ZelNewsRuns", 3);
    OnShow = [&](QDialog &dialog) {
        auto &form = static_cast<TFormNews &>(dialog);
        EXPECT_EQ(form.LabelTitle->text(), "Весенние скидки");
        // The text comes from the server, so it is shown as plain text and its tags appear
        // literally instead of being interpreted.
        EXPECT_EQ(form.LabelTextNews->textFormat(), Qt::PlainText);
        EXPECT_TRUE(form.LabelTextNews->text().startsWith("<b>Скидка</b>"));
        EXPECT_FALSE(form.Image32->isHidden());
        // The label may scale the picture but must keep its 3:1 shape, 300 x 100 as served.
        EXPECT_EQ(form.Image32->pixmap().height(), form.Image32->pixmap().width() / 3);
        QTest::mouseClick(form.ButtonURL, Qt::LeftButton);
        form.CheckBox->setChecked(false);
        return int(QDialog::Rejected);
    };
    StartNewsCheck(&Owner, Env);
    ProcessUntil([&] { return !Shown.empty(); });
    // The check object can outlive its window for a moment. It must be gone before the end of the
    // test, where finding none under Owner has to mean that no new one was started.
    ProcessUntil([&] { return Owner.findChild<TThreadCheckNews *>() == nullptr; });
    ASSERT_EQ(Shown, std::vector<std::string>{"FormNews"});
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], NewsPageAddress(Server.Url(""), 3));
    EXPECT_EQ(Key().ReadInteger("ZelNewsLastId"), 3);
    EXPECT_EQ(Key().ReadBool("ZelNewsCheck"), false);
    // Unticked: no later check fetches anything.
    Now += 10;
    const size_t requests = Server.Requests().size();
    // Ten days are well past the two-day interval, so only the unticked box can stop this check.
    StartNewsCheck(&Owner, Env);
    EXPECT_EQ(Owner.findChild<TThreadCheckNews *>(), nullptr);
    EXPECT_EQ(Server.Requests().size(), requests);
}

TEST_F(NewsWindow, PicturesThatAreMissingTinyOrHugeAreLeftOut) {
    struct Case {
        const char *name;
        std::string picture;
    } cases[] = {
        {"none", {}},
        {"one byte", "x"},
        {"claims 30000 x 30000", pngHeaderClaiming(30000, 30000)},
        {"not a picture", "plain text"},
    };
    Server.Set("/news/news.dat", Answer::Text(utf16(kNews)));
    for (const Case &c : cases) {
        Server.Set("/news/news.png",
                   c.picture.empty() ? Answer::Text("", 404) : Answer::Text(c.picture));
        // The date would hold back the next fetch for two days, and the stored id 3 would reject
        // the same item as already shown, so both go before each case.
        Key().DeleteValue("ZelNewsLast");
        Key().DeleteValue("ZelNewsLastId");
        Key().WriteInteger("ZelNewsRuns", 3);
        // Starts as true so that a case whose window never opens fails the check below instead of
        // passing by default.
        bool pictureShown = true;
        OnShow = [&](QDialog &dialog) {
            pictureShown = !static_cast<TFormNews &>(dialog).Image32->isHidden();
            return int(QDialog::Rejected);
        };
        Shown.clear();
        StartNewsCheck(&Owner, Env);
        // Waits for the end of the check rather than for a window, so a case that shows none fails
        // on the count and not on a time-out.
        ProcessUntil([&] { return Owner.findChild<TThreadCheckNews *>() == nullptr; });
        EXPECT_EQ(Shown.size(), 1u) << c.name;
        EXPECT_FALSE(pictureShown) << c.name;
    }
    EXPECT_EQ(DecodeNewsPicture(std::vector<uint8_t>(1, 'x')), std::nullopt);
}

TEST_F(NewsWindow, AddedSizeNeverExceedsTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    struct Case {
        int addW, addH;
    } cases[] = {{0, 0}, {60, 40}, {100000, 100000}};
    for (const Case &c : cases) {
        Key().DeleteValue("ZelNewsLastId"); // each window stores the id it showed
        TFormNews form(&Owner, Env);
        const QSize before = form.size();
        QStringList lines = SplitLines(kNews);
        // The size lines are appended behind the end of the text block, so this also needs fields
        // to be read there.
        lines << QStringLiteral("FormAddW=%1").arg(c.addW)
              << QStringLiteral("FormAddH=%1").arg(c.addH);
        ASSERT_TRUE(form.FillNews(lines, nullptr));
        // The added size is a wish on top of the form's own size: 60 more if the screen has room,
        // while 100000 ends at the screen's width.
        EXPECT_EQ(form.width(), std::min(before.width() + c.addW, screen.width()));
        EXPECT_EQ(form.height(), std::min(before.height() + c.addH, screen.height()));
        // Without a picture the image stays hidden and takes no part in the layout.
        EXPECT_TRUE(form.Image32->isHidden());
    }
}

TEST_F(NewsWindow, QuittingDuringTheDownloadCancelsIt) {
    Server.Set("/news/news.dat", Answer::Silent());
    Env.Request.TotalTimeoutMs = 0; // only the cancel ends it
    Key().WriteInteger("ZelNewsRuns", 3);
    {
        // A separate owner in its own scope, so that it can be destroyed in the middle of the
        // download while the server and the environment live on.
        QWidget mainWindow;
        StartNewsCheck(&mainWindow, Env);
        // The request must have reached the server first; otherwise the window could go before
        // there was a transfer to cancel.
        ProcessUntil([&] { return !Server.Requests().empty(); });
        ASSERT_NE(mainWindow.findChild<TThreadCheckNews *>(), nullptr);
    } // the main window goes: its news check cancels and joins
    EXPECT_TRUE(Shown.empty());
}

TEST_F(NewsWindow, Gallery) {
    TFormNews form(&Owner, Env);
    const std::string png = pngOf(480, 160, Color32(60, 120, 200));
    const std::optional<TBitmap32> picture =
        DecodeNewsPicture(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(picture.has_value());
    ASSERT_TRUE(form.FillNews(SplitLines(kNews), &*picture));
    saveGallery(form, QStringLiteral("online-gallery-news.png"));
}

using ReviewWindow = OnlineFixture;

TEST_F(ReviewWindow, DecliningOrFollowingALinkEndsTheRequests) {
    struct Case {
        const char *name;
        std::function<void(TFormReview &)> act;
        bool noShow;
        const char *opened;
    } cases[] = {
        {"closed", [](TFormReview &f) { QTest::mouseClick(f.ButtonCancel, Qt::LeftButton); }, false,
         nullptr},
        {"ticked",
         [](TFormReview &f) {
             f.CheckBoxNoShow->setChecked(true);
             QTest::mouseClick(f.ButtonCancel, Qt::LeftButton);
         },
         true, nullptr},
        {"review", [](TFormReview &f) { QTest::mouseClick(f.ButtonReview1, Qt::LeftButton); }, true,
         "/review"},
        {"idea", [](TFormReview &f) { QTest::mouseClick(f.ButtonReview2, Qt::LeftButton); }, true,
         "/idea"},
    };
    for (const Case &c : cases) {
        for (const char *name : {"ReviewNoShow", "ReviewShow5Days"})
            Key().DeleteValue(name);
        // Five days old, with ReviewShow5Days just removed, is exactly when the first request
        // becomes due.
        WriteStoredDate(Key(), "LastReviewDate", Now - 5);
        Opened.clear();
        OnShow = [&](QDialog &dialog) {
            auto &form = static_cast<TFormReview &>(dialog);
            form.show();
            c.act(form);
            // The form was shown without a modal loop, so the click has already closed it and left
            // its result in the dialog.
            return dialog.result();
        };
        EXPECT_TRUE(ShowReviewRequest(&Owner, Env)) << c.name;
        EXPECT_EQ(Key().ValueExists("ReviewNoShow"), c.noShow) << c.name;
        // The date moves however the window was left, by a plain close as well as by a link.
        EXPECT_EQ(ReadStoredDate(Key(), "LastReviewDate"), Now) << c.name;
        EXPECT_EQ(Opened, c.opened ? std::vector<std::string>{Server.Url(c.opened)}
                                   : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(ReviewWindow, EBookOfferIsShownOnceAndOpensItsPage) {
    OnShow = [&](QDialog &dialog) {
        auto &form = static_cast<TFormTipsVolume &>(dialog);
        form.show();
        EXPECT_TRUE(form.LabelContents[6]->text().startsWith("▪ "));
        QTest::mouseClick(form.ButtonURL, Qt::LeftButton);
        return dialog.result();
    };
    EXPECT_TRUE(ShowTipsVolumeOffer(&Owner, Env));
    // Nothing is reset between the two calls, so the refusal comes from what the first one left
    // behind.
    EXPECT_FALSE(ShowTipsVolumeOffer(&Owner, Env));
    EXPECT_EQ(Shown, std::vector<std::string>{"FormTipsVolume"});
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], EBookPageAddress(Server.Url("")));
}

TEST_F(ReviewWindow, VideoCoursePageAndMissingAddresses) {
    EXPECT_TRUE(OpenVideoCoursePage(Env));
    EXPECT_EQ(Opened, std::vector<std::string>{VideoCoursePageAddress(Server.Url(""))});
    Env.Addresses = {};
    EXPECT_FALSE(VideoCourseAvailable(Env));
    EXPECT_FALSE(OpenVideoCoursePage(Env));
    // The request is made due on purpose, so that the empty addresses are the only reason for
    // showing nothing.
    WriteStoredDate(Key(), "LastReviewDate", Now - 5);
    EXPECT_FALSE(ShowReviewRequest(&Owner, Env));
    EXPECT_FALSE(ShowTipsVolumeOffer(&Owner, Env));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ReviewWindow, Gallery) {
    TFormReview review(&Owner, Env);
    saveGallery(review, QStringLiteral("online-gallery-review.png"));
    TFormTipsVolume book(&Owner, Env);
    saveGallery(book, QStringLiteral("online-gallery-ebook.png"));
}

using StartSequence = OnlineFixture;

TEST_F(StartSequence, OffersOneWindowAtMostAndNoneAtTheFirstStart) {
    Server.Set("/news/news.dat", Answer::Text(utf16(kNews)));
    // The rows follow the order of choice: a due review wins, then the e-book if the flag is set
    // and it was not shown before, and only then is the news step reached. A first start holds
    // back the e-book and the news but not a review that is due, as the last row shows.
    struct Case {
        const char *name;
        bool firstRun;
        std::optional<double> reviewAge; // days since "LastReviewDate"; nothing: missing
        bool abFlag;
        bool bookShownBefore;
        std::vector<std::string> shown;
        bool newsStep;
    } cases[] = {
        {"first start", true, std::nullopt, true, false, {}, false},
        {"review due", false, 5.0, true, false, {"FormReview"}, false},
        {"e-book", false, 1.0, true, false, {"FormTipsVolume"}, false},
        {"e-book without the flag", false, 1.0, false, false, {}, true},
        {"e-book already shown", false, 1.0, true, true, {}, true},
        {"first start with the review due", true, 5.0, true, false, {"FormReview"}, false},
    };
    for (const Case &c : cases) {
        // With the run count gone, reaching the news step only counts and downloads nothing, so no
        // news window can mix into Shown.
        for (const char *name :
             {"LastReviewDate", "ReviewShow5Days", "FormBookShow", "ZelNewsRuns", "ZelNewsLast"})
            Key().DeleteValue(name);
        if (c.reviewAge)
            WriteStoredDate(Key(), "LastReviewDate", Now - *c.reviewAge);
        if (c.bookShownBefore)
            Key().WriteBool("FormBookShow", true);
        Key().WriteBool("MainForm_AB", c.abFlag);
        Shown.clear();
        EXPECT_EQ(ShowStartWindows(&Owner, Env, c.firstRun), !c.shown.empty()) << c.name;
        EXPECT_EQ(Shown, c.shown) << c.name;
        // The news step counts its runs only when it was reached.
        EXPECT_EQ(Key().ValueExists("ZelNewsRuns"), c.newsStep) << c.name;
        // In the row without a date the sequence itself has to write one, or the five days before
        // the first request would never begin to count.
        EXPECT_EQ(Key().ValueExists("LastReviewDate"), true) << c.name;
    }
}
