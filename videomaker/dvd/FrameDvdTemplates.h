#pragma once
// The DVD templates page: the "no menu" item and the user's menu templates as thumbnails; a
// double click (or the window's Next) goes on without a menu or with the chosen template loaded
// into the menu editor. User-interface thread only.

#include <QWidget>

#include <string>
#include <vector>

class QPushButton;
class TActionsDVD;
class TAppDataManager;
class TThumbnailView;

class TFrameDvdTemplates : public QWidget {
    Q_OBJECT
public:
    TFrameDvdTemplates(TActionsDVD &dvd, TAppDataManager &appData, QWidget *parent = nullptr);

    TThumbnailView *Browser = nullptr;
    QPushButton *ButtonDeleteTemplate = nullptr; // "Удалить шаблон"

    // The DVD command: the shipped templates below ProgramTemplates are copied for the user
    // (what the user deleted stays deleted), then listed.
    void DvdCommand(const std::string &ProgramTemplates);
    void ShowTemplateList();
    // The template of the selected item; empty for none or the "no menu" item.
    std::string SelectedTemplate() const;
    // Double click or Next: false when nothing was selected or the template did not load.
    bool ConfirmSelection();
    void RemoveTemplateClick();

protected:
    // The grid of templates follows the browser's width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TActionsDVD &FDvd;
    TAppDataManager &FAppData;
    std::vector<std::string> FNames; // of the items after the first
};
