#include "slideeditor/pages/PageEditing.h"

#include "slideeditor/FormEditor.h"

TPageEditing::TPageEditing(TFormEditor &Editor, int IntervalMs, std::function<void()> Store,
                           std::function<void()> Load)
    : mEditor(Editor), mStore(std::move(Store)), mLoad(std::move(Load)) {
    Timer.setSingleShot(true);
    Timer.setInterval(IntervalMs);
    connect(&Timer, &QTimer::timeout, this, &TPageEditing::fire);
}

void TPageEditing::Changed() {
    if (Updating)
        return;
    Timer.stop();
    Timer.start();
}

void TPageEditing::Load() {
    TUpdatingScope updating(Updating);
    mLoad();
}

void TPageEditing::fire() {
    Timer.stop();
    if (Updating)
        return;
    mEditor.HistoryManager->AddRecord();
    mStore();
    mEditor.IsModified = true;
    Load();
}
