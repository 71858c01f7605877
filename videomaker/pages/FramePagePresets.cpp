/*
 * Lets the user choose an output device: groups on the left, a grid of three devices per row on
 * the right, and a search field whose results fill group 0. LoadDataBase must come first, then
 * SelectCategory and, to return to the earlier choice, SelectLastPresets. The mouse works through
 * event filters: resting on a group shows it after a delay, hovering selects a cell, and a release
 * copies the device into the category's entry of FLast and saves it. Category, SelectGroupIndex,
 * LastGroup and LastDevice are shared by the handlers and the two painting delegates.
 */
#include "videomaker/pages/FramePagePresets.h"

#include "videomaker/pages/VideoMakerHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Device numbers and cells convert through this value: device 7 sits at row 7 / 3 = 2, column 7 %
// 3 = 1.
constexpr int kColumns = 3;
constexpr int kMinimumCellWidth = 150;
constexpr int kGroupsListWidth = 214;
// This array and the two below are indexed by category, 0 to 2, so their entries must keep the
// same order.
const char *const kLastFiles[3] = {"LastFormat.dat", "LastDevice.dat", "LastSite.dat"};
const char *const kFindHints[3] = {"Введите название формата...", "Введите модель телефона...",
                                   "Введите название сайта..."};
const char *const kEmptySearch[3] = {"(Для поиска введите в нижнем поле формат видео)",
                                     "(Для поиска введите в нижнем поле название телефона)",
                                     "(Для поиска введите в нижнем поле название сайта)"};

QIcon IconOf(const TBitmap32 &Bitmap) {
    return Bitmap.Empty() ? QIcon() : QIcon(QPixmap::fromImage(Bitmap.ToQImage()));
}

// Judges by the widget's base colour. The constructor sets the device table to white, so it counts
// as light until another palette is applied.
bool IsDark(const QWidget *Widget) {
    return Widget->palette().color(QPalette::Base).lightness() < 128;
}

// A device cell: the icon above, the name word-wrapped in the lower 2.5 lines; the selected cell
// and the last chosen one in their gradients, the last chosen one framed.
class TDeviceCellDelegate : public QStyledItemDelegate {
public:
    // The page is the parent and owns the delegate, because setItemDelegate does not take
    // ownership.
    TDeviceCellDelegate(TFramePagePresets &Page) : QStyledItemDelegate(&Page), FPage(Page) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override {
        const QWidget *grid = Option.widget;
        const bool dark = grid && IsDark(grid);
        const QString name = Index.data(Qt::DisplayRole).toString();
        // The last row may end in cells without a device; their empty name keeps them from being
        // painted as selected.
        const bool selected = (Option.state & QStyle::State_Selected) && !name.isEmpty();
        const bool last = FPage.IsLastCell(Index.row(), Index.column());
        const QRect r = Option.rect;
        QColor text = Option.palette.color(QPalette::Text);
        Painter->save();
        Painter->fillRect(r, Option.palette.color(QPalette::Base));
        // Besides filling the cell it switches the text to black, since the gradients are light in
        // both looks.
        auto gradient = [&](QColor Top, QColor Bottom) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, Top);
            g.setColorAt(1, Bottom);
            Painter->fillRect(r, g);
            text = Qt::black;
        };
        // Selection wins over the last choice in the fill, but the frame below is still drawn, so
        // the last chosen cell stays recognisable under the mouse.
        if (selected)
            dark ? gradient({255, 232, 144}, {245, 160, 80})
                 : gradient({154, 234, 253}, {72, 157, 242});
        else if (last)
            dark ? gradient({255, 255, 214}, {255, 220, 140})
                 : gradient({214, 255, 255}, {140, 220, 255});
        if (last) {
            Painter->setPen(dark ? QColor(0, 101, 202) : QColor(202, 101, 0));
            // A one-pixel pen draws along the right and bottom edge just outside the given size.
            // Taking one off keeps the frame inside the cell: 150 x 124 becomes 149 x 123 and
            // covers exactly the cell's pixels.
            Painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
        QFont font = Option.font;
        font.setPixelSize(13);
        Painter->setFont(font);
        // With a font height of 15 this gives int(37.5) = 37 pixels, which leaves 124 - 37 = 87
        // for the icon in a default row.
        const int textH = int(QFontMetrics(font).height() * 2.5);
        const QRect iconArea(r.left(), r.top(), r.width(), std::max(0, r.height() - textH));
        const QIcon icon = Index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            // The icon size is limited by both the list's icon size and the free area: 90 x 90 in
            // an area 87 high asks for at most 90 x 87. The result is then centred.
            const QSize size = icon.actualSize(Option.decorationSize.boundedTo(iconArea.size()));
            icon.paint(
                Painter,
                QRect(iconArea.center() - QPoint(size.width() / 2, size.height() / 2), size));
        }
        Painter->setPen(text);
        const QRect textArea(r.left() + 2, r.bottom() - textH, r.width() - 4, textH - 2);
        Painter->drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
        Painter->restore();
    }

