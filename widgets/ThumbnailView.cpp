/*
 * Shows a scrolling grid of captioned pictures whose files are decoded on background threads.
 * Appending a file adds a pending item and queues a job; a worker decodes it and posts the picture
 * to the user-interface thread, where it is stored if the generation still matches. Items and
 * selection belong to that thread, and the loader's mutex guards just the job queue and the stop
 * flag. Cell places are computed from the index on demand in content coordinates, and the scroll
 * position is subtracted for painting. Changes to the item count or cell metrics must end in
 * UpdateLayout, which renews the scroll range and the job order.
 */
#include "widgets/ThumbnailView.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "platform/imaging/Imaging.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int CellPadding = 4; // between the cell frame and its picture
// Both the number of stacked shadow rectangles and the pixels by which the widest one grows on
// each side.
constexpr int ShadowDepth = 4;

// The picture of a file fitted into width x height; null when it cannot be decoded.
QImage DecodeThumbnail(const QString &fileName, int width, int height) {
    // This runs on a worker thread, where an escaping exception would end the program, so a failed
    // decode becomes a null image.
    try {
        platform::imaging::DecodeOptions options;
        options.wantWidth = width;
        options.wantHeight = height;
        const auto decoded = platform::imaging::decodeFile(fileName.toStdString(), options);
        const TBitmap32 &bitmap = decoded.bitmap;
        if (bitmap.Empty())
            return {};
        // The 1.0 keeps small pictures from being enlarged. A 4000 x 1000 picture in a 200 x 150
        // room gets min(0.05, 0.15, 1.0) = 0.05 and becomes 200 x 50. The lower bound of 1 below
        // matters for extreme shapes: 10000 x 10 in the same room would otherwise round to a
        // height of 0.
        const double scale =
            std::min({double(width) / bitmap.Width(), double(height) / bitmap.Height(), 1.0});
        const int w = std::max(1, int(bitmap.Width() * scale + 0.5));
        const int h = std::max(1, int(bitmap.Height() * scale + 0.5));
        return bitmap.Resampled(w, h, rsDraft).ToQImage();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

// Decodes the pictures of one fill of the view. Jobs are taken visible cells first, then in
// item order; the view is told through its event queue, so a destroyed view gets nothing.
class TThumbnailLoader {
public:
    struct TJob {
        int Index;
        QString FileName;
    };

    TThumbnailLoader(TThumbnailView *view, unsigned generation, QSize size)
        : FView(view), FGeneration(generation), FSize(size) {
        // Half the ideal count, kept within 1 to 3: one core gives 0, raised to 1; four give 2;
        // sixteen give 8, cut to 3. The workers sleep until Add queues a job.
        const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 3);
        for (int i = 0; i < threads; ++i)
            FThreads.emplace_back([this] { Run(); });
    }
    // Blocks until each worker has finished the picture it is decoding; jobs still queued are
    // dropped. After the joins no worker touches FView, though results already posted may still
    // wait in its event queue.
    ~TThumbnailLoader() {
        {
            std::lock_guard lock(FMutex);
            // Set under the mutex, so that a worker between testing the condition and falling
            // asleep cannot miss the wake-up.
            FStop = true;
        }
        FWake.notify_all();
        for (auto &thread : FThreads)
            thread.join();
    }
    void Add(int index, const QString &fileName) {
        {
            std::lock_guard lock(FMutex);
            FJobs.push_back({index, fileName});
        }
        FWake.notify_one();
    }
    // Jobs of the items first..last go to the front of the queue.
    void Prioritize(int first, int last) {
        std::lock_guard lock(FMutex);
        // The stable partition keeps the item order within both groups: jobs 0 to 9 with the range
        // 4..6 become 4, 5, 6, 0, 1, 2, 3, 7, 8, 9. Jobs a worker has already taken are not
        // affected.
        std::stable_partition(FJobs.begin(), FJobs.end(), [&](const TJob &job) {
            return job.Index >= first && job.Index <= last;
        });
    }

private:
    void Run() {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
                if (FStop)
                    return;
                job = FJobs.front();
                FJobs.pop_front();
            }
            // Decoding runs without the lock, so the workers proceed in parallel and Add and
            // Prioritize on the user-interface thread do not wait for a picture.
            const QImage picture = DecodeThumbnail(job.FileName, FSize.width(), FSize.height());
            // The generation travels with the result so that ThumbnailDecoded can refuse an index
            // that belongs to an earlier item list. Capturing the QImage by value is cheap, since
            // copies share their pixels.
            QMetaObject::invokeMethod(
                FView,
                [view = FView, generation = FGeneration, index = job.Index, picture] {
                    view->ThumbnailDecoded(generation, index, picture);
                },
                Qt::QueuedConnection);
        }
    }

    TThumbnailView *FView;
    unsigned FGeneration;
    QSize FSize;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TJob> FJobs;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};

