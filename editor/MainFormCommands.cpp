/*
 * Turns one table of command rows into what the main window's menus, pop-ups and buttons do, and
 * wires the page controls to it. MainCommands() holds the rows: a row has a handler of its own,
 * runs another row by name, or opens a submenu. BindMainFormCommands attaches pop-ups and buttons
 * by those names, so the command registry, the pages, the strip and the action objects must exist
 * before it is called. FillWindowFacts copies the window's state into TMenuFacts, and
 * MenuItemStates applies the rows' conditions to those facts without reading a widget. The
 * remaining code fits button captions to the page widths and keeps the picture preview over the
 * player.
 */
#include "editor/MainFormCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "core/WebLinks.h"
#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "editor/ActionsLocalization.h"
#include "editor/EditorRules.h"
#include "editor/FrameStart.h"
#include "editor/MainCommands.h"
#include "editor/MainForm.h"
#include "editor/MainFormHeaders.h"
#include "editor/TransitionEditorLauncher.h"
#include "editor/music/MusicPage.h"
#include "editor/music/MusicPageRules.h"
#include "editor/online/ActionsMarketing.h"
#include "editor/online/FormUpdate.h"
#include "editor/online/OnlineRules.h"
#include "editor/settings/ProjectSettingsCommand.h"
#include "editor/templates/ActionsTitles.h"
#include "layers/PictureRoutines.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/settings/SettingsKey.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/CommonDialogs.h"
#include "widgets/DialogFilters.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// How long the badges of new transitions stay after the first start of a program version. The
// limit is inclusive: with a first date of 1000.0 a start at 1021.0 still shows them (21 <= 21),
// and one at 1021.5 does not.
constexpr int NewIconDays = 21;

// A pop-up of actions of the window, in this order (nullptr: a separator).
QMenu *popupOf(TMainForm &f, std::initializer_list<const char *> names) {
    // The window is the menu's parent and so owns it; callers keep the returned pointer without
    // deleting it.
    auto *menu = new QMenu(&f);
    f.Commands.AddTo(*menu, names);
    // The item states are worked out each time the menu is about to open, so an item added here
    // needs no update of its own when the selection or the show changes. The window is the context
    // object, which ends the connection with the window.
    QObject::connect(menu, &QMenu::aboutToShow, &f, [&f] { f.UpdateMenuItems(); });
    return menu;
}

// The button drops its menu down under itself instead of acting at once.
void dropDown(QToolButton *button, QMenu *menu) {
    // A page may lack the button; its menu is then still made, but nothing opens it.
    if (!button)
        return;
    // This drops every connection of the clicked signal, whoever made it, including one that would
    // run a command at once. Anything else that has to hear this button's clicks must therefore be
    // connected after dropDown has run.
    QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
    // The menu is the context object, so the button does nothing once the menu is gone. popup()
    // returns at once instead of waiting for a choice; the chosen action is triggered later
    // through the event loop.
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] {
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
}

// Gives all the transition sheets one shared pop-up. The menu is not told which sheet it was
// opened on: the edit and delete commands ask ActionsTransitions for the current entry or the
// active sheet when they run.
void bindTransitionViews(TMainForm &f) {
    // popupOf has already connected UpdateMenuItems to the menu's aboutToShow signal. The
    // connection added below runs after it, as Qt calls slots in the order in which they were
    // connected.
    QMenu *menu = popupOf(f, {"ItemEditTransition", "ItemDelTransition"});
    menu->setObjectName("PopupTransitions");
    // The page's buttons follow the view the menu opens on.
    QObject::connect(menu, &QMenu::aboutToShow, &f,
                     [&f] { f.ActionsTransitions->UpdateButtons(); });
    for (TThumbnailView *view : f.ActionsTransitions->BrowserTransitions) {
        if (!view)
            continue;
        // Without this policy the view never sends customContextMenuRequested, and the connection
        // below would stay silent. The signal's point is relative to the view, while popup() wants
        // screen coordinates, which is why it is mapped first.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                         [view, menu](QPoint at) { menu->popup(view->mapToGlobal(at)); });
    }
}

// The browser's menus hold the window's commands; the favourites' menu keeps the favourite
// folders after them.
void bindBrowserMenus(TMainForm &f) {
    // The browser brings its own menu objects, already connected to its views. This function only
    // fills them with the window's actions, so a command behaves the same from here as from any
    // other place that shows it.
    TActionsBrowser &browser = *f.ActionsBrowser;
    f.Commands.AddTo(*browser.PopupBrowser,
                     {"ItemBrowserAdd", "ItemBrowserAddAll", nullptr, "ItemBrowserOpen",
                      "ItemBrowserEdit", "ItemBrowserRotateCW", "ItemBrowserRotateCCW", nullptr,
                      "ItemBrowserSelectAll", "ItemBrowserDeselect", "ItemBrowserDelete",
                      "ItemBrowserProperties"});
    // This menu was not made by popupOf, so it needs the same refresh before it opens; without it
    // the items would keep the states of an earlier opening.
    QObject::connect(browser.PopupBrowser, &QMenu::aboutToShow, &f, [&f] { f.UpdateMenuItems(); });
    // The pop-up's Ctrl+A is the file list's own: it works while the list has the focus, and
    // elsewhere the key stays with the focused control.
    QAction *selectAll = f.Action("ItemBrowserSelectAll");
    // An action's shortcut normally works in the whole window, and Ctrl+A would then be taken from
    // text fields too. Widget context limits it to the widget that holds the action, here the
    // menu, and leaves the real key handling to the shortcut object made next.
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    // The key is read from the action, so the table row remains the one place that defines it. The
    // shortcut belongs to the file list and is freed with it; the context with children is needed
    // because the focus may sit on a widget inside the list.
    auto *selectAllKey = new QShortcut(selectAll->shortcut(), browser.ImageBrowser, nullptr,
                                       nullptr, Qt::WidgetWithChildrenShortcut);
    // The key calls SelectAll directly and not through the action, so the enabled state worked out
    // for the menu item does not hold it back.
    QObject::connect(selectAllKey, &QShortcut::activated, &f,
                     [&f] { f.ActionsBrowser->SelectAll(); });
    // These two browser buttons act on the show, not on the files: they run the Edit menu's delete
    // and clear commands. ItemDelete1 removes a selected track before it considers slides, and
    // ItemClearSlides asks first.
    f.Commands.Bind(*browser.ButtonDel, "ItemDelete1");
    f.Commands.Bind(*browser.ButtonDelAll, "ItemClearSlides");
    QMenu &favorites = *browser.PopupFavorites;
    // value(0) gives nullptr for an empty menu, and Qt then appends the actions. With favourite
    // folders already listed the two commands go before the first of them, so the order comes out
    // the same either way.
    favorites.insertActions(favorites.actions().value(0),
                            {f.Action("ItemAddFavorite"), f.Action("ItemEditFavorites")});
}

// The badge of a new entry: a red label with a white star.
const QImage &imageNewIcon() {
    // The badge is painted once, at its first use, and shared by all later paint calls. The static
    // is filled by a lambda so that the painter is destroyed, and the painting finished, before
    // the image is used.
    static const QImage badge = [] {
        QImage image(24, 14, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.drawRoundedRect(QRectF(0, 0, 24, 14), 4, 4);
        QPolygonF star;
        // Ten points, 36 degrees apart, alternate between the outer radius 5.5 and the inner 2.4.
        // Taking away pi/2 starts at the top, since y grows downwards: i = 0 gives (12, 2), i = 1
        // about (13.4, 5.6), and i = 5 the inner point straight below the centre at (12, 9.9).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 2.4 : 5.5, a = std::numbers::pi / 5 * i - std::numbers::pi / 2;
            star << QPointF(12 + r * std::cos(a), 7.5 + r * std::sin(a));
        }
        painter.setBrush(Qt::white);
        painter.drawPolygon(star);
        return image;
    }();
    return badge;
}

// The gradient sheet marks the entries flagged new, while badges are shown at all.
void bindNewBadges(TActionsTransitions &tr) {
    // Only the sheet at index 2 gets badges. A missing sheet leaves nothing to draw on, so the
    // function ends.
    TThumbnailView *view = tr.BrowserTransitions[2];
    if (!view)
        return;
    // The callback runs for each drawn entry and reads the flags and groups at that moment. A
    // change of ShowNewTransitionIcon or a catalogue read again takes effect with the next
    // repaint, without binding again. It keeps references to the transition actions and the view,
    // so both must outlive the callback.
    view->OnDrawItem = [&tr, view](QPainter &painter, int index, const QRect &picture) {
        // ViewGroups gives the group a view shows, counted from one. A view without a group, a
        // number below 1 or one past the end draws no badge; 3, for example, reads
        // TransitionGroups[2].
        const auto shown = tr.ViewGroups.find(view);
        if (!tr.ShowNewTransitionIcon || shown == tr.ViewGroups.end() || shown->second < 1 ||
            shown->second > int(tr.TransitionGroups.size()))
            return;
        const std::vector<bool> &flags =
            tr.TransitionGroups[size_t(shown->second - 1)].IsShowNewIcon;
        // The flag list may be shorter than the sheet, so the index is checked against it.
        // QRect::right() and bottom() are the last pixels inside, hence the + 1. For a picture of
        // 100 by 75 at (0, 0) the badge starts at (72, 57), and its 24 by 14 pixels leave a gap of
        // 4 to the right and bottom edges.
        if (index >= 0 && index < int(flags.size()) && flags[size_t(index)])
            painter.drawImage(picture.right() + 1 - 28, picture.bottom() + 1 - 18, imageNewIcon());
    };
}

// "Создать свои переходы" beside "Случайные переходы".
void addCreateTransitionsButton(TMainForm &f) {
    // The new button joins the row of an existing one, so without that button, its parent or a
    // layout there is no place for it and none is made.
    QToolButton *random = f.ActionsTransitions->ButtonRandomTransitions;
    if (!random || !random->parentWidget() || !random->parentWidget()->layout())
        return;
    auto *row = qobject_cast<QHBoxLayout *>(random->parentWidget()->layout());
    auto *button = new QToolButton(random->parentWidget());
    // The name is a contract: BindMainFormCommands looks the button up by it to set its icon, and
    // FitPageButtonCaptions to set its width. This function has to run before either lookup can
    // find anything.
    button->setObjectName("ButtonCreateTransitions");
    button->setText(QStringLiteral("Создать свои переходы"));
    if (row)
        row->insertWidget(row->indexOf(random) + 1, button);
    f.Commands.Bind(*button, "ItemNewTransition");
}

