/*
 * Checks the message box in two layers. Flags are first turned into a layout of kind, title,
 * buttons and the answers for Enter and Escape, which needs no window. Boxes built from such flags
 * are then tried with keys, clicks, closing and Ctrl+C, and their places and widths are measured.
 * Only the last test makes a modal call and queues its key beforehand; the others can act on the
 * box directly, because show returns at once.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/ZelMessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using B = TMsgDlgButton;
using K = TMsgDlgKind;
using F = TMsgFlags;

// The low hex digit picks the button set and the next one the icon. An unknown set falls back to a
// single OK and an unknown icon to the custom kind without a title; 0x56 gives both. The 0x100 in
// 0x124 changes nothing: Yes stays the default.
TEST(ZelMessageLayout, FlagsGiveKindButtonsDefaultAndEscape) {
    struct Case {
        TMsgFlags flags;
        K kind;
        const char *title;
        std::vector<B> buttons;
        // escape is 0 when no button answers Escape, as with Abort, Retry and Ignore. A lone OK
        // answers it with idOk.
        int enter, escape;
    };
    const Case cases[] = {
        {F::IconInformation, K::mkInformation, "Информация", {B::mbOK}, idOk, idOk},
        {F::YesNoQuestion, K::mkConfirmation, "Вопрос", {B::mbYes, B::mbNo}, idYes, idNo},
        {F::YesNoCancelQuestion,
         K::mkConfirmation,
         "Вопрос",
         {B::mbYes, B::mbNo, B::mbCancel},
         idYes,
         idCancel},
        {F(0x124), K::mkConfirmation, "Вопрос", {B::mbYes, B::mbNo}, idYes, idNo},
        {F::IconWarning, K::mkWarning, "Предупреждение", {B::mbOK}, idOk, idOk},
        {F::IconWarning | F::RetryCancel,
         K::mkWarning,
         "Предупреждение",
         {B::mbRetry, B::mbCancel},
         idRetry,
         idCancel},
        {F::IconError, K::mkError, "Ошибка", {B::mbOK}, idOk, idOk},
        {F::IconQuestion, K::mkConfirmation, "Вопрос", {B::mbOK}, idOk, idOk},
        {F::OkCancel, K::mkCustom, "", {B::mbOK, B::mbCancel}, idOk, idCancel},
        {F::AbortRetryIgnore, K::mkCustom, "", {B::mbAbort, B::mbRetry, B::mbIgnore}, idRetry, 0},
        {F(0x4F), K::mkInformation, "Информация", {B::mbOK}, idOk, idOk}, // set 15: OK
        {F(0x56), K::mkCustom, "", {B::mbOK}, idOk, idOk},                // icon 0x50: none
    };
    for (const Case &c : cases) {
        const TZelMessageLayout layout = ZelMessageLayout(c.flags);
        EXPECT_EQ(layout.Kind, c.kind) << unsigned(c.flags);
        EXPECT_EQ(layout.DefaultTitle, c.title) << unsigned(c.flags);
        EXPECT_EQ(layout.Buttons, c.buttons) << unsigned(c.flags);
        EXPECT_EQ(layout.DefaultResult, c.enter) << unsigned(c.flags);
        EXPECT_EQ(layout.EscapeResult, c.escape) << unsigned(c.flags);
    }
}

TEST(ZelMessageLayout, TitleFallsBackInOrder) {
    struct Case {
        TMsgFlags flags;
        const char *caption, *active, *main, *app, *title;
    };
    // From row to row one more source is empty, until only the title of the kind is left. The
    // custom kind skips this order and takes the application name even when a caption is given.
    const Case cases[] = {
        {F::IconInformation, "Своё", "Диалог", "Главное", "Прог", "Своё"},
        {F::IconInformation, "", "Диалог", "Главное", "Прог", "Диалог"},
        {F::IconInformation, "", "", "Главное", "Прог", "Главное"},
        {F::IconInformation, "", "", "", "Прог", "Прог"},
        {F::IconInformation, "", "", "", "", "Информация"},
        {F::Ok, "Своё", "Диалог", "Главное", "Прог", "Прог"}, // the custom kind: application title
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZelMessageTitle(ZelMessageLayout(c.flags), c.caption, c.active, c.main, c.app),
                  c.title);
}

class ZelMessageDialogTest : public testing::Test {
protected:
    void SetUp() override { WidgetTestApp(); }

    // Shows a box without a nested loop, presses one key and returns the box's result.
    static int ResultOfKey(TMsgFlags flags, Qt::Key key) {
        TZelMessageDialog box(QStringLiteral("Текст"), flags, QStringLiteral("Заголовок"));
        box.show();
        QTest::keyClick(&box, key);
        // A box that is still visible has no answer yet, so -1 stands in for its result. The
        // result can be read after closing because the box lives on the stack.
        return box.isVisible() ? -1 : box.result();
    }
};

TEST_F(ZelMessageDialogTest, KeysPressTheDefaultAndCancelButtons) {
    struct Case {
        TMsgFlags flags;
        Qt::Key key;
        int result; // -1: the box stays open
    };
    // Escape gives No where there is no Cancel, and OK where that is the only button. Enter on the
    // keypad counts as Return.
    const Case cases[] = {
        {F::YesNoQuestion, Qt::Key_Return, idYes},
        {F::YesNoQuestion, Qt::Key_Escape, idNo},
        {F::YesNoCancelQuestion, Qt::Key_Escape, idCancel},
        {F::IconInformation, Qt::Key_Return, idOk},
        {F::IconInformation, Qt::Key_Escape, idOk},
        {F::AbortRetryIgnore, Qt::Key_Return, idRetry},
        {F::AbortRetryIgnore, Qt::Key_Escape, -1},
        {F(0x124), Qt::Key_Enter, idYes},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResultOfKey(c.flags, c.key), c.result) << unsigned(c.flags) << " key " << c.key;
}

// Closing gives idCancel even when the box has no such button, unlike Escape, which gives idNo or
// idOk for two of these sets. Callers must be ready for an answer outside the button list.
TEST_F(ZelMessageDialogTest, ClosingThroughTheFrameAnswersCancel) {
    for (TMsgFlags flags : {F::IconInformation, F::AbortRetryIgnore, F::YesNoQuestion}) {
        TZelMessageDialog box(QStringLiteral("Текст"), flags, QStringLiteral("Заголовок"));
        box.show();
        box.close();
        EXPECT_EQ(box.result(), idCancel) << unsigned(flags);
    }
}

TEST_F(ZelMessageDialogTest, ButtonsShowRussianCaptionsAndClickResults) {
    TZelMessageDialog box(QStringLiteral("Удалить?"), F::YesNoQuestion, QStringLiteral("Вопрос"));
    box.show();
    // Button gives null for a button outside the set, as for OK below, so the pointer is checked
    // before use.
    ASSERT_NE(box.Button(B::mbYes), nullptr);
    EXPECT_EQ(box.Button(B::mbYes)->text(), QStringLiteral("Да"));
    EXPECT_EQ(box.Button(B::mbNo)->text(), QStringLiteral("Нет"));
    EXPECT_TRUE(box.Button(B::mbYes)->isDefault());
    EXPECT_EQ(box.Button(B::mbOK), nullptr);
    QTest::mouseClick(box.Button(B::mbNo), Qt::LeftButton);
    EXPECT_EQ(box.result(), idNo);
}

// The box is not shown here, so the places are those set while it was built. A single line of text
// gets the icon's full height of 32 and the same y, which keeps both level.
TEST_F(ZelMessageDialogTest, ShortInformationLineSitsBesideTheIcon) {
    TZelMessageDialog box(QStringLiteral("Готово."), F::IconInformation,
                          QStringLiteral("Информация"));
    const auto *icon = box.findChild<QLabel *>(QStringLiteral("Image"));
    const auto *message = box.findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_EQ(message->height(), 32);
    EXPECT_EQ(message->y(), icon->y());
    EXPECT_GT(message->x(), icon->geometry().right());
    // The button row is right-aligned with the same margin as the icon's left one.
    const QPushButton *ok = box.Button(B::mbOK);
    // QRect::right is x + width - 1, hence the extra 1: in a box 200 wide, a button whose right is
    // 187 leaves a margin of 12.
    EXPECT_EQ(box.width() - ok->geometry().right() - 1, icon->x());
}

TEST_F(ZelMessageDialogTest, CtrlCCopiesTheWholeBox) {
    TZelMessageDialog box(QStringLiteral("Продолжить?"), F::YesNoCancelQuestion,
                          QStringLiteral("Вопрос"));
    box.show();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    // Title, text and captions stand between dividers, with CRLF line ends and three spaces behind
    // each caption. Copying does not close the box.
    const QString divider = QStringLiteral("---------------------------\r\n");
    EXPECT_EQ(QApplication::clipboard()->text(), divider + "Вопрос\r\n" + divider +
                                                     "Продолжить?\r\n" + divider +
                                                     "Да   Нет   Отмена   \r\n" + divider);
    EXPECT_TRUE(box.isVisible());
}

TEST_F(ZelMessageDialogTest, LongFileNameIsCutInItsMiddleAndTheButtonsStayInTheBox) {
    // The missing-file question with a name of 5000 characters.
    const QString name = "/home/user/" + QString(5000, 'a') + "/last-photo.jpg";
    // The name stands on a line of its own: the question before it must stay whole while the name
    // loses its middle.
    const QString text = "Некоторые файлы слайд-шоу не были найдены. Продолжить?\n" + name;
    TZelMessageDialog box(text, F::YesNoQuestion, QStringLiteral("Вопрос"));
    box.show();
    EXPECT_LE(box.width(), 1000);
    for (const QPushButton *button : {box.Button(B::mbYes), box.Button(B::mbNo)})
        EXPECT_TRUE(box.rect().contains(button->geometry())) << button->text().toStdString();
    const auto *message = box.findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith("Некоторые файлы слайд-шоу не были найдены."));
    EXPECT_TRUE(message->text().contains("/home/user/aaa"));
    EXPECT_TRUE(message->text().endsWith("last-photo.jpg"));
    // U+2026 is the ellipsis in place of the cut part. The label holds the short form, so the
    // clipboard text cannot be taken from it.
    EXPECT_TRUE(message->text().contains(QChar(0x2026)));
    // The copy for the support keeps the name whole.
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(name));
}

// A short message under a long title: the box is as wide as the title bar needs to show the whole
// title as the window manager draws it (bold, with the program's name after it).
TEST_F(ZelMessageDialogTest, TheBoxIsAtLeastAsWideAsItsTitle) {
    struct Case {
        const char *text, *title;
        TMsgFlags flags;
    } cases[] = {
        {"Прервать создание видео?", "Калварис PRO - Создание видео", F::YesNoQuestion},
        {"Создание DVD завершено.", "Калварис PRO - Создание видео", F::IconInformation},
        {"Готово.", "Сохранить проект как шаблон слайд-шоу", F::OkCancel},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TZelMessageDialog box(QString::fromUtf8(c.text), c.flags, QString::fromUtf8(c.title));
        box.show();
        QString shown = QString::fromUtf8(c.title);
        // The name is added only when the title does not already end with it, so it is not counted
        // twice.
        if (!shown.endsWith(QApplication::applicationDisplayName()))
            shown += QStringLiteral(" \u2014 ") + QApplication::applicationDisplayName();
        // The icon and the three buttons of the title bar take at least 64 pixels more.
        EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(shown) + 64);
        // Child widgets are listed in the order they were added, so this is the button added last.
        const QPushButton *last = box.findChildren<QPushButton *>().last();
        EXPECT_TRUE(box.rect().contains(last->geometry())) << "the buttons stay in the box";
    }
}

TEST_F(ZelMessageDialogTest, ModalBoxReturnsThePressedButton) {
    // ZelMessageBox returns only once the box is closed, so the key is queued first and delivered
    // inside its loop. Escape picks Cancel in this set.
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ZelMessageBox("Сохранить изменения?", F::YesNoCancelQuestion), idCancel);
}

} // namespace
