#pragma once
// The DVD menu editor page: the menu's picture with its layers, the title and caption edits, and
// the buttons of the page. It edits the menu held by TActionsDVD; the window shows it as a page.

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TActionsDVD;
class TLogoCanvasView;

class TFrameDvdMenuEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFrameDvdMenuEdit(TActionsDVD &dvd, QWidget *parent = nullptr);

    // The loaded menu into the controls.
    void MenuToComponents();

    TLogoCanvasView *MenuEdit32 = nullptr;
    QLineEdit *EditMenuTitle = nullptr, *EditMenuChapter = nullptr;
    QPushButton *ButtonSaveTemplate = nullptr, *ButtonOptions = nullptr;
    QPushButton *ButtonPreview = nullptr, *ButtonMusic = nullptr, *ButtonBackground = nullptr;
    QTimer TextUpdateTimer; // 55 ms after an edit

private:
    void ShowSaveTemplate();

    TActionsDVD &FDvd;
    bool FUpdating = false;
};