TThumbnailView::TThumbnailView(QWidget *parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

// The workers post to this view, so they are joined while it is still whole.
TThumbnailView::~TThumbnailView() { FLoader.reset(); }

// The lower bound of 1 keeps the divisors in ColumnCount and ImageAt above zero. Pictures already
// held are not decoded again; PaintCell shrinks them where they exceed the new cell.
void TThumbnailView::SetThumbnailSize(int width, int height) {
    FThumbWidth = std::max(1, width);
    FThumbHeight = std::max(1, height);
    UpdateLayout();
}

void TThumbnailView::SetHorizontalBorder(int value) {
    FHorizontalBorder = std::max(0, value);
    UpdateLayout();
}

void TThumbnailView::SetVerticalBorder(int value) {
    FVerticalBorder = std::max(0, value);
    UpdateLayout();
}

// With 0 or less, ColumnCount derives the columns from the viewport width.
void TThumbnailView::SetGridWidth(int value) {
    FGridWidth = value;
    UpdateLayout();
}

void TThumbnailView::SetShowCaptions(bool value) {
    FShowCaptions = value;
    UpdateLayout();
}

void TThumbnailView::SetCaptionLineCount(int value) {
    FCaptionLineCount = std::max(1, value);
    UpdateLayout();
}

void TThumbnailView::SetSoftShadow(bool value) {
    FSoftShadow = value;
    viewport()->update();
}

void TThumbnailView::SetEmptyText(const QString &text) {
    FEmptyText = text;
    viewport()->update();
}

int TThumbnailView::AppendFile(const QString &fileName, const QString &caption, int tag) {
    TItem item;
    item.FileName = fileName;
    item.Caption = caption.isEmpty()
                       ? QString::fromStdString(ExtractFileName(fileName.toStdString()))
                       : caption;
    item.Tag = tag;
    FItems.push_back(std::move(item));
    const int index = Count() - 1;
    // The job is queued before the layout is updated, because UpdateLayout ends by prioritizing
    // the visible cells and can then move this job forward too.
    StartLoader();
    FLoader->Add(index, fileName);
    UpdateLayout();
    return index;
}

int TThumbnailView::AppendImage(const QImage &picture, const QString &caption, int tag) {
    TItem item;
    item.Caption = caption;
    item.Tag = tag;
    const bool tooLarge = picture.width() > FThumbWidth || picture.height() > FThumbHeight;
    item.Picture = tooLarge ? picture.scaled(FThumbWidth, FThumbHeight, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation)
                            : picture;
    item.State = picture.isNull() ? TThumbnailState::Failed : TThumbnailState::Ready;
    FItems.push_back(std::move(item));
    // FFinished counts the items that are no longer pending. This one never was, even when a null
    // picture makes it Failed.
    ++FFinished;
    UpdateLayout();
    return Count() - 1;
}

// The item has no file name and no job is queued, so it stays pending until SetThumbnail supplies
// its picture.
int TThumbnailView::AppendPending(const QString &caption, int tag) {
    TItem item;
    item.Caption = caption;
    item.Tag = tag;
    FItems.push_back(std::move(item));
    UpdateLayout();
    return Count() - 1;
}

void TThumbnailView::SetThumbnail(int index, const QImage &picture) {
    if (index < 0 || index >= Count())
        return;
    TItem &item = FItems[index];
    // Only the first result counts; replacing a picture later must not push FFinished past the
    // number of items.
    if (item.State == TThumbnailState::Pending)
        ++FFinished;
    const bool tooLarge = picture.width() > FThumbWidth || picture.height() > FThumbHeight;
    item.Picture = tooLarge ? picture.scaled(FThumbWidth, FThumbHeight, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation)
                            : picture;
    item.State = picture.isNull() ? TThumbnailState::Failed : TThumbnailState::Ready;
    viewport()->update(ThumbnailRect(index).translated(0, -ViewTop()));
    emit thumbnailReady(index);
}

void TThumbnailView::RemoveItem(int index) {
    if (index < 0 || index >= Count())
        return;
    // Pictures still decoding would land on the wrong items once the indexes move.
    FLoader.reset();
    // The joined workers may have posted results that still wait in the event queue under the old
    // indexes. The new generation makes ThumbnailDecoded ignore them.
    ++FGeneration;
    if (FItems[index].State != TThumbnailState::Pending)
        --FFinished;
    FItems.erase(FItems.begin() + index);
    // Indexes above the removed one move down by one: the selection {1, 3, 5} without item 3
    // becomes {1, 4}.
    std::set<int> moved;
    for (int i : FMultiSelected)
        if (i != index)
            moved.insert(i > index ? i - 1 : i);
    FMultiSelected = std::move(moved);
    // When the current item itself goes, the lowest item still selected takes over, or -1 if there
    // is none.
    if (FSelected == index)
        FSelected = FMultiSelected.empty() ? -1 : *FMultiSelected.begin();
    else if (FSelected > index)
        --FSelected;
    // The old queue is gone and posted results are refused, so each pending item with a file is
    // queued afresh under its new index. Pending items without a file name keep waiting for
    // SetThumbnail.
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].State == TThumbnailState::Pending && !FItems[i].FileName.isEmpty()) {
            StartLoader();
            FLoader->Add(i, FItems[i].FileName);
        }
    UpdateLayout();
    emit selectionChanged();
}

