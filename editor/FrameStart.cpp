#include "editor/FrameStart.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/MainForm.h"
#include "core/ZelFormUtils.h"

namespace {

QPushButton *commandButton(QWidget *parent, const char *caption, const char *hint) {
    auto *button =
        new QPushButton(QString::fromUtf8(caption) + "\n" + QString::fromUtf8(hint), parent);
    button->setMinimumHeight(56);
    return button;
}

} // namespace

TFrameStart::TFrameStart(TMainForm *owner) : QFrame(owner), mOwner(owner) {
    setObjectName("FrameStart");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(646, 540);
    auto *layout = new QVBoxLayout(this);
    ButtonNewProject = commandButton(this, "Новый проект", "Создание нового слайд-шоу");
    ButtonWizard = commandButton(this, "Слайд-шоу за 5 минут",
                                 "Создание тематических слайд-шоу на основе готовых шаблонов");
    ButtonOpenProject = commandButton(this, "Открыть проект", "Открытие ранее созданного проекта");
    for (QPushButton *b : {ButtonNewProject, ButtonWizard, ButtonOpenProject})
        layout->addWidget(b);
    auto *recent = new QLabel("<b>Недавние проекты:</b>", this);
    layout->addWidget(recent);
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel("Пусто", this);
        label->setProperty("tag", k);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        LabelProject[k] = label;
        layout->addWidget(label);
    }
    layout->addStretch();
    CheckBoxStart = new QCheckBox("Показывать этот диалог при запуске программы", this);
    CheckBoxStart->setChecked(true);
    layout->addWidget(CheckBoxStart);

    auto click = [owner](const char *name) {
        return [owner, name] {
            if (QAction *a = owner->Action(name))
                a->trigger();
        };
    };
    connect(ButtonNewProject, &QPushButton::clicked, this, click("ItemNewProject"));
    connect(ButtonWizard, &QPushButton::clicked, this, click("ItemWizard"));
    connect(ButtonOpenProject, &QPushButton::clicked, this, click("ItemOpenProject"));

    platform::settings::TSettingsKey key;
    if (OpenProgramSettingsKey(&key))
        if (auto v = key.ReadBool("FormStart"))
            CheckBoxStart->setChecked(*v);
    UpdateRecentFiles();
    hide();
}

TFrameStart::~TFrameStart() { StoreStartChoice(); }

void TFrameStart::StoreStartChoice() {
    platform::settings::TSettingsKey key;
    if (OpenProgramSettingsKey(&key))
        key.WriteBool("FormStart", CheckBoxStart->isChecked());
}

QAction *TFrameStart::recentItem(int k) const {
    const std::vector<QAction *> &items = mOwner->ItemRecentProject;
    return k >= 0 && k < int(items.size()) ? items[size_t(k)] : nullptr;
}

void TFrameStart::UpdateRecentFiles() {
    for (int k = 0; k < 4; ++k) {
        QAction *item = recentItem(k);
        const bool enabled = item && item->isEnabled() && item->isVisible();
        LabelProject[k]->setEnabled(enabled);
        LabelProject[k]->setText(enabled ? item->text() : QString("Пусто"));
    }
}

bool TFrameStart::eventFilter(QObject *watched, QEvent *event) {
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QFrame::eventFilter(watched, event);
    QFont font = label->font();
    if (event->type() == QEvent::Enter && label->isEnabled()) {
        font.setUnderline(true);
        label->setFont(font);
    } else if (event->type() == QEvent::Leave) {
        font.setUnderline(false);
        label->setFont(font);
    } else if (event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        const int tag = label->property("tag").toInt();
        if (QAction *a = recentItem(tag))
            a->trigger();
    }
    return QFrame::eventFilter(watched, event);
}

void TFrameStart::setMainPanelShown(bool shown) {
    mOwner->PanelMain->setVisible(shown);
    mOwner->statusBar()->setVisible(shown);
    if (mOwner->ActionsStoryBoard)
        mOwner->ActionsStoryBoard->UpdateActiveBlock();
}

void TFrameStart::ShowFrame() {
    if (!CheckBoxStart->isChecked())
        return;
    UpdateRecentFiles();
    mOwner->setUpdatesEnabled(false);
    lower();
    show();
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
    mOwner->TimerUpdatePreview->stop();
}
