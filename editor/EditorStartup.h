#pragma once
// The start of the editor program before its windows: the units' start-up routines, the A/B
// flag, the application-data copy, and the application whose event loop reports exceptions.

#include <QApplication>

#include <exception>

#include "widgets/CommonDialogs.h"

// The text-animation library, the shipped fonts and 3D fonts, the layer kinds, the engine hooks
// of the layers and the hint settings. Each failure is logged and the program goes on.
void RunUnitStartup();
// The A/B flag: read from "MainForm_AB", or drawn from the clock and written at the first start.
bool InitWebLinkParams();
// Copies the shipped template folders where the user's copy is missing or older, in the copy
// window.
void CopyTemplatesToAppData();
// What the error report tells of an exception: its class and message, the show's slide count,
// whether the player plays and the render thread's GPU.
TExceptionFacts EditorExceptionFacts(const std::exception &Error);

// An exception that reaches the event loop is shown in the error report window; the program
// goes on.
class TKalvarisApplication : public QApplication {
public:
    TKalvarisApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
