/*
 * Carries a window's state and bounds between the widget and the form placement functions, which
 * work under the window's name. Loading starts from the window's current bounds and applies the
 * result to it.
 */
#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/ZelFormUtils.h"

void LoadWindowPlacement(QWidget &Window, const std::string &Name, bool DefaultMaximised) {
    TFormPlacement placement{DefaultMaximised ? TWindowState::wsMaximized : TWindowState::wsNormal,
                             Window.x(), Window.y(), Window.width(), Window.height()};
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a size of 1280 by 1024 stands in.
    const QSize size = screen ? screen->size() : QSize(1280, 1024);
    LoadFormPlacement(Name, placement, {size.width(), size.height()});
    // Bounds go in before the state, so a maximised window has them to return to when restored.
    Window.setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    Window.setWindowState(placement.WindowState == TWindowState::wsMaximized ? Qt::WindowMaximized
                                                                             : Qt::WindowNoState);
}

void SaveWindowPlacement(const QWidget &Window, const std::string &Name) {
    const bool normal = !Window.isMaximized() && !Window.isMinimized();
    const QRect bounds = Window.geometry();
    SaveFormPlacement(Name, {normal ? TWindowState::wsNormal : TWindowState::wsMaximized,
                             bounds.x(), bounds.y(), bounds.width(), bounds.height()});
}
