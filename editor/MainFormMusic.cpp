// The main window's side of the soundtrack: the music page on its tab, the soundtrack actions
// behind it, and what calls them: the page's buttons and menus, the audio popup menu of the page
// and the strip, the strip's track events, and the story board's track commands.

#include "editor/MainForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "editor/music/MusicPage.h"
#include "editor/wiring/MainMusicHost.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"

namespace {

constexpr int kMusicPage = 3;

using TTrackCommand = void (TActionsMusic::*)(bool IsMusic);
constexpr TTrackCommand kAddMusic = static_cast<TTrackCommand>(&TActionsMusic::AddMusic);

// The label goes right under the lane's own time label.
void placeUnder(QLabel *above, QLabel *label) {
    auto *lane = qobject_cast<QBoxLayout *>(above->parentWidget()->layout());
    lane->insertWidget(lane->indexOf(above) + 1, label);
}

void addFromCollection(TMainForm &f) {
    TFormAudioCollection form(&f);
    form.SetAudioPath(2);
    form.SetBassPlayer(&f.ActionsMusic->BassPlayerSimple);
    if (form.exec() == QDialog::Accepted && !form.SelectFileName.empty())
        f.ActionsMusic->AddMusic(form.SelectFileName);
}

} // namespace

void TMainForm::createMusic() {
    QWidget *tab = PageControl->widget(kMusicPage);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    MusicPage = new TMusicPage(tab);
    layout->addWidget(MusicPage);
    // Each lane shows the show's length under its own.
    LabelMusicLength = new QLabel(MusicPage);
    LabelRecordsLength = new QLabel(MusicPage);
    LabelMusicLength->setObjectName("LabelSlideShowTime1");
    LabelRecordsLength->setObjectName("LabelSlideShowTime2");
    placeUnder(MusicPage->LabelMusicTime, LabelMusicLength);
    placeUnder(MusicPage->LabelRecordsTime, LabelRecordsLength);
    MusicHost = std::make_unique<TMainMusicHost>(*this);
    ActionsMusic = std::make_unique<TActionsMusic>(*MusicHost, *TimeLine, *MusicPage);
    MusicHost->WatchPage();
}

void TMainForm::bindMusic() {
    bindMusicPage();
    bindAudioMenus();
    bindTrackEvents();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        ActionsMusic->PlayPauseMusic(true, true);
        if (index == kMusicPage)
            ActionsMusic->OnResizeAudioPage();
    });
}

void TMainForm::bindMusicPage() {
    TMusicPage &page = *MusicPage;
    const struct {
        QPushButton *Button;
        TTrackCommand Command;
        bool IsMusic;
    } buttons[] = {
        {page.ButtonDelMusic, &TActionsMusic::RemoveMusic, true},
        {page.ButtonDelRecord, &TActionsMusic::RemoveMusic, false},
        {page.ButtonClearMusic, &TActionsMusic::ClearMusic, true},
        {page.ButtonClearRecords, &TActionsMusic::ClearMusic, false},
        {page.ButtonMoveMusic1, &TActionsMusic::MoveMusicToTop, true},
        {page.ButtonMoveRecord1, &TActionsMusic::MoveMusicToTop, false},
        {page.ButtonMoveMusic2, &TActionsMusic::MoveMusicToBottom, true},
        {page.ButtonMoveRecord2, &TActionsMusic::MoveMusicToBottom, false},
    };
    for (const auto &b : buttons)
        connect(b.Button, &QPushButton::clicked, this,
                [this, command = b.Command, isMusic = b.IsMusic] {
                    (ActionsMusic.get()->*command)(isMusic);
                });
    connect(page.ButtonMusicSync, &QPushButton::clicked, this,
            [this] { ActionsMusic->SyncMusic(); });
    connect(page.ButtonMusicFaders, &QPushButton::clicked, this,
            [this] { ActionsMusic->ShowFormFaders(); });

    // The big add buttons drop their menus: the collection or a file; the microphone or a file.
    const auto item = [this](QMenu *menu, const char *text, std::function<void()> call) {
        connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                std::move(call));
    };
    auto *addMusic = new QMenu(page.ButtonAddMusicBig);
    item(addMusic, "Коллекция музыки", [this] { addFromCollection(*this); });
    item(addMusic, "Выбрать файл...", [this] { ActionsMusic->AddMusic(true); });
    page.ButtonAddMusicBig->setMenu(addMusic);
    auto *addRecord = new QMenu(page.ButtonAddRecordBig);
    item(addRecord, "Записать с микрофона", [this] { ActionsMusic->AddRecordAudio(); });
    item(addRecord, "Добавить звук из файла", [this] { ActionsMusic->AddMusic(false); });
    page.ButtonAddRecordBig->setMenu(addRecord);

    for (TAudioListBox *list : {page.ListBoxMusic, page.ListBoxRecords}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](QPoint at) {
            QMenu *menu = MusicPage->PopupTracksMenu;
            menu->setProperty("fromList", true);
            menu->setProperty("listIsMusic", list == MusicPage->ListBoxMusic);
            menu->popup(list->viewport()->mapToGlobal(at));
        });
    }
}