// The "Создать" page: its three big buttons, centred, at most 530 wide.
void buildSavePage(TMainForm &f) {
    // A page that already has a layout has been built; a second call leaves it alone and does not
    // add a second set of buttons.
    QWidget *page = f.PageControl->widget(4);
    if (!page || page->layout())
        return;
    auto *grid = new QVBoxLayout(page);
    auto *panel = new QWidget(page);
    panel->setObjectName("PanelSaveButtons");
    panel->setMaximumWidth(530);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(16);
    struct TSaveButton {
        const char *Name, *Caption, *Hint, *Item;
    };
    // The first field is the object name that FillWindowFacts uses to read whether a button is
    // enabled, and the last is the command row the button runs. Renaming a button here without
    // renaming it there would make its menu item count as enabled.
    const TSaveButton buttons[] = {
        {"ButtonSaveVideo", "Создать видео слайд-шоу",
         "Видеофайл для просмотра на компьютере, телевизоре или телефоне", "ItemCreateVideo"},
        {"ButtonSaveDvd", "Создать DVD слайд-шоу", "Диск для DVD-плеера с меню и слайд-шоу",
         "ItemCreateDvd"},
        {"ButtonSaveWeb", "Создать видео для публикации в Интернете",
         "Видео для сайтов и социальных сетей", "ItemCreateWeb"},
    };
    for (const TSaveButton &b : buttons) {
        auto *button =
            new QPushButton(QString::fromUtf8(b.Caption) + "\n" + QString::fromUtf8(b.Hint), panel);
        // Caption and hint are kept apart as properties because wrapSaveButtons rewrites the
        // visible text at each width. Wrapping from the originals lets the lines join again when
        // the page grows, which would not work from text that already holds line breaks.
        button->setProperty("caption", QString::fromUtf8(b.Caption));
        button->setProperty("hint", QString::fromUtf8(b.Hint));
        button->setObjectName(b.Name);
        button->setMinimumHeight(72);
        f.Commands.Bind(*button, b.Item);
        column->addWidget(button);
    }
    // Equal stretches above and below the panel keep it centred vertically; the alignment flag
    // does the same for the horizontal direction.
    grid->addStretch();
    grid->addWidget(panel, 0, Qt::AlignHCenter);
    grid->addStretch();
}

// The row of a button that changed its width is laid out at once: left to the next pass of the
// event loop, a wider button stood over its neighbour until then (and in a picture taken then).
void relayOutRow(QWidget *button) {
    // Only the layout of the direct parent is run. A button without a parent or without a layout
    // around it needs nothing, as no neighbour is placed from its width.
    if (QWidget *row = button->parentWidget(); row && row->layout())
        row->layout()->activate();
}

// The words of text in lines no wider than width where a word allows.
QString wrapped(const QFontMetrics &metrics, const QString &text, int width) {
    // Greedy filling: a word joins the last line if the result still fits, otherwise it starts a
    // new one. At 10 pixels a character and a width of 70, "one two three" becomes "one two"
    // (exactly 70) and "three". A single word wider than the limit keeps a line to itself and
    // sticks out; runs of spaces shrink to one, and empty text stays empty.
    QStringList lines;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + ' ' + word) <= width)
            lines.back() += ' ' + word;
        else
            lines.push_back(word);
    }
    return lines.join('\n');
}

// The big buttons of the "Создать" page: caption and hint wrapped to the room the page gives.
void wrapSaveButtons(TMainForm &f) {
    // The page and its panel are looked up at each call, so this does nothing before buildSavePage
    // has run.
    QWidget *page = f.PageControl->widget(4);
    auto *panel = page ? page->findChild<QWidget *>("PanelSaveButtons") : nullptr;
    // A hidden page keeps a stale size: it is wrapped when it shows and gets its own.
    if (!panel || !page->isVisible() || !page->layout() || !panel->layout())
        return;
    const QMargins outer = page->layout()->contentsMargins();
    const QMargins inner = panel->layout()->contentsMargins();
    // The panel is no wider than its maximum and no wider than the page inside its margins. With
    // margins of 9 all round, a page of 400 gives a panel of 382 and 382 - 18 - 24 = 340 for the
    // text; a page of 800 stops at 530 and gives 488.
    const int panelWidth =
        std::min(panel->maximumWidth(), page->width() - outer.left() - outer.right());
    // Room inside each button that the text must leave free; the layout margins do not cover it.
    constexpr int ButtonPadding = 24;
    const int room = panelWidth - inner.left() - inner.right() - ButtonPadding;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        const QFontMetrics metrics = button->fontMetrics();
        // Caption and hint are wrapped separately, so the hint starts on a new line even where
        // both would fit on one.
        button->setText(wrapped(metrics, button->property("caption").toString(), room) + '\n' +
                        wrapped(metrics, button->property("hint").toString(), room));
    }
}

// Overload for tool buttons, chosen by the static type of the pointer. A tool button can keep its
// text while showing only the icon, so switching the style is enough here; the overload below has
// to empty the text instead.
void applyFit(QToolButton *button, const TCaptionFit &fit, int fullWidth) {
    if (!button)
        return;
    // The tooltip is the memory of the full caption: the first call copies the text into it, and
    // later calls read it back. A tooltip set before that first call wins and becomes the caption.
    const QString text = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(text);
    button->setText(text);
    button->setToolButtonStyle(fit.ShowCaption ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // The fitted width applies to the icon form only; with its caption the button takes the full
    // width given by the caller. A fixed width stops the layout from stretching or squeezing it
    // afterwards.
    button->setFixedWidth(fit.ShowCaption ? fullWidth : fit.Width);
    relayOutRow(button);
}

// A push button of the slide-template page: its caption, or its picture alone with the caption
// as its hint.
void applyFit(QAbstractButton *button, const TCaptionFit &fit, int fullWidth) {
    if (!button)
        return;
    // The caption is stored once, before the text is first emptied, since afterwards the button
    // itself no longer knows it. A text set later is overwritten from the property, so the final
    // caption has to be in place before the first fit.
    if (!button->property("caption").isValid())
        button->setProperty("caption", button->text());
    const QString caption = button->property("caption").toString();
    button->setToolTip(caption);
    button->setText(fit.ShowCaption ? caption : QString());
    button->setFixedWidth(fit.ShowCaption ? fullWidth : fit.Width);
    relayOutRow(button);
}

// Calls Fit on every resize of the watched widgets.
class TResizeFit : public QObject {
public:
    // The parent owns the filter. One object can watch several widgets, and they all lead to the
    // same function.
    TResizeFit(QObject *parent, std::function<void()> fit) : QObject(parent), Fit(std::move(fit)) {}

protected:
    // The widget already has its new size when this event arrives, so the fit can read widths
    // directly. Returning false passes the event on; returning true would keep it from the widget.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            Fit();
        return false;
    }

private:
    std::function<void()> Fit;
};

// The buttons under the slide-template view: pictures for the narrow page, the full caption of
// the add button.
void prepareSlideTemplateButtons(TMainForm &f) {
    // Must run before the first fit: applyFit takes the caption it finds then as the full one, and
    // a button reduced to its picture needs an icon to show.
    const TTemplateViews &v = f.ActionsTitles->Views();
    const std::pair<QAbstractButton *, QStyle::StandardPixmap> pictures[] = {
        {v.ButtonSlideDelete, QStyle::SP_TrashIcon},
        {v.ButtonSlideEdit, QStyle::SP_FileDialogDetailedView},
        {v.ButtonSlideCreate, QStyle::SP_FileDialogNewFolder},
        {v.ButtonSlideAdd, QStyle::SP_ArrowDown}};
    // An icon that the page has already set is kept; the standard pictures only fill gaps. The
    // buttons are tested because the page may lack any of them.
    for (const auto &[button, picture] : pictures)
        if (button && button->icon().isNull())
            button->setIcon(f.style()->standardIcon(picture));
    if (v.ButtonSlideAdd)
        v.ButtonSlideAdd->setText(QStringLiteral("Добавить в слайд-шоу"));
    // The captions give way to the page's width, so they must not hold the page wide.
    if (v.ButtonSlideAdd && v.ButtonSlideAdd->parentWidget())
        v.ButtonSlideAdd->parentWidget()->setMinimumWidth(1);
}

// The picture preview covers the player's whole area between its two bars, opaque, whenever
// the right panel changes or the preview shows.
class TPreviewPlacer : public QObject {
public:
    // The widgets, not the window: events still come while the window is taken down.
    explicit TPreviewPlacer(TMainForm &f)
        : QObject(f.PanelRight), Right(f.PanelRight), Top(f.PanelPlayerTop),
          Bottom(f.PanelPlayerBottom), Preview(f.Image32Preview) {
        // The placer watches two widgets for two different reasons: the panel for changes of size,
        // and the preview for the moment it appears, as the bars may have changed while it was
        // hidden.
        Right->installEventFilter(this);
        Preview->installEventFilter(this);
        // A plain child widget lets its parent show through where it paints nothing; filling the
        // background hides the player around a picture that is smaller than the area.
        Preview->setAutoFillBackground(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        // Other events of the two widgets pass without effect. In particular the resize that
        // place() itself causes on the preview does not match, so the placing cannot call itself
        // again.
        if ((watched == Right && type == QEvent::Resize) ||
            (watched == Preview && type == QEvent::Show))
            place();
        return false;
    }

private:
    void place() {
        // The preview keeps between the bars only when both are visible, and takes the full height
        // as soon as one is hidden. isVisible() is also false when a parent is hidden.
        const bool bars = Top->isVisible() && Bottom->isVisible();
        // bottom() is the last row inside the top bar, so the preview starts one below it. A top
        // bar of height 30 at y = 0 gives a top of 30; with the bottom bar at y = 500 the preview
        // is 470 high. The lower limit of 1 keeps the height positive when the bars meet.
        const int top = bars ? Top->geometry().bottom() + 1 : 0;
        const int bottom = bars ? Bottom->geometry().top() : Right->height();
        Preview->setGeometry(0, top, Right->width(), std::max(1, bottom - top));
    }
    QWidget *Right, *Top, *Bottom, *Preview;
};

// A button that does not exist counts as enabled, so the create commands do not depend on the page
// having been built. A disabled parent disables the button too, and with it the menu command.
bool saveButtonEnabled(TMainForm &f, const char *name) {
    auto *button = f.PageControl->findChild<QPushButton *>(name);
    return !button || button->isEnabled();
}

// The lane the track pop-up last opened on; before it first opens, the strip's selection.
bool trackMenuForMusic(TMainForm &f) {
    // Without a pop-up so far, a selected music track means the music lane, and anything else the
    // voice lane, including no selection at all.
    return f.MusicPage->TrackMenuForMusic.value_or(f.TimeLine->TrackIndex() >= 0);
}

} // namespace

