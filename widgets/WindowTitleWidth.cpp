#include "widgets/WindowTitleWidth.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

// The title bar's icon, its three buttons and the frame around the text, in pixels.
constexpr int kTitleBarRoom = 24 + 3 * 28 + 2 * 16;

void KeepRoomForTitle(QMessageBox &Box);

class TTitleWidthGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only a shown dialog has its laid-out width. Widened while its constructor names it, a
        // dialog with an owner (still 100 pixels wide) kept the title's width for good and cut
        // the controls its layout wanted wider.
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(dialog); box && event->type() == QEvent::Show)
            KeepRoomForTitle(*box);
        if (event->type() == QEvent::Show || dialog->isVisible())
            WidenToTitle(*dialog);
        return false;
    }
};

// A message box sizes itself to its layout whenever the layout asks, after this filter: the file
// dialog's overwrite question kept a cut title. A strut in its layout holds the title's width.
void KeepRoomForTitle(QMessageBox &Box) {
    auto *grid = qobject_cast<QGridLayout *>(Box.layout());
    if (!grid || Box.property("titleStrut").toBool())
        return;
    Box.setProperty("titleStrut", true);
    int wanted = TitleBarWidth(Box.windowTitle(), QApplication::font());
    if (const QScreen *screen = Box.screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(wanted - margins.left() - margins.right(), 0), grid->rowCount(),
                  0, 1, grid->columnCount());
}

// The program's own title lives on the application object, beside its display name.
constexpr const char *kTitleProperty = "kalvarisApplicationTitle";

} // namespace

void SetApplicationTitle(const QString &Title) {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(kTitleProperty, Title);
    // Every title ends with an empty display name, so Qt appends none.
    QGuiApplication::setApplicationDisplayName(QString());
}

QString ApplicationTitle() {
    QCoreApplication *application = QCoreApplication::instance();
    const QString title =
        application ? application->property(kTitleProperty).toString() : QString();
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QString ShownWindowTitle(const QString &Title) {
    const QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty() || Title.endsWith(name))
        return Title;
    return Title.isEmpty() ? name : Title + QStringLiteral(" \u2014 ") + name;
}

int TitleBarWidth(const QString &Title, const QFont &Font) {
    QFont bold = Font;
    bold.setBold(true); // window managers commonly draw titles bold
    return QFontMetrics(bold).horizontalAdvance(ShownWindowTitle(Title)) + kTitleBarRoom;
}

void WidenToTitle(QWidget &Window) {
    const QScreen *screen = Window.screen();
    int wanted = TitleBarWidth(Window.windowTitle(), QApplication::font());
    if (screen)
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (Window.width() >= wanted)
        return;
    if (Window.minimumWidth() == Window.maximumWidth())
        Window.setFixedWidth(wanted);
    else
        Window.setMinimumWidth(wanted);
    Window.resize(wanted, Window.height());
}

void KeepDialogTitlesWhole() {
    static TTitleWidthGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new TTitleWidthGuard(qApp);
    qApp->installEventFilter(guard);
}
