// The player's bottom bar (play, stop, the position bar, the times, the frame and full-screen
// buttons) stays whole inside the real main window: the player's view, a native window that
// sits above its painted siblings, must never cover it, whatever the window's size or look.

#include "editor/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/ActionsProject.h"
#include "editor/EditorRules.h"
#include "editor/EditorStartup.h"
#include "editor/FrameStart.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"
#include "widgets/skins/SkinLooks.h"

namespace {

QString rectText(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Empty when the bar is whole and uncovered, else what is wrong with it.
QString barFaults(TMainForm &form) {
    QString faults;
    QWidget *bar = form.PanelPlayerBottom;
    const QRect barRect = bar->geometry();
    if (!bar->isVisible())
        faults += "bar hidden; ";
    if (barRect.height() < bar->sizeHint().height())
        faults += "bar lower than its buttons " + rectText(barRect) + "; ";
    if (!form.PanelRight->rect().contains(barRect))
        faults += "bar outside its panel " + rectText(barRect) + " in " +
                  rectText(form.PanelRight->rect()) + "; ";
    const QRect inWindow(bar->mapTo(&form, QPoint(0, 0)), barRect.size());
    if (!form.rect().contains(inWindow))
        faults += "bar outside the window " + rectText(inWindow) + "; ";
    // No other visible piece of the player's panel lies over the bar: the player's view never
    // overlaps it, the others are stacked below it where they do.
    const QObjectList &children = form.PanelRight->children();
    const qsizetype barIndex = children.indexOf(bar);
    for (qsizetype i = 0; i < children.size(); ++i) {
        auto *w = qobject_cast<QWidget *>(children[i]);
        if (!w || w == bar || !w->isVisible() || w->isWindow())
            continue;
        const bool above = w == static_cast<QWidget *>(form.PanelPlayer) || i > barIndex;
        if (above && w->geometry().intersects(barRect))
            faults += w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + " " +
                      rectText(w->geometry()) + " covers bar " + rectText(barRect) + "; ";
    }
    // A caption wider than its button is cut: the captions give way to pictures instead.
    for (auto *button : form.PanelRight->findChildren<QToolButton *>()) {
        if (button->isVisible() && button->toolButtonStyle() != Qt::ToolButtonIconOnly &&
            button->width() < button->fontMetrics().horizontalAdvance(button->text()))
            faults += "cut caption " + button->text() + "; ";
    }
    if (form.TrackBar->width() < MinPositionBarWidth)
        faults += "position bar squeezed to " + QString::number(form.TrackBar->width()) + "; ";
    for (QLabel *time : {form.LabelTime1, form.LabelTime2})
        if (time->width() < time->fontMetrics().horizontalAdvance(time->text()))
            faults += "cut time " + time->text() + "; ";
    for (QWidget *w : bar->findChildren<QWidget *>()) {
        const QRect inBar(w->mapTo(bar, QPoint(0, 0)), w->size());
        if (w->isVisible() && !bar->rect().contains(inBar))
            faults += "cut " + w->objectName() + w->toolTip() + " " + rectText(inBar) + "; ";
    }
    return faults;
}

} // namespace

TEST(PlayerBarLayoutTest, BottomBarStaysWholeAtEachSizeAndLook) {
    WidgetTestApp(Platform::XServer);
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the player's native window needs an X server";
    static const bool started = [] {
        RunUnitStartup();
        return true;
    }();
    (void)started;
    TempSettingsFile settings;
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    auto form = ShowMainForm();
    ASSERT_TRUE(MainFormReady(*form));
    form->FrameStart->HideFrame();
    QApplication::processEvents();

    struct Case {
        const char *look;
        QSize size;
    };
    const QSize minimum = form->minimumSize();
    const Case cases[] = {
        {"ItemSkinBlue", {1104, 700}}, {"ItemSkinBlack", {1104, 700}}, {"ItemSkinBlack", minimum},
        {"ItemSkinBlue", minimum},     {"ItemSkinBlue", {1280, 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                         .arg(c.look)
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .toStdString());
        form->Action(c.look)->trigger();
        form->resize(c.size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TimerResize->isActive(); }));
        QApplication::processEvents();
        EXPECT_EQ(barFaults(*form).toStdString(), "");
        QDir().mkpath("gallery");
        EXPECT_TRUE(form->grab().save(QStringLiteral("gallery/player-bar-gallery-%1-%2x%3.png")
                                          .arg(c.look)
                                          .arg(c.size.width())
                                          .arg(c.size.height())));
    }
}
