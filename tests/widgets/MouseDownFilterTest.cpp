// The application's watch on mouse presses: a press outside an open in-place box commits it once,
// whatever button and however far the press propagates; a hidden or closed box is left alone.

#include "widgets/MouseDownFilter.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/support/WidgetTestApp.h"

namespace {

class MouseDownFilterTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        qApp->installEventFilter(&filter);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { qApp->removeEventFilter(&filter); }

    QApplication &application = WidgetTestApp(Platform::XServer); // before the widgets below
    QWidget window;
    QLineEdit *edit = nullptr, *other = nullptr;
    TMouseDownFilter filter{[this] { return edit; }, [this] { ++commits; }};
    int commits = 0;
};

TEST_F(MouseDownFilterTest, PressOutsideTheOpenBoxCommitsOnce) {
    QTest::mousePress(edit, Qt::LeftButton);
    EXPECT_EQ(commits, 0);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(other, button);
        QTest::mouseRelease(other, button);
    }
    // A press on a label propagates to its parent: still one commit.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(1, window.height() - 1));
    EXPECT_EQ(commits, 4);

    edit->hide();
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_EQ(commits, 4);
    edit->show();
    delete edit; // the editor closed
    edit = nullptr;
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_EQ(commits, 4);
}

} // namespace
