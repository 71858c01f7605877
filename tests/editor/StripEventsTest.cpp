// The show strip of the real window with a six-photo show and music: double clicks, the pop-up
// menu's items, the inline length editor, the mode buttons and the slide editor's lengths.

#include "tests/editor/StripWindowFixture.h"

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "editor/music/MusicPage.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "engine/show/Slide.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/TrackList.h"
#include "slideeditor/FormEditor.h"
#include "timeline/StoryBoardBlock.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/PositionControls.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// The helpers are public because the checks in PopupCase are plain functions that reach them
// through a StripEventsTest reference. Cell and slide indices count from zero and run in step:
// cell 2 belongs to slide 2, the third photo.
class StripEventsTest : public StripWindowTest {
public:
    // Six photo slides, the tone as music, the strip painted so its cells have places.
    TMainForm &sixPhotoShow() {
        TMainForm &window = started();
        window.ActionsStoryBoard->AddImages(photos);
        window.ActionsMusic->AddMusic(std::vector<std::string>{music}, true);
        paintStrip();
        return window;
    }
    // Cell places come from the last drawing, so this must run after a change and before
    // cellPlace() is asked. repaint() draws at once, and processEvents() then delivers what the
    // change had queued.
    void paintStrip() {
        form->TimeLine->repaint();
        QCoreApplication::processEvents();
    }
    TFrameList &cells() { return form->TimeLine->FrameList(); }
    // Only cells drawn by the last paint are found; one scrolled out of view is reported as a
    // failure. The static empty entry gives the caller a valid reference even then. A found entry
    // belongs to the strip's own list, so use it before the next paint.
    const TFrameImageInfo &cellPlace(int Index) {
        for (const TFrameImageInfo &info : form->TimeLine->CurrentFrames)
            if (info.Index == Index)
                return info;
        ADD_FAILURE() << "cell " << Index << " was not drawn";
        static const TFrameImageInfo none;
        return none;
    }
    void selectCell(int Index) {
        form->TimeLine->SelectFrame(Index, true, true);
        paintStrip();
    }
    // The pop-up item of that name (searched in its submenus too); with Shown, only among the
    // items a user sees, as the slide and transition length menus share their captions.
    QAction *popupItem(const QString &caption, bool Shown = false) {
        // Brings the items' visibility in line with the present selection. Without it the search
        // would judge them by the state of an earlier one.
        form->UpdateStripPopup();
        // Held in a std::function so that the lambda can call itself for submenus. The search goes
        // depth first and the first match wins. With Shown, a hidden submenu is skipped together
        // with its whole content, which is how the slide's "5 сек." is told from the transition's.
        std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
            for (QAction *a : menu->actions()) {
                if (Shown && !a->isVisible())
                    continue;
                if (a->text() == caption)
                    return a;
                if (a->menu())
                    if (QAction *inner = find(a->menu()))
                        return inner;
            }
            return nullptr;
        };
        QAction *found = find(form->PopupStrip);
        // A missing caption is recorded here with its text, and the caller still gets null.
        EXPECT_NE(found, nullptr) << caption.toStdString();
        return found;
    }
    TSlide *slide(int Index) { return SlideContainer->GetItems(Index); }
};

TEST_F(StripEventsTest, DoubleClickOnACellOpensTheSlideEditorOnThatSlide) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the slide editor's preview needs an X server";
    TMainForm &window = sixPhotoShow();
    ASSERT_EQ(cells().Count(), 6);
    // Stays -1 if the editor never opens, which cannot be mistaken for a slide.
    int editedSlide = -1;
    // Queued before the double click because the editor runs its own event loop and the click does
    // not return until it closes. The callback runs inside that loop, notes the current slide and
    // cancels the editor.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
        editedSlide = SlideContainer->getCurrentNum();
        FormEditor->ButtonCancel->click();
    });
    // As the window system delivers a double click: the first press and release, then the
    // double click; Qt Test's own double click on a widget sends the last event alone.
    const QPoint centre = cellPlace(3).FrameRect.center();
    QTest::mouseClick(window.TimeLine, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(window.TimeLine, Qt::LeftButton, {}, centre);
    EXPECT_EQ(editedSlide, 3);
    EXPECT_EQ(FormEditor, nullptr);
}