// Runs once over a finished window and follows an order of its own: the button for own transitions
// and the save page are built first, because the icon table, the resize filter and the caption
// fitting further down look them up. dropDown replaces the click actions of its buttons, so a
// command bound to one of them earlier is lost.
void BindMainFormCommands(TMainForm &f) {
    QMenu *placement = popupOf(f, {"ItemStretchAllPlacement", "ItemFitAllPlacement", nullptr,
                                   "ItemPhotoPlacementSettings"});
    placement->setObjectName("PopupPhotoPlacement");
    dropDown(f.ButtonPhotoPlacement, placement);

    // Each item passes its row's parameter to RandomTransitionsCommand, with -1 standing for all
    // transitions. The effects menu below works alike but uses 0 for all.
    QMenu *transitions =
        popupOf(f, {"ItemRandomTransitionsAll", "ItemRandomTransitions1", "ItemRandomTransitions2",
                    "ItemRandomTransitions3", "ItemRandomTransitions5"});
    transitions->setObjectName("PopupRandomTransitions");
    dropDown(f.ActionsTransitions->ButtonRandomTransitions, transitions);
    QMenu *effects = popupOf(f, {"ItemRandomEffects0", "ItemRandomEffects1", "ItemRandomEffects2",
                                 "ItemRandomEffects3", "ItemRandomEffects4"});
    effects->setObjectName("PopupRandomEffects");
    dropDown(f.ActionsEffects->ButtonRandomEffects, effects);

    bindTransitionViews(f);
    bindBrowserMenus(f);
    // Decided once for this run. The call can also write a date into the settings, so it is more
    // than a query.
    f.ActionsTransitions->ShowNewTransitionIcon = NewTransitionBadgesShown(DateTimeNow());
    bindNewBadges(*f.ActionsTransitions);
    addCreateTransitionsButton(f);
    buildSavePage(f);

    // The start page's choice is kept as soon as it changes.
    QObject::connect(f.FrameStart->CheckBoxStart, &QCheckBox::toggled, f.FrameStart,
                     [&f] { f.FrameStart->StoreStartChoice(); });
    // Without tracking, Qt reports mouse moves only while a button is held.
    // PlayerMouseInFullscreen has a branch for plain moves, which bring the bottom bar back.
    f.PanelPlayer->setMouseTracking(true);
    // The right panel becomes the owner through the QObject parent, so the pointer is not kept.
    new TPreviewPlacer(f);
    // Narrow pages show these buttons by their pictures alone.
    const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
        {f.ActionsEffects->ButtonResetAnimation, QStyle::SP_DialogResetButton},
        {f.ActionsEffects->ButtonRandomEffects, QStyle::SP_BrowserReload},
        {f.ActionsTransitions->ButtonRandomTransitions, QStyle::SP_BrowserReload},
        {f.PageControl->findChild<QToolButton *>("ButtonCreateTransitions"),
         QStyle::SP_FileDialogNewFolder}};
    // Lookups by name may give nullptr, hence the test. An icon that is already there stays.
    for (const auto &[button, picture] : pictures)
        if (button && button->icon().isNull())
            button->setIcon(f.style()->standardIcon(picture));
    prepareSlideTemplateButtons(f);
    BindMusicHeaders(f);
    // The captions follow the width of every page, not only the page changes.
    auto *fit = new TResizeFit(&f, [&f] { FitPageButtonCaptions(f); });
    f.PageControl->installEventFilter(fit);
    // The save page is watched for itself, because it can get its real size only when it is shown,
    // without the page control changing its own.
    f.PageControl->widget(4)->installEventFilter(fit);
    if (QAbstractButton *add = f.ActionsTitles->Views().ButtonSlideAdd; add && add->parentWidget())
        add->parentWidget()->installEventFilter(fit);
}

// Decides whether new transitions carry a badge, and starts the period when there is no date yet.
// The setting's name contains the program version, so each version counts its own 21 days from its
// first start. If the settings cannot be opened no badge is shown.
bool NewTransitionBadgesShown(double now) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return false;
    const std::string name = "ShowNewTransIcon" + std::string(ZelLocalization::sVersion);
    const std::optional<double> first = ReadStoredDate(key, name);
    // First start of this version: the date is stored and the badges are shown. Later starts leave
    // the stored date as it is, so the period does not move along with use.
    if (!first) {
        WriteStoredDate(key, name, now);
        return true;
    }
    // A stored date later than now, as after the clock was set back, gives a negative difference
    // and still counts as new.
    return now - *first <= NewIconDays;
}

// One delete command for the whole strip, with a fixed priority: a music track, then a voice
// comment, then the slides. With TrackIndex() = -1 and RecordIndex() = 2 it calls
// RemoveMusic(false), which means the voice lane; only with both below zero do the selected slides
// go.
void DeleteSelectedCommand(TMainForm &f, const TCommandRow &) {
    const bool music = f.TimeLine->TrackIndex() >= 0;
    if (music || f.TimeLine->RecordIndex() >= 0)
        f.ActionsMusic->RemoveMusic(music);
    else
        f.ActionsStoryBoard->DeleteSelected(false);
}

// Replaces transitions the user may have chosen by hand, so it asks first; any answer but yes
// leaves the show unchanged.
void RandomTransitionsCommand(TMainForm &f, const TCommandRow &row) {
    if (f.Dialogs.Message("Заменить текущие переходы на случайные?", TMsgFlags::YesNoQuestion) !=
        idYes)
        return;
    f.ActionsTransitions->RandomTransitions(row.Param);
}

// Unlike the transitions this asks nothing here. A parameter of 0 stands for all effects.
void RandomEffectsCommand(TMainForm &f, const TCommandRow &row) {
    f.ActionsEffects->RandomEffects(row.Param);
}

void DeleteUserTransitionCommand(TMainForm &f, const TCommandRow &) {
    TActionsTransitions &tr = *f.ActionsTransitions;
    TThumbnailView *user = tr.BrowserTransitions[4];
    // Only the sheet of the user's own transitions may lose an entry, so any other active sheet is
    // passed on as nullptr. The Count() call after it relies on DeleteTransitionFromPath returning
    // false for nullptr, because && then stops before the pointer is used.
    TThumbnailView *view = tr.ActiveBrowser() == user ? user : nullptr;
    if (tr.DeleteTransitionFromPath(view) && view->Count() == 0)
        tr.UpdateAfterPelmara();
}

// Makes sure a saved frame has a picture extension. The suffix is what follows the last dot,
// compared without regard to case: "a.PNG" stays, "a" becomes "a.jpg" and "a.12" becomes
// "a.12.jpg". An empty name would become ".jpg", so callers test for it first.
std::string FrameFileWithExtension(const std::string &chosen) {
    const QString suffix = QFileInfo(QString::fromStdString(chosen)).suffix().toLower();
    for (const char *known : {"jpg", "jpeg", "png", "bmp"})
        if (suffix == known)
            return chosen;
    return chosen + ".jpg";
}

std::string AskFrameFileName(TMainForm &f, const std::string &proposed) {
    const std::string chosen = f.Dialogs.SaveFileName(
        "Сохранить стоп-кадр", f.ActionsLocalization->SaveImageDialogFilter, proposed);
    // An empty name means the dialog was cancelled and is passed on as it is; it must not get an
    // extension, or the caller would take it for a choice.
    return chosen.empty() ? chosen : FrameFileWithExtension(chosen);
}

void SaveFrameCommand(TMainForm &f, const TCommandRow &) {
    // Playback is paused before anything is asked, so the picture does not run on while the dialog
    // is open.
    f.ActionsOpenGL->PlayPause(true, true, false);
    // Filled by the callback below, which StartSaveFrame calls with its proposed name. The
    // callback holds this local by reference, so it may only be called before StartSaveFrame
    // returns.
    std::string written;
    const bool saved = f.ActionsOpenGL->StartSaveFrame(f.ActionsProject->ProjectFile,
                                                       f.LabelTime1->text().toStdString(),
                                                       [&f, &written](const std::string &proposed) {
                                                           written = AskFrameFileName(f, proposed);
                                                           return written;
                                                       });
    // Failure and cancelling both give false; the name tells them apart. After a cancelled dialog
    // it is empty and no message appears, while a chosen file that could not be written is
    // reported with its full name.
    if (!saved && !written.empty())
        f.Dialogs.Message("Не удалось сохранить стоп-кадр в файл:\r\n" + written,
                          TMsgFlags::IconError);
}

namespace {

// The template files of the user's own transitions, in catalogue order.
std::vector<std::string> userTransitionFiles(const TActionsTransitions &tr) {
    std::vector<std::string> files;
    // GetUserGroupIndex() counts from zero and the group numbers from one, hence the + 1. An index
    // of -1 gives group 0, the loop condition fails at once, and the list stays empty.
    const int group = tr.GetUserGroupIndex() + 1;
    for (int i = 0; group >= 1 && i < tr.TransitionGroups[size_t(group - 1)].Count(); ++i)
        files.push_back(tr.GetTransitionFileName(group, i));
    return files;
}

// A transition of the user's own in the slide editor's transition mode (a new one for an empty
// file); once saved, the catalogue is read again and its sheet shows it selected.
void editTransitionInSlideEditor(TMainForm &f, const std::string &file) {
    TActionsTransitions &tr = *f.ActionsTransitions;
    tr.RestoreTransition(); // a previewed entry gives the slide its own transition back first
    // The editor returns a result but not the name of the file it wrote. The list from before is
    // what makes a new file recognisable afterwards, so it must be taken before the editor opens.
    const std::vector<std::string> before = userTransitionFiles(tr);
    // Any result other than 1 means nothing was saved: the catalogue is not read again and the
    // sheet keeps its selection.
    if (f.ActionsTitles->EditTransitionTemplate(file) != 1)
        return;
    tr.UpdateAfterPelmara();
    const std::vector<std::string> after = userTransitionFiles(tr);
    // When an existing transition is edited its own name is known and the loop changes nothing.
    // For a new one the name is empty, and the first file missing from the earlier list is taken:
    // {a, b} before and {a, c, b} after gives c.
    std::string saved = file;
    for (const std::string &candidate : after)
        if (saved.empty() && std::find(before.begin(), before.end(), candidate) == before.end())
            saved = candidate;
    // If no new file was found, or the edited one has left the catalogue, there is nothing to
    // select and the sheet stays as it is.
    const auto at = std::find(after.begin(), after.end(), saved);
    if (at == after.end())
        return;
    // The group is counted from one, the entry from zero within its group. This works because the
    // list was collected in the same order as the catalogue, so a position in it is also the
    // entry's index.
    tr.ShowPage(tr.GetUserGroupIndex() + 1, int(at - after.begin()), nullptr);
    tr.ReloadSlidesOfTransition(saved);
}

} // namespace

// Prefers the separate transition editor if it is available, and otherwise uses the slide editor.
// The empty file name is what makes editTransitionInSlideEditor create a transition instead of
// opening one.
void NewTransitionCommand(TMainForm &f, const TCommandRow &) {
    if (f.TransitionEditor->Available()) {
        f.TransitionEditor->NewTransition(f.winId());
        return;
    }
    editTransitionInSlideEditor(f, {});
}

void EditTransitionCommand(TMainForm &f, const TCommandRow &) {
    // The same query decides in FillWindowFacts whether the menu item is enabled. It is asked
    // again here because the command can also be run without the menu having been refreshed.
    const std::string file = f.ActionsTransitions->EditableTransitionFileName();
    if (file.empty())
        return;
    if (f.TransitionEditor->Available()) {
        f.TransitionEditor->EditTransition(f.winId(), QString::fromStdString(file));
        return;
    }
    editTransitionInSlideEditor(f, file);
}

// Chooses for each row of page buttons between caption and picture from the width of the panel
// they sit in. It may run at any time and any number of times: applyFit restores the full caption
// by itself, so the result depends on the width and not on the previous state.
void FitPageButtonCaptions(TMainForm &f) {
    if (QToolButton *reset = f.ActionsEffects->ButtonResetAnimation;
        reset && reset->parentWidget()) {
        const TEffectsPageButtons b = EffectsPageButtons(reset->parentWidget()->width());
        applyFit(reset, b.ClearAnimation, 170);
        applyFit(f.ActionsEffects->ButtonRandomEffects, b.RandomEffects, 180);
    }
    if (QToolButton *random = f.ActionsTransitions->ButtonRandomTransitions;
        random && random->parentWidget()) {
        const TTransitionsPageButtons b = TransitionsPageButtons(random->parentWidget()->width());
        // The button for own transitions has no member of its own, so it is found by the name it
        // was given when it was made. If it is missing, applyFit gets nullptr and returns.
        applyFit(random->parentWidget()->findChild<QToolButton *>("ButtonCreateTransitions"),
                 b.CreateOwn, 200);
        applyFit(random, b.RandomTransitions, 180);
    }
    FitSlideTemplateButtons(f);
    UpdateSubPageControl(f);
    wrapSaveButtons(f);
}

