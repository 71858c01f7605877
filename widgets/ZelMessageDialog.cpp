/*
 * Turns message-box flags into a modal dialog and hands back the number of the answer that ended
 * it. ZelMessageBox drives the work: ZelMessageLayout decodes the flags through the tables below,
 * ZelMessageTitle picks a title, and the constructor has BuildBox measure the text and place icon,
 * label and buttons at fixed positions. Buttons, Enter, Escape and the close box end in done(),
 * whose argument becomes the result of exec(). The full text stays in mText for the clipboard,
 * while the label may show a shortened form.
 */
#include "widgets/ZelMessageDialog.h"

#include "core/QtText.h"
#include "core/ZelLocalization.h"
#include "widgets/WindowTitleWidth.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

using namespace ZelLocalization;

namespace {

// Indexed by the numeric value of TMsgDlgButton, so the rows must keep the order of that enum:
// mbCancel is 3 and finds the fourth row.
const std::array<TMsgDlgButtonInfo, 12> buttonInfos = {{
    {"Yes", sMsgButtonYes, idYes},
    {"No", sMsgButtonNo, idNo},
    {"OK", sMsgButtonOK, idOk},
    {"Cancel", sMsgButtonCancel, idCancel},
    {"Abort", sMsgButtonAbort, idAbort},
    {"Retry", sMsgButtonRetry, idRetry},
    {"Ignore", sMsgButtonIgnore, idIgnore},
    {"All", sMsgButtonAll, idAll},
    {"NoToAll", sMsgButtonNoToAll, idNoToAll},
    {"YesToAll", sMsgButtonYesToAll, idYesToAll},
    {"Help", sMsgButtonHelp, 0},
    {"Close", sMsgButtonClose, idClose},
}};

// Read in both directions: ZelMessageLayout looks a row up by its icon bits, BuildBox by its kind
// to find the picture. mkCustom has no row; it is what remains when no icon bits match.
struct TKindRow {
    unsigned IconBits;
    TMsgDlgKind Kind;
    std::string_view Title;
    QStyle::StandardPixmap Icon;
};
const std::array<TKindRow, 4> kindRows = {{
    {0x30, TMsgDlgKind::mkWarning, sMsgTitleWarning, QStyle::SP_MessageBoxWarning},
    {0x10, TMsgDlgKind::mkError, sMsgTitleError, QStyle::SP_MessageBoxCritical},
    {0x40, TMsgDlgKind::mkInformation, sMsgTitleInformation, QStyle::SP_MessageBoxInformation},
    {0x20, TMsgDlgKind::mkConfirmation, sMsgTitleConfirmation, QStyle::SP_MessageBoxQuestion},
}};

using B = TMsgDlgButton;
const std::array<std::vector<TMsgDlgButton>, 6> buttonSets = {{
    {B::mbOK},
    {B::mbOK, B::mbCancel},
    {B::mbAbort, B::mbRetry, B::mbIgnore},
    {B::mbYes, B::mbNo, B::mbCancel},
    {B::mbYes, B::mbNo},
    {B::mbRetry, B::mbCancel},
}};

bool Holds(const std::vector<TMsgDlgButton> &buttons, TMsgDlgButton button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// The preference comes from order, not from a button's place in the box: for Yes, No, Cancel the
// order Cancel, No, OK gives 2. Without a match the result is 0, which keyPressEvent takes as no
// answer.
int FirstHeld(const std::vector<TMsgDlgButton> &buttons,
              std::initializer_list<TMsgDlgButton> order) {
    for (TMsgDlgButton button : order)
        if (Holds(buttons, button))
            return MsgDlgButtonInfo(button).Result;
    return 0;
}

// a * b / c to the nearest whole number, as the box's metrics are defined.
int dialogUnits(int a, int b, int c) { return (a * b + c / 2) / c; }

QString CaptionWithoutAccels(const QString &caption) {
    QString plain = caption;
    return plain.remove(QLatin1Char('&'));
}

} // namespace

const TMsgDlgButtonInfo &MsgDlgButtonInfo(TMsgDlgButton button) {
    return buttonInfos[static_cast<size_t>(button)];
}

TZelMessageLayout ZelMessageLayout(TMsgFlags flags) {
    TZelMessageLayout layout;
    for (const TKindRow &row : kindRows)
        if (MsgIconBits(flags) == row.IconBits) {
            layout.Kind = row.Kind;
            layout.DefaultTitle = row.Title;
        }
    const unsigned set = MsgButtonSet(flags);
    // A set number past the table, 6 for instance, falls back to the lone OK button.
    layout.Buttons = set < buttonSets.size() ? buttonSets[set] : buttonSets[0];
    // Set 4 (Yes, No) gives 6 for Enter and 7 for Escape. Set 2 (Abort, Retry, Ignore) gives 4 for
    // Enter and 0 for Escape, as it holds none of the Escape candidates.
    layout.DefaultResult = FirstHeld(layout.Buttons, {B::mbOK, B::mbYes, B::mbRetry});
    layout.EscapeResult = FirstHeld(layout.Buttons, {B::mbCancel, B::mbNo, B::mbOK});
    return layout;
}

std::string ZelMessageTitle(const TZelMessageLayout &layout, std::string_view caption,
                            std::string_view activeDialogCaption,
                            std::string_view mainWindowCaption, std::string_view appTitle) {
    if (layout.Kind == TMsgDlgKind::mkCustom)
        return std::string(appTitle);
    for (std::string_view candidate :
         {caption, activeDialogCaption, mainWindowCaption, appTitle, layout.DefaultTitle})
        if (!candidate.empty())
            return std::string(candidate);
    return {};
}

TZelMessageDialog::TZelMessageDialog(const QString &text, TMsgFlags flags, const QString &title,
                                     QWidget *parent)
    : QDialog(parent), mLayout(ZelMessageLayout(flags)), mText(text) {
    // Title, direction and font have to be set before BuildBox runs, since it sizes the box from
    // the title and font and mirrors it by the direction.
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setLayoutDirection(QApplication::layoutDirection());
    setFont(QApplication::font("QMessageBox"));
    BuildBox(text);
}

namespace {

// A word wider than the box may grow (a long path) is cut in its middle, where the ends that
// tell the file apart stay readable; the copy to the clipboard keeps it whole.
QString elideLongWords(const QString &text, const QFontMetrics &fm, int maxWidth) {
    QString result;
    QString word;
    // Adds the word gathered so far, shortened when it is too wide, and starts a new one. An empty
    // word adds nothing, so runs of spaces pass through unchanged.
    const auto flush = [&] {
        result += fm.horizontalAdvance(word) > maxWidth
                      ? fm.elidedText(word, Qt::ElideMiddle, maxWidth)
                      : word;
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            result += c;
        } else {
            word += c;
        }
    }
    flush();
    return result;
}

} // namespace