// The audio pop-up's moves act on the list it was opened on, on the music page as on the strip.
TEST_F(StripEventsTest, AudioMenuMovesActOnTheListItWasOpenedOn) {
    TMainForm &window = sixPhotoShow();
    const std::string other = (root / "other.wav").string();
    std::filesystem::copy_file(music, other);
    // Gives the music list its second track, after the tone from sixPhotoShow(). The next call,
    // with false, puts two tracks into the voice list. Two is the least with which a move shows.
    window.ActionsMusic->AddMusic(std::vector<std::string>{other}, true);
    window.ActionsMusic->AddMusic(std::vector<std::string>{music, other}, false);
    window.PageControl->setCurrentIndex(3);
    TMusicPage &page = *window.MusicPage;
    struct Case {
        TAudioListBox *list;
        TTrackList &tracks;
        int row;
        QAction *item;
        int newRow;
    };
    // Each move has somewhere to go: row 1 of the music goes to the beginning, row 0, and row 0 of
    // the voice goes to the end, row 1.
    const Case cases[] = {
        {page.ListBoxMusic, window.TimeLine->TrackList(), 1, window.Action("ItemMoveAudioBegin"),
         0},
        {page.ListBoxRecords, window.TimeLine->RecordsTrackList(), 0,
         window.Action("ItemMoveAudioEnd"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list == page.ListBoxMusic ? "music" : "voice");
        // The music list is in front at first; the voice list must be brought forward before its
        // rows can be clicked.
        if (c.list == page.ListBoxRecords)
            page.LabelMusicPageClick(page.LabelRecordsPage);
        ASSERT_EQ(c.tracks.Count(), 2);
        // The track is followed by its file name, since its row is what changes.
        const std::string moved = c.tracks.GetItem(c.row)->FileName;
        // Item rectangles are in viewport coordinates, so the click below goes to the viewport and
        // not to the list.
        const QPoint at = c.list->visualItemRect(c.list->item(c.row)).center();
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(c.list->ItemIndex(), c.row);
        emit c.list->customContextMenuRequested(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.PopupTracksMenu->isVisible(); }));
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        // Triggering an action from code does not close the menu, and an open one would stand in
        // the way of the next case.
        page.PopupTracksMenu->close();
        EXPECT_EQ(c.tracks.GetItem(c.newRow)->FileName, moved);
    }
}

// A show longer than the strip shows its scroll bar: a thumb that stands out from the strip.
TEST_F(StripEventsTest, ScrollBarIsDrawn) {
    TMainForm &window = started();
    std::vector<std::string> many;
    // Four times the six photos makes 24 slides, more than the strip can show at once.
    for (int i = 0; i < 4; ++i)
        many.insert(many.end(), photos.begin(), photos.end());
    window.ActionsStoryBoard->AddImages(many);
    paintStrip();
    TImageScrollBar *bar = window.TimeLine->ScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->ThumbW(), 4);
    const QImage seen = window.TimeLine->grab().toImage();
    const QRect place = bar->geometry();
    // ThumbX() counts from the bar's left edge, so the bar's own place in the strip is added. Half
    // the thumb's width leads to its middle, away from its edges.
    const int x = place.x() + bar->ThumbX() + bar->ThumbW() / 2;
    const QColor thumb = seen.pixelColor(x, place.center().y());
    // The same column two pixels above the bar, so that both colours come from one picture and
    // differ only by the thumb.
    const QColor strip = seen.pixelColor(x, place.top() - 2);
    // The sum over three channels, from 0 to 765. A grey thumb of 120 on a strip of 90 gives 90
    // and passes; 110 on 90 gives exactly 60 and fails.
    const int difference = std::abs(thumb.red() - strip.red()) +
                           std::abs(thumb.green() - strip.green()) +
                           std::abs(thumb.blue() - strip.blue());
    EXPECT_GT(difference, 60) << "thumb " << thumb.name().toStdString() << " on strip "
                              << strip.name().toStdString();
}

TEST_F(StripEventsTest, DoubleClickOnTheEmptyStripAsksForPhotos) {
    TMainForm &window = started();
    // The answer has to wait in the list before the double click, as the dialog takes it at once.
    dialogs.OpenAnswers.push_back({photos[0], photos[1]});
    window.TimeLine->Owner().OnDblClickHintFrame(*window.TimeLine);
    EXPECT_EQ(dialogs.OpenFilters.size(), 1u);
    EXPECT_EQ(cells().Count(), 2);
}