bool TThumbnailView::FillFromFolder(const QString &folder) {
    std::vector<std::string> files;
    std::string path = folder.toStdString();
    // An empty folder name stays empty here instead of turning into "/", the root directory.
    if (!path.empty() && path.back() != '/')
        path += '/';
    if (!ListFolder(path, nullptr, &files, false, true))
        return false;
    for (const auto &name : files)
        AppendFile(QString::fromStdString(path + name));
    return true;
}

void TThumbnailView::Clear() {
    FLoader.reset();
    // Raised and never set back to 0, so that results posted for the old items cannot match the
    // items of the next fill.
    ++FGeneration;
    FItems.clear();
    FMultiSelected.clear();
    FSelected = -1;
    FFinished = 0;
    verticalScrollBar()->setValue(0);
    UpdateLayout();
    emit selectionChanged();
}

// A loader keeps the generation and picture size it was created with. Both are therefore read at
// the first file after a Clear or RemoveItem, and the thumbnail size should be set before files
// are appended.
void TThumbnailView::StartLoader() {
    if (!FLoader)
        FLoader =
            std::make_unique<TThumbnailLoader>(this, FGeneration, QSize(FThumbWidth, FThumbHeight));
}

void TThumbnailView::ThumbnailDecoded(unsigned generation, int index, const QImage &picture) {
    if (generation != FGeneration || index < 0 || index >= Count())
        return;
    TItem &item = FItems[index];
    // SetThumbnail may have filled the item while its file was decoding. That picture stays, and
    // the item is not counted as finished twice.
    if (item.State != TThumbnailState::Pending)
        return;
    item.Picture = picture;
    item.State = picture.isNull() ? TThumbnailState::Failed : TThumbnailState::Ready;
    ++FFinished;
    viewport()->update(ThumbnailRect(index).translated(0, -ViewTop()));
    emit thumbnailReady(index);
}

QString TThumbnailView::FileName(int index) const {
    return index >= 0 && index < Count() ? FItems[index].FileName : QString();
}

QString TThumbnailView::Caption(int index) const {
    return index >= 0 && index < Count() ? FItems[index].Caption : QString();
}

int TThumbnailView::Tag(int index) const {
    return index >= 0 && index < Count() ? FItems[index].Tag : 0;
}

void TThumbnailView::SetTag(int index, int tag) {
    if (index >= 0 && index < Count())
        FItems[index].Tag = tag;
}

