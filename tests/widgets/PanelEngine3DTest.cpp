/*
 * Checks how a panel inside a dialog treats the keyboard, and that it offers a native window to
 * draw on. The fixture shows the dialog, waits until the panel has the focus and records the key
 * presses its callback reports; the tests then send keys to the panel and compare the record, the
 * focus and any shortcut fired. Without the focus the key tests would say nothing about the panel,
 * so SetUp fails when it can't be obtained.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/PanelEngine3D.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The defaulted comparison lets a test compare a whole vector, so order, modifiers and surplus
// presses all count.
struct TKeyPress {
    int key;
    Qt::KeyboardModifiers shift;
    bool operator==(const TKeyPress &) const = default;
};

// A dialog with buttons around the panel, as a player sits between the window's controls.
class PanelEngine3DTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer); // driven on the X server when there is one
        dialog = std::make_unique<QDialog>();
        auto *layout = new QVBoxLayout(dialog.get());
        before = new QPushButton("before", dialog.get());
        // Qt's default tab order follows the order of creation, so making the panel between the
        // buttons gives Tab somewhere to go.
        panel = new TPanelEngine3D(dialog.get());
        panel->setMinimumSize(64, 48);
        after = new QPushButton("after", dialog.get());
        layout->addWidget(before);
        layout->addWidget(panel);
        layout->addWidget(after);
        panel->OnKeyDown = [this](TPanelEngine3D *sender, int key, Qt::KeyboardModifiers shift) {
            EXPECT_EQ(sender, panel);
            // The modifier keys pressed around a key arrive on their own: not what is checked.
            if (key != Qt::Key_Shift && key != Qt::Key_Control)
                presses.push_back({key, shift});
        };
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Other tests share the X server and may take the activation meanwhile: ask again
        // until the panel has the focus.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Runs again on each poll until the focus arrives, and asks only while it is
                // missing.
                if (!panel->hasFocus()) {
                    activateWindowNow(*dialog);
                    panel->setFocus();
                }
                return panel->hasFocus();
            },
            30000));
    }

    // Owns the layout, the buttons and the panel as Qt children, so the raw pointers below are
    // valid only while the dialog lives.
    std::unique_ptr<QDialog> dialog;
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;
    TPanelEngine3D *panel = nullptr;
    std::vector<TKeyPress> presses;
};

TEST_F(PanelEngine3DTest, ArrowKeysReachTheHandlerWithoutModifiersAndKeepTheFocus) {
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> cases = {
        {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Up, Qt::ShiftModifier},
        {Qt::Key_Right, Qt::ControlModifier},
        {Qt::Key_Down, Qt::NoModifier},
    };
    for (const auto &[key, modifiers] : cases)
        QTest::keyClick(panel, key, modifiers);
    // Up was sent with Shift and Right with Control, yet both are expected without modifiers.
    const std::vector<TKeyPress> expected = {{Qt::Key_Left, Qt::NoModifier},
                                             {Qt::Key_Up, Qt::NoModifier},
                                             {Qt::Key_Right, Qt::NoModifier},
                                             {Qt::Key_Down, Qt::NoModifier}};
    EXPECT_EQ(presses, expected);
    EXPECT_TRUE(panel->hasFocus());
}

TEST_F(PanelEngine3DTest, ArrowShortcutsOfTheWindowDoNotFireWhileThePanelHasTheFocus) {
    // Lives on the stack although the dialog is its parent: it is destroyed first, at the end of
    // the test, and leaves the parent's child list, so it is not deleted twice.
    QAction back(dialog.get());
    back.setShortcut(QKeySequence(Qt::Key_Left));
    dialog->addAction(&back);
    int triggered = 0;
    QObject::connect(&back, &QAction::triggered, [&] { ++triggered; });
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_EQ(triggered, 0);
    // Stops here if nothing was recorded, since the next line would index an empty vector.
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].key, Qt::Key_Left);
}

TEST_F(PanelEngine3DTest, OtherKeysKeepTheirModifiersAndTabStillMovesTheFocus) {
    QTest::keyClick(panel, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (TKeyPress{Qt::Key_Space, Qt::ControlModifier}));
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_FALSE(panel->hasFocus());
}

TEST_F(PanelEngine3DTest, HasANativeWindowForTheRenderThread) {
    EXPECT_NE(panel->NativeWindow(), 0ul);
    // A null paint engine means QPainter can't draw on the panel, which leaves its surface to the
    // native window's user.
    EXPECT_EQ(panel->paintEngine(), nullptr);
}

} // namespace