TEST_F(StripEventsTest, EmptyShowOpensNoSlideEditor) {
    TMainForm &window = started();
    ASSERT_EQ(cells().Count(), 0);
    bool opened = false;
    {
        // A slide editor would run its own event loop: the first pass of it closes the editor.
        QObject guard;
        // The guard is the timer's context: if no event loop ran during trigger(), the guard's end
        // cancels the callback, and it cannot fire later into a variable that is gone.
        QTimer::singleShot(0, &guard, [&] {
            if (FormEditor) {
                opened = true;
                FormEditor->ButtonCancel->click();
            }
        });
        window.Action("ItemEditSlide1")->trigger();
    }
    EXPECT_FALSE(opened) << "the placeholder slide of an empty show has no cell to edit";
    EXPECT_TRUE(!FormEditor || !FormEditor->isVisible());
}

// One pop-up item on the third slide, and what it changed.
struct PopupCase {
    // The caption as the user reads it; the check beside it must be false before the item is
    // triggered and true after it.
    const char *item;
    std::function<bool(StripEventsTest &)> changed;
};

TEST_F(StripEventsTest, PopupItemsChangeTheShow) {
    sixPhotoShow();
    dialogs.DefaultButton = idYes; // "Сбросить анимацию" asks first
    // Cells keep lengths in whole milliseconds and slides in seconds, so "5 сек." is 5000 in the
    // cell and "10 сек." is 10 in the slide, compared with a small tolerance as it is a
    // floating-point number.
    const PopupCase cases[] = {
        {"5 сек.", [](StripEventsTest &t) { return t.cells().GetItem(2)->Duration() == 5000; }},
        {"10 сек.",
         [](StripEventsTest &t) { return std::abs(t.slide(2)->mTimeLength - 10) < 1e-6; }},
        {"3 сек.",
         [](StripEventsTest &t) { return t.cells().GetItem(2)->EffectDuration() == 3000; }},
        {"Переместить в конец слайд-шоу",
         [](StripEventsTest &t) { return t.cells().GetItem(5)->Select(); }},
        {"Переместить в начало", [](StripEventsTest &t) { return t.cells().GetItem(0)->Select(); }},
        {"Дублировать слайд", [](StripEventsTest &t) { return t.cells().Count() == 7; }},
        {"Эффект растворения",
         [](StripEventsTest &t) { return t.slide(2)->mAnimation == saAlphaNew; }},
        {"Убрать эффект", [](StripEventsTest &t) { return t.slide(2)->mAnimation == saEmpty; }},
        {"Отскакивание", [](StripEventsTest &t) { return t.slide(2)->mMode != em_Linear; }},
        {"Вставить пустой слайд", [](StripEventsTest &t) { return t.cells().Count() == 7; }},
    };
    // Each case starts from the same show: undo takes its step back.
    for (const PopupCase &c : cases) {
        SCOPED_TRACE(c.item);
        // Selected again for every case, because the moves and their undo may leave another cell
        // selected.
        selectCell(2);
        // A std::string, so that the comparisons below look at the text and not at pointers.
        const std::string menu = c.item;
        // These commands belong to the transition and are hidden while the slide itself is
        // selected, so popupItem() would not find them. "3 сек." stands here for the transition's
        // length, while "5 сек." and "10 сек." are left to the slide.
        if (menu == "Эффект растворения" || menu == "Убрать эффект" || menu == "Отскакивание" ||
            (menu == "3 сек."))
            cells().GetItem(2)->SetSelectEffect(true);
        QAction *item = popupItem(QString::fromUtf8(c.item), true);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        // Guards against an empty success: if the show were already in the wanted state, the check
        // after the trigger would prove nothing.
        EXPECT_FALSE(c.changed(*this)) << "so already before the item";
        item->trigger();
        EXPECT_TRUE(c.changed(*this));
        form->Action("ItemUndo")->trigger();
        // A step that was not taken back would upset the later cases: a duplicate left in place
        // makes 7 cells and shifts those behind it.
        ASSERT_EQ(cells().Count(), 6);
    }
}