private:
    TFramePagePresets &FPage;
};

// A group of the list: its icon and name on one line, the selected one in the cell gradient, and
// a line under the items that close a block of the list.
class TGroupItemDelegate : public QStyledItemDelegate {
public:
    TGroupItemDelegate(TFramePagePresets &Page) : QStyledItemDelegate(&Page), FPage(Page) {}

    // Tells which rows get a separating line, by category. Some are counted from the end, so they
    // move with the number of groups: in category 0 with 10 rows these are rows 0, 1 and 6.
    bool ClosesBlock(int Row) const {
        const int count = FPage.GroupsList->count();
        switch (FPage.Category) {
        case 0:
            return Row == 0 || Row == 1 || Row == count - 4;
        case 1:
            return Row == 0 || Row == 3 || Row == count - 2;
        case 2:
            return Row == 0 || Row == count - 2;
        default:
            return Row == 0;
        }
    }
    // A row that closes a block is 4 pixels higher; paint takes the same 4 off again, so the item
    // itself stays 25 high and the line gets the rest. Both numbers must change together.
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
        return {Option.rect.width(), ClosesBlock(Index.row()) ? 29 : 25};
    }
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override {
        const QWidget *list = Option.widget;
        const bool dark = list && IsDark(list);
        const bool block = ClosesBlock(Index.row());
        const QRect r = Option.rect,
                    item(r.left(), r.top(), r.width(), block ? r.height() - 4 : r.height());
        QColor text = Option.palette.color(QPalette::Text);
        Painter->save();
        Painter->fillRect(r, Option.palette.color(QPalette::Base));
        if (Option.state & QStyle::State_Selected) {
            QLinearGradient g(item.topLeft(), item.bottomLeft());
            g.setColorAt(0, dark ? QColor(255, 232, 144) : QColor(154, 234, 253));
            g.setColorAt(1, dark ? QColor(245, 160, 80) : QColor(72, 157, 242));
            Painter->fillRect(item, g);
            text = Qt::black;
        }
        const QIcon icon = Index.data(Qt::DecorationRole).value<QIcon>();
        int x = item.left() + 2;
        if (!icon.isNull()) {
            // Centres the 16-pixel icon vertically. The text then starts at 2 + 16 + 4 = 22
            // pixels, or at 2 without an icon; FitGroupsListWidth counts on the same numbers.
            icon.paint(Painter, QRect(x, item.center().y() - 8, 16, 16));
            x += 16 + 4;
        }
        QFont font = Option.font;
        font.setPointSize(9);
        Painter->setFont(font);
        Painter->setPen(text);
        const QRect textRect(x, item.top(), item.right() - x, item.height());
        Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(Index.data().toString(), Qt::ElideRight,
                                                        textRect.width()));
        if (block) {
            // The line fades in from the background to grey from left to right. In a 29-pixel row
            // it takes pixels 26 and 27, below the item, which ends at 24.
            QLinearGradient line(QPointF(r.left() + 16, 0), QPointF(r.right(), 0));
            line.setColorAt(0, Option.palette.color(QPalette::Base));
            line.setColorAt(1, QColor(192, 192, 192));
            Painter->fillRect(QRect(r.left() + 16, r.bottom() - 2, r.width() - 16, 2), line);
        }
        Painter->restore();
    }

private:
    TFramePagePresets &FPage;
};

} // namespace

