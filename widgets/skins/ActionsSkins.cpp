#include "widgets/skins/ActionsSkins.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"
#include "widgets/skins/RecolourTable.h"

namespace {

constexpr char SkinAppliedProperty[] = "skinApplied";

} // namespace

bool ReadSkinBlack() {
    try {
        platform::settings::TSettingsKey key;
        if (!OpenProgramSettingsKey(&key))
            return false;
        return key.ReadBool("SkinBlack").value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

TActionsSkins::TActionsSkins(QWidget *Owner) : FOwner(Owner) {
    // Controls without a rule of the sheet keep following their window's palette.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    if (qApp != nullptr)
        qApp->installEventFilter(this);
}

TActionsSkins::~TActionsSkins() {
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

void TActionsSkins::SelectSkin(int Index, QWidget *Form) {
    if (Form == nullptr || Form != FOwner)
        return;
    if (Index == 1)
        FLook = TSkinLook::Light;
    else if (Index == 2)
        FLook = TSkinLook::Dark;
    UpdateSkinMenu(Form);
    ApplySkin(Form);
    if (SavesChoice)
        SaveToRegistry();
    emit SkinSelected();
}

void TActionsSkins::UpdateSkinMenu(QWidget *Form) {
    if (Form == nullptr || Form != FOwner)
        return;
    const bool dark = IsBlackSkin();
    for (auto [name, checked] :
         {std::pair{"ItemSkinBlue", !dark}, std::pair{"ItemSkinBlack", dark}})
        if (auto *item = Form->findChild<QAction *>(QString::fromLatin1(name))) {
            item->setCheckable(true);
            item->setChecked(checked);
        }
}

void TActionsSkins::SaveToRegistry() {
    try {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            key.WriteBool("SkinBlack", IsBlackSkin());
    } catch (const std::exception &) {
        // The look is only a preference: the next start opens light.
    }
}

void TActionsSkins::LoadFromRegistry(QWidget *Form) {
    if (ReadSkinBlack())
        SelectSkin(2, Form);
}

void TActionsSkins::ApplySkin(QWidget *Form) {
    if (Form == nullptr)
        return;
    const bool dark = IsBlackSkin();
    const TSkinLook look = dark ? TSkinLook::Dark : TSkinLook::Light;
    Form->setProperty(SkinAppliedProperty, true);
    Form->setProperty(SkinLookProperty, dark ? "dark" : "light");
    // The sheet first: applying a sheet puts back the palette the window had before the last one.
    Form->setStyleSheet(SkinStyleSheet(look));
    Form->setPalette(SkinPalette(look));
    try {
        if (const TRecolourRow *row = FindRecolourRow(Form))
            ApplyRecolourRow(Form, *row, dark);
    } catch (const std::exception &) {
        // A routine that fails leaves its controls as they were; the window is still repainted.
    }
    Form->update();
}

void TActionsSkins::ApplyRecolourRowOnce(QWidget *Panel) {
    if (Panel->property(SkinAppliedProperty).toBool())
        return;
    const TRecolourRow *row = FindRecolourRow(Panel);
    if (row == nullptr)
        return;
    Panel->setProperty(SkinAppliedProperty, true);
    // A panel built after its window took the sheet gets the application's light palette from
    // the sheet's polish; it takes its window's look instead.
    bool dark = IsBlackSkin();
    if (const QString look = Panel->window()->property(SkinLookProperty).toString();
        !look.isEmpty()) {
        dark = look == QLatin1String("dark");
        Panel->setPalette(SkinPalette(dark ? TSkinLook::Dark : TSkinLook::Light));
    }
    try {
        ApplyRecolourRow(Panel, *row, dark);
    } catch (const std::exception &) {
        // As in ApplySkin: the panel keeps what the routine did not reach.
    }
    Panel->update();
}

bool TActionsSkins::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog != nullptr && dialog->isWindow()) {
            if (!dialog->property(SkinAppliedProperty).toBool())
                ApplySkin(dialog);
        } else if (!widget->isWindow()) {
            // Panels docked into a window take their own row; the window's sheet reaches them.
            ApplyRecolourRowOnce(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}
