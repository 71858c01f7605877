// What the player shows, read from the screen where the user looks: after a project opens (from
// the start page's recent list or the command line), after a collage is added, after the show
// turns 4:3. No picture preview, logo or button may stay over the slide.

#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QCommandLinkButton>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include "editor/browser/ActionsBrowser.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "slideeditor/FormEditor.h"
#include "testkit/NumberedClips.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ThumbnailView.h"

namespace {

// The player's place on the screen, as the user sees it: the player's own window and whatever
// stands over it.
QImage seenPlayer(TMainForm &form) {
    // Other tests' windows share the display: ours goes on top before the screen is read.
    form.raise();
    QCoreApplication::processEvents();
    const QRect place(form.PanelPlayer->mapToGlobal(QPoint(0, 0)), form.PanelPlayer->size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
        .toImage();
}

bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Every point of a grid over the player's middle shows the colour.
bool middleShows(const QImage &seen, const QColor &colour) {
    if (seen.isNull())
        return false;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const int x = seen.width() * (30 + 10 * i) / 100;
            const int y = seen.height() * (25 + 12 * j) / 100;
            if (!near(seen.pixelColor(x, y), colour))
                return false;
        }
    return true;
}

// The share of the player's pixels near any of the photos' colours, in hundredths.
int photoShare(const QImage &seen) {
    int hits = 0, all = 0;
    for (int y = 0; y < seen.height(); y += 3)
        for (int x = 0; x < seen.width(); x += 3) {
            ++all;
            for (const QColor &photo : PhotoColours)
                if (near(seen.pixelColor(x, y), photo)) {
                    ++hits;
                    break;
                }
        }
    return all == 0 ? 0 : hits * 100 / all;
}

class PlayerPictureTest : public StripWindowTest {
protected:
    void SetUp() override {
        StripWindowTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the player's window is read from an X server's screen";
    }
    // A saved show of the first two photos.
    std::string savedShow(TMainForm &window) {
        window.ActionsStoryBoard->AddImages({photos[0], photos[1]});
        const std::string project = (root / "two.qlvp").string();
        dialogs.SaveAnswers.push_back(project);
        EXPECT_TRUE(window.ActionsProject->SaveProject(true, false));
        return project;
    }
    // Slide 1's photo fills the player's middle and the user's clicks there reach the player.
    void expectFirstSlideShown(TMainForm &window) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return middleShows(seenPlayer(window), PhotoColours[0]); }, 10000))
            << "the player shows slide 1's photo";
        EXPECT_FALSE(window.Image32Preview->isVisible()) << "no picture preview over the player";
        const QPoint middle = window.PanelPlayer->mapToGlobal(window.PanelPlayer->rect().center());
        // The window's own children, not the screen: other tests' windows share the display.
        EXPECT_EQ(window.childAt(window.mapFromGlobal(middle)),
                  static_cast<QWidget *>(window.PanelPlayer))
            << "a double click on the picture reaches the player";
    }
};

TEST_F(PlayerPictureTest, ProjectFromTheRecentListShowsItsFirstSlide) {
    TMainForm &window = started();
    savedShow(window);
    window.Action("ItemNewProject")->trigger();
    window.FrameStart->ShowFrame();
    QLabel *recent = window.FrameStart->LabelProject[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }));
    // The start page has been up long enough for the browser's preview to come on behind it:
    // what the window had waiting to show has been shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !window.TimerUpdatePreview->isActive() && !window.TimerOnActivate->isActive() &&
                   !window.TimerUpdateFolders->isActive();
        },
        10000));
    QTest::mouseClick(recent, Qt::LeftButton);
    ASSERT_EQ(SlideContainer->Count(), 2);
    ASSERT_FALSE(window.FrameStart->isVisible());
    expectFirstSlideShown(window);
}

TEST_F(PlayerPictureTest, ProjectOnTheCommandLineShowsItsFirstSlide) {
    std::string project;
    {
        TMainForm &window = started();
        project = savedShow(window);
        form.reset();
    }
    form = std::make_unique<TMainForm>(QStringList{QString::fromStdString(project)},
                                       TMainFormOptions{.Dialogs = &dialogs});
    form->resize(1104, 700);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    ASSERT_EQ(SlideContainer->Count(), 2);
    ASSERT_FALSE(form->FrameStart->isVisible());
    expectFirstSlideShown(*form);
}