TFramePagePresets::TFramePagePresets(TVideoMakerHost &Host, QWidget *Parent)
    : QWidget(Parent), FHost(Host), DatabasePresets(std::make_unique<TDatabasePresets>()) {
    // The three entries exist from the start, so CategoryPresets gives a valid pointer for
    // categories 0 to 2 even before the database is loaded.
    for (auto &last : FLast)
        last = std::make_unique<TDevicePresets>();
    GroupsList = new QListWidget(this);
    GroupsList->setObjectName("GroupsList");
    GroupsList->setFixedWidth(kGroupsListWidth);
    GroupsList->setIconSize(QSize(16, 16));
    DevicesList = new QTableWidget(0, kColumns, this);
    DevicesList->setObjectName("DevicesList");
    DevicesList->horizontalHeader()->hide();
    DevicesList->verticalHeader()->hide();
    DevicesList->verticalHeader()->setDefaultSectionSize(124);
    DevicesList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells wide enough for a device's name on two lines and its longest word.
    DevicesList->setMinimumWidth(kColumns * kMinimumCellWidth + 2 * DevicesList->frameWidth());
    DevicesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DevicesList->setSelectionMode(QAbstractItemView::SingleSelection);
    DevicesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // White by its palette, which the dark look replaces (a sheet of its own would win).
    QPalette white = DevicesList->palette();
    white.setColor(QPalette::Base, Qt::white);
    DevicesList->setPalette(white);
    // A child of the table, so it lies over the empty grid; SelectGroup sets its text, visibility
    // and size.
    LabelNoPresets = new QLabel(DevicesList);
    LabelNoPresets->setAlignment(Qt::AlignCenter);
    LabelNoPresets->setStyleSheet("color: grey;");
    FindEdit = new QLineEdit(this);
    FindEdit->setPlaceholderText(QString::fromUtf8(kFindHints[0]));

    auto *right = new QVBoxLayout;
    right->addWidget(DevicesList, 1);
    right->addWidget(FindEdit);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupsList);
    layout->addLayout(right, 1);

    DevicesList->setItemDelegate(new TDeviceCellDelegate(*this));
    GroupsList->setItemDelegate(new TGroupItemDelegate(*this));
    DevicesList->setIconSize(QSize(90, 90));
    DevicesList->setShowGrid(false);
    // In this mode one step of the scroll bar is one row, which the wheel handling in DevicesEvent
    // depends on.
    DevicesList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    DevicesList->setAutoScroll(false); // the cell under the mouse is selected where it is
    DevicesList->viewport()->setMouseTracking(true);
    GroupsList->viewport()->setMouseTracking(true);
    // Mouse events of an item view arrive at its viewport, so the filters have to sit there and
    // not on the lists themselves.
    GroupsList->viewport()->installEventFilter(this);
    DevicesList->viewport()->installEventFilter(this);
    UpdateDevicesTimer.setInterval(500);
    UpdateDevicesTimer.setSingleShot(true);
    // Shows the group the mouse came to rest on. GroupsEvent has already moved the highlight, so
    // the current row is the one to show.
    connect(&UpdateDevicesTimer, &QTimer::timeout, this, [this] {
        SelectGroup(GroupsList->currentRow());
        GroupsList->setFocus();
    });
    connect(GroupsList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The click shows the group at once, so the delayed change must not follow it.
        UpdateDevicesTimer.stop();
        SelectGroup(GroupsList->row(item));
        GroupsList->setFocus();
    });
    // Serves activation from the keyboard; mouse presses and releases are consumed by the event
    // filter and reach CellChosen from there.
    connect(DevicesList, &QTableWidget::cellActivated, this, &TFramePagePresets::CellChosen);
    connect(FindEdit, &QLineEdit::textChanged, this, &TFramePagePresets::FindChanged);
}

// The destructor's body runs before the members are destroyed, so the database and the copies can
// still be used for saving.
TFramePagePresets::~TFramePagePresets() { SaveLastPresets(); }

// Both paths are joined to names without adding a separator, so they must end in a slash. The last
// choices are read only if category 0 has groups.
void TFramePagePresets::LoadDataBase(const std::string &ProgramPresets,
                                     const std::string &AppDataFolder) {
    FProgramPresets = ProgramPresets;
    DatabaseFolder = AppDataFolder + "Presets/";
    std::error_code ec;
    fs::create_directories(DatabaseFolder, ec);
    DatabasePresets->LoadFromPath(ProgramPresets, DatabaseFolder);
    if (DatabasePresets->CountGroups(0) > 0)
        LoadLastPresets();
}

