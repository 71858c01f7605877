#pragma once
// Starts the outside transition editor and learns when the user's transitions changed: when the
// editor's process ends, and when the user transition folder (or one of its transitions) changes,
// 400 ms after the last change so that a save of many files reloads the catalogue once.
//
// The editor is a separate executable next to this program; without it nothing starts and the log
// says why. Arguments go to the process as a list, never through a shell.
//
// User-interface thread only.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

class TTransitionEditorLauncher : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ExecutableName = "Pelmara";
    static constexpr int ChangeDelayMs = 400;

    // programFolder holds the editor's executable; userFolder the user's own transitions.
    TTransitionEditorLauncher(QString programFolder, QString userFolder, QObject *parent = nullptr);
    ~TTransitionEditorLauncher() override;

    QString Executable() const;
    bool Available() const;
    // "/edit", the window id in decimal, the transition file. False when nothing was started.
    bool EditTransition(unsigned long long windowId, const QString &transitionFile);
    // "/new", the window id in decimal, the user transition folder.
    bool NewTransition(unsigned long long windowId);
    bool Running() const;
    const QString &UserFolder() const { return mUserFolder; }
    QTimer *ChangeTimer() const { return mChangeTimer; }

signals:
    // The user's transitions may have changed: the catalogue is read again (the transition
    // actions' UpdateAfterPelmara).
    void TransitionsChanged();

private:
    bool start(const QStringList &arguments);
    void watchFolders();
    void changed();

    QString mProgramFolder, mUserFolder;
    QProcess *mProcess = nullptr;
    QTimer *mChangeTimer = nullptr;
    QFileSystemWatcher mWatcher;
};
