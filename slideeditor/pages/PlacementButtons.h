#pragma once
// The row of layer buttons the photo, clipart and video pages share: zoom in and out, quarter
// turns, "Растянуть", "Уместить", "Заменить" and "Удалить". Each runs its TLayerCommands command
// (or the editor's delete) on the selected layer; Replace runs the page's own replace routine.
//
// Threads: user-interface thread only.

#include <QString>

#include <functional>

class QPushButton;
class QVBoxLayout;
class QWidget;
class TFormEditor;

struct TPlacementButtons {
    QPushButton *ZoomIn = nullptr, *ZoomOut = nullptr, *RotateLeft = nullptr,
                *RotateRight = nullptr, *Fill = nullptr, *Fit = nullptr, *Replace = nullptr,
                *Delete = nullptr;
};

// WithFill adds "Растянуть" and "Уместить"; Owner keeps the connections.
TPlacementButtons AddPlacementButtons(QVBoxLayout *Layout, TFormEditor &Editor,
                                      const QString &Suffix, bool WithFill,
                                      std::function<void()> Replace, QWidget *Owner);
// Puts a page into its host page inside a scroll area, since the pages are taller than the
// editor's left panel.
void DockPage(QWidget *Page, QWidget *Host);
// A bold page title.
QWidget *AddPageTitle(QVBoxLayout *Layout, const char *Caption, const QString &Name);