// A category outside 0 to 2 gives null, which callers use to refuse a choice.
TDevicePresets *TFramePagePresets::CategoryPresets(int CategoryIndex) const {
    return CategoryIndex >= 0 && CategoryIndex < 3 ? FLast[CategoryIndex].get() : nullptr;
}

void TFramePagePresets::LoadLastPresets() {
    const std::string folder = DatabaseFolder + "LastQlv/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int c = 0; c < 3; ++c) {
        FLast[c]->ClearPresets();
        // The default device goes in first, so a category with no saved file still has something
        // chosen.
        if (TSectionGroups *s = DatabasePresets->GetSection(c))
            FLast[c]->CopyFrom(s->GetDefaultDevice());
        if (!fs::exists(folder + kLastFiles[c], ec))
            continue;
        TDevicePresets read;
        try {
            // Reading goes into a separate object and is copied only when complete, so an
            // exception halfway cannot leave a mixture in FLast.
            read.LoadFromFile(folder + kLastFiles[c], DatabasePresets->GetSection(c));
            FLast[c]->CopyFrom(&read);
        } catch (const std::exception &) {
            // a broken file leaves the section's default device
        }
    }
}

// The choice is written whenever it changes, each file through a temporary and a rename.
void TFramePagePresets::SaveLastPresets() const {
    // If LoadDataBase was never called the folder is empty, and the path would become "LastQlv/"
    // in the working directory. This guard matters because the destructor saves too.
    if (DatabasePresets->CountGroups(0) == 0 || DatabaseFolder.empty())
        return;
    const std::string folder = DatabaseFolder + "LastQlv/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int c = 0; c < 3; ++c)
        try {
            // An entry without presets is not written, so it cannot replace an earlier file. The
            // try block is inside the loop, so a failure in one category does not stop the others.
            if (FLast[c]->CountPresets() > 0)
                FLast[c]->SaveToFile(folder + kLastFiles[c]);
        } catch (const std::exception &) {
            // the previous file stays
        }
}

void TFramePagePresets::SelectCategory(int CategoryIndex) {
    Category = CategoryIndex;
    if (Category >= 0 && Category < 3)
        FindEdit->setPlaceholderText(QString::fromUtf8(kFindHints[Category]));
    // No group counts as shown while the list is rebuilt; ShownGroup returns null until
    // SelectGroup sets a new index.
    SelectGroupIndex = -1;
    GroupsList->clear();
    // One more than the database counts, because row 0 is the group of search results: 7 groups
    // give rows 0 to 7, and a row number can be passed to GetGroup as it is.
    const int count = DatabasePresets->CountGroups(Category) + 1;
    for (int i = 0; i < count; ++i) {
        const TGroupDevices *g = DatabasePresets->GetGroup(Category, i);
        GroupsList->addItem(
            new QListWidgetItem(IconOf(g->IconImage), QString::fromStdString(g->Name)));
    }
    FitGroupsListWidth();
    // Opens on row 1 in category 2 and on row 3 in the others, but never past the end: with two
    // rows in the list it is row 1.
    const int item = std::min(Category == 2 ? 1 : 3, GroupsList->count() - 1);
    SelectGroup(item);
}

// Uses the 9-point font of the item painter, since the list's own font would measure differently.
// The list never gets narrower than 214 pixels.
void TFramePagePresets::FitGroupsListWidth() {
    // The names as the item painter draws them: none may lose its end (a resolution, mostly).
    QFont font = GroupsList->font();
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int i = 0; i < GroupsList->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(GroupsList->item(i)->text()));
    // Adds the painter's 22 pixels before the text, both frames, 8 spare pixels and a scroll bar.
    // With a frame of 1 and a bar of 16 that is 22 + 2 + 8 + 16 = 48, so a name 200 wide needs
    // 248.
    const int chrome = 2 + 16 + 4 + 2 * GroupsList->frameWidth() + 8 +
                       GroupsList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    GroupsList->setFixedWidth(std::max(kGroupsListWidth, widest + chrome));
}

