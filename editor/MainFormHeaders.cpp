/*
 * Stands a row of clickable labels in for the add page's tab bar and lights the music page's two
 * labels in a similar way. A press on a label, or a sheet brought forward by code, ends in a fresh
 * layout that takes the width and the current sheet from the widgets themselves, so no copy of
 * that state has to be kept in step. The add row is looked up by object name each time, so until
 * BindAddPageHeaders has inserted it, updates pass over that row. The rows and the click filter
 * belong to their Qt parents and go with them.
 */
#include "editor/MainFormHeaders.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "editor/EditorRules.h"
#include "editor/MainForm.h"
#include "editor/music/MusicPage.h"
#include "widgets/skins/SkinLooks.h"

namespace {

// One height for the row, its labels and both bars, so they cover each other exactly.
constexpr int HeaderHeight = 30;
const char *const ActiveLabelStyle = "QLabel { color: #E8E8E8; background: transparent; }";
const char *const IdleLabelStyle = "QLabel { color: #212121; background: transparent; }";

// Looked up by name at each call; null when the page control has no such child, which the callers
// test.
QTabWidget *addPages(TMainForm &f) {
    return f.PageControl->findChild<QTabWidget *>("PageControlAdd");
}

// A plain coloured strip behind the labels.
QWidget *makeBar(QWidget *parent, const char *name, const char *colour) {
    auto *bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The rule names this one widget by its object name, so the colour does not spread to child
    // widgets.
    bar->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(name, colour));
    return bar;
}

// The four labels over the add page with the bar under the active one (ImageSelectPage) and the
// bar that follows the mouse (ImageMovePage).
class TAddPageHeaders : public QWidget {
public:
    TAddPageHeaders(TMainForm &f, QWidget *parent) : QWidget(parent), Form(f) {
        // addHeaders finds the row by this name; change both together.
        setObjectName("PanelSubPageControl");
        setFixedHeight(HeaderHeight);
        // The page's width decides the labels', never the other way round.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
        // Siblings made earlier lie lower: hover bar, then selection picture, then labels. The
        // labels' transparent backgrounds let the bars show through, so keep this order of
        // creation.
        Hover = makeBar(this, "ImageMovePage", "#CFCFCF");
        Hover->hide();
        // The look's picture behind the active label; the dark look's row swaps it.
        auto *selection = new QLabel(this);
        selection->setObjectName("ImageSelectPage");
        // LayOut changes the width with the page, and the picture stretches to fill it.
        selection->setScaledContents(true);
        selection->setPixmap(QPixmap::fromImage(SkinDataPicture("ImageSelectPage1")));
        selection->setAttribute(Qt::WA_TransparentForMouseEvents);
        Selection = selection;
        const char *captions[] = {"ФОТО И ВИДЕО", "КОЛЛАЖИ", "ТИТРЫ", "ЗАСТАВКИ"};
        for (int tag = 0; tag < int(Labels.size()); ++tag) {
            QLabel *label = new QLabel(QString::fromUtf8(captions[tag]), this);
            // The tag is the sheet's index, passed to setCurrentIndex by showSheet, so the
            // captions must stand in the order of the sheets.
            label->setProperty("tag", tag);
            label->setAlignment(Qt::AlignCenter);
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
            Labels[size_t(tag)] = label;
        }
    }

    // Places the labels by hand, since the row has no layout of its own. With wide labels of 150
    // and narrow ones of 100, they start at 0, 150, 250 and 350.
    void LayOut(int pageControlWidth, int activeSheet) {
        const THeaderLayout h = HeaderLayout(pageControlWidth);
        setMaximumWidth(std::max(0, h.Width));
        const std::array<int, 4> widths = {h.WideLabel, h.NarrowLabel, h.NarrowLabel, h.WideLabel};
        int x = 0;
        for (size_t i = 0; i < Labels.size(); ++i) {
            Labels[i]->setGeometry(x, 0, std::max(0, widths[i]), HeaderHeight);
            // An activeSheet of -1, which a tab widget without sheets reports, gives every label
            // the idle colour.
            Labels[i]->setStyleSheet(int(i) == activeSheet ? ActiveLabelStyle : IdleLabelStyle);
            x += widths[i];
        }
        // The bar still needs a label to stand under, so -1 becomes 0 and it goes to the first
        // one.
        const int active = std::clamp(activeSheet, 0, int(Labels.size()) - 1);
        // Reads the label's x, so it has to come after the loop that places the labels.
        Selection->setGeometry(Labels[size_t(active)]->x() - 1, 0, std::max(0, h.AddSelectionBar),
                               HeaderHeight);
        Hover->resize(Selection->width(), HeaderHeight);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The cast holds because the constructor installs this filter on its four labels and on
        // nothing else.
        auto *label = static_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            Hover->setGeometry(label->geometry());
            Hover->show();
            break;
        case QEvent::Leave:
            Hover->hide();
            break;
        case QEvent::MouseButtonPress:
            showSheet(label->property("tag").toInt());
            // The press is used up here; Enter and Leave still go on to the label.
            return true;
        default:
            break;
        }
        return false;
    }

