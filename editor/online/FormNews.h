#pragma once
// The company news: fetched at start on a worker thread from the third start on and then at most
// every two days, shown once in the news window when it is active and newer than the last item
// shown. User-interface thread only; the downloads alone run on their workers.

#include "editor/online/OnlineEnvironment.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/http/Http.h"

#include <QDialog>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

class TFormNews : public QDialog {
    Q_OBJECT
public:
    TFormNews(QWidget *Owner, const TOnlineEnvironment &Environment);
    // Stores the id of the item shown and whether news checking stays on.
    ~TFormNews() override;

    // Fills the window from the item's lines and its picture (may be empty); false when the item
    // is not to be shown.
    bool FillNews(const QStringList &Params, const TBitmap32 *Bitmap32);
    int LastShowNewsId() const { return FLastShowNewsId; }

    QWidget *PanelTitle;
    QLabel *LabelTitle;
    QLabel *Image32;
    QLabel *LabelTextNews;
    QCheckBox *CheckBox;
    QPushButton *ButtonURL;
    QPushButton *ButtonClose;

private:
    void UpdateButtonWidth();
    void ButtonURLClick();

    const TOnlineEnvironment &FEnvironment;
    int FLastShowNewsId = -1;
};

// The news picture, or nothing when it is not a picture or its stated size is beyond the
// window's budget (checked before decoding).
std::optional<TBitmap32> DecodeNewsPicture(const std::vector<uint8_t> &Bytes);

// The two downloads of one news check, owned by the window that started it: destroying the owner
// cancels them. Deletes itself when done.
class TThreadCheckNews : public QObject {
    Q_OBJECT
public:
    TThreadCheckNews(QWidget *Owner, TOnlineEnvironment Environment);
    ~TThreadCheckNews() override;

private:
    void TextDone(platform::http::TResult Result);
    void PictureDone(platform::http::TResult Result);
    void ShowNews();

    QWidget *FOwner;
    TOnlineEnvironment FEnvironment;
    std::vector<uint8_t> TextStream;
    std::vector<uint8_t> ImageStream;
    std::unique_ptr<platform::http::THttpTransfer> FTransfer;
};

// The news step of the start sequence; nothing without a company site or when news is off.
void StartNewsCheck(QWidget *Owner, const TOnlineEnvironment &Environment);