// Returns null for an index outside the list, so callers test the result instead of the index.
TGroupDevices *TFramePagePresets::ShownGroup() const {
    return SelectGroupIndex >= 0 && SelectGroupIndex < GroupsList->count()
               ? DatabasePresets->GetGroup(Category, SelectGroupIndex)
               : nullptr;
}

// Shows a group in the grid and makes its row current. The index is stored first because
// ShownGroup, and through it IsLastCell during painting, reads it. An index of -1 gives an empty
// grid.
void TFramePagePresets::SelectGroup(int Index) {
    SelectGroupIndex = Index;
    DevicesList->scrollToTop();
    const TGroupDevices *group = ShownGroup();
    const int names = group ? group->CountDevices() : 0;
    DevicesList->clearContents();
    // Rounds up to whole rows: 7 devices give (7 + 2) / 3 = 3 rows. The two cells left over get no
    // item, which is how HoverCell knows them as blank.
    DevicesList->setRowCount((names + kColumns - 1) / kColumns);
    for (int i = 0; i < names; ++i) {
        const TDevicePresets *d = group->GetDevice(i);
        auto *item =
            new QTableWidgetItem(IconOf(d->IconImage), QString::fromStdString(d->FullName));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        DevicesList->setItem(i / kColumns, i % kColumns, item);
    }
    // Clearing the contents does not clear the selection, which would otherwise pass to a cell of
    // the new group.
    DevicesList->clearSelection();
    GroupsList->setCurrentRow(Index);
    QString empty = "Пусто";
    // Row 0 is empty for two reasons, told apart by the search field: with text in it nothing was
    // found, without text the user is told what to type.
    if (Index == 0)
        empty = !FindEdit->text().trimmed().isEmpty() ? "(Не найдено)"
                : Category >= 0 && Category < 3       ? QString::fromUtf8(kEmptySearch[Category])
                                                      : "Пусто";
    LabelNoPresets->setText(empty);
    LabelNoPresets->setVisible(names == 0);
    // The label is in no layout, so its size is matched to the table here.
    LabelNoPresets->setGeometry(DevicesList->rect());
    PaintCells();
}

// The last chosen device's cell is drawn tinted and framed.
void TFramePagePresets::PaintCells() { DevicesList->viewport()->update(); }

// The group and the device name must both match, so a device of the same name in another group is
// not marked. Blank cells have no device and give false.
bool TFramePagePresets::IsLastCell(int Row, int Column) const {
    const TGroupDevices *group = ShownGroup();
    const TDevicePresets *d = group ? group->GetDevice(Row * kColumns + Column) : nullptr;
    return d && d->GroupName() == LastGroup && d->FullName == LastDevice;
}

// Takes the column before the row, the reverse of setCurrentCell. A position outside the grid
// clears both the current cell and the selection, and callers use -1, -1 for that.
void TFramePagePresets::SetDeviceItemIndex(int ACol, int ARow, bool ChangeTopRow) {
    if (ARow >= 0 && ARow < DevicesList->rowCount() && ACol >= 0 && ACol < kColumns) {
        DevicesList->setCurrentCell(ARow, ACol);
        // Hovering passes false: scrolling here would move another cell under the mouse, which
        // would then be selected in turn.
        if (ChangeTopRow)
            DevicesList->scrollToItem(DevicesList->item(ARow, ACol));
    } else {
        DevicesList->setCurrentCell(-1, -1);
        DevicesList->clearSelection();
    }
    DevicesList->viewport()->update();
}

// A handler that returns true consumes the event; false lets the widget process it as usual.
bool TFramePagePresets::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == GroupsList->viewport())
        return GroupsEvent(Event) || QWidget::eventFilter(Watched, Event);
    if (Watched == DevicesList->viewport())
        return DevicesEvent(Event) || QWidget::eventFilter(Watched, Event);
    return QWidget::eventFilter(Watched, Event);
}

