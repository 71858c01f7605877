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

#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "editor/ActionsLocalization.h"
#include "editor/EditorRules.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/MainFormHeaders.h"
#include "editor/TransitionEditorLauncher.h"
#include "editor/music/MusicPage.h"
#include "editor/online/OnlineRules.h"
#include "editor/templates/ActionsTitles.h"
#include "layers/PictureRoutines.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/settings/SettingsKey.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

constexpr int NewIconDays = 21;

// A pop-up of actions of the window, in this order (nullptr: a separator).
QMenu *popupOf(TMainForm &f, std::initializer_list<const char *> names) {
    auto *menu = new QMenu(&f);
    for (const char *name : names) {
        if (!name) {
            menu->addSeparator();
            continue;
        }
        if (QAction *action = f.Action(name))
            menu->addAction(action);
    }
    QObject::connect(menu, &QMenu::aboutToShow, &f, [&f] { f.UpdateMenuItems(); });
    return menu;
}

// The button drops its menu down under itself instead of acting at once.
void dropDown(QToolButton *button, QMenu *menu) {
    if (!button)
        return;
    QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] {
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
}

void bindTransitionViews(TMainForm &f) {
    QMenu *menu = popupOf(f, {"ItemEditTransition", "ItemDelTransition"});
    menu->setObjectName("PopupTransitions");
    QObject::connect(menu, &QMenu::aboutToShow, &f, [&f] {
        TActionsTransitions &tr = *f.ActionsTransitions;
        tr.UpdateButtons();
        f.Action("ItemEditTransition")->setEnabled(tr.ItemEditTransitionEnabled);
        f.Action("ItemDelTransition")->setEnabled(tr.ItemDelTransitionEnabled);
    });
    for (TThumbnailView *view : f.ActionsTransitions->BrowserTransitions) {
        if (!view)
            continue;
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                         [view, menu](QPoint at) { menu->popup(view->mapToGlobal(at)); });
    }
}

// The badge of a new entry: a red label with a white star.
const QImage &imageNewIcon() {
    static const QImage badge = [] {
        QImage image(24, 14, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.drawRoundedRect(QRectF(0, 0, 24, 14), 4, 4);
        QPolygonF star;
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
    TThumbnailView *view = tr.BrowserTransitions[2];
    if (!view)
        return;
    view->OnDrawItem = [&tr, view](QPainter &painter, int index, const QRect &picture) {
        const auto shown = tr.ViewGroups.find(view);
        if (!tr.ShowNewTransitionIcon || shown == tr.ViewGroups.end() || shown->second < 1 ||
            shown->second > int(tr.TransitionGroups.size()))
            return;
        const std::vector<bool> &flags =
            tr.TransitionGroups[size_t(shown->second - 1)].IsShowNewIcon;
        if (index >= 0 && index < int(flags.size()) && flags[size_t(index)])
            painter.drawImage(picture.right() + 1 - 28, picture.bottom() + 1 - 18, imageNewIcon());
    };
}

// "Создать свои переходы" beside "Случайные переходы".
void addCreateTransitionsButton(TMainForm &f) {
    QToolButton *random = f.ActionsTransitions->ButtonRandomTransitions;
    if (!random || !random->parentWidget() || !random->parentWidget()->layout())
        return;
    auto *row = qobject_cast<QHBoxLayout *>(random->parentWidget()->layout());
    auto *button = new QToolButton(random->parentWidget());
    button->setObjectName("ButtonCreateTransitions");
    button->setText(QStringLiteral("Создать свои переходы"));
    if (row)
        row->insertWidget(row->indexOf(random) + 1, button);
    QObject::connect(button, &QToolButton::clicked, f.Action("ItemNewTransition"),
                     &QAction::trigger);
}

// The "Создать" page: its three big buttons, centred, at most 530 wide.
void buildSavePage(TMainForm &f) {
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
        button->setProperty("caption", QString::fromUtf8(b.Caption));
        button->setProperty("hint", QString::fromUtf8(b.Hint));
        button->setObjectName(b.Name);
        button->setMinimumHeight(72);
        QObject::connect(button, &QPushButton::clicked, f.Action(b.Item), &QAction::trigger);
        column->addWidget(button);
    }
    grid->addStretch();
    grid->addWidget(panel, 0, Qt::AlignHCenter);
    grid->addStretch();
}

// The row of a button that changed its width is laid out at once: left to the next pass of the
// event loop, a wider button stood over its neighbour until then (and in a picture taken then).
void relayOutRow(QWidget *button) {
    if (QWidget *row = button->parentWidget(); row && row->layout())
        row->layout()->activate();
}

// The words of text in lines no wider than width where a word allows.
QString wrapped(const QFontMetrics &metrics, const QString &text, int width) {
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
    QWidget *page = f.PageControl->widget(4);
    auto *panel = page ? page->findChild<QWidget *>("PanelSaveButtons") : nullptr;
    // A hidden page keeps a stale size: it is wrapped when it shows and gets its own.
    if (!panel || !page->isVisible() || !page->layout() || !panel->layout())
        return;
    const QMargins outer = page->layout()->contentsMargins();
    const QMargins inner = panel->layout()->contentsMargins();
    const int panelWidth =
        std::min(panel->maximumWidth(), page->width() - outer.left() - outer.right());
    constexpr int ButtonPadding = 24;
    const int room = panelWidth - inner.left() - inner.right() - ButtonPadding;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        const QFontMetrics metrics = button->fontMetrics();
        button->setText(wrapped(metrics, button->property("caption").toString(), room) + '\n' +
                        wrapped(metrics, button->property("hint").toString(), room));
    }
}

