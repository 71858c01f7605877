// The dialogs' own implementation runs the windows.
std::any TQtUserDialogs::RunDialog(QDialog &Dialog, std::type_index, const TReadAnswer &Read) {
    return Read(Dialog.exec());
}
