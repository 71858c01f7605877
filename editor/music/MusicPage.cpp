/*
 * Builds the music page and switches between its two sub-pages. The constructor builds one lane
 * for music and one for voice comments with the same helper, which also fills the public widget
 * pointers, then names the buttons through those pointers. Both lanes sit in a stacked widget, and
 * one flag says which is in front. The selection bar reads that flag whenever it works out its
 * place, so a switch has to set the flag before it moves the bar.
 */
#include "editor/music/MusicPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "widgets/skins/PageSelectBar.h"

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

    // The stack is not kept in a field; LabelMusicPageClick finds it again by this object name, so
    // the two strings must stay equal.
    auto *stack = new QStackedWidget(this);
    stack->setObjectName("MusicPageStack");
    // The order of these calls fixes the stack indexes: music is 0 and voice comments 1, as
    // LabelMusicPageClick expects. They must also run before the name table below, because
    // BuildLane assigns the button pointers which that table copies.
    stack->addWidget(BuildLane(true));
    stack->addWidget(BuildLane(false));
    // Each button by its own name: the music and voice lanes show the same captions.
    const std::pair<QPushButton *, const char *> names[] = {
        {ButtonAddMusicBig, "ButtonAddMusicBig"}, {ButtonAddRecordBig, "ButtonAddRecordBig"},
        {ButtonDelMusic, "ButtonDelMusic"},       {ButtonDelRecord, "ButtonDelRecord"},
        {ButtonClearMusic, "ButtonClearMusic"},   {ButtonClearRecords, "ButtonClearRecords"},
        {ButtonMoveMusic1, "ButtonMoveMusic1"},   {ButtonMoveMusic2, "ButtonMoveMusic2"},
        {ButtonMoveRecord1, "ButtonMoveRecord1"}, {ButtonMoveRecord2, "ButtonMoveRecord2"},
        {ButtonMusicSync, "ButtonMusicSync"},     {ButtonMusicFaders, "ButtonMusicFaders"}};
    for (const auto &[button, name] : names)
        button->setObjectName(name);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabs);
    layout->addSpacing(TPageSelectBar::BarHeight); // room for the selection bar
    layout->addWidget(stack, 1);
    // Evaluated at each call, so it follows the shown sub-page and the current label geometry.
    // QRect::bottom() is the label's last pixel row, hence + 1 for the row below it. A label at
    // left 10 and 80 wide gives a bar starting at 9 and 83 wide.
    auto underShownHeader = [this] {
        const QRect label = (FRecordsShown ? LabelRecordsPage : LabelMusicPage)->geometry();
        return QRect(label.left() - 1, label.bottom() + 1, label.width() + 3,
                     TPageSelectBar::BarHeight);
    };
    ImageSelectPageAudio = new TPageSelectBar("ImageSelectPageAudio", this, underShownHeader,
                                              {LabelMusicPage, LabelRecordsPage});

    PopupTracksMenu = new QMenu(this);
    PopupTracksMenu->setObjectName("PopupTracksMenu");
}

// Makes the same widgets for both lanes in local variables, and only at the end stores them in the
// music or the voice set of fields. A widget added here needs a field and an assignment in both
// branches, unless it belongs to one lane only.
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
    // The stretch takes the spare height, so the two arrows stay at the top beside the list.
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
    // The sync and fades buttons exist once, and only the music lane creates them; without a
    // BuildLane(true) call their pointers would stay unset.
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

// Any label other than LabelRecordsPage, a null one included, selects the music sub-page.
void TMusicPage::LabelMusicPageClick(QLabel *Label) {
    FRecordsShown = Label == LabelRecordsPage;
    if (auto *stack = findChild<QStackedWidget *>("MusicPageStack"))
        stack->setCurrentIndex(FRecordsShown ? 1 : 0);
    // Place comes last because the bar's rectangle is computed from FRecordsShown, set above.
    ImageSelectPageAudio->Place();
}
