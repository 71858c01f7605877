// The DVD pages are checked as every other folder.
void AskDvd(QDialog &Dialog) { Dialog.exec(); }
