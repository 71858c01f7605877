#pragma once
// Widget tests need a QApplication; it is made once, on first use, on the off-screen platform
// unless the environment names another, and torn down before static destruction.

void EnsureWidgetApplication();
