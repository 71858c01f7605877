// Outside the checked folders.
void AskDvd(QDialog &Dialog) { Dialog.exec(); }