// The mouse resting on a group shows it after a while; a click at once.
bool TFramePagePresets::GroupsEvent(QEvent *Event) {
    if (Event->type() != QEvent::MouseMove || GroupsList->count() == 0)
        return false;
    const QPoint at = static_cast<QMouseEvent *>(Event)->position().toPoint();
    QListWidgetItem *item = GroupsList->itemAt(at);
    // Below the last item there is nothing to hit, so the last row is taken.
    const int row = item ? GroupsList->row(item) : GroupsList->count() - 1;
    if (row != GroupsList->currentRow()) {
        // The blocker keeps the list from signalling a highlight that may be brief. The timer
        // restarts only when the row changes: crossing rows 2 and 3 to rest on 4 loads row 4
        // alone, 500 ms after reaching it.
        const QSignalBlocker block(GroupsList);
        GroupsList->setCurrentRow(row);
        UpdateDevicesTimer.start();
    }
    return false;
}

// A valid index is not enough, because the spare cells of the last row have one too; without an
// item they clear the selection.
void TFramePagePresets::HoverCell(QPoint At) {
    const QModelIndex index = DevicesList->indexAt(At);
    if (index.isValid() && DevicesList->item(index.row(), index.column()))
        SetDeviceItemIndex(index.column(), index.row(), false);
    else
        SetDeviceItemIndex(-1, -1, false);
}

// The cell under the mouse is the selected one; a press never moves it, the release over a
// device chooses it, and the wheel moves one row.
bool TFramePagePresets::DevicesEvent(QEvent *Event) {
    switch (Event->type()) {
    case QEvent::MouseMove: {
        // On the way to the grid the mouse may cross other groups. The pending change is dropped
        // and the highlight returns to the shown group, so the grid does not change just as the
        // user reaches it.
        UpdateDevicesTimer.stop();
        if (GroupsList->currentRow() != SelectGroupIndex) {
            const QSignalBlocker block(GroupsList);
            GroupsList->setCurrentRow(SelectGroupIndex);
        }
        HoverCell(static_cast<QMouseEvent *>(Event)->position().toPoint());
        return false;
    }
    // With the mouse gone no cell is under it, so none stays selected; the frame of the last
    // choice remains.
    case QEvent::Leave:
        SetDeviceItemIndex(-1, -1, false);
        return false;
    case QEvent::Enter:
        // The grid takes the focus for the keyboard, but not from someone typing a search.
        if (!FindEdit->hasFocus())
            DevicesList->setFocus();
        return false;
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonRelease: {
        const QModelIndex index =
            DevicesList->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
        // The press was consumed above, so the choice is made from the position of the release,
        // wherever the press happened.
        if (index.isValid() && GroupsList->currentRow() >= 0)
            CellChosen(index.row(), index.column());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const QModelIndex index =
            DevicesList->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
        // The first release of the double click has already chosen the device, so here it only
        // needs confirming.
        if (index.isValid())
            CellDoubleClicked(index.row(), index.column());
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(Event);
        QScrollBar *bar = DevicesList->verticalScrollBar();
        const int rows = DevicesList->rowCount();
        if (wheel->angleDelta().y() < 0 && rows > 0) {
            const int bottom =
                DevicesList->rowViewportPosition(rows - 1) + DevicesList->rowHeight(rows - 1);
            // Scrolls down only while the last row reaches near or past the lower edge. With 4
            // rows of 124 in a viewport 400 high, the bottom is at 496, past 390, so one step
            // follows; then it is at 372 and scrolling stops.
            if (bottom <= 0 || bottom >= DevicesList->viewport()->height() - 10)
                bar->setValue(bar->value() + 1);
        } else if (wheel->angleDelta().y() > 0 && bar->value() > 0) {
            bar->setValue(bar->value() - 1);
        }
        // The rows have moved under a mouse that stands still, so no move event would come; the
        // cell now below it is selected here. Returning true keeps the table from scrolling by its
        // own step as well.
        HoverCell(wheel->position().toPoint());
        return true;
    }
    default:
        return false;
    }
}

// Copies the device into the category's entry, so the choice no longer depends on which group is
// shown. An index without a device, such as a blank cell, changes nothing.
bool TFramePagePresets::SelectDevice(int Index) {
    const TGroupDevices *group = ShownGroup();
    TDevicePresets *device = group ? group->GetDevice(Index) : nullptr;
    TDevicePresets *copy = CategoryPresets(Category);
    if (!device || !copy)
        return false;
    copy->CopyFrom(device);
    // Both names must be set before PaintCells, because IsLastCell compares against them while
    // painting.
    LastGroup = device->GroupName();
    LastDevice = device->FullName;
    DatabasePresets->SetLastDevice(device);
    SaveLastPresets();
    PaintCells();
    return false;
}

