// A window that runs itself and asks with Qt's own box; naming the box's kind asks nothing.
int THintAsking::Run() { return exec(); }

bool THintAsking::Sure() { return QMessageBox::question(this, "?", "Продолжить?") == 1; }

void THintAsking::Fit(QMessageBox &Box) { Box.setFont(QApplication::font("QMessageBox")); }
