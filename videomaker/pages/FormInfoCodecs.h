#pragma once
// The codec help window of the finish page, and the help links that open it: underlined texts
// that turn sky blue under the mouse. User-interface thread only.

#include <QDialog>
#include <QLabel>

#include <functional>
#include <string>

class QPushButton;

class TInfoLink : public QLabel {
    Q_OBJECT
public:
    explicit TInfoLink(const QString &Text, QWidget *Parent = nullptr);

signals:
    // A left click released over the link.
    void clicked();

protected:
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    void SetHot(bool Hot);
};

class TFormInfoCodecs : public QDialog {
public:
    // OpenUrl opens the codec page in the user's browser.
    TFormInfoCodecs(std::function<void(const std::string &)> OpenUrl, QWidget *Parent = nullptr);

    // The other help text of the finish page; it has nothing to download.
    void ShowBlackBarsText();

    QLabel *LabelText = nullptr;
    TInfoLink *LinkDownload = nullptr;
    QPushButton *ButtonClose = nullptr;
};

// The web link the download link opens ("WebLinks_Codecs"); hidden without an address.
extern const char *const CodecsLink;
