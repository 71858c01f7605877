#pragma once
// The one application object of the DVD tests (widgets need a QApplication, and a process has
// only one application object).

void DvdTestApp();
