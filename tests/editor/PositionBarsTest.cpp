// Every position and cut bar of the editor as the user sees it: its groove and its played part or
// kept range in their colours, the cut handles in cut mode, and the thumb where its player stands,
// after the place's own play button played a while and paused. The video maker has no such bar:
// its gauges only count the conversion.

#include "tests/editor/StripWindowFixture.h"

#include <QPushButton>
#include <QToolButton>

#include <functional>

#include "dialogs/DlgCutVideo.h"
#include "dialogs/QtUserDialogs.h"
#include "editor/EditorRules.h"
#include "editor/browser/ActionsBrowser.h"
#include "editor/music/ActionsMusic.h"
#include "editor/music/MusicPage.h"
#include "editor/templates/FormWizard.h"
#include "editor/wiring/MainMusicHost.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/textpages/AudioPage.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/DlgCutMusic.h"
#include "testkit/NumberedClips.h"
#include "widgets/ImageButton.h"
#include "widgets/ZelFFPlayer.h"

namespace {

// What a bar shows: the groove's colour, the played part's or kept range's, and the handles'.
struct TBarLook {
    QColor Back, Fore;
    bool Cut = false;
    QColor Handle = {};
};

const QColor kSilver(192, 192, 192), kGray(128, 128, 128), kAccent(28, 181, 255);

bool closeToLook(const QColor &A, const QColor &B) {
    return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) +
               std::abs(A.blue() - B.blue()) <
           45;
}

// What is wrong with the bar as painted; empty when it shows its look and its thumb at its
// position.
std::string barFaults(TPosbar &Bar, const TBarLook &Look) {
    const QImage shot = Bar.grab().toImage();
    std::string faults;
    const int top = (Bar.height() - 3) / 2;
    const int groove = top + 1;
    const auto x = [&Bar](int64_t value) {
        return Bar.TrackOffset() + int(Bar.ValueToPixel(value));
    };
    const auto colour = [&shot](int X, int Y) {
        return shot.valid(X, Y) ? shot.pixelColor(X, Y) : QColor(Qt::transparent);
    };
    const auto name = [](const QColor &c) { return c.name().toStdString(); };
    const int thumb = x(Bar.Position());
    const QColor face = colour(thumb, Bar.height() / 2);
    if (!(face.red() > 230 && face.green() > 230 && face.blue() > 230))
        faults += "no thumb face at the position (" + name(face) + "); ";
    int ring = 0;
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy)
            ring += qGray(colour(thumb + dx, Bar.height() / 2 + dy).rgb()) < 200 &&
                            colour(thumb + dx, Bar.height() / 2 + dy).alpha() > 0
                        ? 1
                        : 0;
    if (ring < 10)
        faults += "the thumb has no rim; ";
    const int trackEnd = Bar.TrackOffset() + Bar.TrackLength();
    // The part played or kept, and the groove beyond it, away from the thumb.
    const int foreX = Look.Cut ? (thumb + x(Bar.CutEnd())) / 2 : (Bar.TrackOffset() + thumb) / 2;
    const int backX =
        Look.Cut ? (Bar.TrackOffset() + x(Bar.CutBegin())) / 2 : (thumb + trackEnd) / 2;
    if (!closeToLook(colour(foreX, groove), Look.Fore))
        faults += "the " + std::string(Look.Cut ? "kept range" : "played part") + " is " +
                  name(colour(foreX, groove)) + ", not " + name(Look.Fore) + "; ";
    if (!closeToLook(colour(backX, groove), Look.Back))
        faults +=
            "the groove is " + name(colour(backX, groove)) + ", not " + name(Look.Back) + "; ";
    if (Look.Cut) {
        const auto handlePixels = [&](int Left) {
            int count = 0;
            for (int px = Left; px < Left + 9; ++px)
                for (int py = top + 3; py < top + 3 + 16; ++py)
                    count += closeToLook(colour(px, py), Look.Handle) ? 1 : 0;
            return count;
        };
        if (handlePixels(x(Bar.CutBegin()) - 9) < 10)
            faults += "no begin handle at the cut's begin; ";
        if (handlePixels(x(Bar.CutEnd())) < 10)
            faults += "no end handle at the cut's end; ";
    }
    return faults;
}

