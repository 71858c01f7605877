// The main window's side of the file browser: the page it sits on, the play mark over a video's
// preview and the files dropped on the window; what the browser calls in the editor is
// TMainBrowserHost.

#include "editor/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/wiring/MainBrowserHost.h"

void TMainForm::createBrowser() {
    QWidget *page = PageControl->widget(0);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    BrowserHost = std::make_unique<TMainBrowserHost>(*this);
    ActionsBrowser = std::make_unique<TActionsBrowser>(page, *BrowserHost, UserDialogs, TimeLine);
    // Over a player drawn into a window of its own, only a window of its own shows.
    if (FPlayerWindow == TPlayerWindow::Native) {
        Image32Preview->setAttribute(Qt::WA_DontCreateNativeAncestors);
        Image32Preview->setAttribute(Qt::WA_NativeWindow);
    }
    // The play mark over a video's preview opens the clip viewer; the layout keeps it centred.
    auto *play = new QToolButton(Image32Preview);
    play->setObjectName("ButtonPlayVideo");
    play->setText("▶");
    play->setToolTip("Просмотр видео");
    play->setFixedSize(56, 56);
    QFont font = play->font();
    font.setPixelSize(30);
    play->setFont(font);
    play->setCursor(Qt::PointingHandCursor);
    play->hide();
    auto *centred = new QGridLayout(Image32Preview);
    centred->addWidget(play, 0, 0, Qt::AlignCenter);
    connect(play, &QToolButton::clicked, this, [this] { ActionsBrowser->ShowVideoPlayer(); });
    layout->addWidget(ActionsBrowser->Page);
    setAcceptDrops(true);
    // The folder of the last run, once the settings are read; else the pictures folder, else
    // home: the first of them that exists.
    QTimer::singleShot(0, this, [this] {
        std::string folder = QDir::homePath().toStdString();
        for (const QString &candidate :
             {QString::fromStdString(Settings.ShellPath),
              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)})
            if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
                folder = candidate.toStdString();
                break;
            }
        ActionsBrowser->OpenBrowserFolder(folder, false);
        ActionsBrowser->Navigation.Add(ActionsBrowser->CurrentFolder);
    });
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event) {
    if (ActionsBrowser && ActionsBrowser->DragEnter(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dragMoveEvent(QDragMoveEvent *event) {
    ActionsBrowser->DragOver(mapToGlobal(event->position().toPoint()));
    event->acceptProposedAction();
}

void TMainForm::dragLeaveEvent(QDragLeaveEvent *event) {
    ActionsBrowser->DragLeave();
    event->accept();
}

void TMainForm::dropEvent(QDropEvent *event) {
    if (ActionsBrowser->Drop(event->mimeData(), mapToGlobal(event->position().toPoint())))
        event->acceptProposedAction();
}
