#pragma once
// What a user sees of a shown window on the smallest screen the programs are made for, 1366 x 768:
// whether it fits the screen and opens inside it, whether its title and captions are whole, and
// whether any of its texts is left in English. Each fault is one line naming the window.

#include "widgets/WindowTitleWidth.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace sweep {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;

// Latin words of the texts that are names, not English: the maker's, and the formats' own.
// The colour dialog's "Hex:" is the program's own caption.
inline const QStringList kNamesKeptInLatin = {"Zel", "Software", "Ready", "Full", "Hex"};

// The English words of a text that has no Russian word: Qt's own texts and a form's forgotten
// ones are wholly English ("Folder", "17 Dec 2026", "MPEG-4 video"), while a Russian sentence
// may name "YouTube". Words of three Latin letters or more with a small letter count, outside
// file patterns, paths and numbers ("*.jpg", "/home/user", "mp4").
inline QStringList EnglishWords(const QString &Text) {
    QStringList words;
    if (Text.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))))
        return words;
    static const QRegularExpression blanks(QStringLiteral("[\\s()\\[\\],;:!?«»\"—–-]+"));
    for (const QString &token : Text.split(blanks, Qt::SkipEmptyParts)) {
        if (token.contains(QRegularExpression(QStringLiteral("[*./\\\\0-9_@%=&]"))))
            continue;
        if (token.contains(QRegularExpression(QStringLiteral("^[A-Za-z]{3,}$"))) &&
            token.contains(QRegularExpression(QStringLiteral("[a-z]"))) &&
            !kNamesKeptInLatin.contains(token))
            words << token;
    }
    return words;
}

// The widest line of Text in Metrics, without the mnemonic marks of buttons.
inline int WidestLine(const QFontMetrics &Metrics, QString Text) {
    Text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString &line : Text.split('\n'))
        widest = std::max(widest, Metrics.horizontalAdvance(line));
    return widest;
}

// The room a caption needs in its widget beside the text itself (icons, indicators, frame).
inline int CaptionRoom(const QAbstractButton &Button) {
    const QStyle *style = Button.style();
    if (qobject_cast<const QCheckBox *>(&Button) || qobject_cast<const QRadioButton *>(&Button))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &Button) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &Button);
    const int icon = Button.icon().isNull() ? 0 : Button.iconSize().width() + 4;
    return icon + 4;
}

class TWindowFaults {
public:
    std::vector<std::string> Lines;

    // Checks a shown Window named Name (its title when empty).
    void Check(QWidget &Window, std::string Name = {}) {
        if (Name.empty())
            Name = Window.windowTitle().toStdString();
        FName = Name;
        CheckGeometry(Window);
        CheckTitle(Window);
        for (QLabel *label : Window.findChildren<QLabel *>())
            if (label->isVisible())
                CheckLabel(*label);
        for (QAbstractButton *button : Window.findChildren<QAbstractButton *>())
            if (button->isVisible())
                CheckButton(*button);
        for (QGroupBox *group : Window.findChildren<QGroupBox *>())
            if (group->isVisible())
                CheckText(group->title(), "group");
        for (QTabBar *tabs : Window.findChildren<QTabBar *>())
            for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
                CheckText(tabs->tabText(i), "tab");
        if (auto *files = qobject_cast<QFileDialog *>(&Window))
            CheckFileDialog(*files);
    }

    // A text of Window that is not a caption of its own widget (a list's line, a column).
    void CheckText(const QString &Text, const char *What) {
        for (const QString &word : EnglishWords(Text))
            Add(std::string(What) + " \"" + Text.toStdString() + "\" is in English (" +
                word.toStdString() + ")");
    }

private:
    std::string FName;

    void Add(const std::string &Fault) { Lines.push_back(FName + ": " + Fault); }

    void CheckGeometry(QWidget &Window) {
        // A window may take more of a larger screen (the test's): what must fit the small one is
        // the least it can be made.
        const QSize least = Window.minimumSize().expandedTo(Window.minimumSizeHint());
        if (least.width() > kScreenWidth || least.height() > kScreenHeight)
            Add("is at least " + std::to_string(least.width()) + " x " +
                std::to_string(least.height()) + ", larger than the screen");
        const QRect frame = Window.frameGeometry();
        const QScreen *screen = Window.screen();
        if (screen && !screen->availableGeometry().contains(frame))
            Add("opens off the screen at " + std::to_string(frame.x()) + "," +
                std::to_string(frame.y()) + " (" + std::to_string(frame.width()) + " x " +
                std::to_string(frame.height()) + ")");
    }

    void CheckTitle(QWidget &Window) {
        // A pop-up has no title bar to show a title in.
        if (Window.windowType() == Qt::Popup || Window.windowFlags() & Qt::FramelessWindowHint)
            return;
        const QString title = Window.windowTitle();
        if (title.isEmpty())
            Add("has no title");
        CheckText(title, "title");
        int needed = TitleBarWidth(title, QApplication::font());
        if (const QScreen *screen = Window.screen())
            needed = std::min(needed, screen->availableGeometry().width());
        if (Window.width() < needed)
            Add("title is cut: " + std::to_string(Window.width()) + " px for " +
                std::to_string(needed));
    }

    void CheckLabel(QLabel &Label) {
        QString text = Label.text();
        if (text.isEmpty())
            return;
        const bool rich = Label.textFormat() == Qt::RichText ||
                          (Label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich)
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        CheckText(text, "label");
        if (Label.wordWrap())
            return;
        const int room =
            Label.contentsRect().width() - 2 * Label.margin() - std::max(0, Label.indent());
        const int needed = WidestLine(Label.fontMetrics(), text);
        if (needed > room)
            Add("label \"" + text.toStdString() + "\" is cut: " + std::to_string(room) +
                " px for " + std::to_string(needed));
    }

    void CheckButton(QAbstractButton &Button) {
        const QString text = Button.text();
        if (text.isEmpty())
            return;
        if (auto *tool = qobject_cast<QToolButton *>(&Button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        CheckText(text, "button");
        const int needed = WidestLine(Button.fontMetrics(), text) + CaptionRoom(Button);
        if (needed > Button.width())
            Add("button \"" + text.toStdString() + "\" is cut: " + std::to_string(Button.width()) +
                " px for " + std::to_string(needed));
    }

    // The columns Qt fills itself: the type and the date of each listed entry, and the headers.
    // And its width: a filter of many patterns ("Все изображения (*.jpg *.jpeg ...)") made the
    // dialog 1154 px wide, and where the window manager put it its buttons were off the screen.
    void CheckFileDialog(QFileDialog &Dialog) {
        if (const int least = Dialog.minimumSizeHint().width(); least > kScreenWidth / 2)
            Add("is at least " + std::to_string(least) + " px wide, more than half the screen");
        const QAbstractItemModel *model = Dialog.proxyModel();
        if (!model)
            return;
        for (int column = 0; column < model->columnCount(); ++column)
            CheckText(model->headerData(column, Qt::Horizontal).toString(), "column");
        const auto *view = Dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        const QModelIndex root = view ? view->rootIndex() : QModelIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 1; column < model->columnCount(root); ++column)
                CheckText(model->index(row, column, root).data().toString(), "file list");
        if (auto *types = Dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                CheckText(types->itemText(i), "file type");
    }
};

} // namespace sweep