// A place's bar while it is open, with the place's own controls.
struct TPlace {
    TPosbar *Bar = nullptr;
    std::function<void(bool)> Play;          // its play button, pressed unless already so
    std::function<int64_t()> Played;         // where its player stands, in the bar's units
    std::function<void()> CutBeginHere = {}; // cut mode: the button that cuts at the position
};

// The user moves the pointer onto Button and clicks it, as leaving the place it was over matters.
void pointAndClick(QAbstractButton *Button) {
    const QPoint at = Button->mapToGlobal(Button->rect().center());
    QCursor::setPos(at);
    (void)QTest::qWaitFor([at] { return QCursor::pos() == at; }, 2000);
    QTest::mouseClick(Button, Qt::LeftButton);
}

// A music cut pop-up's bar, played with its own buttons.
TPlace cutPopupPlace(TFormCutMusic &Cut) {
    return {Cut.ProgressBar,
            [&Cut](bool on) {
                if (Cut.ButtonPlay->isChecked() != on)
                    pointAndClick(Cut.ButtonPlay);
            },
            [&Cut] { return Cut.Player() ? Cut.Player()->Position() : -1; },
            [&Cut] { pointAndClick(Cut.ButtonCutLeft); }};
}

// A click of the user on a list's row at X, the pointer there first (the lists read where it is).
void clickRow(QListWidget &List, int Row, int X) {
    const QPoint at(X, List.visualItemRect(List.item(Row)).center().y());
    QCursor::setPos(List.viewport()->mapToGlobal(at));
    (void)QTest::qWaitFor([&] { return QCursor::pos() == List.viewport()->mapToGlobal(at); }, 2000);
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, at);
}

class PositionBarsTest : public StripWindowTest {
protected:
    // Runs Check inside the modal Window the next dialog of its kind opens; other dialogs go to
    // the handler set before.
    template <class Window> void whenShown(std::function<void(Window &)> Check) {
        execDialog = [Check, before = execDialog](QDialog &dialog) {
            auto *window = dynamic_cast<Window *>(&dialog);
            if (!window)
                return before ? before(dialog) : -1;
            QTimer::singleShot(0, window, [window, Check] {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
                Check(*window);
                if (window->isVisible())
                    static_cast<QDialog *>(window)->reject();
            });
            return window->exec();
        };
    }
    std::string clip() {
        const std::string file = (root / "clip.mp4").string();
        if (!std::filesystem::exists(file))
            numbered_clips::makeNumberedClip(file, {.frames = 250, .fps = 25});
        return file;
    }
};

// Plays a while with the place's button, pauses, and checks the bar where the player stands.
void checkPlace(TPlace &Place, const TBarLook &Look) {
    TPosbar &bar = *Place.Bar;
    ASSERT_TRUE(bar.isVisible());
    const int64_t span = bar.Max() - bar.Min();
    Place.Play(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.Position() - bar.Min() > span / 6; }, 60000))
        << "the thumb follows the playing";
    Place.Play(false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::llabs(bar.Position() - Place.Played()) <= span / 30; }, 5000))
        << "paused, the bar shows " << bar.Position() << " where the player stands at "
        << Place.Played();
    if (Place.CutBeginHere) {
        Place.CutBeginHere();
        EXPECT_EQ(bar.CutBegin(), bar.Position()) << "the cut button cuts where the thumb stands";
    }
    EXPECT_EQ(barFaults(bar, Look), "");
}

