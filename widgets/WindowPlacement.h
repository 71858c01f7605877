#pragma once
// A window's state and bounds kept in the program settings under its name ("MainForm_WS",
// "_L", "_T", "_W", "_H"), restored when it is made and stored when it goes.
// User-interface thread only.

#include <string>

class QWidget;

// Restores Window; with nothing stored it stays as DefaultMaximised says (centred when normal).
void LoadWindowPlacement(QWidget &Window, const std::string &Name, bool DefaultMaximised);
// Stores the state, and the bounds of a normal window; a maximised or minimised one keeps the
// bounds stored before.
void SaveWindowPlacement(const QWidget &Window, const std::string &Name);
