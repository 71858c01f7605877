/*
 * Checks a thumbnail view from filling to painting, using small pictures written to a scratch
 * folder. Files are appended to the view and decoded in the background, and the results come back
 * through the event loop, so tests that need them wait until FinishedCount reaches Count. Other
 * tests hand over ready images, fix the grid to round cell sizes and then click at computed
 * points, or grab the viewport and look at its pixels.
 */
#include "tests/support/WidgetTestApp.h"

#include "platform/imaging/Imaging.h"
#include "tests/support/ScratchFolder.h"
#include "widgets/ThumbnailView.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <fstream>

namespace {

class ThumbnailViewTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // An override replaces the base version, so it is called explicitly, before any test uses
        // the folder.
        ScratchFolderTest::SetUp();
        WidgetTestApp();
    }
    // A picture file of one colour.
    QString picture(const std::string &name, int w, int h, TColor32 color = 0xFFFF0000) {
        platform::imaging::saveFile(TBitmap32(w, h, color), path(name));
        return QString::fromStdString(path(name));
    }
    // Runs the event loop while polling, which lets decoded pictures arrive. Failed items count as
    // finished too, so a broken file does not hold up the wait; false means 20 seconds passed.
    static bool waitForAll(TThumbnailView &view) {
        return QTest::qWaitFor([&] { return view.FinishedCount() == view.Count(); }, 20000);
    }
};

TEST_F(ThumbnailViewTest, FolderFillsInNaturalOrderAndDecodesInTheBackground) {
    picture("img10.png", 400, 200);
    picture("img2.png", 40, 80);
    picture("Img1.jpg", 30, 30);
    std::ofstream(path("broken.png")) << "not a picture";
    std::ofstream(path("notes.txt")) << "skipped";
    TThumbnailView view;
    view.SetThumbnailSize(100, 100);
    ASSERT_TRUE(view.FillFromFolder(QString::fromStdString(folder.string())));
    // notes.txt is left out, but broken.png is listed and fails only when it is decoded.
    ASSERT_EQ(view.Count(), 4);
    // Case is ignored and digits compare as numbers: Img1 comes before img2, and img2 before
    // img10.
    EXPECT_EQ(view.Caption(0), "broken.png");
    EXPECT_EQ(view.Caption(1), "Img1.jpg");
    EXPECT_EQ(view.Caption(2), "img2.png");
    EXPECT_EQ(view.Caption(3), "img10.png");
    ASSERT_TRUE(waitForAll(view));
    EXPECT_EQ(view.ThumbnailState(0), TThumbnailView::TThumbnailState::Failed);
    // Fitted into the cell with its proportions, never enlarged.
    EXPECT_EQ(view.Thumbnail(3).size(), QSize(100, 50));
    EXPECT_EQ(view.Thumbnail(2).size(), QSize(40, 80));
    EXPECT_FALSE(view.FillFromFolder(QString::fromStdString(path("missing"))));
}

TEST_F(ThumbnailViewTest, ClearingOrClosingWhileDecodingDropsTheLatePictures) {
    const QString file = picture("big.png", 1200, 900);
    {
        TThumbnailView view;
        // Many copies of a large picture make it likely that decoding is still going on when Clear
        // is called.
        for (int i = 0; i < 40; ++i)
            view.AppendFile(file);
        view.Clear();
        EXPECT_EQ(view.Count(), 0);
        view.AppendImage(QImage(10, 10, QImage::Format_ARGB32), "kept", 7);
        // A picture decoded after the clear has come back through the event loop: the cleared
        // ones had the same way to come.
        view.AppendFile(picture("small.png", 8, 8), "probe", 8);
        // Waits for at least two, not exactly two: a late picture wrongly counted would push the
        // number past 2, and the checks below should report that instead of a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.FinishedCount() >= 2; }, 10000));
        ASSERT_EQ(view.Count(), 2);
        EXPECT_EQ(view.Tag(0), 7);
        EXPECT_EQ(view.Tag(1), 8);
        EXPECT_EQ(view.FinishedCount(), 2);
        for (int i = 0; i < 40; ++i)
            view.AppendFile(file);
    } // destroyed with decoding under way
    // Delivers whatever is still queued, so a result addressed to the destroyed view would show up
    // inside this test.
    QApplication::processEvents();
}

