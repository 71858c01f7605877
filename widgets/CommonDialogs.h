#pragma once
// Small windows both programs share: the progress host that runs a long job from its timer, the
// one-line prompt, the error report, the about window and the drag picture of the folder
// browser. User-interface thread only.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <any>
#include <exception>
#include <functional>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Runs OnProgressEvent once, 100 ms after the window first became active. The job moves
// ProgressBar, lets events run so that cancel works, reads Stop and ends by calling done(1)
// (finished) or done(2) (cancelled).
class TFormProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget *parent = nullptr);

    QGroupBox *GroupBox = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QTimer TimerEvent;
    bool Stop = false; // the user asked to stop
    std::any Data;     // free for the job's caller
    int DataInt = -1;  // free for the job's caller
    std::function<void(TFormProgress *)> OnProgressEvent;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void AskToStop();
};

class TFormInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormInput(QWidget *parent = nullptr);

    // Returns false to keep the prompt open; it reports the problem itself.
    using TOnSaveEvent = std::function<bool(TFormInput *sender, const QString &text)>;

    QGroupBox *GroupBox = nullptr;
    QLineEdit *Edit = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // Makes the prompt ready for its caller to run: accepted (1) with the typed text in Edit,
    // or cancelled.
    void Prepare(const QString &caption, const QString &title, TOnSaveEvent onSaveEvent,
                 const QString &captionOK, const QString &defaultText);

private:
    void OkClicked();

    TOnSaveEvent FOnSaveEvent;
};

// What the error report states about the program when it fails; the caller gathers it, so the
// report needs nothing of the engine.
struct TExceptionFacts {
    std::string ClassName; // of the exception
    std::string Message;
    int SlidesCount = 0;
    bool Playing = false;
    std::optional<std::string> GpuDescription; // when a render thread exists
};
// The class name and message of a caught exception.
TExceptionFacts FactsOf(const std::exception &error);

class TFormException : public QDialog {
    Q_OBJECT
public:
    explicit TFormException(QWidget *parent = nullptr);

    QPlainTextEdit *Memo = nullptr;
    QPushButton *ButtonSupport = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // Fills the report; the active window and the focused control are added when there are any.
    // Never throws.
    void LoadFromException(const TExceptionFacts &facts) noexcept;

protected:
    void reject() override { done(2); }
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    QLabel *LabelAppName = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *LabelAuthor = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override { done(2); }

private:
    QImage mBackground;
};

// The picture that follows an item dragged out of the folder browser.
class TDragDropForm : public QWidget {
    Q_OBJECT
public:
    explicit TDragDropForm(QWidget *mainWindow = nullptr);

    QLabel *Image1 = nullptr; // shown
    QLabel *Image2 = nullptr;
    // Pure green in the pictures is see-through.
    void SetPictures(const QImage &first, const QImage &second);
    std::function<void()> OnDragEnd; // a click on the window ends the browser's drag

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EndDrag();

    QWidget *mMainWindow;
};
