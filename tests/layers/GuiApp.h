#pragma once
// Text needs Qt's font database, which needs a QGuiApplication; tests make one off-screen on
// first use. It is destroyed when the test program's environment tears down, before static
// destruction, which Qt's font cache would not survive.

void EnsureGuiApplication();