TEST_F(StripEventsTest, PopupShowsSlideOrTransitionCommands) {
    sixPhotoShow();
    selectCell(1);
    // Searched without Shown, because a hidden item has to be found before it can be seen to be
    // hidden. Each call refreshes the menu first, so the answers follow the selection made just
    // before.
    EXPECT_TRUE(popupItem("Редактировать слайд")->isVisible());
    EXPECT_FALSE(popupItem("Убрать эффект")->isVisible());
    cells().GetItem(1)->SetSelectEffect(true);
    EXPECT_FALSE(popupItem("Редактировать слайд")->isVisible());
    EXPECT_TRUE(popupItem("Убрать эффект")->isVisible());
    EXPECT_TRUE(popupItem("Длительность перехода")->isVisible());
    EXPECT_TRUE(popupItem("Сбросить анимацию")->isVisible());
    // A right click on a cell opens this menu.
    EXPECT_EQ(form->TimeLine->Owner().PopupMenu(*form->TimeLine), form->PopupStrip);
}

TEST_F(StripEventsTest, ClearAnimationFromTheEffectsPageClearsTheMotion) {
    sixPhotoShow();
    selectCell(0);
    TLayer *photo = nullptr;
    // Picks the slide's image layer by its type, since its position among the layers is not fixed
    // here. If there were several, the last would be taken.
    for (int i = 0; i < slide(0)->Count(); ++i)
        if (dynamic_cast<TZelLayerImage *>(slide(0)->GetItems(i)))
            photo = slide(0)->GetItems(i);
    ASSERT_NE(photo, nullptr);
    // A second key frame gives the photo a motion to lose; with a single one the reset would have
    // nothing to show.
    photo->mKeyFrames.Add(std::make_unique<TKeyFrame>());
    ASSERT_GT(photo->mKeyFrames.Count(), 1);
    dialogs.DefaultButton = idYes;
    form->ActionsEffects->ButtonResetAnimation->click();
    EXPECT_EQ(photo->mKeyFrames.Count(), 1);
}

TEST_F(StripEventsTest, InlineLengthEditChangesTheSlideInOneUndoStep) {
    TMainForm &window = sixPhotoShow();
    const double before = slide(1)->mTimeLength;
    // The place of the length label within the cell; a click on the picture would only select the
    // cell.
    const QPoint label = cellPlace(1).FrameTimeRect.center();
    QTest::mouseClick(window.TimeLine, Qt::LeftButton, {}, label);
    TsDurationSpinEdit *editor = window.TimeLine->Editor();
    ASSERT_TRUE(editor->isVisible()) << "the length label opens the editor";
    // The editor counts in milliseconds: 12000 here becomes 12 in the slide's mTimeLength once
    // Return confirms it.
    editor->SetValue(12000);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_NEAR(slide(1)->mTimeLength, 12, 1e-6);
    // A single undo has to bring the old length back, so the edit may not leave more than one step
    // behind.
    window.Action("ItemUndo")->trigger();
    EXPECT_NEAR(slide(1)->mTimeLength, before, 1e-6);
}

TEST_F(StripEventsTest, FitOnAllSlidesRefreshesEveryCellPicture) {
    TMainForm &window = sixPhotoShow();
    // Puts every slide into another state first, so that fitting them changes every picture and an
    // unchanged one means a missed refresh.
    window.ActionsStoryBoard->StretchSlides(true, false);
    std::vector<QImage> before;
    for (int i = 0; i < cells().Count(); ++i) {
        ASSERT_NE(cells().GetItem(i)->PreviewData, nullptr);
        // A deep copy: the kept picture must not share pixels with data the refresh may write
        // over.
        before.push_back(cells().GetItem(i)->PreviewData->ToQImage().copy());
    }
    window.Action("ItemFitAll")->trigger();
    for (int i = 0; i < cells().Count(); ++i) {
        ASSERT_NE(cells().GetItem(i)->PreviewData, nullptr);
        EXPECT_NE(cells().GetItem(i)->PreviewData->ToQImage(), before[i]) << "cell " << i;
    }
}

