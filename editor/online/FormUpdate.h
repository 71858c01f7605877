#pragma once
// The update check: an automatic check at most every five days, and the help menu's check, both
// asking the product site's "/updates.txt" on a worker thread and showing the answer in the
// update window. User-interface thread only; the download alone runs on its worker.

#include "editor/online/OnlineEnvironment.h"
#include "platform/http/Http.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

class TFormUpdate : public QDialog {
    Q_OBJECT
public:
    // The outcome kept as the window's tag.
    enum TOutcome { toNone = 0, toFailed = 1, toLatest = 2, toNewer = 3 };

    TFormUpdate(QWidget *Owner, TOnlineEnvironment Environment);
    ~TFormUpdate() override;

    // Starts the download once (the first activation does it for a shown window).
    void StartCheck();
    // The answer, on the user-interface thread.
    void ShowResult(const platform::http::TResult &Result);
    int Tag() const { return FTag; }

    QStackedWidget *Pages;
    QWidget *PanelCheck;
    QLabel *ImageWeb; // the globe beside the status text
    QLabel *LabelCheck;
    QPushButton *ButtonCancel;
    QWidget *PanelClient;
    QLabel *LabelTitle;
    QLabel *LabelVersion;
    QLabel *LabelText;
    QLabel *Labels[5];
    QPushButton *ButtonMiddle;
    QPushButton *ButtonClose;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void ButtonCancelClick();
    void ButtonMiddleClick();
    void ShowStatus(const char *Text, TOutcome Outcome);

    TOnlineEnvironment FEnvironment;
    bool FirstActive = true;
    bool FIgnoreResult = false; // set by Cancel: an answer that still arrives is dropped
    int FTag = toNone;
    std::unique_ptr<platform::http::THttpTransfer> UpdateThread;
};

// True when an update check can be made at all (a product site is set).
bool UpdateCheckAvailable(const TOnlineEnvironment &Environment);
// The automatic check: when due, a hidden update window owned by Owner starts its check and shows
// itself only when a newer version is found. Nothing happens without a product site.
void StartUpdateCheck(QWidget *Owner, const TOnlineEnvironment &Environment);
// The help menu's check: frees an update window left from before, shows a new one modally and
// frees it; the window's outcome.
int ExecUpdateCheck(QWidget *Owner, const TOnlineEnvironment &Environment);
