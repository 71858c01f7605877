/*
 * Builds and runs the start page that covers the main window while no project is open. Its buttons
 * and labels do no work of their own: they trigger actions of the main window, found by name for
 * the three buttons and by index for the recent projects. ShowFrame and HideFrame swap the page
 * with the main panel, and the check box decides whether ShowFrame does anything. The constructor
 * copies the recent items into its labels, so the window must have made its menu actions before it
 * creates the page.
 */
#include "editor/FrameStart.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/WebLinks.h"
#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "editor/MainForm.h"
#include "editor/ProgramLogo.h"

namespace {

// Both texts are UTF-8 bytes, joined by a line break so that one button shows the caption above
// its hint.
QPushButton *commandButton(QWidget *parent, const char *caption, const char *hint) {
    auto *button =
        new QPushButton(QString::fromUtf8(caption) + "\n" + QString::fromUtf8(hint), parent);
    button->setMinimumHeight(56);
    return button;
}

// A picture band of the frame, stretched to its place.
QLabel *band(QWidget *parent, const char *name, QSize size, bool named) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QPixmap::fromImage(DrawStartBand(size, named)));
    picture->setScaledContents(true);
    // The longer side tells which way the band runs, and the shorter one is fixed. {646, 64} keeps
    // its height of 64 and stretches in width, while {10, 460} keeps its width of 10 and stretches
    // in height.
    if (size.width() > size.height())
        picture->setFixedHeight(size.height());
    else
        picture->setFixedWidth(size.width());
    return picture;
}

