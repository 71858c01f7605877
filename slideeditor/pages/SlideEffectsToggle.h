#pragma once
// The switch of the slide effect mode, "Эффекты слайда": on a slide that already uses the snow
// effect it leaves the mode at once; otherwise it offers the snow effects and the glow effects in
// a menu. Whoever builds it with the snow panel says how the mode is shown and hidden.
//
// Threads: user-interface thread only.

#include <QObject>

#include <functional>

class QMenu;
class TCommandSink;
class TFormEditor;

struct TSnowModeHandler {
    // TFrameSnow.ShowSnowMode and HideSnowMode of the snow panel.
    std::function<void(QObject *Sender)> Show, Hide;
};

class TSlideEffectsToggle : public QObject {
    Q_OBJECT
public:
    // Registers the button's command and the items of its menu in Commands; the glow item runs the
    // glow page's add command, registered before.
    TSlideEffectsToggle(TFormEditor &Editor, TCommandSink &Commands, TSnowModeHandler SnowMode);

    void ButtonSnowModeClick();
    // FromHistory: the sender is an undo record being restored, which records nothing.
    void ItemSnowModeClick(QObject *Sender, bool FromHistory = false);

    QMenu *PopupMenuEffects = nullptr;

private:
    TFormEditor &mEditor;
    const TSnowModeHandler mSnowMode;
};