TEST_F(PositionBarsTest, EveryBarShowsItsLookAndWhereItPlays) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_TRUE(window.ActionsStoryBoard->AddTracks({music}, true));
    ASSERT_TRUE(waitIdle(window));
    const TBarLook player{kSilver, kAccent};
    const TBarLook musicCut{kGray, kAccent, true, Qt::black};
    const TBarLook videoCut{kGray, kAccent, true, QColor(0x1C, 0x8C, 0xFF)};
    // The slide editor on the first slide, the dialogs set up before run inside it.
    const auto editFirstSlide = [&] {
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->SelectFrame(0, true, true);
        window.Action("ItemEditSlide1")->trigger();
        execDialog = nullptr;
    };
    const struct {
        const char *name;
        TBarLook look;
        std::function<void(const TBarLook &)> run;
    } places[] = {
        {"the main window's player", player,
         [&](const TBarLook &look) {
             TActionsOpenGL &gl = *window.ActionsOpenGL;
             TPlace place{window.TrackBar,
                          [&](bool on) {
                              if (gl.IsPlaying() != on)
                                  QTest::mouseClick(window.ButtonPlay, Qt::LeftButton);
                          },
                          [&] {
                              return PositionForTime(gl.Clock.Get(), gl.mAllTime,
                                                     window.TrackBar->Min(),
                                                     window.TrackBar->Max());
                          }};
             checkPlace(place, look);
         }},
        {"the slide editor's time bar", player,
         [&](const TBarLook &look) {
             bool opened = false;
             whenShown<TFormEditor>([&](TFormEditor &editor) {
                 opened = true;
                 TPlace place{
                     editor.TrackBar,
                     [&](bool on) {
                         if (editor.IsPlaying() != on)
                             editor.ButtonPlay->click();
                     },
                     [&] {
                         const TSlide *slide = SlideContainer->getCurrentSlide();
                         const double t = MyTimers[kSlideEditorContext].Get() - slide->mBeginTime;
                         return Round64(t *
                                        double(editor.TrackBar->Max() - editor.TrackBar->Min()) /
                                        slide->mTimeLength) +
                                editor.TrackBar->Min();
                     }};
                 checkPlace(place, look);
                 editor.ButtonCancel->click();
             });
             editFirstSlide();
             EXPECT_TRUE(opened);
         }},
        {"the slide editor's sound cutter", musicCut,
         [&](const TBarLook &look) {
             TBassTrack &sound = SlideContainer->GetItems(0)->AudioParams.SlideTrack;
             sound.FileName = music;
             sound.CutEnd = 12000; // the whole tone
             bool opened = false;
             whenShown<TFormCutMusic>([&](TFormCutMusic &cut) {
                 opened = true;
                 TPlace place = cutPopupPlace(cut);
                 checkPlace(place, look);
             });
             whenShown<TFormEditor>([&](TFormEditor &editor) {
                 editor.PageControl->setCurrentWidget(editor.PageAudio);
                 TAudioPage *sounds = nullptr;
                 for (const auto &page : editor.PropertyPages)
                     if (auto *audio = dynamic_cast<TAudioPage *>(page.get()))
                         sounds = audio;
                 ASSERT_NE(sounds, nullptr);
                 ASSERT_TRUE(QTest::qWaitFor([&] { return sounds->ButtonCutAudio1->isVisible(); }));
                 ASSERT_TRUE(sounds->ButtonCutAudio1->isEnabled());
                 pointAndClick(sounds->ButtonCutAudio1);
                 editor.ButtonCancel->click();
             });
             editFirstSlide();
             EXPECT_TRUE(opened);
         }},
        {"the music page's cut pop-up", musicCut,
         [&](const TBarLook &look) {
             // As the user opens it: the list takes the focus with a click on the row, and the
             // click on the row's scissors opens the pop-up, which takes the focus from it.
             window.PageControl->setCurrentIndex(TMainForm::MusicTab);
             ASSERT_TRUE(activateWindowNow(window));
             QListWidget &list = *window.MusicPage->ListBoxMusic;
             ASSERT_TRUE(QTest::qWaitFor([&] { return list.isVisible() && list.count() > 0; }));
             clickRow(list, 0, list.viewport()->width() / 2);
             ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
             clickRow(list, 0, list.viewport()->width() - 40);
             TFormCutMusic *cut = window.MusicHost->CutForm();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(cut));
             TPlace place = cutPopupPlace(*cut);
             checkPlace(place, look);
             cut->ButtonCancel->click();
         }},
        {"the video cut dialog", videoCut,
         [&](const TBarLook &look) {
             bool opened = false;
             TQtUserDialogs real(&window);
             TCutRequest request;
             request.Title = "Обрезать видео";
             request.FileName = clip();
             request.Begin = 0;
             request.End = 0;
             request.Max = -1;
             QTimer::singleShot(0, &window, [&] {
                 ASSERT_TRUE(QTest::qWaitFor([] {
                     return qobject_cast<TFormCutVideo *>(QApplication::activeModalWidget());
                 }));
                 auto *dialog = qobject_cast<TFormCutVideo *>(QApplication::activeModalWidget());
                 opened = true;
                 TPlace place{
                     dialog->ProgressBar,
                     [dialog](bool on) {
                         if (dialog->Player->Playing() != on)
                             QTest::mouseClick(dialog->PlayButton, Qt::LeftButton);
                     },
                     [dialog] { return dialog->Player->Time(); },
                     [dialog] { QTest::mouseClick(dialog->CutBeginButton, Qt::LeftButton); }};
                 checkPlace(place, look);
                 dialog->reject();
             });
             real.CutClip(request);
             EXPECT_TRUE(opened);
         }},
        {"the browser's video viewer", TBarLook{kGray, kAccent},
         [&](const TBarLook &look) {
             bool opened = false;
             whenShown<TFormCutVideo>([&](TFormCutVideo &viewer) {
                 opened = true;
                 TPlace place{viewer.ProgressBar,
                              [&](bool on) {
                                  if (viewer.Player->Playing() != on)
                                      QTest::mouseClick(viewer.PlayButton, Qt::LeftButton);
                              },
                              [&] { return viewer.Player->Time(); }};
                 checkPlace(place, look);
             });
             clip();
             TActionsBrowser &browser = *window.ActionsBrowser;
             window.PageControl->setCurrentIndex(0);
             browser.SetTreePath(root.string() + "/");
             TThumbnailView &view = *browser.ImageBrowser;
             int index = -1;
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 for (int i = 0; i < view.Count(); ++i)
                     if (view.Caption(i) == "clip.mp4")
                         index = i;
                 return index >= 0;
             }));
             view.SetSelectedIndex(index);
             browser.ShowVideoPlayer();
             execDialog = nullptr;
             EXPECT_TRUE(opened);
         }},
        {"the wizard's music cutter", musicCut,
         [&](const TBarLook &look) {
             bool opened = false;
             whenShown<TFormWizard>([&](TFormWizard &wizard) {
                 wizard.Next();
                 wizard.AddPhotoFiles(photos);
                 wizard.Next();
                 wizard.AddMusicFiles({music});
                 QListWidget &list = *wizard.ListBoxMusic;
                 ASSERT_TRUE(QTest::qWaitFor([&] { return list.isVisible() && list.count() > 0; }));
                 clickRow(list, 0, list.viewport()->width() - 40);
                 auto *cut = wizard.findChild<TFormCutMusic *>();
                 ASSERT_NE(cut, nullptr);
                 ASSERT_TRUE(QTest::qWaitForWindowExposed(cut));
                 opened = true;
                 TPlace place = cutPopupPlace(*cut);
                 checkPlace(place, look);
                 cut->ButtonCancel->click();
             });
             window.ActionsProject->SetModified(false); // no question about saving first
             window.Action("ItemWizard")->trigger();
             execDialog = nullptr;
             EXPECT_TRUE(opened);
         }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        place.run(place.look);
    }
}

// The cut pop-up keeps the list's player; the user leaving the list for elsewhere in the window
// still ends the list's preview.
TEST_F(PositionBarsTest, LeavingTheMusicListEndsItsPreview) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0]});
    ASSERT_TRUE(window.ActionsStoryBoard->AddTracks({music}, true));
    ASSERT_TRUE(waitIdle(window));
    window.PageControl->setCurrentIndex(TMainForm::MusicTab);
    ASSERT_TRUE(activateWindowNow(window));
    QListWidget &list = *window.MusicPage->ListBoxMusic;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isVisible() && list.count() > 0; }));
    clickRow(list, 0, 20); // the row's play mark
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
    TBassPlayer &preview = window.ActionsMusic->BassPlayerSimple;
    ASSERT_EQ(preview.Mode(), bsmPlay);
    window.TimeLine->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.hasFocus(); }));
    EXPECT_NE(preview.Mode(), bsmPlay);
    EXPECT_EQ(preview.FileName, "");
}

} // namespace
