#pragma once
// The program's one modal message box. Callers pass the message-box flags (a button set and an
// icon) and get back the result number of the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No ...). All
// of it runs on the user-interface thread.

#include "widgets/MessageFlags.h"

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QPushButton;

enum class TMsgDlgKind { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };

enum class TMsgDlgButton {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

inline constexpr int idOk = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6,
                     idNo = 7, idAll = 8, idNoToAll = 9, idYesToAll = 10, idClose = 11;

struct TMsgDlgButtonInfo {
    const char *Name; // the button's object name
    std::string_view Caption;
    int Result; // 0: the button does not close the box (help)
};
const TMsgDlgButtonInfo &MsgDlgButtonInfo(TMsgDlgButton button);

// Everything the flags decide, without a window: the kind, its default title, the buttons from
// left to right, the result of Enter and the result of Escape (0: Escape does nothing).
struct TZelMessageLayout {
    TMsgDlgKind Kind = TMsgDlgKind::mkCustom;
    std::string_view DefaultTitle; // empty for the custom kind: it takes the application title
    std::vector<TMsgDlgButton> Buttons;
    int DefaultResult = 0;
    int EscapeResult = 0;
};
TZelMessageLayout ZelMessageLayout(TMsgFlags flags);

// The title of a box: the caller's caption, else the active dialog's caption (when it is not
// the main window), else the main window's, else the application title, else the kind's own;
// a box of the custom kind always takes the application title.
std::string ZelMessageTitle(const TZelMessageLayout &layout, std::string_view caption,
                            std::string_view activeDialogCaption,
                            std::string_view mainWindowCaption, std::string_view appTitle);

class TZelMessageDialog : public QDialog {
    Q_OBJECT
public:
    TZelMessageDialog(const QString &text, TMsgFlags flags, const QString &title,
                      QWidget *parent = nullptr);

    QPushButton *Button(TMsgDlgButton button) const;
    // The whole box as text, as Ctrl+C puts it on the clipboard.
    QString ClipboardText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void BuildBox(const QString &text);

    TZelMessageLayout mLayout;
    std::vector<std::pair<TMsgDlgButton, QPushButton *>> mButtons;
    QString mText;
};

// Shows the box modally, centred on the screen, and returns the pressed button's result; 2 when
// the box is closed through its frame.
int ZelMessageBox(const std::string &text, TMsgFlags flags, const std::string &caption = {});