void TMainForm::bindAudioMenus() {
    TMusicPage &page = *MusicPage;
    QMenu *menu = page.PopupTracksMenu;
    // Only on the strip: the way to the page itself.
    auto *projectMusic = new QAction(QStringLiteral("Музыка и комментарии проекта"), menu);
    projectMusic->setObjectName("ItemProjectMusic2");
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, projectMusic);
    QAction *separator = menu->insertSeparator(first);
    connect(projectMusic, &QAction::triggered, Action("ItemProjectMusic"), &QAction::trigger);
    TimeLine->PopupTracksMenu = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, projectMusic, separator] {
        const bool fromList = menu->property("fromList").toBool();
        menu->setProperty("fromList", false);
        projectMusic->setVisible(!fromList);
        separator->setVisible(!fromList);
        const void *voiceLane =
            TimeLine->TimeLineBlock() ? TimeLine->TimeLineBlock()->LayerRecords.get() : nullptr;
        const bool isMusic = fromList ? menu->property("listIsMusic").toBool()
                                      : TimeLine->SenderMusicMenu() != voiceLane;
        ActionsMusic->UpdatePopupMenu(isMusic);
    });
    // The menu's tags say which list an item acts on.
    const std::pair<QAction *, TTrackCommand> items[] = {
        {page.ItemAddMusic, kAddMusic},
        {page.ItemClearAudio, &TActionsMusic::ClearMusic},
        {page.ItemCutAudio, &TActionsMusic::ShowCutForm},
        {page.ItemDeleteAudio, &TActionsMusic::RemoveMusic},
        {page.ItemCopyAudio, &TActionsMusic::CopyMusic},
        {page.ItemReplaceAudio, &TActionsMusic::ReplaceMusic},
        {page.ItemMoveAudio1, &TActionsMusic::MoveMusicToTop},
        {page.ItemMoveAudio2, &TActionsMusic::MoveMusicToBottom},
    };
    for (const auto &[item, command] : items)
        connect(item, &QAction::triggered, this, [this, item, command] {
            (ActionsMusic.get()->*command)(item->data().toInt() == 1);
        });
    connect(page.ItemMusicCollection2, &QAction::triggered, this,
            [this] { addFromCollection(*this); });
    connect(page.ItemAddRecord2, &QAction::triggered, this,
            [this] { ActionsMusic->AddRecordAudio(); });
    connect(page.ItemAddRecordFromFile2, &QAction::triggered, this,
            [this] { ActionsMusic->AddMusic(false); });

    // "Громкость музыки" of the slide menu: the volume of the selected slides' music.
    auto *volume = new QMenu(this);
    volume->addActions(
        {page.ItemMusicVolumeMax1, page.ItemMusicVolumeMidle1, page.ItemMusicVolumeMin1});
    Action("ItemMusicVolume1")->setMenu(volume);
    connect(volume, &QMenu::aboutToShow, this, [this] { ActionsMusic->UpdateMusicVolumeItems(); });
    const std::pair<QAction *, int> volumes[] = {
        {page.ItemMusicVolumeMax1, 1},   {page.ItemMusicVolumeMax2, 1},
        {page.ItemMusicVolumeMidle1, 2}, {page.ItemMusicVolumeMidle2, 2},
        {page.ItemMusicVolumeMin1, 3},   {page.ItemMusicVolumeMin2, 3}};
    for (const auto &[item, id] : volumes)
        connect(item, &QAction::triggered, this,
                [this, id = id] { ActionsMusic->SetVolumeSlide(id); });
}

void TMainForm::bindTrackEvents() {
    TimeLine->OnBeforeChangeTracks = [this](TTimeLine *) {
        MusicHost->AddHistoryRecord(hssrtOnlyTracks);
    };
    TimeLine->OnChangeTracks = [this](TTimeLine *) {
        ActionsMusic->TimeLineChangeTracks();
        ActionsProject->IsModified = true;
    };
    TimeLine->OnAddTrackClick = [this](TTimeLine *, TTrackList *tracks) {
        if (TimeLine->FrameList().Count() == 0)
            Action("ItemAddPhotos1")->trigger();
        else if (tracks == &TimeLine->TrackList())
            ActionsMusic->AddMusic(true);
        else if (tracks && tracks->Count() > 0)
            PageControl->setCurrentIndex(kMusicPage);
        else
            ActionsMusic->AddRecordAudio();
    };
    TimeLine->OnDblClick = [this](TTimeLine *) {
        if (TimeLine->TrackIndex() >= 0 || TimeLine->RecordIndex() >= 0)
            PageControl->setCurrentIndex(kMusicPage);
    };
    // The delete key takes the selected track, else the selected slides.
    TimeLine->OnDeleteDown = [this](TTimeLine *) {
        const bool music = TimeLine->TrackIndex() >= 0;
        if (music || TimeLine->RecordIndex() >= 0)
            ActionsMusic->RemoveMusic(music);
        else
            ActionsStoryBoard->DeleteSelected(false);
    };
    TimeLine->OnKeyDown = [this](TTimeLine *, int, Qt::KeyboardModifiers) {
        ActionsBrowser->UpdateButtons();
        ActionsEffects->UpdateButtons();
        ActionsMusic->UpdateComponents(true);
        ActionsTransitions->UpdateButtons();
    };
}