// Fits the slide-template row in two passes: first by the width rules, then by measuring the real
// row. The second pass is needed because the four full widths alone make 98 + 98 + 98 + 190 = 484,
// before any spacing between the buttons.
void FitSlideTemplateButtons(TMainForm &f) {
    const TTemplateViews &v = f.ActionsTitles->Views();
    if (!v.ButtonSlideAdd || !v.ButtonSlideAdd->parentWidget())
        return;
    const TSlideTemplateButtons b = SlideTemplateButtons(v.ButtonSlideAdd->parentWidget()->width());
    applyFit(v.ButtonSlideDelete, b.Delete, 98);
    applyFit(v.ButtonSlideEdit, b.Edit, 98);
    applyFit(v.ButtonSlideCreate, b.Create, 98);
    applyFit(v.ButtonSlideAdd, b.AddToShow, 190);
    // The widths above leave no room for the row's spacing near their limits: the captions
    // give way in the same order until the row fits.
    QWidget *panel = v.ButtonSlideAdd->parentWidget();
    // The buttons may sit in a layout nested inside the panel's own. indexOf() finds direct
    // members only, so the layout that matches is the row itself and not one around it.
    QLayout *row = nullptr;
    for (QLayout *l : panel->findChildren<QLayout *>())
        if (l->indexOf(v.ButtonSlideAdd) >= 0)
            row = l;
    if (!row)
        return;
    // Without a layout on the panel the margins count as zero.
    const QMargins margins = panel->layout() ? panel->layout()->contentsMargins() : QMargins();
    const auto overflows = [&] {
        // A layout remembers its minimum size. It has to be told to forget it before each
        // measurement, or the test would still see the widths from before the last button was
        // reduced.
        row->invalidate();
        return row->minimumSize().width() + margins.left() + margins.right() > panel->width();
    };
    const std::pair<QAbstractButton *, int> order[] = {{v.ButtonSlideDelete, 98},
                                                       {v.ButtonSlideEdit, 98},
                                                       {v.ButtonSlideCreate, 98},
                                                       {v.ButtonSlideAdd, 190}};
    // The row is measured again before each button, so no more captions are given up than needed.
    // If the row fits after Delete has shrunk to its icon, the remaining tests are false and the
    // other captions stay. The add button comes last and keeps its caption longest.
    for (const auto &[button, width] : order)
        if (overflows())
            applyFit(button, TCaptionFit{false, IconButtonWidth}, width);
}

// Leaving a page ends what belonged to it. The timer is stopped before the preview is cleared,
// otherwise a pick still waiting for its delay would bring a preview up again on the new page.
void PageChanged(TMainForm &f) {
    f.ActionsMusic->PlayPauseMusic(true, true);
    f.TimerUpdatePreview->stop();
    f.ActionsBrowser->ClearImagePreview();
    f.ActionsBrowser->HideImagePreview();
}

// Returns true when the mouse event was used up in full screen and false when the caller should
// treat it as usual. A click switches the bottom bar on or off, while a move only shows it.
bool PlayerMouseInFullscreen(TMainForm &f, int x, int y, bool click) {
    TActionsOpenGL &gl = *f.ActionsOpenGL;
    if (!gl.mFullscrean)
        return false;
    if (click) {
        f.PanelPlayerBottom->setVisible(!f.PanelPlayerBottom->isVisible());
    } else {
        // Some window systems repeat the last position without a move.
        if (gl.LastMousePos == QPoint(x, y))
            return true;
        gl.LastMousePos = QPoint(x, y);
        f.PanelPlayerBottom->show();
    }
    // The bar lies over the picture in full screen, so it has to be on top of its siblings to be
    // seen.
    f.PanelPlayerBottom->raise();
    // Starting a running timer begins its interval anew, so each real move or click restarts the
    // full delay.
    f.TimerFullscreen->start();
    return true;
}

// Fills in the facts held by the pages and the clipboard; the fields not named here, such as
// Selected, Cells and PanelVisible, are left as the caller set them.
void FillWindowFacts(TMainForm &f, TMenuFacts &facts) {
    // The order is shared with the command table: 0 video, 1 DVD, 2 Internet are also the
    // parameters of the three create commands, and whenSaveButton uses them as an index into this
    // array.
    const std::array<const char *, 3> names = {"ButtonSaveVideo", "ButtonSaveDvd", "ButtonSaveWeb"};
    for (size_t i = 0; i < names.size(); ++i)
        facts.SaveButtonsEnabled[i] = saveButtonEnabled(f, names[i]);
    facts.ClipboardFilled = !f.ActionsProject->ClipboardSlides.empty();
    const TActionsTransitions &tr = *f.ActionsTransitions;
    facts.UserTransitionSelected = tr.UserSheetEntrySelected();
    facts.TransitionEditable = !tr.EditableTransitionFileName().empty();
    facts.Browser = BrowserButtonStates(f.ActionsBrowser->Facts());
    // The lane is settled first because count and selected item must come from the list of that
    // same lane; taken from the other list they would enable moves that the lane does not allow.
    const bool music = trackMenuForMusic(f);
    const TAudioListBox &list = *(music ? f.MusicPage->ListBoxMusic : f.MusicPage->ListBoxRecords);
    facts.TrackMenu = {music, list.count(), list.ItemIndex(), f.MusicPage->TrackMenuFromList};
    facts.MusicVolumeId = f.ActionsMusic->GetVolumeSlideID();
}

void RefreshPagesForShow(TMainForm &f) {
    f.ActionsBrowser->UpdateButtons();
    f.ActionsBrowser->UpdateBrowserAddedImage();
    f.ActionsEffects->UpdateButtons();
    f.ActionsTransitions->UpdateButtons();
}

// Puts the window back to its starting view: the inner tabs and the page control on their first
// page, the time line and the position bar at zero. The selection handler is called last, so that
// it meets the positions already reset.
void ShowFirstPageAtStart(TMainForm &f) {
    if (auto *add = f.PageControl->findChild<QTabWidget *>("PageControlAdd"))
        add->setCurrentIndex(0);
    f.PageControl->setCurrentIndex(0);
    if (f.TimeLine->TimeLineBlock())
        f.TimeLine->TimeLineBlock()->SetTimePosition(0);
    f.TrackBar->SetPosition(0);
    f.ActionsStoryBoard->TimeLineOnSelect(false);
}

// ---- the command table