TEST_F(ThumbnailViewTest, HandedOverPicturesAndRemovedItemsKeepTheRestInPlace) {
    const QString red = picture("red.png", 20, 20, 0xFFFF0000);
    const QString blue = picture("blue.png", 20, 20, 0xFF0000FF);
    TThumbnailView view;
    view.SetThumbnailSize(50, 50);
    view.AppendPending("waiting", 3);
    view.AppendFile(red);
    view.AppendPending("gone", 3);
    view.AppendFile(blue);
    EXPECT_EQ(view.ThumbnailState(0), TThumbnailView::TThumbnailState::Pending);
    // The selection becomes 1 and 3, with 3 as the current item. Removing item 2 shifts 3 down to
    // 2, hence the expected {1, 2}.
    view.SetSelectedIndex(1);
    view.ToggleSelected(3);
    // Removed while the files may still be decoding: their pictures must land on their own items.
    view.RemoveItem(2);
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view.SelectedIndex(), 2); // the item after the removed one moved up
    EXPECT_EQ(view.MultiSelectedIndexes(), (std::vector<int>{1, 2}));
    // Item 0 has no file to decode, so it must get its picture here or the wait below would time
    // out. 200 by 100 is halved twice to fit 50, giving 50 by 25.
    view.SetThumbnail(0, QImage(200, 100, QImage::Format_ARGB32));
    EXPECT_EQ(view.Thumbnail(0).size(), QSize(50, 25)); // fitted like any other picture
    ASSERT_TRUE(waitForAll(view));
    EXPECT_EQ(QColor(view.Thumbnail(1).pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(view.Thumbnail(2).pixel(5, 5)), QColor(Qt::blue));
    // A null image marks the item as failed, and it still counts as finished.
    view.SetThumbnail(1, QImage());
    EXPECT_EQ(view.ThumbnailState(1), TThumbnailView::TThumbnailState::Failed);
    EXPECT_EQ(view.FinishedCount(), 3);
    view.SetCaptionBold(2, true);
    EXPECT_TRUE(view.CaptionBold(2));
    EXPECT_FALSE(view.CaptionBold(1));
}

TEST_F(ThumbnailViewTest, GridSpreadsColumnsOverTheWidth) {
    // The extent depends on the style, so the widths below include it and the expected numbers
    // hold on any platform.
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    struct Case {
        // GridWidth is expected to read -1 where several columns fit and 1 where not even one
        // does. In the second case 484 leaves 84 for 5 gaps, rounded down to 16; in the last, 90
        // is narrower than a cell, so the border is 0.
        int width, margin, columns, border;
    };
    // Width less the bar and margin: 480 -> 4 columns of 100, 80 left shared by 5 gaps.
    const Case cases[] = {{500 + bar - 16, 4, -1, 16}, {484 + bar, 0, -1, 16}, {90, 4, 1, 0}};
    for (const Case &c : cases) {
        TThumbnailView view;
        view.SetThumbnailSize(100, 80);
        view.resize(c.width, 300);
        FitThumbnailGrid(&view, c.margin);
        EXPECT_EQ(view.GridWidth(), c.columns) << c.width;
        EXPECT_EQ(view.HorizontalBorder(), c.border) << c.width;
    }
    FitThumbnailGrid(nullptr); // nothing happens
}