void applyFit(QToolButton *button, const TCaptionFit &fit, int fullWidth) {
    if (!button)
        return;
    const QString text = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(text);
    button->setText(text);
    button->setToolButtonStyle(fit.ShowCaption ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setFixedWidth(fit.ShowCaption ? fullWidth : fit.Width);
    relayOutRow(button);
}

// A push button of the slide-template page: its caption, or its picture alone with the caption
// as its hint.
void applyFit(QAbstractButton *button, const TCaptionFit &fit, int fullWidth) {
    if (!button)
        return;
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
    TResizeFit(QObject *parent, std::function<void()> fit) : QObject(parent), Fit(std::move(fit)) {}

protected:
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
    const TTemplateViews &v = f.ActionsTitles->Views();
    const std::pair<QAbstractButton *, QStyle::StandardPixmap> pictures[] = {
        {v.ButtonSlideDelete, QStyle::SP_TrashIcon},
        {v.ButtonSlideEdit, QStyle::SP_FileDialogDetailedView},
        {v.ButtonSlideCreate, QStyle::SP_FileDialogNewFolder},
        {v.ButtonSlideAdd, QStyle::SP_ArrowDown}};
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
        Right->installEventFilter(this);
        Preview->installEventFilter(this);
        Preview->setAutoFillBackground(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if ((watched == Right && type == QEvent::Resize) ||
            (watched == Preview && type == QEvent::Show))
            place();
        return false;
    }

private:
    void place() {
        const bool bars = Top->isVisible() && Bottom->isVisible();
        const int top = bars ? Top->geometry().bottom() + 1 : 0;
        const int bottom = bars ? Bottom->geometry().top() : Right->height();
        Preview->setGeometry(0, top, Right->width(), std::max(1, bottom - top));
    }
    QWidget *Right, *Top, *Bottom, *Preview;
};

// The position bar: a groove with the played part and a round thumb.
void stylePositionBar(TPosbar &bar) {
    bar.Style = pbsGauge;
    QImage thumb(12, 12, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor(0xF8, 0xF8, 0xF8));
    painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    painter.end();
    bar.SetThumbImage(thumb);
    bar.update();
}

bool saveButtonEnabled(TMainForm &f, const char *name) {
    auto *button = f.PageControl->findChild<QPushButton *>(name);
    return !button || button->isEnabled();
}

} // namespace

