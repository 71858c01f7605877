// A build tree's copies are not the product's.
void RunIt(QDialog &Dialog) { Dialog.exec(); }