private:
    void showSheet(int tag) {
        // The timer stops first, so that it cannot fire after the preview has been cleared and
        // hidden.
        Form.TimerUpdatePreview->stop();
        Form.ActionsBrowser->ClearImagePreview();
        Form.ActionsBrowser->HideImagePreview();
        if (QTabWidget *pages = addPages(Form))
            pages->setCurrentIndex(tag);
        // currentChanged comes only when the index really changes; this call also covers a press
        // on the sheet already in front.
        UpdateSubPageControl(Form);
    }

    TMainForm &Form;
    QWidget *Hover, *Selection;
    std::array<QLabel *, 4> Labels{};
};

TAddPageHeaders *addHeaders(TMainForm &f) {
    // The class has no Q_OBJECT macro, so findChild looks for a plain QWidget and dynamic_cast
    // finds the real type. Null until the row is inserted.
    return dynamic_cast<TAddPageHeaders *>(
        f.PageControl->findChild<QWidget *>("PanelSubPageControl"));
}

// The music page's two header labels: each half the page wide, the active one on a dark bar.
void layOutMusicHeaders(TMainForm &f) {
    // UpdateSubPageControl may come here before the music page is made.
    if (!f.MusicPage)
        return;
    TMusicPage &page = *f.MusicPage;
    const THeaderLayout h = HeaderLayout(f.PageControl->width());
    for (QLabel *label : {page.LabelMusicPage, page.LabelRecordsPage}) {
        // True when both sides agree. With the records shown, the records label gives true == true
        // and is lit, while the music label gives false == true and is not; with the music shown
        // it is the other way round.
        const bool active = (label == page.LabelRecordsPage) == page.RecordsPageShown();
        // At most half the page each, never a width the page must grow to: a fixed width here
        // widened the pages, which widened the labels again.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
        // An AudioLabel of 300 allows 292; a value below 8 is held at 0, as a widget's width
        // cannot be negative.
        label->setMaximumWidth(std::max(0, h.AudioLabel - 8));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(active
                                 ? "QLabel { color: #E8E8E8; background: #3C3C3C; padding: 6px; }"
                                 : "QLabel { color: #212121; padding: 6px; }");
    }
}

// A click on a music header label shows its list; the preview pauses first.
class TMusicHeaderClicks : public QObject {
public:
    // A child of the music page, so the filter lives no longer than the labels it watches.
    explicit TMusicHeaderClicks(TMainForm &f) : QObject(f.MusicPage), Form(f) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        Form.ActionsMusic->PlayPauseMusic(true, true);
        // The list switches before the labels are laid out, because layOutMusicHeaders asks
        // RecordsPageShown which one to light.
        Form.MusicPage->LabelMusicPageClick(static_cast<QLabel *>(watched));
        layOutMusicHeaders(Form);
        return true;
    }

private:
    TMainForm &Form;
};

} // namespace

void BindAddPageHeaders(TMainForm &f) {
    QTabWidget *pages = addPages(f);
    QWidget *page = f.PageControl->widget(0);
    auto *column = page ? qobject_cast<QVBoxLayout *>(page->layout()) : nullptr;
    // Leaves everything as it was when the inner pages are missing, when the first page is not
    // laid out by a QVBoxLayout, or when the row is already there, so a second call adds no second
    // row.
    if (!pages || !column || addHeaders(f))
        return;
    pages->tabBar()->hide();
    column->insertWidget(0, new TAddPageHeaders(f, page));
    // Sheets brought forward by the program light their label too.
    QObject::connect(pages, &QTabWidget::currentChanged, &f, [&f] {
        UpdateSubPageControl(f);
        f.PageControlResize();
    });
    // No signal has come yet for the sheet already in front, so the first layout is asked for
    // here.
    UpdateSubPageControl(f);
}

void BindMusicHeaders(TMainForm &f) {
    // The music page must exist by now; createMusic makes it.
    TMusicPage &page = *f.MusicPage;
    page.LabelMusicPage->setText(QStringLiteral("МУЗЫКА СЛАЙД-ШОУ"));
    page.LabelRecordsPage->setText(QStringLiteral("ГОЛОСОВЫЕ КОММЕНТАРИИ"));
    auto *clicks = new TMusicHeaderClicks(f);
    for (QLabel *label : {page.LabelMusicPage, page.LabelRecordsPage}) {
        label->installEventFilter(clicks);
        label->setCursor(Qt::PointingHandCursor);
    }
}

void UpdateSubPageControl(TMainForm &f) {
    if (TAddPageHeaders *headers = addHeaders(f))
        if (QTabWidget *pages = addPages(f))
            headers->LayOut(f.PageControl->width(), pages->currentIndex());
    layOutMusicHeaders(f);
}
