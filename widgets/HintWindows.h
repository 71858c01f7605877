#pragma once
// Windows that tell the user something once, with a setting that keeps them from showing again.
// The settings live in the program settings key (MakeProgramHintSettings); each window and
// question is given the settings of its user dialogs. Without any, it behaves as if the key could
// not be opened.
// User-interface thread only.

#include <QDialog>
#include <QStyle>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TUserDialogs;

// The few values of the program settings key the hint windows read and write. A method may throw;
// the windows then keep their defaults.
class THintSettings {
public:
    virtual ~THintSettings() = default;
    virtual bool Open() = 0; // false: the key cannot be opened
    virtual std::optional<bool> ReadBool(std::string_view name) = 0;
    virtual void WriteBool(std::string_view name, bool value) = 0;
    virtual std::optional<int> ReadInteger(std::string_view name) = 0;
    virtual void WriteInteger(std::string_view name, int value) = 0;
};
// The hint values in the program settings key, opened anew for each read or write.
std::shared_ptr<THintSettings> MakeProgramHintSettings();

// One hint window: a caption, a bold first line, further lines, buttons with the results they
// return, an optional check box and an optional link. Closing through the frame returns 2.
struct THintButton {
    std::string_view Caption;
    int Result;
    bool Default = false;
};
struct THintLayout {
    std::string_view Caption;
    std::vector<std::string_view> Lines; // the first is the heading
    std::vector<THintButton> Buttons;
    std::string_view CheckCaption; // empty: no check box
    std::string_view LinkCaption;  // empty: no link; the link returns 1
};

class THintForm : public QDialog {
    Q_OBJECT
public:
    THintForm(const THintLayout &layout, QWidget *parent);
    // Asked through the user's dialogs, a hint answers the code of the button pressed.
    using Answer = int;
    int TakeAnswer(int Result) const { return Result; }

    QCheckBox *CheckBox = nullptr;
    QPushButton *Button(int result) const;
    QPushButton *Link = nullptr;
    // A 32-pixel picture of the kind left of the lines (an information sign); none by default.
    void ShowPicture(QStyle::StandardPixmap Kind);
    QLabel *Picture = nullptr;

protected:
    void reject() override;

private:
    std::vector<std::pair<int, QPushButton *>> mButtons;
};

// Both read their check box from settings and write it back there when they close.
class TFormAfter3dText : public THintForm {
    Q_OBJECT
public:
    explicit TFormAfter3dText(QWidget *parent = nullptr, THintSettings *settings = nullptr);
    ~TFormAfter3dText() override; // writes the check box

private:
    THintSettings *const mSettings;
};

class TFormAfterCutVideo : public THintForm {
    Q_OBJECT
public:
    explicit TFormAfterCutVideo(QWidget *parent = nullptr, THintSettings *settings = nullptr);
    ~TFormAfterCutVideo() override; // writes the check box

private:
    THintSettings *const mSettings;
};

class TFormAfterSlideTime : public THintForm {
    Q_OBJECT
public:
    explicit TFormAfterSlideTime(QWidget *parent = nullptr);
};

class TFormAfterAddMusic : public THintForm {
    Q_OBJECT
public:
    explicit TFormAfterAddMusic(QWidget *parent = nullptr);
};

class TFormHelpRenderMode : public THintForm {
    Q_OBJECT
public:
    explicit TFormHelpRenderMode(QWidget *parent = nullptr);
};

// Each question remembers its answer in settings (nullptr: a key that cannot be opened).
// 1: set the slide to the video's length; 2: keep it (also when the user asked not to be asked).
// Dialogs (the window's user dialogs) ask it.
int ShowAfterCutVideoDialog(THintSettings *settings, TUserDialogs &Dialogs);
// 6: all slides, 7: only new slides (also when the settings cannot be opened), 2: closed.
int ShowAfterSlideTimeDialog(THintSettings *settings, TUserDialogs &Dialogs);
// Shows the music hint through Dialogs the first time music is added; showMusicPage brings the
// main window's music page forward first.
void ShowAfterAddMusicDialog(THintSettings *settings, const std::function<void()> &showMusicPage,
                             TUserDialogs &Dialogs);