TEST_F(PlayerPictureTest, AddedCollageReplacesItsCardInThePlayer) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    TThumbnailView *collages = views.BrowserCollages;
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    ASSERT_GT(collages->Count(), 0);
    collages->SetSelectedIndex(0);
    window.BrowserImagesImageSelect(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Image32Preview->isVisible(); }))
        << "picking a collage shows its card";
    answerCollageWithFourPhotos();
    views.ButtonCollageAdd->click();
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 1);
    EXPECT_FALSE(window.Image32Preview->isVisible()) << "the card gives way to the slide";
    EXPECT_TRUE(QTest::qWaitFor([&] { return photoShare(seenPlayer(window)) > 10; }, 10000))
        << "the player shows the collage's photos";
}

// Selecting the folder's photos asks for a preview of the last one; the added show takes the
// player, and the preview's timer may not bring the picture back over it afterwards.
TEST_F(PlayerPictureTest, PhotosAddedFromTheBrowserLeaveNoPreviewOverTheShow) {
    TMainForm &window = started();
    const std::filesystem::path two = root / "two";
    std::filesystem::create_directories(two);
    const char *const names[] = {"p0.jpg", "p1.jpg"};
    for (size_t i : {0u, 1u})
        std::filesystem::copy_file(photos[i], two / names[i]);
    window.PageControl->setCurrentIndex(0);
    TActionsBrowser &browser = *window.ActionsBrowser;
    browser.OpenBrowserFolder(two.string() + "/", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.ImageBrowser->Count() >= 3; }, 10000));
    ASSERT_TRUE(browser.ButtonAddAll->isEnabled());
    browser.ButtonAddAll->click();
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 2);
    // Waiting for what must not happen: past the preview timer's interval.
    EXPECT_FALSE(QTest::qWaitFor([&] { return window.Image32Preview->isVisible(); },
                                 window.TimerUpdatePreview->interval() * 3))
        << "the preview of the last picked photo came back over the show";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return middleShows(seenPlayer(window), PhotoColours[1]); }, 10000))
        << "the player shows the last added slide";
}

TEST_F(PlayerPictureTest, EditButtonStaysOffTheSlideAtEitherProportion) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1]});
    window.TimeLine->SelectFrame(0, true, true);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "16:9" : "4:3");
        execDialog = [wide](QDialog &dialog) {
            auto *ratio = dynamic_cast<TFormRatio *>(&dialog);
            if (!ratio)
                return -1;
            (wide ? ratio->ButtonRatio1 : ratio->ButtonRatio2)->setChecked(true);
            (wide ? ratio->ButtonRatio2 : ratio->ButtonRatio1)->setChecked(false);
            return int(QDialog::Accepted);
        };
        window.ButtonProportions->click();
        execDialog = nullptr;
        ASSERT_EQ(SlideContainer->GetAspectType(), wide ? 2 : 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.PanelButtonEdit->isVisible(); }, 5000));
        const QRect button = window.PanelButtonEdit->geometry();
        const QRect player = window.PanelPlayer->geometry();
        EXPECT_FALSE(button.intersects(player))
            << "button " << button.y() << "-" << button.bottom() << ", picture " << player.y()
            << "-" << player.bottom();
        EXPECT_LT(button.bottom(), window.PanelPlayerBottom->geometry().top());
    }
}

