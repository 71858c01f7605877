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
#include "editor/music/MusicPageRules.h"
#include "editor/wiring/MainMusicHost.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"

namespace {

// The label goes right under the lane's own time label.
void placeUnder(QLabel *above, QLabel *label) {
    // The label above must sit in a widget laid out by a QBoxLayout.
    auto *lane = qobject_cast<QBoxLayout *>(above->parentWidget()->layout());
    // Inserting also moves the label from the music page to the lane's own widget. If the upper
    // label is item 2, the new one becomes item 3.
    lane->insertWidget(lane->indexOf(above) + 1, label);
}

} // namespace

// Needs the strip and the page control's tabs to exist, and has to run before bindMusic, which
// uses the page and ActionsMusic made here.
void TMainForm::createMusic() {
    QWidget *tab = PageControl->widget(TMainForm::MusicTab);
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
    // Built from the host, the strip and the page, so it comes after all three.
    ActionsMusic = std::make_unique<TActionsMusic>(*MusicHost, *TimeLine, *MusicPage);
    // Last, when the page and the soundtrack actions are both in place.
    MusicHost->WatchPage();
}

void TMainForm::bindMusic() {
    bindMusicPage();
    bindAudioMenus();
    bindTrackEvents();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Each change of tab pauses the preview, whichever tab is left or opened.
        ActionsMusic->PlayPauseMusic(true, true);
        if (index == TMainForm::MusicTab)
            ActionsMusic->OnResizeAudioPage();
    });
}

void TMainForm::bindMusicPage() {
    TMusicPage &page = *MusicPage;
    const std::pair<QPushButton *, const char *> buttons[] = {
        {page.ButtonDelMusic, "ActionDelMusic"},
        {page.ButtonDelRecord, "ActionDelRecord"},
        {page.ButtonClearMusic, "ActionClearMusic"},
        {page.ButtonClearRecords, "ActionClearRecords"},
        {page.ButtonMoveMusic1, "ActionMoveMusic1"},
        {page.ButtonMoveRecord1, "ActionMoveRecord1"},
        {page.ButtonMoveMusic2, "ActionMoveMusic2"},
        {page.ButtonMoveRecord2, "ActionMoveRecord2"},
        {page.ButtonMusicSync, "ActionMusicSync"},
        {page.ButtonMusicFaders, "ActionMusicFaders"}};
    // Buttons are tied to commands by name, so a renamed action must be renamed in this table too.
    for (const auto &[button, name] : buttons)
        Commands.Bind(*button, name);

    // The big add buttons drop their menus: the collection or a file; the microphone or a file.
    const auto dropMenu = [this](QPushButton *button, const char *name,
                                 std::initializer_list<const char *> items) {
        // setMenu does not take ownership, so the button is made the menu's parent to have it
        // deleted along with the button.
        auto *menu = new QMenu(button);
        menu->setObjectName(name);
        Commands.AddTo(*menu, items);
        button->setMenu(menu);
    };
    dropMenu(page.ButtonAddMusicBig, "PopupAddMusic",
             {"ActionAddMusicCollection", "ActionAddMusicFile"});
    dropMenu(page.ButtonAddRecordBig, "PopupAddRecord",
             {"ActionRecordVoice", "ActionAddVoiceFile"});

    for (TAudioListBox *list : {page.ListBoxMusic, page.ListBoxRecords}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](QPoint at) {
            QMenu *menu = MusicPage->PopupTracksMenu;
            // Both lists open the same menu. The two properties tell its aboutToShow handler which
            // list was clicked, and must be set before popup, which emits that signal.
            menu->setProperty("fromList", true);
            menu->setProperty("listIsMusic", list == MusicPage->ListBoxMusic);
            // A scroll area reports the position in its viewport's coordinates, so the viewport
            // does the mapping.
            menu->popup(list->viewport()->mapToGlobal(at));
        });
    }
}

