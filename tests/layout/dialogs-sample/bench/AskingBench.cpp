// So do benchmarks.
void RunIt(QDialog &Dialog) { QMessageBox::information(nullptr, "", ""); Dialog.exec(); }
