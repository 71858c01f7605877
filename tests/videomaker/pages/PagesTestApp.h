#pragma once
// The one application object of the page tests, made on first use and torn down before static
// destruction (Qt's own clean-up routines need it gone first).

#include <QApplication>

QApplication &PagesTestApp();