// The panel under a cell's picture is one even colour from edge to edge, whether the selection
// frame lies behind it or not: no see-through bands where its pieces meet.
TEST_F(StripEventsTest, CellPanelsAreEvenOverTheSelectionFrame) {
    TMainForm &window = sixPhotoShow();
    selectCell(1);
    const QImage strip = window.TimeLine->grab().toImage();
    // Cell 1 is selected and has the frame behind it, cell 0 has not; both must pass the same
    // test.
    for (int cell : {0, 1}) {
        SCOPED_TRACE(cell == 1 ? "selected cell" : "other cell");
        const TFrameImageInfo &place = cellPlace(cell);
        // One row below the panel's upper edge, where it runs the whole width of the cell. The
        // scan leaves out the outermost column on either side.
        const int y = place.FrameIndexRect.top() + 1;
        const QColor first = strip.pixelColor(place.FrameRect.left() + 1, y);
        int uneven = 0;
        for (int x = place.FrameRect.left() + 1; x < place.FrameRect.right(); ++x) {
            const QColor c = strip.pixelColor(x, y);
            // Small rounding differences are let through: 4 in each channel sums to 12 and still
            // counts as even, 5 in each makes 15 and does not.
            if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) +
                    std::abs(c.blue() - first.blue()) >
                12)
                ++uneven;
        }
        EXPECT_EQ(uneven, 0) << "row " << y << " from " << first.name().toStdString();
    }
}

TEST_F(StripEventsTest, ModeButtonsShowTheShownModePressed) {
    TMainForm &window = sixPhotoShow();
    window.ButtonModeTimeLine->click();
    EXPECT_EQ(window.TimeLine->Mode(), tlmTimeLine);
    // Both buttons are looked at after each click, so a state with both or neither pressed fails
    // as well.
    EXPECT_TRUE(window.ButtonModeTimeLine->isChecked());
    EXPECT_FALSE(window.ButtonModeStoryboard->isChecked());
    window.ButtonModeStoryboard->click();
    EXPECT_EQ(window.TimeLine->Mode(), tlmStoryBoard);
    EXPECT_TRUE(window.ButtonModeStoryboard->isChecked());
    EXPECT_FALSE(window.ButtonModeTimeLine->isChecked());
}

// A visit to the time line gives the board back as the user left it: the same cells in view and
// the scroll bar's thumb where it was, however far the time line was scrolled meanwhile.
TEST_F(StripEventsTest, BoardComesBackFromTheTimeLineAsItWasLeft) {
    TMainForm &window = started();
    std::vector<std::string> many;
    for (int i = 0; i < 4; ++i)
        many.insert(many.end(), photos.begin(), photos.end());
    window.ActionsStoryBoard->AddImages(many);
    ASSERT_EQ(cells().Count(), 24);
    paintStrip();
    TImageScrollBar &bar = *window.TimeLine->ScrollBar();
    // Sends one event per notch, as a mouse does; 120 is Qt's measure for one notch. Positive
    // Notches give -120, a turn towards the user, which moves the time line to the right.
    const auto turnWheel = [&window](int Notches) {
        const QPointF at(window.TimeLine->width() / 2, 100);
        for (int i = 0; i < std::abs(Notches); ++i) {
            QWheelEvent wheel(at, window.TimeLine->mapToGlobal(at), QPoint(),
                              QPoint(0, Notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(window.TimeLine, &wheel);
        }
    };
    // The two cases start from opposite ends, so the time line is scrolled away in both
    // directions. Selecting cell 23 brings the board to its end, and 20 then moves the selection
    // back among the last cells.
    const struct {
        const char *name;
        std::vector<int> clicks; // cells selected in turn on the board
        int notches;             // wheel turns on the time line, positive to the right
    } cases[] = {
        {"first cells, the time line scrolled on", {0, 1}, 40},
        {"last cells, the time line scrolled back", {23, 20}, -80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int cell : c.clicks)
            selectCell(cell);
        ASSERT_TRUE(bar.isVisible()) << "the board scrolls";
        const int position = bar.Position();
        const QImage before = window.TimeLine->grab().toImage();
        window.ButtonModeTimeLine->click();
        const int timeLineShown = bar.Position();
        turnWheel(c.notches);
        // Without a real movement of the time line the comparison below would pass for nothing.
        ASSERT_NE(bar.Position(), timeLineShown) << "the time line scrolled";
        window.ButtonModeStoryboard->click();
        paintStrip();
        EXPECT_EQ(bar.Position(), position);
        const QImage after = window.TimeLine->grab().toImage();
        // The loop reads both pictures at the same points, so their sizes must agree first.
        ASSERT_EQ(after.size(), before.size());
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) >
                    24)
                    ++differing;
            }
        // Under one pixel in a hundred may differ: for a strip of 1000 by 200 that is fewer than
        // 2000. Cells shifted by even one place would change far more.
        EXPECT_LT(differing, after.width() * after.height() / 100)
            << "the board shows other cells or the thumb stands elsewhere";
    }
}

