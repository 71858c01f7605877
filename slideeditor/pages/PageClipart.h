#pragma once
// The page "Клипы" of the slide editor for clipart layers: picture (a click replaces it from the
// clipart gallery), placement buttons, reflection, glow and mask.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

class QLabel;
class TFormEditor;
class TLayerMaskControls;
class TPageEditing;
class TReflectionControls;

class TPageClipart : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 400;

    explicit TPageClipart(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    void ClipartToComponents();
    void ComponentsToClipart();

    TPageEditing *Editing = nullptr; // TimerUpdateClipart and UpdatingClipart
    QLabel *Image32Clipart = nullptr;
    TReflectionControls *Reflection = nullptr;
    TLayerMaskControls *Mask = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TFormEditor &mEditor;
};