TEST_F(ThumbnailViewTest, MouseDownSelectsScrollsAndOffersDrags) {
    TThumbnailView view;
    // Without captions and borders, item i starts at x = 100 * (i % 2), y = 100 * (i / 2). Six
    // items make three rows, 300 pixels high, more than the view shows, and the strip right of x =
    // 200 stays empty.
    view.SetShowCaptions(false);
    view.SetThumbnailSize(100, 100);
    view.SetHorizontalBorder(0);
    view.SetVerticalBorder(0);
    view.SetGridWidth(2);
    view.resize(260, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 6; ++i)
        view.AppendImage(QImage(20, 20, QImage::Format_ARGB32), {}, i == 1 ? 1 : 0);

    // index is the item under the press and selected the selection afterwards; they differ when
    // Ctrl is held. offset is the press relative to the item's corner: x 130 in the second column
    // gives 30.
    struct Case {
        const char *name;
        QPoint press;
        Qt::KeyboardModifiers keys;
        bool noDrag;
        int index, selected;
        bool canDrag;
        QPoint offset;
    };
    const Case cases[] = {
        {"plain click selects", {30, 40}, {}, false, 0, 0, true, {30, 40}},
        {"tag 1 never drags", {130, 10}, {}, false, 1, 1, false, {30, 10}},
        {"NoDrag", {30, 40}, {}, true, 0, 0, false, {30, 40}},
        {"ctrl keeps the selection", {130, 10}, Qt::ControlModifier, false, 1, 0, false, {30, 10}},
        {"empty space deselects", {230, 10}, {}, false, -1, -1, false, {}},
    };
    for (const Case &c : cases) {
        // Every case starts with item 0 selected, which is why Ctrl on item 1 leaves 0 and empty
        // space has something to deselect.
        view.SetSelectedIndex(0);
        // No case expects -2, so a call that failed to write the index would be noticed; canDrag
        // starts as true for the same reason in the cases that expect false.
        int index = -2;
        QPoint offset;
        bool canDrag = true;
        // The coordinates go in as y first, then x.
        ASSERT_TRUE(ThumbnailViewMouseDown(&view, c.noDrag, c.keys, false, index, offset, canDrag,
                                           c.press.y(), c.press.x()))
            << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(view.SelectedIndex(), c.selected) << c.name;
        EXPECT_EQ(canDrag, c.canDrag) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(offset, c.offset) << c.name;
        }
    }

    // A partly hidden thumbnail scrolls into view; a double click does nothing.
    int index = -1;
    QPoint offset;
    bool canDrag = false;
    // Measured instead of assuming 150, since a frame or scroll bar can take part of the height.
    const int visible = view.viewport()->height();
    // The press at y 120, x 30 hits item 2, whose row spans 100 to 200. Scrolling brings its lower
    // edge to the bottom of the viewport: with 150 visible, the top would be 50.
    ASSERT_TRUE(ThumbnailViewMouseDown(&view, false, {}, false, index, offset, canDrag, 120, 30));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(view.ViewTop(), 200 - visible);
    EXPECT_FALSE(ThumbnailViewMouseDown(&view, false, {}, true, index, offset, canDrag, 10, 10));
    EXPECT_FALSE(canDrag);
}

TEST_F(ThumbnailViewTest, ClicksBuildAMultiSelectionAndDoubleClickReports) {
    TThumbnailView view;
    view.SetShowCaptions(false);
    view.SetThumbnailSize(50, 50);
    view.SetHorizontalBorder(0);
    view.SetVerticalBorder(0);
    // Four columns of 50 put the centre of item i at x = 25 + 50 * (i % 4), y = 25 + 50 * (i / 4);
    // (125, 75) is item 6.
    view.SetGridWidth(4);
    view.resize(260, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 8; ++i)
        view.AppendImage(QImage(20, 20, QImage::Format_ARGB32));
    // A scroll area receives its mouse events on the viewport, so the clicks are sent there.
    QWidget *port = view.viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, {25, 25});
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, {175, 25});
    EXPECT_EQ(view.MultiSelectedIndexes(), (std::vector<int>{0, 1, 2, 3}));
    // The range 0 to 3 is already selected, so Ctrl takes item 1 out and the next click adds item
    // 4.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, {75, 25});
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, {25, 75});
    EXPECT_EQ(view.MultiSelectedIndexes(), (std::vector<int>{0, 2, 3, 4}));
    // Pressing one of them keeps the whole selection, so that it can be dragged.
    QTest::mouseClick(port, Qt::LeftButton, {}, {125, 25});
    EXPECT_EQ(view.MultiSelectedIndexes().size(), 4u);
    // Item 5 is outside the selection, so this plain click replaces it.
    QTest::mouseClick(port, Qt::LeftButton, {}, {75, 75});
    EXPECT_EQ(view.MultiSelectedIndexes(), (std::vector<int>{5}));

    int doubleClicked = -1;
    QObject::connect(&view, &TThumbnailView::thumbnailDoubleClicked,
                     [&](int index) { doubleClicked = index; });
    QTest::mouseDClick(port, Qt::LeftButton, {}, {125, 75});
    EXPECT_EQ(doubleClicked, 6);
}