void BindMainFormCommands(TMainForm &f) {
    QMenu *placement = popupOf(f, {"ItemStretchAllPlacement", "ItemFitAllPlacement", nullptr,
                                   "ItemPhotoPlacementSettings"});
    placement->setObjectName("PopupPhotoPlacement");
    dropDown(f.ButtonPhotoPlacement, placement);

    QMenu *transitions =
        popupOf(f, {"ItemRandomTransitionsAll", "ItemRandomTransitions1", "ItemRandomTransitions2",
                    "ItemRandomTransitions3", "ItemRandomTransitions5"});
    transitions->setObjectName("PopupRandomTransitions");
    dropDown(f.ActionsTransitions->ButtonRandomTransitions, transitions);
    QMenu *effects = popupOf(f, {"ItemRandomEffects0", "ItemRandomEffects1", "ItemRandomEffects2",
                                 "ItemRandomEffects3", "ItemRandomEffects4"});
    effects->setObjectName("PopupRandomEffects");
    dropDown(f.ActionsEffects->ButtonRandomEffects, effects);

    // The menu's tag decides the list, as for its other items: the menu opens on the strip's
    // lanes and on the music page's lists alike.
    const std::pair<QAction *, void (TActionsMusic::*)(bool)> moves[] = {
        {f.MusicPage->ItemMoveAudioBegin, &TActionsMusic::MoveMusicToBegin},
        {f.MusicPage->ItemMoveAudioEnd, &TActionsMusic::MoveMusicToEnd}};
    for (const auto &[item, move] : moves)
        QObject::connect(item, &QAction::triggered, &f, [&f, item = item, move = move] {
            // A shortcut reaches the item without a menu: the strip's selection decides then.
            const bool music =
                item->data().isValid() ? item->data().toInt() == 1 : f.TimeLine->TrackIndex() >= 0;
            (f.ActionsMusic.get()->*move)(music);
        });
    bindTransitionViews(f);
    f.ActionsTransitions->ShowNewTransitionIcon = NewTransitionBadgesShown(DateTimeNow());
    bindNewBadges(*f.ActionsTransitions);
    addCreateTransitionsButton(f);
    buildSavePage(f);

    // The start page's choice is kept as soon as it changes.
    QObject::connect(f.FrameStart->CheckBoxStart, &QCheckBox::toggled, f.FrameStart,
                     [&f] { f.FrameStart->StoreStartChoice(); });
    f.PanelPlayer->setMouseTracking(true);
    new TPreviewPlacer(f);
    // Narrow pages show these buttons by their pictures alone.
    const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
        {f.ActionsEffects->ButtonResetAnimation, QStyle::SP_DialogResetButton},
        {f.ActionsEffects->ButtonRandomEffects, QStyle::SP_BrowserReload},
        {f.ActionsTransitions->ButtonRandomTransitions, QStyle::SP_BrowserReload},
        {f.PageControl->findChild<QToolButton *>("ButtonCreateTransitions"),
         QStyle::SP_FileDialogNewFolder}};
    for (const auto &[button, picture] : pictures)
        if (button && button->icon().isNull())
            button->setIcon(f.style()->standardIcon(picture));
    stylePositionBar(*f.TrackBar);
    prepareSlideTemplateButtons(f);
    BindMusicHeaders(f);
    // The captions follow the width of every page, not only the page changes.
    auto *fit = new TResizeFit(&f, [&f] { FitPageButtonCaptions(f); });
    f.PageControl->installEventFilter(fit);
    f.PageControl->widget(4)->installEventFilter(fit);
    if (QAbstractButton *add = f.ActionsTitles->Views().ButtonSlideAdd; add && add->parentWidget())
        add->parentWidget()->installEventFilter(fit);
}

bool NewTransitionBadgesShown(double now) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return false;
    const std::string name = "ShowNewTransIcon" + std::string(ZelLocalization::sVersion);
    const std::optional<double> first = ReadStoredDate(key, name);
    if (!first) {
        WriteStoredDate(key, name, now);
        return true;
    }
    return now - *first <= NewIconDays;
}

void DeleteSelectedCommand(TMainForm &f, QAction *) {
    const bool music = f.TimeLine->TrackIndex() >= 0;
    if (music || f.TimeLine->RecordIndex() >= 0)
        f.ActionsMusic->RemoveMusic(music);
    else
        f.ActionsStoryBoard->DeleteSelected(false);
}

void RandomTransitionsCommand(TMainForm &f, QAction *sender) {
    if (f.Dialogs.Message("Заменить текущие переходы на случайные?", TMsgFlags::YesNoQuestion) !=
        idYes)
        return;
    f.ActionsTransitions->RandomTransitions(sender->property("tag").toInt());
}

void RandomEffectsCommand(TMainForm &f, QAction *sender) {
    f.ActionsEffects->RandomEffects(sender->property("tag").toInt());
}

void DeleteUserTransitionCommand(TMainForm &f, QAction *) {
    TActionsTransitions &tr = *f.ActionsTransitions;
    TThumbnailView *user = tr.BrowserTransitions[4];
    TThumbnailView *view = tr.ActiveBrowser() == user ? user : nullptr;
    if (tr.DeleteTransitionFromPath(view) && view->Count() == 0)
        tr.UpdateAfterPelmara();
}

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
    return chosen.empty() ? chosen : FrameFileWithExtension(chosen);
}

void SaveFrameCommand(TMainForm &f, QAction *) {
    f.ActionsOpenGL->PlayPause(true, true, false);
    std::string written;
    const bool saved = f.ActionsOpenGL->StartSaveFrame(f.ActionsProject->ProjectFile,
                                                       f.LabelTime1->text().toStdString(),
                                                       [&f, &written](const std::string &proposed) {
                                                           written = AskFrameFileName(f, proposed);
                                                           return written;
                                                       });
    if (!saved && !written.empty())
        f.Dialogs.Message("Не удалось сохранить стоп-кадр в файл:\r\n" + written,
                          TMsgFlags::IconError);
}