TEST_F(StripEventsTest, SlideLengthSetInTheEditorSurvivesALaterCellEdit) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the slide editor's preview needs an X server";
    TMainForm &window = sixPhotoShow();
    selectCell(2);
    // Queued first, as trigger() below returns only when the editor has closed.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
        QLineEdit *length = FormEditor->EditDurationSlide;
        // With the old text selected, typing replaces it instead of adding to it.
        length->selectAll();
        QTest::keyClicks(length, "12");
        // The typed length has to reach the slide while the editor is still open. This is an
        // EXPECT on purpose: a failed ASSERT would leave the callback before the save button is
        // clicked, and the editor's loop would go on.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return std::abs(SlideContainer->GetItems(2)->mTimeLength - 12) < 1e-6; }));
        FormEditor->ButtonSave->click();
    });
    window.Action("ItemEditSlide1")->trigger();
    ASSERT_NEAR(slide(2)->mTimeLength, 12, 1e-6);
    // A later edit of another cell writes the strip's lengths back into the slides.
    selectCell(0);
    // Writes a length for cell 0 only. If the strip still held the old length of cell 2, this is
    // where it would overwrite the 12 seconds set in the editor.
    popupItem("4 сек.")->trigger();
    EXPECT_NEAR(slide(2)->mTimeLength, 12, 1e-6);
}

// Dragging a joint on the time line shows the slide's length in seconds with two decimals, whole
// seconds too ("8.00 сек."), at the press and while it moves.
TEST_F(StripEventsTest, JointDragHintShowsTheLengthWithTwoDecimals) {
    TMainForm &window = sixPhotoShow();
    window.ButtonModeTimeLine->click();
    paintStrip();
    TTimeLineBlock &block = *window.TimeLine->TimeLineBlock();
    ASSERT_GE(block.LayerSlides->VisibleSlides().size(), 2u);
    // A copy, because the drag changes lengths and redraws the bars while this place is still
    // needed.
    const TSlideDrawInfo bar = block.LayerSlides->VisibleSlides()[1];
    // expected() simply adds ".00", which is right only for whole seconds.
    ASSERT_EQ(cells().GetItem(bar.Index)->Duration() % 1000, 0);
    // QRect::right() is the last column inside the bar, so one more is the first column past it,
    // at the joint with the next slide.
    const QPoint joint(bar.Rect.right() + 1, bar.Rect.top() + 5);
    const auto hint = [&] { return block.LayerMessages->Text.toStdString(); };
    const auto expected = [&] {
        // Whole-number division: 8000 / 1000 gives 8 and the text "8.00 сек.".
        return QString::number(cells().GetItem(bar.Index)->Duration() / 1000, 10).toStdString() +
               ".00 сек.";
    };
    QTest::mousePress(window.TimeLine, Qt::LeftButton, {}, joint);
    EXPECT_TRUE(block.LayerMessages->Showing());
    EXPECT_EQ(hint(), expected());
    // One second further to the right at the strip's scale.
    const int second = int(std::lround(block.PixelsPerSecond()));
    const QPoint to = joint + QPoint(second, 0);
    // In a move event no button has just changed, hence NoButton, while the left one is given as
    // held; that is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), window.TimeLine->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.TimeLine, &move);
    // The length is read again from the cell and not taken as one second more, since the step was
    // rounded to whole pixels. Dividing by 1000.0 keeps the fraction: 9012 gives "9.01 сек.".
    EXPECT_EQ(
        hint(),
        QString::number(cells().GetItem(bar.Index)->Duration() / 1000.0, 'f', 2).toStdString() +
            " сек.");
    QTest::mouseRelease(window.TimeLine, Qt::LeftButton, {}, to);
    EXPECT_FALSE(block.LayerMessages->Showing());
}

} // namespace