TEST_F(ThumbnailViewTest, SoftShadowDarkensBesideThePictureAndEmptyViewShowsItsText) {
    for (const bool shadow : {false, true}) {
        TThumbnailView view;
        view.SetShowCaptions(false);
        view.SetSoftShadow(shadow);
        view.SetThumbnailSize(100, 100);
        view.SetGridWidth(1);
        view.resize(200, 200);
        // The picture is not enlarged, so in the 100 pixel cell it covers about 30 to 69 each way.
        // The point 22 beyond the centre lies just past its lower right corner, where a shadow
        // would fall, and the point at (2, 2) is well away from both.
        QImage red(40, 40, QImage::Format_ARGB32);
        red.fill(Qt::red);
        view.AppendImage(red);
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.ThumbnailRect(0);
        const QPoint centre = cell.topLeft() + QPoint(50, 50);
        EXPECT_EQ(shot.pixelColor(centre), QColor(Qt::red));
        const QColor beside = shot.pixelColor(centre + QPoint(22, 22));
        const QColor background = shot.pixelColor(cell.topLeft() + QPoint(2, 2));
        if (shadow)
            EXPECT_LT(beside.lightness(), background.lightness() - 20);
        else
            EXPECT_EQ(beside, background);
    }
    TThumbnailView empty;
    empty.resize(200, 200);
    // The two grabs differ only in the text set between them, so a difference proves that it was
    // painted.
    const QImage blank = empty.viewport()->grab().toImage();
    empty.SetEmptyText(QStringLiteral("(пусто)"));
    const QImage labelled = empty.viewport()->grab().toImage();
    EXPECT_NE(blank, labelled);
}

// Every caption is drawn in the view's own type: one that does not fit wraps between its words
// where the view has room for two lines, else it keeps its end and loses its start.
TEST_F(ThumbnailViewTest, CaptionsKeepTheirSizeAndWrapOrLoseTheirStart) {
    const QString twoWords = QStringLiteral("Наезд с поворотом");
    const QString fileName = QStringLiteral("очень_длинное_имя_снимка_0042.jpg");
    struct Case {
        int lineCount;
        QString caption;
        QStringList lines; // empty: one line cut at the left
    };
    // The file name has no space to wrap at, so it is cut even where two lines are allowed; the
    // two words are cut only when one line is allowed.
    const Case cases[] = {
        {1, QStringLiteral("Волна"), {QStringLiteral("Волна")}},
        {2, QStringLiteral("Волна"), {QStringLiteral("Волна")}},
        {2, twoWords, {QStringLiteral("Наезд с"), QStringLiteral("поворотом")}},
        {1, twoWords, {}},
        {2, fileName, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " in lines: " + std::to_string(c.lineCount));
        TThumbnailView view;
        const QFontMetrics metrics(view.font());
        // Room for "поворотом" and "Наезд с", not for the whole name.
        view.SetThumbnailSize(metrics.horizontalAdvance(twoWords) * 3 / 4 + 4, 60);
        view.SetCaptionLineCount(c.lineCount);
        view.SetGridWidth(1);
        view.resize(view.ThumbnailWidth() + 40, 300);
        // Qt::gray is lighter than the ink threshold of 100 used below, so the picture can't pass
        // for text.
        QImage grey(40, 40, QImage::Format_ARGB32);
        grey.fill(Qt::gray);
        view.AppendImage(grey, c.caption);
        EXPECT_EQ(view.CaptionFont(0).pointSizeF(), view.font().pointSizeF());
        const QStringList lines = view.CaptionLines(0);
        const int room = view.CaptionRect(0).width();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        } else {
            ASSERT_EQ(lines.size(), 1);
            // 0x2026 is the ellipsis character; what follows it must be the unchanged end of the
            // caption.
            EXPECT_TRUE(lines[0].startsWith(QChar(0x2026))) << lines[0].toStdString();
            EXPECT_TRUE(c.caption.endsWith(lines[0].mid(1))) << lines[0].toStdString();
        }
        // What is painted: ink on as many lines as the caption has.
        const QImage shot = view.viewport()->grab().toImage();
        const QRect captionRect = view.CaptionRect(0);
        // Looks for one dark pixel across the caption's width; the bottom row is exclusive.
        const auto inkInRows = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = captionRect.left(); x <= captionRect.right(); ++x)
                    if (shot.pixelColor(x, y).lightness() < 100)
                        return true;
            return false;
        };
        // The first line's band starts 2 pixels below the top of the caption and is one font
        // height tall; the rest belongs to a second line. Ink in both bands must coincide with
        // CaptionLines reporting two lines.
        const int lineTop = captionRect.top() + 2;
        EXPECT_EQ(inkInRows(lineTop, lineTop + metrics.height()) &&
                      inkInRows(lineTop + metrics.height(), captionRect.bottom()),
                  lines.size() == 2);
    }
}

} // namespace