bool TThumbnailView::CaptionBold(int index) const {
    return index >= 0 && index < Count() && FItems[index].Bold;
}

void TThumbnailView::SetCaptionBold(int index, bool bold) {
    if (index < 0 || index >= Count() || FItems[index].Bold == bold)
        return;
    FItems[index].Bold = bold;
    viewport()->update(ThumbnailRect(index).translated(0, -ViewTop()));
}

// An index out of range reads as Failed, so a caller waiting for Pending to end does not wait for
// an item that does not exist.
TThumbnailView::TThumbnailState TThumbnailView::ThumbnailState(int index) const {
    return index >= 0 && index < Count() ? FItems[index].State : TThumbnailState::Failed;
}

QImage TThumbnailView::Thumbnail(int index) const {
    return index >= 0 && index < Count() ? FItems[index].Picture : QImage();
}

// An index out of range clears the selection. The selection methods here keep one rule: FSelected
// is either -1 or a member of FMultiSelected.
void TThumbnailView::SetSelectedIndex(int index) {
    FMultiSelected.clear();
    FSelected = index >= 0 && index < Count() ? index : -1;
    if (FSelected >= 0)
        FMultiSelected.insert(FSelected);
    viewport()->update();
    emit selectionChanged();
}

// Ascending order, because the set is sorted.
std::vector<int> TThumbnailView::MultiSelectedIndexes() const {
    return {FMultiSelected.begin(), FMultiSelected.end()};
}

void TThumbnailView::ToggleSelected(int index) {
    if (index < 0 || index >= Count())
        return;
    // erase returns 0 when the item was not selected; that case adds it and makes it current.
    if (FMultiSelected.erase(index) == 0) {
        FMultiSelected.insert(index);
        FSelected = index;
    } else if (FSelected == index) {
        // Deselecting the current item hands its role to the lowest one still selected, which
        // keeps FSelected inside the set.
        FSelected = FMultiSelected.empty() ? -1 : *FMultiSelected.begin();
    }
    viewport()->update();
    emit selectionChanged();
}

void TThumbnailView::SelectRangeTo(int index) {
    if (index < 0 || index >= Count())
        return;
    // The anchor stays current after the call, so repeated Shift clicks stretch the same range
    // from one end: with item 3 current, a click on 6 selects 3..6, and a following click on 1
    // selects 1..3. Without a current item the clicked one is its own anchor.
    const int anchor = FSelected >= 0 ? FSelected : index;
    FMultiSelected.clear();
    for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
        FMultiSelected.insert(i);
    FSelected = anchor;
    viewport()->update();
    emit selectionChanged();
}

// Two lines in a font 15 pixels high need 2 * 15 + 4 = 34 pixels; the text starts 2 pixels below
// the top of that room.
int TThumbnailView::CaptionHeight() const {
    return FShowCaptions ? FCaptionLineCount * fontMetrics().height() + 4 : 0;
}

QSize TThumbnailView::CellSize() const { return {FThumbWidth, FThumbHeight + CaptionHeight()}; }

int TThumbnailView::ColumnCount() const {
    // A fixed grid width wins. Otherwise a viewport of 600 pixels with thumbnails of 120 and a
    // border of 10 gives 600 / 130 = 4 columns. The result is at least 1, since the callers divide
    // by it.
    if (FGridWidth > 0)
        return FGridWidth;
    // A column is a border and a cell; no trailing border is needed: the fitted border was shared
    // out over the view's outer width, which its frame makes wider than the viewport.
    return std::max(1, viewport()->width() / (FThumbWidth + FHorizontalBorder));
}

// Content coordinates, not yet scrolled. With cells of 120 x 100, borders of 10 and 4 columns,
// item 6 is in column 2, row 1, at x = 10 + 2 * 130 = 270 and y = 10 + 1 * 110 = 120. An invalid
// index gives a null rectangle, which EnsureVisible relies on.
QRect TThumbnailView::ThumbnailRect(int index) const {
    if (index < 0 || index >= Count())
        return {};
    const int columns = ColumnCount();
    const QSize cell = CellSize();
    const int column = index % columns, row = index / columns;
    return {FHorizontalBorder + column * (cell.width() + FHorizontalBorder),
            FVerticalBorder + row * (cell.height() + FVerticalBorder), cell.width(), cell.height()};
}

