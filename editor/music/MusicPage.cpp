#include "editor/music/MusicPage.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "widgets/skins/PageSelectBar.h"

namespace {

constexpr int kRowHeight = 26;

// Hands every row's painting to the list's owner.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit TOwnerDrawDelegate(TAudioListBox *list) : QStyledItemDelegate(list), FList(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (!FList->OnDrawItem)
            return;
        painter->save();
        FList->OnDrawItem(FList, *painter, index.row(), option.rect,
                          option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {100, kRowHeight};
    }

private:
    TAudioListBox *FList;
};

QImage Canvas() {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

void PaintAudioRow(QPainter &Painter, const QRect &Rect, bool Selected, const QWidget &List,
                   QColor ListColor) {
    if (!Selected) {
        Painter.fillRect(Rect, ListColor);
        Painter.setPen(List.palette().color(QPalette::Text));
        return;
    }
    QLinearGradient gradient(Rect.topLeft(), Rect.bottomLeft());
    const bool white = ListColor == QColor(Qt::white);
    gradient.setColorAt(0, white ? QColor(154, 234, 253) : QColor(255, 232, 144));
    gradient.setColorAt(1, white ? QColor(72, 157, 242) : QColor(245, 160, 80));
    Painter.fillRect(Rect, gradient);
    Painter.setPen(Qt::black);
}

QImage DrawPlayPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 60));
    p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(14, 8), QPointF(3, 14)}));
    return picture;
}

QImage DrawStopPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.fillRect(QRect(3, 3, 10, 10), QColor(200, 40, 40));
    return picture;
}

QImage DrawCutPicture() {
    QImage picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
    p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    p.drawLine(QPointF(5.5, 10), QPointF(12, 1));
    p.drawLine(QPointF(10.5, 10), QPointF(4, 1));
    return picture;
}

TAudioListBox::TAudioListBox(QWidget *parent) : QListWidget(parent) {
    setItemDelegate(new TOwnerDrawDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColor(Qt::white);
}

void TAudioListBox::SetItemIndex(int Index) {
    if (Index < 0 || Index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(Index);
}

int TAudioListBox::ItemAt(QPoint At) const {
    const QListWidgetItem *item = itemAt(At);
    return item ? row(item) : -1;
}

void TAudioListBox::SetColor(QColor Color) {
    FColor = Color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Color);
    setPalette(palette);
    viewport()->update();
}

void TAudioListBox::mouseReleaseEvent(QMouseEvent *event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnClickItem)
        OnClickItem(this, event->position().toPoint());
}