namespace {

constexpr int FromTheStart = 1; // the fullscreen parameter: the show from its first slide
// The lane parameter of a track command: the music, the voice comments, or the lane the track
// pop-up opened on.
constexpr int MusicLane = 1, VoiceLane = 0, PopupLane = -1;

// --- menu conditions
bool selected(const TMenuFacts &f) { return f.Selected > 0 && f.PanelVisible; }
// A transition index of -1 means the selection is on a slide cell. This and transitionShown
// exclude each other, and both are false while the main panel is hidden, so the pop-up never shows
// slide and transition commands together.
bool slideShown(const TMenuFacts &f) { return f.PanelVisible && f.SelectedTransition == -1; }
bool transitionShown(const TMenuFacts &f) { return f.PanelVisible && f.SelectedTransition != -1; }
// With several slides selected the move is offered wherever they stand, even if one is already
// first. A single slide must have one before it: cell 0 gives false, cell 1 gives true. The panel
// condition belongs only to the single case.
bool movesToBegin(const TMenuFacts &f) {
    return f.Selected > 1 || (f.Selected == 1 && f.SelectedCell > 0 && f.PanelVisible);
}
// The mirror case: of 5 cells a single selected one may move from cell 3, as 3 < 4, but not from
// cell 4. More than one selected slide passes without a look at the position.
bool movesToEnd(const TMenuFacts &f) {
    return f.Selected > 1 || (f.Selected == 1 && f.SelectedCell < f.Cells - 1 && f.PanelVisible);
}
// Wider than cellSelected: a selected transition is enough here as well, so the clipboard commands
// stay available when the pop-up opens on a transition.
bool cellChosen(const TMenuFacts &f) {
    return f.PanelVisible && f.Selected > 0 && (f.SelectedCell != -1 || f.SelectedTransition != -1);
}
bool cellSelected(const TMenuFacts &f) { return f.SelectedCell != -1 && selected(f); }

// The conditions share one signature so that the table can point to any of them; the second
// argument is the row's parameter. In the state they return the first member is whether the item
// is enabled and the second whether it is shown, and what is left out keeps its default.
std::optional<TCommandState> whenPanel(const TMenuFacts &f, int) {
    return TCommandState{f.PanelVisible};
}
// A command the window keeps but never shows in its menu.
std::optional<TCommandState> whenPanelUnshown(const TMenuFacts &f, int) {
    return TCommandState{f.PanelVisible, false};
}
// The parameter is used as an array index without a check, so a row with this condition must have
// a Param from 0 to 2.
std::optional<TCommandState> whenSaveButton(const TMenuFacts &f, int kind) {
    return TCommandState{f.PanelVisible && f.SaveButtonsEnabled[kind]};
}
std::optional<TCommandState> whenSelected(const TMenuFacts &f, int) {
    return TCommandState{selected(f)};
}
// Does not ask for the panel, unlike whenSelected: any selected slide enables the item.
std::optional<TCommandState> whenAnySelected(const TMenuFacts &f, int) {
    return TCommandState{f.Selected > 0};
}
std::optional<TCommandState> whenCellSelected(const TMenuFacts &f, int) {
    return TCommandState{cellSelected(f)};
}
std::optional<TCommandState> whenCells(const TMenuFacts &f, int) {
    return TCommandState{f.Cells > 0 && f.PanelVisible};
}
std::optional<TCommandState> whenTwoCells(const TMenuFacts &f, int) {
    return TCommandState{f.Cells > 1};
}
std::optional<TCommandState> whenVideoSelected(const TMenuFacts &f, int) {
    return TCommandState{f.VideoInSelection};
}
std::optional<TCommandState> whenToBegin(const TMenuFacts &f, int) {
    return TCommandState{movesToBegin(f)};
}
std::optional<TCommandState> whenToEnd(const TMenuFacts &f, int) {
    return TCommandState{movesToEnd(f)};
}
std::optional<TCommandState> whenChosen(const TMenuFacts &f, int) {
    return TCommandState{cellChosen(f)};
}
std::optional<TCommandState> whenClipboard(const TMenuFacts &f, int) {
    return TCommandState{f.PanelVisible && f.ClipboardFilled};
}
// The strip pop-up's items: the slide commands over a slide cell, the transition commands over a
// transition.
std::optional<TCommandState> whenSlideItem(const TMenuFacts &f, int) {
    // Enabled and shown are separate answers. Over a transition the item disappears; over a slide
    // cell it is shown, and greyed while no slide is selected.
    return TCommandState{selected(f), slideShown(f)};
}
std::optional<TCommandState> whenTransitionItem(const TMenuFacts &f, int) {
    return TCommandState{selected(f), transitionShown(f)};
}
std::optional<TCommandState> whenEditSlideItem(const TMenuFacts &f, int) {
    return TCommandState{cellSelected(f), slideShown(f)};
}
std::optional<TCommandState> whenToBeginItem(const TMenuFacts &f, int) {
    // The panel is tested here once more because movesToBegin accepts several selected slides
    // without it. The same holds for the move to the end.
    return TCommandState{f.PanelVisible && movesToBegin(f), slideShown(f)};
}
std::optional<TCommandState> whenToEndItem(const TMenuFacts &f, int) {
    return TCommandState{f.PanelVisible && movesToEnd(f), slideShown(f)};
}
std::optional<TCommandState> whenTwoCellsItem(const TMenuFacts &f, int) {
    return TCommandState{f.Cells > 1, slideShown(f)};
}
std::optional<TCommandState> whenFullscreenItem(const TMenuFacts &f, int) {
    return TCommandState{f.Cells > 0 && cellSelected(f), slideShown(f)};
}
std::optional<TCommandState> whenTransitionEditable(const TMenuFacts &f, int) {
    return TCommandState{f.TransitionEditable};
}
std::optional<TCommandState> whenUserTransition(const TMenuFacts &f, int) {
    return TCommandState{f.UserTransitionSelected};
}
// The browser's flag is a template argument, so each use makes a plain function that fits the
// table's function pointer. A new browser command needs only the name of its flag and no condition
// of its own.
template <bool TBrowserButtonStates::*State>
std::optional<TCommandState> whenBrowser(const TMenuFacts &f, int) {
    return TCommandState{f.Browser.*State};
}
std::optional<TCommandState> whenEditMenu(const TMenuFacts &f, int) {
    // A filled clipboard is enough, even with no slide in the show; otherwise the first paste into
    // an empty show could not be reached from this submenu.
    return TCommandState{f.PanelVisible && (f.Cells > 0 || f.ClipboardFilled), slideShown(f)};
}
// The track pop-up: the add items of its lane, the track items on a selected track.
TTrackMenuState trackMenu(const TMenuFacts &f) {
    return TrackMenuStateOf(f.TrackMenu.Music, f.TrackMenu.Count, f.TrackMenu.Selected);
}
std::optional<TCommandState> whenMusicLane(const TMenuFacts &f, int) {
    // These two hide the add items of the other lane but leave those of the current one enabled,
    // as adding needs neither a selection nor an existing track.
    return TCommandState{true, f.TrackMenu.Music};
}
std::optional<TCommandState> whenVoiceLane(const TMenuFacts &f, int) {
    return TCommandState{true, !f.TrackMenu.Music};
}
std::optional<TCommandState> whenTrack(const TMenuFacts &f, int) {
    return TCommandState{trackMenu(f).TrackItems};
}
std::optional<TCommandState> whenTracks(const TMenuFacts &f, int) {
    return TCommandState{trackMenu(f).Clear};
}
std::optional<TCommandState> whenTrackMovesUp(const TMenuFacts &f, int) {
    return TCommandState{trackMenu(f).Move1};
}
std::optional<TCommandState> whenTrackMovesDown(const TMenuFacts &f, int) {
    return TCommandState{trackMenu(f).Move2};
}
std::optional<TCommandState> whenOnTheStrip(const TMenuFacts &f, int) {
    // Hidden when the menu was opened from a list of the music page, because the command it runs
    // only brings that page forward.
    return TCommandState{true, !f.TrackMenu.FromList};
}
// A volume item has its check mark while the selected slides share its level.
std::optional<TCommandState> whenVolume(const TMenuFacts &f, int level) {
    // Only the check mark is set; the item stays enabled and shown by the defaults. At most one of
    // the levels 1, 2 and 3 equals the id, so no two of them are checked together within a menu.
    return TCommandState{.Checked = f.MusicVolumeId == level};
}

// --- handlers
void fullscreen(TMainForm &f, const TCommandRow &row) {
    // An empty show has nothing to display, so full screen is not entered for it.
    if (!f.TimeLine || f.TimeLine->FrameList().Count() == 0)
        return;
    TActionsOpenGL &gl = *f.ActionsOpenGL;
    // From the start, the player is stopped, then the bar goes to zero, and only then is the
    // player told to take over the bar's position. Told any earlier it would take the old one.
    // Rows without this parameter leave the position where it is.
    if (row.Param == FromTheStart) {
        gl.Stop(false);
        f.TrackBar->SetPosition(0);
        gl.ChangeTrackBar(true);
    }
    // The mode is flipped, so the same command also leads out of full screen.
    gl.SetFullscreenMode(!gl.mFullscrean, false);
}

void startVideoMaker(TMainForm &f, const TCommandRow &row) {
    f.ActionsProject->StartVideoEncoding(row.Param);
}

void selectSkin(TMainForm &f, const TCommandRow &row) { f.ActionsSkins->SelectSkin(row.Param, &f); }

// The story board takes its mode from the button that asks for it.
void stripMode(TMainForm &f, const TCommandRow &row) {
    // Param is a strip mode; a value other than tlmTimeLine picks the storyboard button.
    f.ActionsStoryBoard->SetMode(row.Param == tlmTimeLine ? f.ButtonModeTimeLine
                                                          : f.ButtonModeStoryboard);
}

// Pictures and videos both become slides through the story board's add.
void addFiles(TMainForm &f, const std::string &filter) {
    // Playback is paused before the dialog opens, so the show does not run on behind it. A
    // cancelled dialog gives an empty list and adds nothing.
    f.ActionsOpenGL->PauseIfPlaying();
    const std::vector<std::string> files = f.Dialogs.OpenFileNames({}, filter, true, {});
    if (!files.empty())
        f.ActionsStoryBoard->AddImages(files);
}

void openWebLink(TMainForm &form, const TCommandRow &row) {
    // Param is not used for links: the row's WebLink is a key that is turned into the address when
    // the command runs, so the table itself holds no addresses.
    form.Dialogs.OpenAddress(WebLinkAddress(row.WebLink));
}

void projectSettings(TMainForm &f, const TCommandRow &) { ProjectSettingsCommand(f); }

// The browser's turn of the picture under the mouse: clockwise for a parameter of 1.
void rotateBrowserPicture(TMainForm &f, const TCommandRow &row) {
    f.ActionsBrowser->RotateSelectImage(row.Param != 0);
}

void clearTransitions(TMainForm &f, const TCommandRow &row) {
    // The same handler serves two rows: 0 takes the transition away, 1 puts a dissolve in its
    // place.
    f.ActionsTransitions->ClearTransitions(row.Param != 0);
}

// The lane a track command acts on: its row's, or the lane the track pop-up opened on.
template <void (TActionsMusic::*Command)(bool IsMusic)>
void trackCommand(TMainForm &f, const TCommandRow &row) {
    // A row with PopupLane (-1) asks for the lane when the command runs, so one row serves both
    // lanes. For the others a comparison decides: 1 gives true for music, 0 gives false for voice.
    // The template's parameter type also picks the right AddMusic, which has another form taking a
    // file name.
    const bool music = row.Param == PopupLane ? trackMenuForMusic(f) : row.Param == MusicLane;
    ((*f.ActionsMusic).*Command)(music);
}

void addFromCollection(TMainForm &f, const TCommandRow &) {
    // The form lives only for this call. It borrows the player of ActionsMusic to sound its
    // pieces, and that player outlives it; the chosen file comes back as a name, empty if nothing
    // was chosen.
    TFormAudioCollection form(&f);
    form.SetAudioPath(2);
    form.SetBassPlayer(&f.ActionsMusic->BassPlayerSimple);
    const std::string file = f.Dialogs.Ask(form);
    if (!file.empty())
        f.ActionsMusic->AddMusic(file);
}

void setMusicVolume(TMainForm &f, const TCommandRow &row) {
    f.ActionsMusic->SetVolumeSlide(row.Param);
}

void setAnimationMode(TMainForm &f, const TCommandRow &row) {
    f.ActionsTransitions->SetAnimationMode(row.Param);
}

void setSlideSeconds(TMainForm &f, const TCommandRow &row) {
    // Param holds the seconds themselves, so ItemSlideSeconds7 passes 7 and another length needs a
    // row, not another handler. The strip is invalidated afterwards, when the new lengths are
    // already in place.
    f.ActionsStoryBoard->SetSlidesTimeLength(row.Param);
    f.TimeLine->InvalidateComponent(false);
}

void setTransitionSeconds(TMainForm &f, const TCommandRow &row) {
    f.ActionsStoryBoard->SetSlidesAnimationLength(row.Param);
    f.TimeLine->InvalidateComponent(false);
}

void openRecentProject(TMainForm &f, const TCommandRow &row) {
    // Param is the place in the recent list counted from zero, one less than the number in the
    // row's name: ItemRecentProject1 passes 0.
    f.ActionsOpenGL->PauseIfPlaying();
    f.ActionsProject->OpenRecentProject(row.Param);
}

void recordVoice(TMainForm &f, const TCommandRow &) { f.ActionsMusic->AddRecordAudio(); }
void syncMusic(TMainForm &f, const TCommandRow &) { f.ActionsMusic->SyncMusic(); }
void showFaders(TMainForm &f, const TCommandRow &) { f.ActionsMusic->ShowFormFaders(); }

} // namespace

const char *const PictureFilter =
    "Все изображения|*.JPG;*.JPEG;*.PNG;*.BMP;*.GIF;*.TIF;*.TIFF;*.WEBP";