void TZelMessageDialog::BuildBox(const QString &fullText) {
    const QFontMetrics fm(font());
    const QString text = elideLongWords(fullText, fm, 600);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average letter width and the line height are the units of the sizes below. With cx 7 and
    // cy 16, hMargin is (8 * 7 + 2) / 4 + 6 = 20 and vMargin is (8 * 16 + 4) / 8 + 6 = 22.
    const int cx = fm.horizontalAdvance(letters) / 52;
    const int cy = fm.height();
    const int hMargin = dialogUnits(8, cx, 4) + 6;
    const int vMargin = dialogUnits(8, cy, 8) + 6;
    const int hSpacing = dialogUnits(10, cx, 4) + 4;
    const int vSpacing = dialogUnits(10, cy, 8) + 4;
    const int buttonHeight = dialogUnits(14, cy, 8) + 1;
    const int buttonSpacing = dialogUnits(4, cx, 4);
    int buttonWidth = dialogUnits(50, cx, 4) + 12;
    for (TMsgDlgButton button : mLayout.Buttons)
        buttonWidth =
            std::max(buttonWidth, fm.horizontalAdvance(ToQ(MsgDlgButtonInfo(button).Caption)) + 8);

    // The text wraps at 400, but a word that cannot be broken may make the result wider, up to
    // about the 600 to which words were cut above.
    const QRect measured =
        fm.boundingRect(QRect(0, 0, 400, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const bool hasIcon = mLayout.Kind != TMsgDlgKind::mkCustom;
    int textWidth = measured.width();
    int textHeight = measured.height();
    if (hasIcon) {
        textWidth += 32 + hSpacing;
        textHeight = std::max(textHeight, 32);
    }
    const int count = static_cast<int>(mLayout.Buttons.size());
    const int rowWidth = count * buttonWidth + (count - 1) * buttonSpacing;
    // As wide as the title too, or the window manager cuts the title in the middle.
    const int clientWidth = std::max(2 * hMargin + std::max(textWidth, rowWidth),
                                     TitleBarWidth(windowTitle(), QApplication::font()));
    const int clientHeight = 2 * vMargin + textHeight + vSpacing + buttonHeight;
    // The size must be fixed before anything is placed, because the visualRect calls below mirror
    // within rect().
    setFixedSize(clientWidth, clientHeight);

    if (hasIcon) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        for (const TKindRow &row : kindRows)
            if (row.Kind == mLayout.Kind)
                image->setPixmap(style()->standardIcon(row.Icon).pixmap(32, 32));
        image->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(), QRect(hMargin, vMargin, 32, 32)));
    }
    auto *message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    // Without this, a text that looks like markup would be rendered as rich text and might no
    // longer fit the measured rectangle.
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // textWidth minus the measured width is 0 without an icon and 32 + hSpacing with one, so the
    // text starts at the margin or just past the icon.
    const QRect messageRect(textWidth + hMargin - measured.width(), vMargin, measured.width(),
                            std::max(32, measured.height()));
    message->setGeometry(QStyle::visualRect(layoutDirection(), rect(), messageRect));

    int x = clientWidth - rowWidth - hMargin;
    const int y = vMargin + textHeight + vSpacing;
    for (TMsgDlgButton kind : mLayout.Buttons) {
        const TMsgDlgButtonInfo &info = MsgDlgButtonInfo(kind);
        auto *button = new QPushButton(ToQ(info.Caption), this);
        button->setObjectName(QString::fromLatin1(info.Name));
        button->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, buttonWidth, buttonHeight)));
        // An auto-default button would take over the default role when it gets the focus.
        button->setAutoDefault(false);
        const int result = info.Result;
        if (result != 0)
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        if (result == mLayout.DefaultResult) {
            button->setDefault(true);
            button->setFocus();
        }
        // The dialog owns the buttons as their parent; these plain pointers keep box order for
        // Button and ClipboardText.
        mButtons.emplace_back(kind, button);
        x += buttonWidth + buttonSpacing;
    }
}

