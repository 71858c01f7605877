/*
 * Runs the separate transition editor as a child process and reports changes in the user's
 * transitions. Two sources lead to TransitionsChanged: the folder watcher, whose events pass
 * through a delay timer, and the end of the process, which reports at once. Both rebuild the list
 * of watched paths before they emit. One process runs at a time, and it is left running when this
 * object goes.
 */
#include "editor/TransitionEditorLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "core/AppLog.h"

TTransitionEditorLauncher::TTransitionEditorLauncher(QString programFolder, QString userFolder,
                                                     QObject *parent)
    : QObject(parent), mProgramFolder(std::move(programFolder)),
      mUserFolder(std::move(userFolder)) {
    mChangeTimer = new QTimer(this);
    mChangeTimer->setSingleShot(true);
    mChangeTimer->setInterval(ChangeDelayMs);
    connect(mChangeTimer, &QTimer::timeout, this, [this] {
        // The paths are renewed before the signal, so changes made while the listeners reload are
        // already watched.
        watchFolders();
        emit TransitionsChanged();
    });
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
    connect(&mWatcher, &QFileSystemWatcher::fileChanged, this, [this] { changed(); });
    // The folder is made first because a path that doesn't exist can't be watched.
    if (!mUserFolder.isEmpty())
        QDir().mkpath(mUserFolder);
    watchFolders();
}

TTransitionEditorLauncher::~TTransitionEditorLauncher() {
    if (mProcess) {
        // The editor goes on by itself; only our watch on it ends.
        mProcess->disconnect(this);
        // Without a parent the process object outlives this one; destroying a QProcess that still
        // runs would kill the editor. It then deletes itself once the editor ends.
        mProcess->setParent(nullptr);
        if (mProcess->state() == QProcess::NotRunning)
            delete mProcess;
        else
            connect(mProcess, &QProcess::finished, mProcess, &QObject::deleteLater);
    }
}

QString TTransitionEditorLauncher::Executable() const {
    return QDir(mProgramFolder).filePath(ExecutableName);
}

bool TTransitionEditorLauncher::Available() const {
    const QFileInfo info(Executable());
    return info.isFile() && info.isExecutable();
}

bool TTransitionEditorLauncher::EditTransition(unsigned long long windowId,
                                               const QString &transitionFile) {
    if (transitionFile.isEmpty())
        return false;
    return start({"/edit", QString::number(windowId), transitionFile});
}

bool TTransitionEditorLauncher::NewTransition(unsigned long long windowId) {
    return start({"/new", QString::number(windowId), mUserFolder});
}

bool TTransitionEditorLauncher::Running() const {
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

bool TTransitionEditorLauncher::start(const QStringList &arguments) {
    if (!Available()) {
        AppLog().LogW("The transition editor is not installed: " + Executable().toStdString() +
                      " is missing or cannot be run.");
        return false;
    }
    if (Running()) {
        AppLog().LogW("The transition editor is already open.");
        return false;
    }
    // Only a finished or never started process gets here, as Running was tested above.
    delete mProcess;
    mProcess = new QProcess(this);
    mProcess->setProgram(Executable());
    mProcess->setArguments(arguments);
    mProcess->setWorkingDirectory(mProgramFolder);
    connect(mProcess, &QProcess::finished, this, [this] {
        // A pending delayed report is dropped, since this one covers the same changes; otherwise
        // the catalogue would be read twice.
        mChangeTimer->stop();
        watchFolders();
        emit TransitionsChanged();
    });
    mProcess->start();
    // Blocks the caller for up to five seconds.
    if (!mProcess->waitForStarted(5000)) {
        AppLog().LogW("The transition editor did not start: " +
                      mProcess->errorString().toStdString());
        return false;
    }
    return true;
}

// The folder itself (new and deleted transitions), each transition's folder and its files
// (a file rewritten in place changes no folder).
void TTransitionEditorLauncher::watchFolders() {
    // The old paths go first, so folders that are gone don't linger and new ones are picked up.
    // Files need this too: the watcher stops following a file once it is deleted or renamed, as
    // happens in a save by replacement.
    if (!mWatcher.files().isEmpty())
        mWatcher.removePaths(mWatcher.files());
    if (!mWatcher.directories().isEmpty())
        mWatcher.removePaths(mWatcher.directories());
    if (mUserFolder.isEmpty() || !QFileInfo(mUserFolder).isDir())
        return;
    QStringList paths{mUserFolder};
    for (const QFileInfo &sub :
         QDir(mUserFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        paths << sub.absoluteFilePath();
        for (const QFileInfo &file : QDir(sub.absoluteFilePath()).entryInfoList(QDir::Files))
            paths << file.absoluteFilePath();
    }
    mWatcher.addPaths(paths);
}

// Starting a running timer restarts it: changes at 0, 300 and 600 ms give one report at 1000 ms.
void TTransitionEditorLauncher::changed() { mChangeTimer->start(); }
