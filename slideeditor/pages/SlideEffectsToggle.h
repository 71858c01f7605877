#pragma once
// The switch of the slide effect mode, "Эффекты слайда": on a slide that already uses the snow
// effect it leaves the mode at once; otherwise it offers the snow effects and the glow effects in
// a menu. The snow panel itself registers how the mode is shown and hidden
// (SetSnowModeHandler); until it does, the snow item does nothing.
//
// Threads: user-interface thread only.

#include <QObject>

#include <functional>

class QMenu;
class TFormEditor;

struct TSnowModeHandler {
    // TFrameSnow.ShowSnowMode and HideSnowMode of the snow panel.
    std::function<void(TFormEditor &, QObject *Sender)> Show, Hide;
};
void SetSnowModeHandler(TSnowModeHandler Handler);

class TSlideEffectsToggle : public QObject {
    Q_OBJECT
public:
    explicit TSlideEffectsToggle(TFormEditor &Editor);

    void ButtonSnowModeClick();
    // FromHistory: the sender is an undo record being restored, which records nothing.
    void ItemSnowModeClick(QObject *Sender, bool FromHistory = false);

    QMenu *PopupMenuEffects = nullptr;

private:
    TFormEditor &mEditor;
};