int TThumbnailView::ContentHeight() const {
    if (FItems.empty())
        return 0;
    // Rounded up so that a partly filled last row counts: 9 items in 4 columns give (9 + 3) / 4 =
    // 3 rows.
    const int rows = (Count() + ColumnCount() - 1) / ColumnCount();
    return FVerticalBorder + rows * (CellSize().height() + FVerticalBorder);
}

int TThumbnailView::ImageAt(QPoint viewportPoint) const {
    const QPoint point = viewportPoint + QPoint(0, ViewTop());
    const int columns = ColumnCount();
    const QSize cell = CellSize();
    const int column = (point.x() - FHorizontalBorder) / (cell.width() + FHorizontalBorder);
    const int row = (point.y() - FVerticalBorder) / (cell.height() + FVerticalBorder);
    // Integer division truncates toward zero, so a point slightly left of the first cell also
    // yields column 0, and a column past the last would form an index in the next row. Both are
    // turned away here.
    if (point.x() < FHorizontalBorder || point.y() < FVerticalBorder || column >= columns)
        return -1;
    const int index = row * columns + column;
    // The division counts the border after a cell as part of that cell; the contains test rejects
    // clicks in such a gap.
    return index < Count() && ThumbnailRect(index).contains(point) ? index : -1;
}

int TThumbnailView::ViewTop() const { return verticalScrollBar()->value(); }

void TThumbnailView::SetViewTop(int top) { verticalScrollBar()->setValue(top); }

void TThumbnailView::EnsureVisible(int index) {
    const QRect rect = ThumbnailRect(index);
    if (rect.isNull())
        return;
    const int height = viewport()->height();
    // QRect::bottom() is the last row inside the cell, hence the + 1. A cell from 120 to 219 in a
    // viewport 150 high at position 0 gives 220 > 150, and the view scrolls to 120 + 100 - 150 =
    // 70, just far enough.
    if (rect.bottom() + 1 > ViewTop() + height)
        SetViewTop(rect.top() + rect.height() - height);
    else if (rect.top() < ViewTop())
        SetViewTop(rect.top());
}

void TThumbnailView::UpdateLayout() {
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    // Setting the range also clamps the scroll position, so the view cannot stay scrolled past the
    // end after items were removed.
    bar->setRange(0, std::max(0, ContentHeight() - height));
    bar->setPageStep(std::max(1, height));
    bar->setSingleStep(std::max(1, CellSize().height() / 4));
    PrioritizeVisible();
    viewport()->update();
}

void TThumbnailView::PrioritizeVisible() {
    if (!FLoader || FItems.empty())
        return;
    const int columns = ColumnCount();
    const int rowHeight = CellSize().height() + FVerticalBorder;
    // With rows of 110 pixels, a view top of 250 and a height of 250, the rows are 250 / 110 = 2
    // to 500 / 110 = 4; in 4 columns that makes items 8 to 19. The range may run past the last
    // item, which merely matches no job.
    const int firstRow = ViewTop() / rowHeight;
    const int lastRow = (ViewTop() + viewport()->height()) / rowHeight;
    FLoader->Prioritize(firstRow * columns, (lastRow + 1) * columns - 1);
}

void TThumbnailView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateLayout();
}

// The distances are not needed, because painting reads the scroll position afresh and the whole
// viewport is redrawn. Jobs of newly visible cells move to the front of the queue.
void TThumbnailView::scrollContentsBy(int dx, int dy) {
    (void)dx, (void)dy;
    PrioritizeVisible();
    viewport()->update();
}