// Brings back the stored choice of the current category: its group, then its cell. A copy without
// a parent has no group to look for, so nothing changes.
void TFramePagePresets::SelectLastPresets() {
    const TDevicePresets *copy = CategoryPresets(Category);
    if (!copy || !copy->Parent)
        return;
    LastGroup = copy->GroupName();
    LastDevice = copy->FullName;
    // The result of FindGroup is shifted by one because row 0 of the list holds the search
    // results.
    SelectGroup(DatabasePresets->FindGroup(Category, LastGroup) + 1);
    const TGroupDevices *group = ShownGroup();
    const int at = group ? group->FindDevice(LastDevice) : -1;
    // If the device is no longer in the group, the group stays shown with no cell chosen, and the
    // stored copy is kept.
    if (at < 0)
        return;
    DevicesList->setCurrentCell(at / kColumns, at % kColumns);
    DevicesList->scrollToItem(DevicesList->item(at / kColumns, at % kColumns));
    // Goes through the normal choice, so the copy is refreshed from the database and saved again.
    SelectDevice(at);
}

void TFramePagePresets::CellChosen(int Row, int Column) {
    if (GroupsList->currentRow() >= 0)
        SelectDevice(Row * kColumns + Column);
}

// Tells the host only if the cell holds a device and the category has an entry to take it; a
// double click on a blank cell does nothing.
void TFramePagePresets::CellDoubleClicked(int Row, int Column) {
    const TGroupDevices *group = ShownGroup();
    if (group && group->GetDevice(Row * kColumns + Column) && CategoryPresets(Category))
        FHost.DeviceConfirmed();
}

// Emptying the field leaves the grid as it is. Otherwise the search fills group 0 first, and
// SelectGroup(0) then shows the result, or the "not found" text.
void TFramePagePresets::FindChanged(const QString &Text) {
    if (Text.trimmed().isEmpty())
        return;
    DatabasePresets->FindDevices(Text.toStdString(), Category);
    SelectGroup(0);
}

// Index 0 is the search group, so index 2 is the second real group, which is why at least 2 groups
// are required. The result is its device 5, or null without the group.
TDevicePresets *TFramePagePresets::GetAVIPresets() const {
    const TGroupDevices *group = DatabasePresets->GetGroup(0, 2);
    return group && DatabasePresets->CountGroups(0) >= 2 ? group->GetDevice(5) : nullptr;
}

// Builds a device that is not taken from the database. The page owns it and makes a new one on
// each call, so a pointer from an earlier call is no longer valid after the next.
TDevicePresets *TFramePagePresets::GetHDPresets() {
    LastHDPresets = std::make_unique<TDevicePresets>(DatabasePresets->GetGroup(0, 0));
    LastHDPresets->FullName = "HD";
    LastHDPresets->ShortName = "HD";
    // The path starts from the folder given to LoadDataBase, so that call has to come first. The
    // icon is loaded only after the file name is set.
    LastHDPresets->IconFile = FProgramPresets + "../Resources/MP4HD.png";
    LastHDPresets->LoadIcon();
    // The two arrays are read in parallel: pass 0 makes 1280x720 at 4000000 and marks it as the
    // default, pass 1 makes 1920x1080 at 8000000.
    const char *sizes[2] = {"1280x720", "1920x1080"};
    const int bitrates[2] = {4000000, 8000000};
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<TPreset>();
        p->OO = TOutputOptions();
        p->OO.FileExt = "mp4";
        p->OO.VideoCodec = "libx264";
        // HD video promises the best quality: H.264's High profile, which every HD player
        // plays, not the phones' Baseline.
        p->OO.VideoPreset = "libx264-default";
        p->OO.FrameRate = "30";
        p->OO.FrameSize = sizes[i];
        p->OO.FrameAspectRatio = "16:9";
        p->OO.VideoBitrate = bitrates[i];
        p->OO.AudioCodec = "libfaac";
        p->OO.AudioChannels = 2;
        p->OO.AudioSampleRate = 48000;
        p->OO.AudioBitrate = 256000;
        p->Default = i == 0;
        LastHDPresets->AddPreset(std::move(p));
    }
    return LastHDPresets.get();
}
