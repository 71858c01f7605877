#pragma once
// The editing pattern every property page follows: its load routine fills the controls under
// the page's updating flag; every change of a control restarts the page's one-shot timer; when
// the timer fires it records one undo step, runs the store routine and then the load routine,
// so a burst of changes within the interval becomes one step and derived control states follow
// the stored values. A burst whose layer was deselected before the timer fired is dropped.
//
// Threads: user-interface thread only.

#include <QObject>
#include <QTimer>

#include <functional>

class TFormEditor;
class TLayer;

class TPageEditing : public QObject {
    Q_OBJECT
public:
    TPageEditing(TFormEditor &Editor, int IntervalMs, std::function<void()> Store,
                 std::function<void()> Load);

    // The page's updating flag: set while its load routine fills the controls.
    bool Updating = false;
    QTimer Timer;

    // A control changed: restarts the timer, unless the load routine is filling the controls.
    void Changed();
    // Runs the load routine under the updating flag.
    void Load();

private:
    void fire();

    TFormEditor &mEditor;
    std::function<void()> mStore, mLoad;
    const TLayer *mTarget = nullptr; // the layer selected when the burst began
};

// Sets a flag for a scope.
class TUpdatingScope {
public:
    explicit TUpdatingScope(bool &Flag) : mFlag(Flag), mOld(Flag) { mFlag = true; }
    ~TUpdatingScope() { mFlag = mOld; }
    TUpdatingScope(const TUpdatingScope &) = delete;
    TUpdatingScope &operator=(const TUpdatingScope &) = delete;

private:
    bool &mFlag;
    bool mOld;
};
