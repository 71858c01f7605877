#pragma once
// "Подготовка к первому запуску": the window shown while the shipped template folders are copied
// into the user's application-data folder before the main window exists. Its job starts 100 ms
// after it is first shown or activated and closes it; the user cannot close it before.
// User-interface thread only.

#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;

class TFormCopyToAppData : public QDialog {
    Q_OBJECT
public:
    // Job: called once with the window; it ends by closing the window with OK.
    explicit TFormCopyToAppData(std::function<void(TFormCopyToAppData &)> Job,
                                QWidget *Owner = nullptr);

    QLabel *ImageTop;
    QLabel *LabelTitle;
    QLabel *LabelSubTitle;
    QProgressBar *ProgressBar;
    QTimer TimerEvent;
    bool FirstActivate = true;

protected:
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void FormActivate();
    void TimerEventTimer();

    const std::function<void(TFormCopyToAppData &)> FJob;
};

// Copies the shipped template folders where the user's copy is missing or older, in the copy
// window; nothing is shown when every copy is up to date. ProgramFolder: the shipped folders
// (the program's data folder when empty). An exception of the copy closes the window first and
// then goes on to the caller.
void RunTemplateCopyWindow(const std::string &ProgramFolder = {});
