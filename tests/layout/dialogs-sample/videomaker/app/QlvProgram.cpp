// The program's event loop is no dialog.
int RunQlvProgram(QApplication &App) { return App.exec(); }