QPushButton *TZelMessageDialog::Button(TMsgDlgButton button) const {
    for (const auto &[kind, widget] : mButtons)
        if (kind == button)
            return widget;
    return nullptr;
}

QString TZelMessageDialog::ClipboardText() const {
    const QString divider = QStringLiteral("---------------------------\r\n");
    QString captions;
    for (const auto &[kind, widget] : mButtons)
        captions += CaptionWithoutAccels(widget->text()) + QStringLiteral("   ");
    return divider + windowTitle() + QStringLiteral("\r\n") + divider + mText +
           QStringLiteral("\r\n") + divider + captions + QStringLiteral("\r\n") + divider;
}

void TZelMessageDialog::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::beep();
        QApplication::clipboard()->setText(ClipboardText());
        return;
    }
    // Escape and Enter return here even when their result is 0, so QDialog does not get them. Its
    // own Escape handling would call reject() and answer Cancel for a set without a Cancel button.
    switch (event->key()) {
    case Qt::Key_Escape:
        if (mLayout.EscapeResult != 0)
            done(mLayout.EscapeResult);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mLayout.DefaultResult != 0)
            done(mLayout.DefaultResult);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Escape never gets here (handled above); this is the close box or Alt+F4: always Cancel.
void TZelMessageDialog::reject() { done(idCancel); }

namespace {

std::string CaptionOf(const QWidget *widget) {
    return widget ? widget->windowTitle().toStdString() : std::string();
}

const QWidget *MainWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

int ZelMessageBox(const std::string &text, TMsgFlags flags, const std::string &caption) {
    const QWidget *active = QApplication::activeWindow();
    const QWidget *main = MainWindow();
    // The captions are temporaries that live until the call ends; ZelMessageTitle returns its own
    // string, so the title does not point into them.
    const std::string title =
        ZelMessageTitle(ZelMessageLayout(flags), caption, active != main ? CaptionOf(active) : "",
                        CaptionOf(main), ApplicationTitle().toStdString());
    TZelMessageDialog box(QString::fromStdString(text), flags, QString::fromStdString(title),
                          QApplication::activeWindow());
    // The constructor has fixed the size, so the centre is known before the box is shown. A screen
    // area centred at 959, 519 and a 400 by 200 box, whose own centre is 199, 99, give the
    // position 760, 420.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    return box.exec();
}