const std::vector<TCommandRow> &MainCommands() {
    using R = const TCommandRow &;
    // Built at the first call and unchanged afterwards, so pointers to rows stay valid. Short rows
    // list their fields by position: name, menu, caption, parameter, shortcut, handler and, for
    // links, the key; the longer ones name them. The handlers are plain function pointers, so a
    // lambda here must not capture anything and gets the window and its row as arguments. Rows
    // with an empty menu name are reached through pop-ups and buttons.
    static const std::vector<TCommandRow> rows = {
        {"ItemNewProject", "Файл", "Новый проект", 0, "Ctrl+N",
         [](TMainForm &f, R) {
             // The question comes before any change: cancelling it leaves project, page and start
             // frame as they are. The view is reset after the new project exists, so that it shows
             // the new show and not the old one.
             if (!f.AskToSave())
                 return;
             f.ActionsProject->NewProject();
             ShowFirstPageAtStart(f);
             f.FrameStart->HideFrame();
         }},
        {"ItemWizard", "Файл", "Слайд-шоу за 5 минут", 0, "",
         [](TMainForm &f, R) {
             // The music is paused before the question about saving, so it is silent even if the
             // user then cancels and the wizard does not start.
             f.ActionsMusic->PlayPauseMusic(true, true);
             if (f.AskToSave())
                 f.ActionsShowTemplates->StartWizard();
         }},
        {"ItemOpenProject", "Файл", "Открыть проект", 0, "Ctrl+O",
         [](TMainForm &f, R) { f.ActionsProject->LoadProject("", false, true); }},
        {.Name = "ItemSaveProject",
         .Menu = "Файл",
         .Caption = "Сохранить проект",
         .Shortcut = "Ctrl+S",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->SaveProject(false, true); },
         .When = whenPanel},
        {.Name = "ItemSaveProjectAs",
         .Menu = "Файл",
         .Caption = "Сохранить проект как...",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->SaveProject(true, true); },
         .When = whenPanel},
        {.Name = "ItemSaveAsShowTemplate",
         .Menu = "Файл",
         .Caption = "Сохранить проект как шаблон слайд-шоу...",
         .Handler = [](TMainForm &f, R) { f.ActionsShowTemplates->SaveAsTemplate(true); },
         .When = whenPanel},
        {.Name = "ItemExportProject",
         .Menu = "Файл",
         .Caption = "Сохранить проект для переноса на другой ПК",
         .Handler = [](TMainForm &f, R) { f.ActionsShowTemplates->ExportProjectCommand(); },
         .When = whenPanel},
        {.Name = "ItemSaveAsTemplate",
         .Menu = "Файл",
         .Caption = "Сохранить проект как шаблон",
         .Handler = [](TMainForm &f, R) { f.ActionsShowTemplates->SaveAsTemplate(false); },
         .When = whenPanelUnshown},
        {.Name = "ItemCreateVideo",
         .Menu = "Файл",
         .Caption = "Создать видео слайд-шоу",
         .Param = 0,
         .Shortcut = "F9",
         .Handler = startVideoMaker,
         .When = whenSaveButton},
        {.Name = "ItemCreateDvd",
         .Menu = "Файл",
         .Caption = "Создать DVD слайд-шоу",
         .Param = 1,
         .Shortcut = "F10",
         .Handler = startVideoMaker,
         .When = whenSaveButton},
        {.Name = "ItemCreateWeb",
         .Menu = "Файл",
         .Caption = "Создать видео для публикации в Интернет",
         .Param = 2,
         .Shortcut = "F11",
         .Handler = startVideoMaker,
         .When = whenSaveButton},
        {"ItemExit", "Файл", "Выход", 0, "Alt+F4", [](TMainForm &f, R) { f.close(); }},
        {"ItemUndo", "Правка", "Отменить", 0, "Ctrl+Z",
         [](TMainForm &f, R) {
             // Playback is halted before the history changes the show under the player. Redo keeps
             // the same order.
             f.ActionsOpenGL->PlayPause(true, true, false);
             f.ActionsProject->Undo();
         }},
        {"ItemRedo", "Правка", "Повторить", 0, "Ctrl+Y",
         [](TMainForm &f, R) {
             f.ActionsOpenGL->PlayPause(true, true, false);
             f.ActionsProject->Redo();
         }},
        {.Name = "ItemCutSlide",
         .Menu = "Правка",
         .Caption = "Вырезать слайд",
         .Shortcut = "Ctrl+X",
         .Handler =
             [](TMainForm &f, R) {
                 // Only slides: a music track selected beside them stays.
                 f.ActionsProject->CopySlideToClipboard();
                 // The copy has to come first, since the deleted slides could no longer be read.
                 // DeleteSelected is called directly because DeleteSelectedCommand would remove a
                 // selected track in place of the slides.
                 f.ActionsStoryBoard->DeleteSelected(false);
             },
         .When = whenChosen},
        {.Name = "ItemCopySlide",
         .Menu = "Правка",
         .Caption = "Копировать слайд",
         .Shortcut = "Ctrl+C",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->CopySlideToClipboard(); },
         .When = whenChosen},
        {.Name = "ItemPasteSlide",
         .Menu = "Правка",
         .Caption = "Вставить слайд",
         .Shortcut = "Ctrl+V",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->PasteClipboardSlide(); },
         .When = whenClipboard},
        {"ItemDelete1", "Правка", "Удалить", 0, "", DeleteSelectedCommand},
        {"ItemClearSlides", "Правка", "Очистить список слайдов", 0, "Ctrl+Del",
         [](TMainForm &f, R) {
             // The count is tested first, so an empty show raises no question; && stops before the
             // message box. The true passed to DeleteSelected means all slides, where the other
             // commands pass false for the selected ones.
             if (f.TimeLine->FrameList().Count() > 0 &&
                 f.ActionsStoryBoard->MessageBox("Удалить все слайды из проекта?", TMsgFlags::YesNoQuestion) ==
                     idYes)
                 f.ActionsStoryBoard->DeleteSelected(true);
         }},
        {.Name = "ItemDuplicateSlide",
         .Menu = "Правка",
         .Caption = "Дублировать слайд",
         .Shortcut = "Ctrl+D",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->DoublicateSlide(); },
         .When = whenChosen},
        {.Name = "ItemFullscreen1",
         .Menu = "Проект",
         .Caption = "Просмотр",
         .Param = FromTheStart,
         .Shortcut = "F5",
         .Handler = fullscreen,
         .When = whenCells},
        {.Name = "ItemFullscreen2",
         .Menu = "Проект",
         .Caption = "Просмотр с выделенного слайда",
         .Shortcut = "Ctrl+F5",
         .Handler = fullscreen,
         .When = whenCells},
        {.Name = "ItemStretchAll",
         .Menu = "Проект",
         .Caption = "Заполнить все фото на экран",
         .Shortcut = "Ctrl+H",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->StretchSlides(true, false); },
         .When = whenCells},
        {.Name = "ItemFitAll",
         .Menu = "Проект",
         .Caption = "Уместить все фото по центру",
         .Shortcut = "Ctrl+J",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->FitSlides(true); },
         .When = whenCells},
        {.Name = "ItemRandomMove1",
         .Menu = "Проект",
         .Caption = "Перемешать слайды",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->RandomMoveSlides(); },
         .When = whenTwoCells},
        {.Name = "ItemSettings1",
         .Menu = "Проект",
         .Caption = "Основные настройки",
         .Runs = "ItemSettings2",
         .When = whenPanel},
        {.Name = "ItemProjectMusic",
         .Menu = "Проект",
         .Caption = "Музыка проекта",
         .Shortcut = "Ctrl+M",
         .Handler = [](TMainForm &f, R) { f.PageControl->setCurrentIndex(3); },
         .When = whenPanel},
        {.Name = "ItemEditSlide1",
         .Menu = "Слайд",
         .Caption = "Редактировать слайд",
         .Handler = [](TMainForm &f, R) { f.PanelPlayerDblClick(false); },
         .When = whenCellSelected},
        {.Name = "ItemAddPhotos1",
         .Menu = "Слайд",
         .Caption = "Добавить фотографии",
         .Shortcut = "Ins",
         .Handler = [](TMainForm &f, R) { addFiles(f, PictureFilter); },
         .When = whenPanel},
        {.Name = "ItemAddVideo1",
         .Menu = "Слайд",
         .Caption = "Добавить видео",
         .Shortcut = "Shift+Ins",
         .Handler = [](TMainForm &f, R) { addFiles(f, OpenVideoFilter()); },
         .When = whenPanel},
        {.Name = "ItemInsertEmpty1",
         .Menu = "Слайд",
         .Caption = "Вставить пустой слайд",
         .Shortcut = "Ctrl+Ins",
         .Handler =
             [](TMainForm &f, R) {
                 f.ActionsOpenGL->PauseIfPlaying();
                 // The empty slide goes right after the current one: with FrameIndex() at 2 it is
                 // inserted at 3. An index of -1 would give 0, the start of the show.
                 f.ActionsStoryBoard->InsertEmptySlide(f.TimeLine->FrameIndex() + 1);
             },
         .When = whenPanel},
        {.Name = "ItemStretch1",
         .Menu = "Слайд",
         .Caption = "Заполнить фото на весь экран",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->StretchSlides(false, false); },
         .When = whenSelected},
        {.Name = "ItemFit1",
         .Menu = "Слайд",
         .Caption = "Уместить фото по центру",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->FitSlides(false); },
         .When = whenSelected},
        {.Name = "ItemMoveSlides1",
         .Menu = "Слайд",
         .Caption = "Переместить в начало",
         .Shortcut = "Ctrl+Home",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->MoveSlideToBegin(); },
         .When = whenToBegin},
        {.Name = "ItemMoveSlides2",
         .Menu = "Слайд",
         .Caption = "Переместить в конец слайд-шоу",
         .Shortcut = "Ctrl+End",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->MoveSlideToEnd(); },
         .When = whenToEnd},
        {.Name = "ItemTimeLength1",
         .Menu = "Слайд",
         .Caption = "Длительность показа",
         .SubmenuParent = true,
         .When = whenSelected},
        {.Name = "ItemSlideTimeVideo1",
         .Menu = "Слайд",
         .Caption = "По длительности видео",
         .Handler = [](TMainForm &f, R) { f.ActionsStoryBoard->SetSlideTimeFromVideos(); },
         .When = whenVideoSelected},
        {.Name = "ItemTransitionLength1",
         .Menu = "Слайд",
         .Caption = "Длительность эффекта",
         .SubmenuParent = true,
         .When = whenSelected},
        {.Name = "ItemMusicVolume1",
         .Menu = "Слайд",
         .Caption = "Громкость музыки",
         .SubmenuParent = true,
         .When = whenSelected},
        {"ItemFineTune", "Слайд", "Точная настройка", 0, "",
         [](TMainForm &f, R) { f.PanelPlayerDblClick(true); }},
        {.Name = "ItemSettings2",
         .Menu = "Настройки",
         .Caption = "Настройки проекта",
         .Shortcut = "Ctrl+P",
         .Handler = projectSettings,
         .When = whenPanel},
        {"ItemSkinBlue", "Настройки", "Светлый стиль", 1, "", selectSkin},
        {"ItemSkinBlack", "Настройки", "Темный стиль", 2, "", selectSkin},
        {"ItemPhotoPlacement", "Настройки", "Настройка положения фото", 0, "",
         [](TMainForm &f, R) { f.ActionsProject->ShowFormFitPhotosMode(); }},
        {"ItemFavoriteFolders", "Настройки", "Избранные папки", 0, "",
         [](TMainForm &f, R) { f.ActionsBrowser->ShowFavoritesEditor(); }},
        {"ItemHelpOnline", "Справка", "Он-лайн учебник", 0, "", openWebLink, "Tutorial"},
        {"ItemHelpSite", "Справка", "Сайт программы", 0, "", openWebLink, "Site"},
        {"ItemHelpSupport", "Справка", "Техническая поддержка", 0, "", openWebLink, "Support"},
        {"ItemHelpNewTemplates", "Справка", "Новые шаблоны и спецэффекты", 0, "", openWebLink,
         "Templates"},
        {"ItemHelpVk", "Справка", "Калварис PRO во ВКонтакте", 0, "", openWebLink, "Vk"},
        {"ItemHelpOk", "Справка", "Калварис PRO в Одноклассниках", 0, "", openWebLink,
         "Odnoklassniki"},
        {"ItemHelpYouTube", "Справка", "Калварис PRO на YouTube", 0, "", openWebLink, "YouTube"},
        {"ItemHelpIdea", "Справка", "Предложить новую функцию", 0, "", openWebLink, "Idea"},
        {"ItemVideoCourse", "Справка", "Видеокурс...", 0, "",
         [](TMainForm &f, R) { OpenVideoCoursePage(f.Online); }},
        {"ItemCheckUpdates", "Справка", "Проверить обновление...", 0, "",
         [](TMainForm &f, R) { ExecUpdateCheck(&f, f.Online); }},
        {"ItemAbout", "Справка", "О программе...", 0, "",
         [](TMainForm &f, R) {
             TFormAbout about(&f);
             f.Dialogs.Ask(about);
         }},
        // The transitions page.
        {"ItemNewTransition", "", "Создать свои переходы", 0, "", NewTransitionCommand},
        {.Name = "ItemEditTransition",
         .Menu = "",
         .Caption = "Редактировать переход",
         .Handler = EditTransitionCommand,
         .When = whenTransitionEditable},
        {.Name = "ItemDelTransition",
         .Menu = "",
         .Caption = "Удалить",
         .Handler = DeleteUserTransitionCommand,
         .When = whenUserTransition},
        {"ItemRandomTransitionsAll", "", "Все переходы", -1, "", RandomTransitionsCommand},
        {"ItemRandomTransitions1", "", "Только стандартные", 1, "", RandomTransitionsCommand},
        {"ItemRandomTransitions2", "", "3D-переходы", 2, "", RandomTransitionsCommand},
        {"ItemRandomTransitions3", "", "Градиенты", 3, "", RandomTransitionsCommand},
        {"ItemRandomTransitions5", "", "Двойные переходы", 5, "", RandomTransitionsCommand},
        {"ItemRandomEffects0", "", "Все эффекты", 0, "", RandomEffectsCommand},
        {"ItemRandomEffects1", "", "Только движения", 1, "", RandomEffectsCommand},
        {"ItemRandomEffects2", "", "3D-эффекты", 2, "", RandomEffectsCommand},
        {"ItemRandomEffects3", "", "Природные эффекты", 3, "", RandomEffectsCommand},
        {"ItemRandomEffects4", "", "Сложные эффекты", 4, "", RandomEffectsCommand},
        // The browser's menu of the thumbnail under the mouse.
        {.Name = "ItemBrowserAdd",
         .Menu = "",
         .Caption = "Добавить",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->AddSelected(); },
         .When = whenBrowser<&TBrowserButtonStates::Add>},
        {.Name = "ItemBrowserAddAll",
         .Menu = "",
         .Caption = "Добавить все...",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->AddAll(); },
         .When = whenBrowser<&TBrowserButtonStates::AddAll>},
        {.Name = "ItemBrowserOpen",
         .Menu = "",
         .Caption = "Открыть файл",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->OpenSelectImage(); },
         .When = whenBrowser<&TBrowserButtonStates::Add>},
        {.Name = "ItemBrowserEdit",
         .Menu = "",
         .Caption = "Изменить файл",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->EditSelectImage(); },
         .When = whenBrowser<&TBrowserButtonStates::Add>},
        {.Name = "ItemBrowserRotateCW",
         .Menu = "",
         .Caption = "Повернуть по часовой стрелке",
         .Param = 1,
         .Handler = rotateBrowserPicture,
         .When = whenBrowser<&TBrowserButtonStates::Rotate>},
        {.Name = "ItemBrowserRotateCCW",
         .Menu = "",
         .Caption = "Повернуть против часовой стрелки",
         .Param = 0,
         .Handler = rotateBrowserPicture,
         .When = whenBrowser<&TBrowserButtonStates::Rotate>},
        {.Name = "ItemBrowserSelectAll",
         .Menu = "",
         .Caption = "Выделить все",
         .Shortcut = "Ctrl+A",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->SelectAll(); },
         .When = whenBrowser<&TBrowserButtonStates::SelectAll>},
        {.Name = "ItemBrowserDeselect",
         .Menu = "",
         .Caption = "Отменить выделение",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->DeselectAll(); },
         .When = whenBrowser<&TBrowserButtonStates::Deselect>},
        {.Name = "ItemBrowserDelete",
         .Menu = "",
         .Caption = "Удалить",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->DeleteSelectImage(); },
         .When = whenBrowser<&TBrowserButtonStates::Delete>},
        {.Name = "ItemBrowserProperties",
         .Menu = "",
         .Caption = "Свойства",
         .Handler = [](TMainForm &f, R) { f.ActionsBrowser->PropertiesSelectImage(); },
         .When = whenBrowser<&TBrowserButtonStates::Properties>},
        // The favourites' menu, before the favourite folders the browser lists.
        {"ItemAddFavorite", "", "Добавить в избранное", 0, "",
         [](TMainForm &f, R) { f.ActionsBrowser->AddCurrentFolderToFavorites(); }},
        {.Name = "ItemEditFavorites",
         .Menu = "",
         .Caption = "Редактировать избранное",
         .Runs = "ItemFavoriteFolders"},
        // The effects page's button: the strip pop-up's command, whatever the menu state.
        {.Name = "ActionClearAnimation",
         .Menu = "",
         .Caption = "Сбросить анимацию",
         .Runs = "ItemClearAnimation"},
        // The photo-placement pop-up of the player's top bar.
        {.Name = "ItemStretchAllPlacement",
         .Menu = "",
         .Caption = "Заполнить весь экран",
         .Runs = "ItemStretchAll",
         .When = whenCells},
        {.Name = "ItemFitAllPlacement",
         .Menu = "",
         .Caption = "Уместить по центру",
         .Runs = "ItemFitAll",
         .When = whenCells},
        {.Name = "ItemPhotoPlacementSettings",
         .Menu = "",
         .Caption = "Настройка положения",
         .Runs = "ItemPhotoPlacement"},
        // The strip's mode buttons.
        {"ActionStoryBoardMode", "", "Слайды", tlmStoryBoard, "", stripMode},
        {"ActionTimeLineMode", "", "Шкала времени", tlmTimeLine, "", stripMode},
        // Buttons of the player.
        {"ActionPlay", "", "Воспроизвести", 0, "",
         [](TMainForm &f, R) { f.ActionsOpenGL->PlayPause(true, false, false); }},
        {"ActionStop", "", "Остановить", 0, "",
         [](TMainForm &f, R) { f.ActionsOpenGL->Stop(false); }},
        {.Name = "ActionFullscreen",
         .Menu = "",
         .Caption = "Полноэкранный просмотр",
         .Runs = "ItemFullscreen2"},
        {"ActionSaveFrame", "", "Сохранить стоп-кадр", 0, "", SaveFrameCommand},
        {"ActionProportions", "", "Пропорции слайд-шоу", 0, "",
         [](TMainForm &f, R) {
             f.ActionsOpenGL->PauseIfPlaying();
             f.ActionsProject->ShowSelectProportions();
         }},
        {.Name = "ActionEditSlide",
         .Menu = "",
         .Caption = "Редактировать слайд",
         .Runs = "ItemEditSlide1"},
        // The strip's pop-up, in its order.
        {.Name = "ItemEditSlide2",
         .Menu = "",
         .Caption = "Редактировать слайд",
         .Runs = "ItemEditSlide1",
         .When = whenEditSlideItem,
         .PopupOnly = true},
        {.Name = "ItemStretch2",
         .Menu = "",
         .Caption = "Заполнить фото на весь экран",
         .Runs = "ItemStretch1",
         .When = whenSlideItem,
         .PopupOnly = true},
        {.Name = "ItemFit2",
         .Menu = "",
         .Caption = "Уместить фото по центру",
         .Runs = "ItemFit1",
         .When = whenSlideItem,
         .PopupOnly = true},
        {.Name = "ItemClearAnimation",
         .Menu = "",
         .Caption = "Сбросить анимацию",
         .Handler = [](TMainForm &f, R) { f.ActionsProject->ClearAnimation(); },
         .When = whenAnySelected,
         .PopupOnly = true},
        {.Name = "ItemMoveSlides3",
         .Menu = "",
         .Caption = "Переместить в начало",
         .Runs = "ItemMoveSlides1",
         .When = whenToBeginItem,
         .PopupOnly = true},
        {.Name = "ItemMoveSlides4",
         .Menu = "",
         .Caption = "Переместить в конец слайд-шоу",
         .Runs = "ItemMoveSlides2",
         .When = whenToEndItem,
         .PopupOnly = true},
        {.Name = "ItemRandomMove2",
         .Menu = "",
         .Caption = "Перемешать слайды",
         .Runs = "ItemRandomMove1",
         .When = whenTwoCellsItem,
         .PopupOnly = true},
        {.Name = "ItemClearTransition",
         .Menu = "",
         .Caption = "Убрать эффект",
         .Param = 0,
         .Handler = clearTransitions,
         .When = whenTransitionItem,
         .PopupOnly = true},
        {.Name = "ItemDissolveTransition",
         .Menu = "",
         .Caption = "Эффект растворения",
         .Param = 1,
         .Handler = clearTransitions,
         .When = whenTransitionItem,
         .PopupOnly = true},
        {.Name = "ItemEditMenu2",
         .Menu = "",
         .Caption = "Правка",
         .SubmenuParent = true,
         .When = whenEditMenu,
         .PopupOnly = true},
        {.Name = "ItemCutSlide2",
         .Menu = "",
         .Caption = "Вырезать слайд",
         .Runs = "ItemCutSlide",
         .When = whenChosen,
         .PopupOnly = true},
        {.Name = "ItemCopySlide2",
         .Menu = "",
         .Caption = "Копировать слайд",
         .Runs = "ItemCopySlide",
         .When = whenChosen,
         .PopupOnly = true},
        {.Name = "ItemPasteSlide2",
         .Menu = "",
         .Caption = "Вставить слайд",
         .Runs = "ItemPasteSlide",
         .When = whenClipboard,
         .PopupOnly = true},
        {.Name = "ItemDuplicateSlide2",
         .Menu = "",
         .Caption = "Дублировать слайд",
         .Runs = "ItemDuplicateSlide",
         .When = whenChosen,
         .PopupOnly = true},
        {.Name = "ItemTimeLength2",
         .Menu = "",
         .Caption = "Длительность показа",
         .SubmenuParent = true,
         .When = whenSlideItem,
         .PopupOnly = true},
        {.Name = "ItemSlideTimeVideo2",
         .Menu = "",
         .Caption = "По длительности видео",
         .Runs = "ItemSlideTimeVideo1",
         .When = whenVideoSelected,
         .PopupOnly = true},
        {.Name = "ItemTransitionLength2",
         .Menu = "",
         .Caption = "Длительность перехода",
         .SubmenuParent = true,
         .When = whenTransitionItem,
         .PopupOnly = true},
        {.Name = "ItemMusicVolume2",
         .Menu = "",
         .Caption = "Громкость музыки",
         .SubmenuParent = true,
         .When = whenSlideItem,
         .PopupOnly = true},
        {.Name = "ItemMusicVolumeExact2",
         .Menu = "",
         .Caption = "Точная настройка",
         .Runs = "ItemFineTune",
         .PopupOnly = true},
        {.Name = "ItemAnimationMode",
         .Menu = "",
         .Caption = "Тип анимации",
         .SubmenuParent = true,
         .When = whenTransitionItem,
         .PopupOnly = true},
        // The items of "Тип анимации", by mode.
        {.Name = "ItemAnimationMode0",
         .Caption = "Постоянная скорость",
         .Param = 0,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        {.Name = "ItemAnimationMode1",
         .Caption = "Плавное движение",
         .Param = 1,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        {.Name = "ItemAnimationMode2",
         .Caption = "Выталкивание",
         .Param = 2,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        {.Name = "ItemAnimationMode3",
         .Caption = "Отскакивание",
         .Param = 3,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        {.Name = "ItemAnimationMode4",
         .Caption = "Плавное ускорение",
         .Param = 4,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        {.Name = "ItemAnimationMode5",
         .Caption = "Плавное замедление",
         .Param = 5,
         .Handler = setAnimationMode,
         .PopupOnly = true,
         .Checkable = true},
        // One command per length, shown by the main menu's submenu and by the strip's.
        {.Name = "ItemSlideSeconds3",
         .Caption = "3 сек.",
         .Param = 3,
         .Handler = setSlideSeconds,
         .PopupOnly = true},
        {.Name = "ItemSlideSeconds4",
         .Caption = "4 сек.",
         .Param = 4,
         .Handler = setSlideSeconds,
         .PopupOnly = true},
        {.Name = "ItemSlideSeconds5",
         .Caption = "5 сек.",
         .Param = 5,
         .Handler = setSlideSeconds,
         .PopupOnly = true},
        {.Name = "ItemSlideSeconds7",
         .Caption = "7 сек.",
         .Param = 7,
         .Handler = setSlideSeconds,
         .PopupOnly = true},
        {.Name = "ItemSlideSeconds10",
         .Caption = "10 сек.",
         .Param = 10,
         .Handler = setSlideSeconds,
         .PopupOnly = true},
        {.Name = "ItemTransitionSeconds1",
         .Caption = "1 сек.",
         .Param = 1,
         .Handler = setTransitionSeconds,
         .PopupOnly = true},
        {.Name = "ItemTransitionSeconds2",
         .Caption = "2 сек.",
         .Param = 2,
         .Handler = setTransitionSeconds,
         .PopupOnly = true},
        {.Name = "ItemTransitionSeconds3",
         .Caption = "3 сек.",
         .Param = 3,
         .Handler = setTransitionSeconds,
         .PopupOnly = true},
        {.Name = "ItemTransitionSeconds4",
         .Caption = "4 сек.",
         .Param = 4,
         .Handler = setTransitionSeconds,
         .PopupOnly = true},
        {.Name = "ItemTransitionSeconds5",
         .Caption = "5 сек.",
         .Param = 5,
         .Handler = setTransitionSeconds,
         .PopupOnly = true},
        // "Недавние проекты", by their place in the list; hidden until a project fills one.
        {.Name = "ItemRecentProject1",
         .Caption = "1",
         .Param = 0,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject2",
         .Caption = "2",
         .Param = 1,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject3",
         .Caption = "3",
         .Param = 2,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject4",
         .Caption = "4",
         .Param = 3,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject5",
         .Caption = "5",
         .Param = 4,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject6",
         .Caption = "6",
         .Param = 5,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject7",
         .Caption = "7",
         .Param = 6,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject8",
         .Caption = "8",
         .Param = 7,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemRecentProject9",
         .Caption = "9",
         .Param = 8,
         .Handler = openRecentProject,
         .PopupOnly = true},
        {.Name = "ItemFullscreen3",
         .Menu = "",
         .Caption = "Просмотр с выделенного слайда",
         .Runs = "ItemFullscreen2",
         .When = whenFullscreenItem,
         .PopupOnly = true},
        // The volume of the selected slides: the slide menu's items and the strip pop-up's aliases
        // (whose parameter only picks their check mark).
        {.Name = "ItemMusicVolumeMax1",
         .Menu = "",
         .Caption = "Громкость музыки: максимальная",
         .Param = 1,
         .Handler = setMusicVolume,
         .When = whenVolume},
        {.Name = "ItemMusicVolumeMidle1",
         .Menu = "",
         .Caption = "Громкость музыки: средняя",
         .Param = 2,
         .Handler = setMusicVolume,
         .When = whenVolume},
        {.Name = "ItemMusicVolumeMin1",
         .Menu = "",
         .Caption = "Громкость музыки: минимальная",
         .Param = 3,
         .Handler = setMusicVolume,
         .When = whenVolume},
        {.Name = "ItemMusicVolumeMax2",
         .Menu = "",
         .Caption = "Максимальная",
         .Param = 1,
         .Runs = "ItemMusicVolumeMax1",
         .When = whenVolume,
         .PopupOnly = true},
        {.Name = "ItemMusicVolumeMidle2",
         .Menu = "",
         .Caption = "Средняя",
         .Param = 2,
         .Runs = "ItemMusicVolumeMidle1",
         .When = whenVolume,
         .PopupOnly = true},
        {.Name = "ItemMusicVolumeMin2",
         .Menu = "",
         .Caption = "Минимальная",
         .Param = 3,
         .Runs = "ItemMusicVolumeMin1",
         .When = whenVolume,
         .PopupOnly = true},
        // The track pop-up of the music page's lists and the strip's lanes, in its order.
        {.Name = "ItemProjectMusic2",
         .Menu = "",
         .Caption = "Музыка и комментарии проекта",
         .Runs = "ItemProjectMusic",
         .When = whenOnTheStrip},
        {.Name = "ItemAddMusic",
         .Menu = "",
         .Caption = "Добавить музыку...",
         .Param = MusicLane,
         .Handler = trackCommand<&TActionsMusic::AddMusic>,
         .When = whenMusicLane,
         .PopupOnly = true},
        {.Name = "ItemMusicCollection2",
         .Menu = "",
         .Caption = "Коллекция музыки...",
         .Handler = addFromCollection,
         .When = whenMusicLane,
         .PopupOnly = true},
        {.Name = "ItemAddRecord2",
         .Menu = "",
         .Caption = "Записать комментарий...",
         .Handler = recordVoice,
         .When = whenVoiceLane,
         .PopupOnly = true},
        {.Name = "ItemAddRecordFromFile2",
         .Menu = "",
         .Caption = "Добавить из файла...",
         .Param = VoiceLane,
         .Handler = trackCommand<&TActionsMusic::AddMusic>,
         .When = whenVoiceLane,
         .PopupOnly = true},
        {.Name = "ItemCutAudio",
         .Menu = "",
         .Caption = "Обрезать",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::ShowCutForm>,
         .When = whenTrack,
         .PopupOnly = true},
        {.Name = "ItemCopyAudio",
         .Menu = "",
         .Caption = "Дублировать",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::CopyMusic>,
         .When = whenTrack,
         .PopupOnly = true},
        {.Name = "ItemReplaceAudio",
         .Menu = "",
         .Caption = "Заменить...",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::ReplaceMusic>,
         .When = whenTrack,
         .PopupOnly = true},
        {.Name = "ItemMoveAudio1",
         .Menu = "",
         .Caption = "Переместить выше",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::MoveMusicToTop>,
         .When = whenTrackMovesUp,
         .PopupOnly = true},
        {.Name = "ItemMoveAudio2",
         .Menu = "",
         .Caption = "Переместить ниже",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::MoveMusicToBottom>,
         .When = whenTrackMovesDown,
         .PopupOnly = true},
        // Along the time line: the selected track to the start or the end of its lane.
        {.Name = "ItemMoveAudioBegin",
         .Menu = "",
         .Caption = "Переместить в начало",
         .Param = PopupLane,
         .Shortcut = "Ctrl+Home",
         .Handler = trackCommand<&TActionsMusic::MoveMusicToBegin>,
         .When = whenTrackMovesUp,
         .PopupOnly = true},
        {.Name = "ItemMoveAudioEnd",
         .Menu = "",
         .Caption = "Переместить в конец",
         .Param = PopupLane,
         .Shortcut = "Ctrl+End",
         .Handler = trackCommand<&TActionsMusic::MoveMusicToEnd>,
         .When = whenTrackMovesDown,
         .PopupOnly = true},
        {.Name = "ItemDeleteAudio",
         .Menu = "",
         .Caption = "Удалить",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::RemoveMusic>,
         .When = whenTrack,
         .PopupOnly = true},
        {.Name = "ItemClearAudio",
         .Menu = "",
         .Caption = "Очистить всю музыку",
         .Param = PopupLane,
         .Handler = trackCommand<&TActionsMusic::ClearMusic>,
         .When = whenTracks,
         .PopupOnly = true},
        // The music page's buttons and the menus of its two add buttons.
        {"ActionDelMusic", "", "Удалить", MusicLane, "", trackCommand<&TActionsMusic::RemoveMusic>},
        {"ActionDelRecord", "", "Удалить", VoiceLane, "", trackCommand<&TActionsMusic::RemoveMusic>},
        {"ActionClearMusic", "", "Очистить", MusicLane, "", trackCommand<&TActionsMusic::ClearMusic>},
        {"ActionClearRecords", "", "Очистить", VoiceLane, "",
         trackCommand<&TActionsMusic::ClearMusic>},
        {"ActionMoveMusic1", "", "Переместить вверх", MusicLane, "",
         trackCommand<&TActionsMusic::MoveMusicToTop>},
        {"ActionMoveRecord1", "", "Переместить вверх", VoiceLane, "",
         trackCommand<&TActionsMusic::MoveMusicToTop>},
        {"ActionMoveMusic2", "", "Переместить вниз", MusicLane, "",
         trackCommand<&TActionsMusic::MoveMusicToBottom>},
        {"ActionMoveRecord2", "", "Переместить вниз", VoiceLane, "",
         trackCommand<&TActionsMusic::MoveMusicToBottom>},
        {"ActionMusicSync", "", "Синхронизировать", 0, "", syncMusic},
        {"ActionMusicFaders", "", "Громкость и эффекты", 0, "", showFaders},
        {.Name = "ActionAddMusicCollection",
         .Menu = "",
         .Caption = "Коллекция музыки",
         .Runs = "ItemMusicCollection2"},
        {.Name = "ActionAddMusicFile",
         .Menu = "",
         .Caption = "Выбрать файл...",
         .Runs = "ItemAddMusic"},
        {.Name = "ActionRecordVoice",
         .Menu = "",
         .Caption = "Записать с микрофона",
         .Runs = "ItemAddRecord2"},
        {.Name = "ActionAddVoiceFile",
         .Menu = "",
         .Caption = "Добавить звук из файла",
         .Runs = "ItemAddRecordFromFile2"},
    };
    return rows;
}

// Finds a row by its exact name, case included, and returns nullptr for an unknown one. The first
// match wins, so a second row with the same name would never be found. The pointer leads into the
// static table and must not be freed.
const TCommandRow *MainCommandRow(const std::string &name) {
    for (const TCommandRow &row : MainCommands())
        if (name == row.Name)
            return &row;
    return nullptr;
}

// Checks that a row does exactly one thing: it has a handler, opens a submenu, or runs another
// row. A mistake in the table is a programming error and is thrown as logic_error with the row's
// name.
void CheckCommandRow(const TCommandRow &Row) {
    // Runs is an empty string and not nullptr when a row is no alias, which is why its first
    // character can be read directly.
    const bool alias = *Row.Runs != '\0';
    if (Row.Handler == nullptr && !Row.SubmenuParent && !alias)
        throw std::logic_error(std::string("command ") + Row.Name + " has no handler");
    if (Row.Handler != nullptr && Row.SubmenuParent)
        throw std::logic_error(std::string("command ") + Row.Name + " has a handler and a submenu");
    if (!alias)
        return;
    // The target must exist and have a handler of its own, so aliases are one step deep.
    // ItemFullscreen3 may run ItemFullscreen2, but a row running ActionFullscreen would be
    // refused, because that one is itself an alias. This also rules out rows that run each other
    // in a circle.
    const TCommandRow *command = MainCommandRow(Row.Runs);
    if (Row.Handler != nullptr || Row.SubmenuParent || !command || !command->Handler)
        throw std::logic_error(std::string("command ") + Row.Name + " runs " + Row.Runs +
                               ", which is no command of its own");
}

// Works from the facts alone, so the menu rules can be evaluated without a window. The result is
// keyed by command name, and the facts must be complete beforehand, as nothing is looked up here.
std::map<std::string, TCommandState> MenuItemStates(const TMenuFacts &facts) {
    return CommandRowStates(MainCommands(), facts);
}
