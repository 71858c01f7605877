// Tests run windows as they like.
void RunIt(QDialog &Dialog) { Dialog.exec(); }