// The cell is expected in viewport coordinates, already shifted by the scroll position.
void TThumbnailView::PaintCell(QPainter &painter, int index, const QRect &cell) const {
    const TItem &item = FItems[index];
    const bool selected = IsSelected(index);
    const QRect pictureArea(cell.left() + CellPadding, cell.top() + CellPadding,
                            cell.width() - 2 * CellPadding, FThumbHeight - 2 * CellPadding);
    const QColor selectedFill = palette().color(QPalette::Highlight).lighter(150);
    if (selected)
        painter.fillRect(cell, selectedFill);
    if (item.State == TThumbnailState::Ready) {
        QSize size = item.Picture.size();
        // Bounding the room by the picture's own size prevents enlarging: in a room of 112 x 92 a
        // 50 x 40 picture keeps its size, while 200 x 100 becomes 112 x 56.
        size.scale(pictureArea.size().boundedTo(size), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(pictureArea.center());
        // The rectangles overlap, so their low opacity adds up toward the picture and the
        // outermost ring, covered once, is the faintest. Shifting them by 2 pixels makes the
        // shadow fall to the right and below.
        if (FSoftShadow) {
            // Growing, fading rectangles behind the picture read as a blurred shadow.
            for (int i = ShadowDepth; i >= 1; --i)
                painter.fillRect(
                    target.translated(ShadowDepth / 2, ShadowDepth / 2).adjusted(-i, -i, i, i),
                    QColor(0, 0, 0, 18));
        }
        painter.drawImage(target, item.Picture);
    } else {
        // Still decoding: a light cell; not decodable: the same with a cross.
        const QRect box = pictureArea.adjusted(8, 8, -8, -8);
        painter.fillRect(box, QColor(232, 232, 232));
        if (item.State == TThumbnailState::Failed) {
            painter.setPen(QPen(QColor(170, 170, 170), 2));
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
        }
    }
    // Drawn over the picture. The inset of 1 keeps the 2-pixel pen inside the cell, so that
    // repainting the cell's rectangle also removes the whole frame.
    if (selected) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
    }
    if (FShowCaptions) {
        const QRect captionRect = captionPlace(cell);
        // On the selection's pale fill the look's text colour may be white: dark text there.
        painter.setPen(
            selected ? (selectedFill.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white))
                     : palette().color(QPalette::Text));
        // Put back after the text, so that OnDrawItem does not inherit a bold caption font.
        const QFont before = painter.font();
        const QFont font = CaptionFont(index);
        painter.setFont(font);
        // Under the picture from the top of the caption room, however many lines it takes.
        painter.drawText(captionRect.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         CaptionLines(index).join('\n'));
        painter.setFont(before);
    }
    // Called last, so its drawing lies on top. It receives the whole picture room, not the smaller
    // rectangle the picture may fill.
    if (OnDrawItem)
        OnDrawItem(painter, index, pictureArea);
}

// The result is in the coordinates of the given cell: painting and CaptionRect pass viewport
// positions, while CaptionLines passes a cell at the origin because it needs only the width.
QRect TThumbnailView::captionPlace(const QRect &cell) const {
    return {cell.left() + 2, cell.top() + FThumbHeight, cell.width() - 4, CaptionHeight()};
}

QRect TThumbnailView::CaptionRect(int index) const {
    return captionPlace(ThumbnailRect(index).translated(0, -ViewTop()));
}

QFont TThumbnailView::CaptionFont(int index) const {
    QFont font = this->font();
    if (index >= 0 && index < Count())
        font.setBold(FItems[size_t(index)].Bold);
    return font;
}

// Greedy wrap between words; empty when a word or the line count does not fit the room.
static QStringList wrapBetweenWords(const QString &caption, const QFontMetrics &metrics, int room,
                                    int lineCount) {
    // With letters of equal width, a room of 10 and two lines, "red fire over lake" wraps to "red
    // fire" and "over lake". "red fire over the lake" would need a third line and gives an empty
    // list, which sends CaptionLines on to eliding.
    QStringList lines;
    for (const QString &word : caption.split(' ', Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room)
            return {};
        const QString joined = lines.isEmpty() ? word : lines.back() + ' ' + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= room)
            lines.back() = joined;
        else
            lines.append(word);
        if (lines.size() > lineCount)
            return {};
    }
    return lines;
}