// The project file's picture beside each recent project.
QPixmap smallProjectPicture() {
    const QImage picture(QString::fromStdString(GetResourcesPath() + "Project.png"));
    // A file that is absent or cannot be read gives a null image, and the drawn logo stands in.
    // Scaling keeps the proportions, so the 32 by 18 logo becomes 20 by 11, not a square.
    const QImage shown = picture.isNull() ? DrawProgramLogo({32, 18}) : picture;
    return QPixmap::fromImage(shown.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

TFrameStart::TFrameStart(TMainForm *owner) : QFrame(owner), mOwner(owner) {
    setObjectName("FrameStart");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(646, 540);
    // The picture bands around the client panel: the named band on top, plain ones elsewhere.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(band(this, "ImageTop", {646, 64}, true));
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    // The stretch of 1 gives the middle row the spare height, as the top and bottom bands have
    // fixed heights.
    outer->addLayout(middle, 1);
    outer->addWidget(band(this, "ImageBottom", {646, 10}, false));
    middle->addWidget(band(this, "ImageLeft", {10, 460}, false));
    PanelClient = new QWidget(this);
    PanelClient->setObjectName("PanelClient");
    middle->addWidget(PanelClient, 1);
    middle->addWidget(band(this, "ImageRight", {10, 460}, false));

    auto *layout = new QVBoxLayout(PanelClient);
    layout->setContentsMargins(16, 12, 16, 16); // ImageStart 16 from the right and the bottom
    ButtonNewProject = commandButton(this, "Новый проект", "Создание нового слайд-шоу");
    ButtonWizard = commandButton(this, "Слайд-шоу за 5 минут",
                                 "Создание тематических слайд-шоу на основе готовых шаблонов");
    ButtonOpenProject = commandButton(this, "Открыть проект", "Открытие ранее созданного проекта");
    for (QPushButton *b : {ButtonNewProject, ButtonWizard, ButtonOpenProject})
        layout->addWidget(b);
    auto *recent = new QLabel("<b>Недавние проекты:</b>", this);
    layout->addWidget(recent);
    const QPixmap projectPicture = smallProjectPicture();
    for (int k = 0; k < 4; ++k) {
        auto *row = new QHBoxLayout;
        auto *picture = new QLabel(this);
        picture->setPixmap(projectPicture);
        row->addWidget(picture);
        auto *label = new QLabel("Пусто", this);
        // eventFilter reads this index back to find the recent project that belongs to the clicked
        // label.
        label->setProperty("tag", k);
        label->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so hovering and clicking are taken from its raw events
        // in eventFilter.
        label->installEventFilter(this);
        LabelProject[k] = label;
        row->addWidget(label, 1);
        layout->addLayout(row);
    }
    layout->addStretch();
    auto *bottom = new QHBoxLayout;
    CheckBoxStart = new QCheckBox("Показывать этот диалог при запуске программы", this);
    CheckBoxStart->setChecked(true);
    bottom->addWidget(CheckBoxStart, 0, Qt::AlignBottom);
    bottom->addStretch();
    ImageStart = new QLabel(this);
    ImageStart->setObjectName("ImageStart");
    ImageStart->setPixmap(QPixmap::fromImage(DrawProgramLogo({176, 99})));
    ImageStart->installEventFilter(this);
    bottom->addWidget(ImageStart);
    layout->addLayout(bottom);

    // Makes one slot per button. The name is a string literal, so the captured pointer stays
    // valid, and the action is looked up at the click; an unknown name does nothing.
    auto click = [owner](const char *name) {
        return [owner, name] {
            if (QAction *a = owner->Action(name))
                a->trigger();
        };
    };
    connect(ButtonNewProject, &QPushButton::clicked, this, click("ItemNewProject"));
    connect(ButtonWizard, &QPushButton::clicked, this, click("ItemWizard"));
    connect(ButtonOpenProject, &QPushButton::clicked, this, click("ItemOpenProject"));

    // The box is already checked, so the page shows by default when the key cannot be opened or
    // holds no value yet.
    platform::settings::TSettingsKey key;
    if (OpenProgramSettingsKey(&key))
        if (auto v = key.ReadBool("FormStart"))
            CheckBoxStart->setChecked(*v);
    UpdateRecentFiles();
    hide();
}

// The check box can still be read here: Qt deletes child widgets in the base class destructor,
// after this body has run.
TFrameStart::~TFrameStart() { StoreStartChoice(); }

void TFrameStart::StoreStartChoice() {
    platform::settings::TSettingsKey key;
    if (OpenProgramSettingsKey(&key))
        key.WriteBool("FormStart", CheckBoxStart->isChecked());
}

QAction *TFrameStart::recentItem(int k) const {
    const std::vector<QAction *> &items = mOwner->ItemRecentProject;
    // The range is tested on the signed value before the cast, so -1 gives nullptr instead of a
    // huge index.
    return k >= 0 && k < int(items.size()) ? items[size_t(k)] : nullptr;
}

void TFrameStart::UpdateRecentFiles() {
    for (int k = 0; k < 4; ++k) {
        QAction *item = recentItem(k);
        // Unused recent items stay hidden in the menu, so visibility tells a real project from an
        // empty place. An empty place gets a disabled label, which eventFilter then neither
        // underlines nor opens.
        const bool enabled = item && item->isEnabled() && item->isVisible();
        LabelProject[k]->setEnabled(enabled);
        LabelProject[k]->setText(enabled ? item->text() : QString("Пусто"));
    }
}

bool TFrameStart::eventFilter(QObject *watched, QEvent *event) {
    // The picture is a QLabel too, so it is handled before the cast below; otherwise its missing
    // tag would read as 0 and a click would open the newest project.
    if (watched == ImageStart) {
        if (event->type() == QEvent::MouseButtonRelease)
            if (const std::string site = WebLinkAddress("Site"); !site.empty())
                mOwner->Dialogs.OpenAddress(site);
        return QFrame::eventFilter(watched, event);
    }
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QFrame::eventFilter(watched, event);
    // A copy of the label's font, so that switching the underline keeps its family and size.
    QFont font = label->font();
    if (event->type() == QEvent::Enter && label->isEnabled()) {
        font.setUnderline(true);
        label->setFont(font);
    } else if (event->type() == QEvent::Leave) {
        // Leaving does not ask whether the label is enabled: one disabled under the pointer must
        // still lose its underline.
        font.setUnderline(false);
        label->setFont(font);
    } else if (event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        const int tag = label->property("tag").toInt();
        if (QAction *a = recentItem(tag))
            a->trigger();
    }
    return QFrame::eventFilter(watched, event);
}

// The action objects are tested because the window clears these pointers one by one while it is
// being destroyed.
void TFrameStart::setMainPanelShown(bool shown) {
    mOwner->PanelMain->setVisible(shown);
    mOwner->statusBar()->setVisible(shown);
    if (mOwner->ActionsStoryBoard)
        mOwner->ActionsStoryBoard->UpdateActiveBlock();
    // The undo buttons and the status line are those of the main panel.
    if (mOwner->ActionsOpenGL)
        mOwner->ActionsOpenGL->RequestTick();
}

void TFrameStart::ShowFrame() {
    if (!CheckBoxStart->isChecked())
        return;
    UpdateRecentFiles();
    // Painting is held back until the swap is complete, so the steps between are not seen.
    mOwner->setUpdatesEnabled(false);
    lower();
    show();
    // This must come before centring: CenterStartPage returns at once while the main panel is
    // visible.
    setMainPanelShown(false);
    mOwner->CenterStartPage();
    raise();
    mOwner->setUpdatesEnabled(true);
}

void TFrameStart::HideFrame() {
    mOwner->setUpdatesEnabled(false);
    lower();
    hide();
    setMainPanelShown(true);
    mOwner->setUpdatesEnabled(true);
    // A picture preview still waiting on this timer would otherwise appear over the player after
    // the page has gone.
    mOwner->TimerUpdatePreview->stop();
}