void TMainForm::bindAudioMenus() {
    TMusicPage &page = *MusicPage;
    QMenu *menu = page.PopupTracksMenu;
    // Only on the strip: the way to the page itself.
    Commands.AddTo(*menu, {"ItemProjectMusic2"});
    // Kept in a variable so that the line can be hidden together with the item above it.
    QAction *separator = menu->addSeparator();
    Commands.AddTo(*menu,
                   {"ItemAddMusic", "ItemMusicCollection2", "ItemAddRecord2",
                    "ItemAddRecordFromFile2", nullptr, "ItemCutAudio", "ItemCopyAudio",
                    "ItemReplaceAudio", "ItemMoveAudio1", "ItemMoveAudio2", "ItemMoveAudioBegin",
                    "ItemMoveAudioEnd", "ItemDeleteAudio", "ItemClearAudio"});
    // The strip gets the same menu object as the lists, so the handler below has to work out where
    // it was opened.
    TimeLine->PopupTracksMenu = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, separator] {
        const bool fromList = menu->property("fromList").toBool();
        // The mark serves one opening. After a click in a list it is true and is cleared here, so
        // the next opening from the strip, which passes no such mark, reads false.
        menu->setProperty("fromList", false);
        // Used only as an address to compare with the lane that asked for the menu. Without a
        // block it is null, and a non-null sender then counts as music.
        const void *voiceLane =
            TimeLine->TimeLineBlock() ? TimeLine->TimeLineBlock()->LayerRecords.get() : nullptr;
        const bool isMusic = fromList ? menu->property("listIsMusic").toBool()
                                      : TimeLine->SenderMusicMenu() != voiceLane;
        // Both fields are set before UpdateMenuItems, so the refresh finds the lane of this
        // opening and not that of the last one.
        MusicPage->TrackMenuForMusic = isMusic;
        MusicPage->TrackMenuFromList = fromList;
        UpdateMenuItems();
        // Read after UpdateMenuItems, which may have changed the item's visibility; otherwise a
        // separator could be left at the top of the menu.
        separator->setVisible(Action("ItemProjectMusic2")->isVisible());
        Action("ItemClearAudio")->setText(TrackMenuStateOf(isMusic, 0, -1).ClearCaption);
    });

    // "Громкость музыки" of the slide menu: the volume of the selected slides' music.
    QMenu *volume = Action("ItemMusicVolume1")->menu();
    // ItemMusicVolume1 must already own a submenu, which is filled here.
    Commands.AddTo(*volume,
                   {"ItemMusicVolumeMax1", "ItemMusicVolumeMidle1", "ItemMusicVolumeMin1"});
    // The selection can change between openings, so the items are refreshed each time the submenu
    // is about to show.
    connect(volume, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
}

void TMainForm::bindTrackEvents() {
    TimeLine->OnBeforeChangeTracks = [this](TTimeLine *) {
        // The history record is added in the "before" event, while the tracks are still as they
        // were.
        MusicHost->AddHistoryRecord(hssrtOnlyTracks);
    };
    TimeLine->OnChangeTracks = [this](TTimeLine *) {
        ActionsMusic->TimeLineChangeTracks();
        ActionsProject->SetModified(true);
    };
    TimeLine->OnAddTrackClick = [this](TTimeLine *, TTrackList *tracks) {
        // The order of the tests matters. A show without slides asks for photos first, whichever
        // lane was clicked. Then the music lane adds music, a voice lane that has tracks opens the
        // music page, and an empty or null one goes to AddRecordAudio.
        if (TimeLine->FrameList().Count() == 0)
            Action("ItemAddPhotos1")->trigger();
        else if (tracks == &TimeLine->TrackList())
            ActionsMusic->AddMusic(true);
        else if (tracks && tracks->Count() > 0)
            PageControl->setCurrentIndex(TMainForm::MusicTab);
        else
            ActionsMusic->AddRecordAudio();
    };
    TimeLine->OnDblClick = [this](TTimeLine *) {
        // An index of 0 or more means a selected track; a double click with none selected does
        // nothing here.
        if (TimeLine->TrackIndex() >= 0 || TimeLine->RecordIndex() >= 0)
            PageControl->setCurrentIndex(TMainForm::MusicTab);
    };
    // The delete key takes the selected track, else the selected slides.
    TimeLine->OnDeleteDown = [this](TTimeLine *) {
        // Music wins when both lanes have a selection: TrackIndex 0 with RecordIndex 2 calls
        // RemoveMusic(true), while -1 with 2 calls RemoveMusic(false). With both negative the
        // slides are deleted.
        const bool music = TimeLine->TrackIndex() >= 0;
        if (music || TimeLine->RecordIndex() >= 0)
            ActionsMusic->RemoveMusic(music);
        else
            ActionsStoryBoard->DeleteSelected(false);
    };
    // Whatever the key was, it may have changed the selection, so the buttons of all four action
    // groups are brought up to date.
    TimeLine->OnKeyDown = [this](TTimeLine *, int, Qt::KeyboardModifiers) {
        ActionsBrowser->UpdateButtons();
        ActionsEffects->UpdateButtons();
        ActionsMusic->UpdateComponents(true);
        ActionsTransitions->UpdateButtons();
    };
}
