#pragma once
// The one thumbnail view of the program (browsers, galleries, pickers): a vertically scrolled
// grid of picture cells with optional captions cut at the left, a soft shadow, a tag per item,
// multi-selection and a text shown while it is empty. Picture files are decoded on background
// threads at the cell size, so filling the view never waits for a decoder; cells fill in as
// their pictures arrive, visible cells first.
// The view and its free functions run on the user-interface thread; only the decoding runs on
// the loader's threads, which hand each picture back through the view's event queue and are
// stopped (and joined) when the view is cleared or destroyed.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TThumbnailLoader;

class TThumbnailView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class TThumbnailState { Pending, Ready, Failed };

    explicit TThumbnailView(QWidget *parent = nullptr);
    ~TThumbnailView() override;

    // Cell geometry; setting any of them lays the grid out again.
    int ThumbnailWidth() const { return FThumbWidth; }
    int ThumbnailHeight() const { return FThumbHeight; }
    void SetThumbnailSize(int width, int height);
    int HorizontalBorder() const { return FHorizontalBorder; }
    void SetHorizontalBorder(int value);
    int VerticalBorder() const { return FVerticalBorder; }
    void SetVerticalBorder(int value);
    // Columns of the grid; -1 as many as fit.
    int GridWidth() const { return FGridWidth; }
    void SetGridWidth(int value);
    int ColumnCount() const;

    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool value);
    // Lines of caption room under each picture (1 unless set): a caption too wide for one line
    // wraps between its words into that room.
    int CaptionLineCount() const { return FCaptionLineCount; }
    void SetCaptionLineCount(int value);
    bool SoftShadow() const { return FSoftShadow; }
    void SetSoftShadow(bool value);
    // Shown centred while the view has no items ("(пусто)" in the galleries).
    QString EmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString &text);
    // Presses on thumbnails never offer a drag.
    bool NoDrag = false;

    // Items. A file item's picture is decoded in the background; Caption defaults to the file
    // name. Returns the new index.
    int AppendFile(const QString &fileName, const QString &caption = {}, int tag = 0);
    int AppendImage(const QImage &picture, const QString &caption = {}, int tag = 0);
    // An item whose picture its owner hands over later (SetThumbnail); it stays pending till then.
    int AppendPending(const QString &caption, int tag = 0);
    // Replaces an item's picture; a null picture marks it as failed (drawn crossed out).
    void SetThumbnail(int index, const QImage &picture);
    void RemoveItem(int index);
    // Every picture file of the folder in natural order; false when the folder is missing.
    bool FillFromFolder(const QString &folder);
    // Removes every item and stops the decoding of their pictures.
    void Clear();
    int Count() const { return int(FItems.size()); }
    QString FileName(int index) const;
    QString Caption(int index) const;
    int Tag(int index) const;
    void SetTag(int index, int tag);
    // A bold caption marks an item that is already in use somewhere.
    bool CaptionBold(int index) const;
    void SetCaptionBold(int index, bool bold);
    // Draws over a painted cell (marks on the picture); Picture is the picture area in viewport
    // coordinates.
    std::function<void(QPainter &painter, int index, const QRect &picture)> OnDrawItem;
    TThumbnailState ThumbnailState(int index) const;
    QImage Thumbnail(int index) const;
    // Items whose picture is decoded or failed.
    int FinishedCount() const { return FFinished; }

    // Selection: the selected item (-1 none) and the set of multi-selected ones, which always
    // holds the selected item.
    int SelectedIndex() const { return FSelected; }
    void SetSelectedIndex(int index); // -1 deselects all
    void DeselectAll() { SetSelectedIndex(-1); }
    bool IsSelected(int index) const { return FMultiSelected.contains(index); }
    std::vector<int> MultiSelectedIndexes() const;
    // Ctrl-click: toggles index in the multi-selection.
    void ToggleSelected(int index);
    // Shift-click: the items from the selected one to index.
    void SelectRangeTo(int index);

    // Geometry in content coordinates (the top of the whole grid is 0).
    QRect ThumbnailRect(int index) const;
    int ImageAt(QPoint viewportPoint) const; // -1 when no thumbnail is there
    int ViewTop() const;
    void SetViewTop(int top);
    int ContentHeight() const;
    // Scrolls by the least amount that shows the whole thumbnail.
    void EnsureVisible(int index);
    // Where an item's caption is drawn (view coordinates), in what font (the view's own, bold
    // for an item in use; every caption the same size) and as which lines: whole, wrapped
    // between words where the view has room for more lines, else one line cut at the left.
    QRect CaptionRect(int index) const;
    QFont CaptionFont(int index) const;
    QStringList CaptionLines(int index) const;

signals:
    void selectionChanged();
    // A press handled by ThumbnailViewMouseDown, with what it returned.
    void thumbnailPressed(int index, QPoint offset, bool canDrag);
    void thumbnailDoubleClicked(int index);
    void thumbnailReady(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TThumbnailLoader;
    struct TItem {
        QString FileName, Caption;
        int Tag = 0;
        bool Bold = false;
        TThumbnailState State = TThumbnailState::Pending;
        QImage Picture;
    };
    int CaptionHeight() const;
    QRect captionPlace(const QRect &cell) const;
    QSize CellSize() const;
    void UpdateLayout();
    void PrioritizeVisible();
    void StartLoader();
    void ThumbnailDecoded(unsigned generation, int index, const QImage &picture);
    void PaintCell(QPainter &painter, int index, const QRect &cell) const;

    std::vector<TItem> FItems;
    std::set<int> FMultiSelected;
    int FSelected = -1;
    int FFinished = 0;
    int FThumbWidth = 120, FThumbHeight = 120;
    int FHorizontalBorder = 4, FVerticalBorder = 4;
    int FGridWidth = -1;
    bool FShowCaptions = true;
    int FCaptionLineCount = 1;
    bool FSoftShadow = false;
    QString FEmptyText;
    unsigned FGeneration = 0; // raised by Clear, so late pictures of old items are dropped
    std::unique_ptr<TThumbnailLoader> FLoader;
};

// Spreads the columns of the view over its width: columns = (width - scroll bar - Margin) div
// thumbnail width, the rest shared as border; one column without border when none fits.
// Nothing for a missing view.
void FitThumbnailGrid(TThumbnailView *View, int Margin = 4);

// The shared mouse-down handling of the thumbnail views: selects the thumbnail under (X, Y)
// (unless Ctrl or Shift is held, or it is already among the multi-selected ones), scrolls it
// into view, clears the selection on empty space. Index is the hit thumbnail (-1), Offset the
// press inside it, CanDrag whether a drag may start (a thumbnail whose tag is not 1, NoDrag
// false). False, and nothing done, for a double click.
bool ThumbnailViewMouseDown(TThumbnailView *View, bool NoDrag, Qt::KeyboardModifiers Shift,
                            bool DoubleClick, int &Index, QPoint &Offset, bool &CanDrag, int Y,
                            int X);
