#include "slideeditor/pages/PageEditing.h"

#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/LayerCommands.h"

TPageEditing::TPageEditing(TFormEditor &Editor, int IntervalMs, std::function<void()> Store,
                           std::function<void()> Load)
    : mEditor(Editor), mStore(std::move(Store)), mLoad(std::move(Load)) {
    Timer.setSingleShot(true);
    Timer.setInterval(IntervalMs);
    connect(&Timer, &QTimer::timeout, this, &TPageEditing::fire);
    Editor.RegisterEditTimer(&Timer);
}

void TPageEditing::Changed() {
    if (Updating)
        return;
    mTarget = TLayerCommands(mEditor).SelectedLayer();
    Timer.stop();
    Timer.start();
}

void TPageEditing::Load() {
    TUpdatingScope updating(Updating);
    mLoad();
}

void TPageEditing::fire() {
    Timer.stop();
    // The controls still show the layer they were edited for; a burst whose layer is no longer
    // selected is dropped rather than written into another layer.
    if (Updating || TLayerCommands(mEditor).SelectedLayer() != mTarget)
        return;
    mEditor.HistoryManager->AddRecord();
    mStore();
    mEditor.IsModified = true;
    Load();
}