QStringList TThumbnailView::CaptionLines(int index) const {
    if (index < 0 || index >= Count())
        return {};
    // Measured in the item's own font, since a bold caption is usually wider and may need to wrap
    // where the normal one fits.
    const QString &caption = FItems[size_t(index)].Caption;
    const QFontMetrics metrics(CaptionFont(index));
    const int room = captionPlace(QRect(QPoint(0, 0), CellSize())).width();
    if (metrics.horizontalAdvance(caption) <= room)
        return {caption};
    if (FCaptionLineCount > 1)
        if (QStringList lines = wrapBetweenWords(caption, metrics, room, FCaptionLineCount);
            !lines.isEmpty())
            return lines;
    // The end of a name tells it apart (a file's number and extension): cut at the left.
    return {metrics.elidedText(caption, Qt::ElideLeft, room)};
}

void TThumbnailView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    if (FItems.empty()) {
        if (!FEmptyText.isEmpty()) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(viewport()->rect(), Qt::AlignCenter, FEmptyText);
        }
        return;
    }
    // Moved into content coordinates, where ThumbnailRect places the cells.
    const QRect dirty = event->rect().translated(0, ViewTop());
    for (int i = 0; i < Count(); ++i) {
        const QRect cell = ThumbnailRect(i);
        // Cell tops never decrease with the index, so no later cell can reach the dirty area.
        if (cell.top() > dirty.bottom())
            break;
        if (cell.intersects(dirty))
            PaintCell(painter, i, cell.translated(0, -ViewTop()));
    }
}

void TThumbnailView::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int hit = ImageAt(point);
    // Ctrl and Shift clicks change the selection here, before ThumbnailViewMouseDown, which leaves
    // the selection alone for a hit with either key held. Otherwise an item just deselected with
    // Ctrl would be selected again.
    if (hit >= 0 && (modifiers & Qt::ControlModifier))
        ToggleSelected(hit);
    else if (hit >= 0 && (modifiers & Qt::ShiftModifier))
        SelectRangeTo(hit);
    int index = -1;
    QPoint offset;
    bool canDrag = false;
    // The signal is also emitted for a press on empty space, then with index -1 and canDrag false.
    if (ThumbnailViewMouseDown(this, NoDrag, modifiers, false, index, offset, canDrag, point.y(),
                               point.x()))
        emit thumbnailPressed(index, offset, canDrag);
}

void TThumbnailView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = ImageAt(event->position().toPoint());
    if (index >= 0)
        emit thumbnailDoubleClicked(index);
}

void FitThumbnailGrid(TThumbnailView *View, int Margin) {
    if (!View)
        return;
    // The scroll bar is always shown, so its width is handed to the fitting along with the view's
    // outer width.
    const int scrollBar = View->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const TThumbnailGrid grid =
        FitThumbnailGrid(View->width(), scrollBar, View->ThumbnailWidth(), Margin);
    View->SetHorizontalBorder(grid.HorizontalBorder);
    // A positive column count fixes the grid: ColumnCount then no longer follows the viewport, and
    // resizeEvent does not fit the border again. Call this function again when the width changes.
    View->SetGridWidth(grid.Columns);
}

bool ThumbnailViewMouseDown(TThumbnailView *View, bool NoDrag, Qt::KeyboardModifiers Shift,
                            bool DoubleClick, int &Index, QPoint &Offset, bool &CanDrag, int Y,
                            int X) {
    // CanDrag is set on every path, but Index and Offset keep the caller's values when the
    // function returns false.
    CanDrag = false;
    if (!View || DoubleClick)
        return false;
    Index = View->ImageAt({X, Y});
    // Empty space clears the selection, whatever keys are held, and still counts as handled;
    // Offset is left unchanged.
    if (Index < 0) {
        View->DeselectAll();
        return true;
    }
    // The grab offset is taken before EnsureVisible, which may scroll and so move the cell away
    // from the pointer.
    const QRect rect = View->ThumbnailRect(Index).translated(0, -View->ViewTop());
    Offset = QPoint(X, Y) - rect.topLeft();
    View->EnsureVisible(Index);
    const bool extending = Shift & (Qt::ControlModifier | Qt::ShiftModifier);
    // A plain press on an item that is already selected keeps the whole multiple selection, so
    // several items can stay selected when a drag begins.
    if (!View->IsSelected(Index) && !extending)
        View->SetSelectedIndex(Index);
    // A tag of 1 marks an item that must not be dragged; NoDrag forbids it for the whole view.
    CanDrag = View->Tag(Index) != 1 && !NoDrag;
    return true;
}