void TAudioListBox::mouseMoveEvent(QMouseEvent *event) {
    QListWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const bool zone = ItemAt(at) >= 0 &&
                      (at.x() < 35 || (HandCursorAtRight && at.x() > viewport()->width() - 84));
    viewport()->setCursor(zone ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

TMusicPage::TMusicPage(QWidget *parent) : QWidget(parent) {
    ImgPlay = DrawPlayPicture();
    ImgStop = DrawStopPicture();
    ImgCut = DrawCutPicture();

    LabelMusicPage = new QLabel(QStringLiteral("Музыка"), this);
    LabelRecordsPage = new QLabel(QStringLiteral("Комментарии"), this);
    auto *tabs = new QHBoxLayout;
    tabs->addWidget(LabelMusicPage, 1);
    tabs->addWidget(LabelRecordsPage, 1);
    tabs->addStretch();

    auto *stack = new QStackedWidget(this);
    stack->setObjectName("MusicPageStack");
    stack->addWidget(BuildLane(true));
    stack->addWidget(BuildLane(false));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabs);
    layout->addSpacing(TPageSelectBar::BarHeight); // room for the selection bar
    layout->addWidget(stack, 1);
    auto underShownHeader = [this] {
        const QRect label = (FRecordsShown ? LabelRecordsPage : LabelMusicPage)->geometry();
        return QRect(label.left() - 1, label.bottom() + 1, label.width() + 3,
                     TPageSelectBar::BarHeight);
    };
    ImageSelectPageAudio = new TPageSelectBar("ImageSelectPageAudio", this, underShownHeader,
                                              {LabelMusicPage, LabelRecordsPage});

    PopupTracksMenu = new QMenu(this);
    ItemAddMusic = PopupTracksMenu->addAction(QStringLiteral("Добавить музыку..."));
    ItemMusicCollection2 = PopupTracksMenu->addAction(QStringLiteral("Коллекция музыки..."));
    ItemAddRecord2 = PopupTracksMenu->addAction(QStringLiteral("Записать комментарий..."));
    ItemAddRecordFromFile2 = PopupTracksMenu->addAction(QStringLiteral("Добавить из файла..."));
    PopupTracksMenu->addSeparator();
    ItemCutAudio = PopupTracksMenu->addAction(QStringLiteral("Обрезать"));
    ItemCopyAudio = PopupTracksMenu->addAction(QStringLiteral("Копировать"));
    ItemReplaceAudio = PopupTracksMenu->addAction(QStringLiteral("Заменить..."));
    ItemMoveAudio1 = PopupTracksMenu->addAction(QStringLiteral("Переместить вверх"));
    ItemMoveAudio2 = PopupTracksMenu->addAction(QStringLiteral("Переместить вниз"));
    ItemMoveAudioBegin = PopupTracksMenu->addAction(QStringLiteral("Переместить в начало"));
    ItemMoveAudioEnd = PopupTracksMenu->addAction(QStringLiteral("Переместить в конец"));
    // The keys are shown; the slide items of the window own them.
    ItemMoveAudioBegin->setShortcut(QKeySequence(QStringLiteral("Ctrl+Home")));
    ItemMoveAudioEnd->setShortcut(QKeySequence(QStringLiteral("Ctrl+End")));
    for (QAction *item : {ItemMoveAudioBegin, ItemMoveAudioEnd})
        item->setShortcutContext(Qt::WidgetShortcut);
    ItemDeleteAudio = PopupTracksMenu->addAction(QStringLiteral("Удалить"));
    ItemClearAudio = PopupTracksMenu->addAction(QStringLiteral("Очистить всю музыку"));

    MusicVolumeMenu = new QMenu(this);
    auto volumeItem = [&](const char *text) {
        QAction *item = MusicVolumeMenu->addAction(QString::fromUtf8(text));
        item->setCheckable(true);
        return item;
    };
    ItemMusicVolumeMax1 = volumeItem("Громкость музыки: максимальная");
    ItemMusicVolumeMidle1 = volumeItem("Громкость музыки: средняя");
    ItemMusicVolumeMin1 = volumeItem("Громкость музыки: минимальная");
    ItemMusicVolumeMax2 = volumeItem("Максимальная");
    ItemMusicVolumeMidle2 = volumeItem("Средняя");
    ItemMusicVolumeMin2 = volumeItem("Минимальная");
}

QWidget *TMusicPage::BuildLane(bool IsMusic) {
    auto *lane = new QWidget(this);
    auto *panel = new QWidget(lane);
    auto *list = new TAudioListBox(panel);
    auto *big = new QPushButton(IsMusic ? QStringLiteral("Добавить музыку")
                                        : QStringLiteral("Записать комментарий"),
                                panel);
    auto *move = new QWidget(panel);
    auto *up = new QPushButton(QStringLiteral("▲"), move);
    auto *down = new QPushButton(QStringLiteral("▼"), move);
    auto *moveLayout = new QVBoxLayout(move);
    moveLayout->setContentsMargins(0, 0, 0, 0);
    moveLayout->addWidget(up);
    moveLayout->addWidget(down);
    moveLayout->addStretch();
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(list, 1);
    listColumn->addWidget(big);
    panelLayout->addLayout(listColumn, 1);
    panelLayout->addWidget(move);

    auto *del = new QPushButton(QStringLiteral("Удалить"), lane);
    auto *clear = new QPushButton(QStringLiteral("Очистить"), lane);
    auto *time = new QLabel(lane);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(del);
    buttons->addWidget(clear);
    auto *layout = new QVBoxLayout(lane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel, 1);
    layout->addWidget(time);
    layout->addLayout(buttons);
    if (IsMusic) {
        ButtonMusicSync = new QPushButton(QStringLiteral("Синхронизировать"), lane);
        ButtonMusicFaders = new QPushButton(QStringLiteral("Громкость и эффекты"), lane);
        // A row of their own: with the other two in one row their captions get cut on a
        // narrow page.
        auto *sound = new QHBoxLayout;
        sound->addWidget(ButtonMusicSync);
        sound->addWidget(ButtonMusicFaders);
        layout->addLayout(sound);
        ListBoxMusic = list;
        ButtonAddMusicBig = big;
        ButtonDelMusic = del;
        ButtonClearMusic = clear;
        ButtonMoveMusic1 = up;
        ButtonMoveMusic2 = down;
        LabelMusicTime = time;
        list->setObjectName("ListBoxMusic");
        time->setObjectName("LabelMusicTime");
        PanelMusic = panel;
        PanelMoveMusic = move;
    } else {
        ListBoxRecords = list;
        ButtonAddRecordBig = big;
        ButtonDelRecord = del;
        ButtonClearRecords = clear;
        ButtonMoveRecord1 = up;
        ButtonMoveRecord2 = down;
        LabelRecordsTime = time;
        list->setObjectName("ListBoxRecords");
        time->setObjectName("LabelRecordsTime");
        PanelRecords = panel;
        PanelMoveRecords = move;
    }
    return lane;
}

void TMusicPage::LabelMusicPageClick(QLabel *Label) {
    FRecordsShown = Label == LabelRecordsPage;
    if (auto *stack = findChild<QStackedWidget *>("MusicPageStack"))
        stack->setCurrentIndex(FRecordsShown ? 1 : 0);
    ImageSelectPageAudio->Place();
}