// The slide editor opened on a template from the main window gives the player back as it was:
// the photo under the player's clock, no play button or empty picture preview left over it, and
// a collage's card again after "Изменить коллаж".
TEST_F(PlayerPictureTest, TemplateAndTransitionEditorsGiveThePlayerBack) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0]});
    window.TimeLine->SelectFrame(0, true, true);
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    window.ActionsTitles->ShowSlides(0);
    // Names asked by a save in the editor.
    QTimer names;
    QObject::connect(&names, &QTimer::timeout, [] {
        if (auto *dialog =
                qobject_cast<TFormSaveTemplateSlide *>(QApplication::activeModalWidget())) {
            dialog->Edit->setText("Свой");
            dialog->ButtonOk->click();
        }
    });
    names.start(50);
    auto transitionButton = [&window](const char *Name) {
        return [&window, Name] {
            window.PageControl->setCurrentIndex(2);
            window.ActionsTransitions->ShowPage(window.ActionsTransitions->GetUserGroupIndex() + 1,
                                                0, nullptr);
            if (auto *button = window.findChild<QAbstractButton *>(Name))
                button->click();
            else
                window.Action("ItemEditTransition")->trigger();
        };
    };
    const struct {
        const char *name;
        std::function<void()> open;
        bool save;
        bool card; // the template's card comes back over the player
    } cases[] = {
        {"Изменить коллаж, Отмена",
         [&] {
             views.BrowserCollages->SetSelectedIndex(0);
             views.ButtonCollageEdit->click();
         },
         false, true},
        {"Создать свои переходы, Сохранить", transitionButton("ButtonCreateTransitions"), true,
         false},
        {"Создать свои переходы, Отмена", transitionButton("ButtonCreateTransitions"), false,
         false},
        {"Редактировать переход, Отмена", transitionButton("ItemEditTransition"), false, false},
        {"Заставки, Создать, Сохранить", [&] { views.ButtonSlideCreate->click(); }, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.PageControl->setCurrentIndex(0);
        bool opened = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&opened, save = c.save] {
            if (!QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }, 10000))
                return;
            opened = true;
            (save ? FormEditor->ButtonSave : FormEditor->ButtonCancel)->click();
            if (FormEditor && FormEditor->isVisible())
                FormEditor->ButtonCancel->click();
        });
        c.open();
        ASSERT_TRUE(opened) << "the slide editor opened";
        ASSERT_EQ(SlideContainer->Count(), 1);
        if (c.card) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.Image32Preview->isVisible(); }, 5000))
                << "the collage's card is back";
            window.ActionsBrowser->HideImagePreview();
        } else {
            // Waiting for what must not happen: past the preview timer's interval.
            EXPECT_FALSE(QTest::qWaitFor([&] { return window.Image32Preview->isVisible(); },
                                         window.TimerUpdatePreview->interval() * 3))
                << "a picture preview came over the player";
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return photoShare(seenPlayer(window)) > 30; }, 5000))
            << "the player shows the photo without a click on its cell";
        EXPECT_FALSE(window.ButtonPlayTemplate->isVisible()) << "no play button over the player";
    }
}

// A template category picked with nothing chosen in it shows the window's logo where the player
// is, never an empty grey box.
TEST_F(PlayerPictureTest, ACategoryWithNothingChosenShowsTheLogoNotAnEmptyBox) {
    TMainForm &window = started();
    window.PageControl->setCurrentIndex(0);
    // The page headers are labels, the category buttons buttons: clicked where they stand.
    const auto clickText = [&](const QString &text) {
        for (auto *widget : window.findChildren<QWidget *>()) {
            auto *label = qobject_cast<QLabel *>(widget);
            auto *button = qobject_cast<QAbstractButton *>(widget);
            if ((label    ? label->text()
                 : button ? button->text()
                          : QString()) == text &&
                widget->isVisible()) {
                QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return clickText("ЗАСТАВКИ"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clickText("Мои заставки"); }, 5000));
    QTest::qWait(window.TimerUpdatePreview->interval() * 3);
    // Read until the screen settles: other tests' windows share the display.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage seen = seenPlayer(window);
            return !seen.isNull() &&
                   !middleShows(seen, seen.pixelColor(seen.width() / 2, seen.height() / 2));
        },
        5000))
        << "one flat colour over the player";
    EXPECT_FALSE(window.ButtonPlayTemplate->isVisible());
}

// A clip's slide shows the clip's frame in the paused player (a clip never holds up a frame: the
// player draws once more when the clip's first picture comes).
TEST_F(PlayerPictureTest, AClipSlideShowsItsFrameInThePausedPlayer) {
    TMainForm &window = started();
    const std::string clip = (root / "numbered.mp4").string();
    numbered_clips::makeNumberedClip(clip, {.width = 320, .height = 240, .frames = 50});
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return TextureContainerGroups[kPlayerContext].GetMaxTextureSize() > 0; }, 10000));
    window.ActionsStoryBoard->AddImages({photos[0], clip});
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 2);
    window.TimeLine->SelectFrame(1, true, true);
    int shown = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage seen = seenPlayer(window);
            if (seen.isNull())
                return false;
            const QColor c = seen.pixelColor(seen.width() / 2, seen.height() / 2);
            shown = numbered_clips::frameOfColour(c.red(), c.green(), c.blue());
            return shown >= 0;
        },
        10000))
        << "the player shows one of the clip's frames";
}

} // namespace