namespace {

// The template files of the user's own transitions, in catalogue order.
std::vector<std::string> userTransitionFiles(const TActionsTransitions &tr) {
    std::vector<std::string> files;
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
    const std::vector<std::string> before = userTransitionFiles(tr);
    if (f.ActionsTitles->EditTransitionTemplate(file) != 1)
        return;
    tr.UpdateAfterPelmara();
    const std::vector<std::string> after = userTransitionFiles(tr);
    std::string saved = file;
    for (const std::string &candidate : after)
        if (saved.empty() && std::find(before.begin(), before.end(), candidate) == before.end())
            saved = candidate;
    const auto at = std::find(after.begin(), after.end(), saved);
    if (at == after.end())
        return;
    tr.ShowPage(tr.GetUserGroupIndex() + 1, int(at - after.begin()), nullptr);
    tr.ReloadSlidesOfTransition(saved);
}

} // namespace

void NewTransitionCommand(TMainForm &f, QAction *) {
    if (f.TransitionEditor->Available()) {
        f.TransitionEditor->NewTransition(f.winId());
        return;
    }
    editTransitionInSlideEditor(f, {});
}

void EditTransitionCommand(TMainForm &f, QAction *) {
    const std::string file = f.ActionsTransitions->EditableTransitionFileName();
    if (file.empty())
        return;
    if (f.TransitionEditor->Available()) {
        f.TransitionEditor->EditTransition(f.winId(), QString::fromStdString(file));
        return;
    }
    editTransitionInSlideEditor(f, file);
}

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
        applyFit(random->parentWidget()->findChild<QToolButton *>("ButtonCreateTransitions"),
                 b.CreateOwn, 200);
        applyFit(random, b.RandomTransitions, 180);
    }
    FitSlideTemplateButtons(f);
    UpdateSubPageControl(f);
    wrapSaveButtons(f);
}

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
    QLayout *row = nullptr;
    for (QLayout *l : panel->findChildren<QLayout *>())
        if (l->indexOf(v.ButtonSlideAdd) >= 0)
            row = l;
    if (!row)
        return;
    const QMargins margins = panel->layout() ? panel->layout()->contentsMargins() : QMargins();
    const auto overflows = [&] {
        row->invalidate();
        return row->minimumSize().width() + margins.left() + margins.right() > panel->width();
    };
    const std::pair<QAbstractButton *, int> order[] = {{v.ButtonSlideDelete, 98},
                                                       {v.ButtonSlideEdit, 98},
                                                       {v.ButtonSlideCreate, 98},
                                                       {v.ButtonSlideAdd, 190}};
    for (const auto &[button, width] : order)
        if (overflows())
            applyFit(button, TCaptionFit{false, IconButtonWidth}, width);
}

void PageChanged(TMainForm &f) {
    f.ActionsMusic->PlayPauseMusic(true, true);
    f.TimerUpdatePreview->stop();
    f.ActionsBrowser->ClearImagePreview();
    f.ActionsBrowser->HideImagePreview();
}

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
    f.PanelPlayerBottom->raise();
    f.TimerFullscreen->start();
    return true;
}

void FillSaveFacts(TMainForm &f, TMenuFacts &facts) {
    const std::array<const char *, 3> names = {"ButtonSaveVideo", "ButtonSaveDvd", "ButtonSaveWeb"};
    for (size_t i = 0; i < names.size(); ++i)
        facts.SaveButtonsEnabled[i] = saveButtonEnabled(f, names[i]);
}

void RefreshPagesForShow(TMainForm &f) {
    f.ActionsBrowser->UpdateButtons();
    f.ActionsBrowser->UpdateBrowserAddedImage();
    f.ActionsEffects->UpdateButtons();
    f.ActionsTransitions->UpdateButtons();
}

void ShowFirstPageAtStart(TMainForm &f) {
    if (auto *add = f.PageControl->findChild<QTabWidget *>("PageControlAdd"))
        add->setCurrentIndex(0);
    f.PageControl->setCurrentIndex(0);
    if (f.TimeLine->TimeLineBlock())
        f.TimeLine->TimeLineBlock()->SetTimePosition(0);
    f.TrackBar->SetPosition(0);
    f.ActionsStoryBoard->TimeLineOnSelect(false);
}
