#pragma once
// The look of the program: light or dark, chosen on the main window, kept as "SkinBlack" in the
// program settings (the video maker reads it too). Every dialog takes the current look when it is
// first shown; a look chosen later leaves open dialogs as they are.
// User-interface thread only.

#include <QObject>

#include "widgets/skins/SkinLooks.h"

class QWidget;

// "SkinBlack" of the program settings; false when missing or unreadable.
bool ReadSkinBlack();

class TActionsSkins : public QObject {
    Q_OBJECT
public:
    // Owner: the main window. Installs the filter that skins each dialog at its first show.
    explicit TActionsSkins(QWidget *Owner);
    ~TActionsSkins() override;

    bool IsBlackSkin() const { return FOwner != nullptr && FLook == TSkinLook::Dark; }
    // Only for the owner: 1 light, 2 dark, other indexes keep the look; then the menu ticks, the
    // owner's skin, "SkinBlack" and SkinSelected.
    void SelectSkin(int Index, QWidget *Form);
    // Ticks the owner's "ItemSkinBlue" in the light look, "ItemSkinBlack" in the dark one.
    void UpdateSkinMenu(QWidget *Form);
    void SaveToRegistry();
    // Dark when "SkinBlack" is set; the light look stays otherwise.
    void LoadFromRegistry(QWidget *Form);
    // The look's palette and style sheet, then the row of Form's class in the recolour table;
    // any other class is only repainted.
    void ApplySkin(QWidget *Form);

    // False in the video maker: it takes the editor's choice and never writes it.
    bool SavesChoice = true;

signals:
    // At the end of SelectSkin: the owner refreshes what draws itself in the look's colours.
    void SkinSelected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row of a docked panel's class, in the current look, at its first show.
    void ApplyRecolourRowOnce(QWidget *Panel);

    QWidget *FOwner;
    TSkinLook FLook = TSkinLook::Light;
};
