/*
 * Builds the widgets a property page is assembled from: a two-column grid of push buttons, a bold
 * title, and the scroll area that carries the finished page into its host. A button's click
 * handler makes a fresh TLayerCommands on the editor, so it acts on what is selected at that
 * moment. The editor must outlive these connections, which end when Owner is destroyed.
 */
#include "slideeditor/pages/PlacementButtons.h"

#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/LayerCommands.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TPlacementButtons AddPlacementButtons(QVBoxLayout *Layout, TFormEditor &Editor,
                                      const QString &Suffix, bool WithFill,
                                      std::function<void()> Replace, QWidget *Owner) {
    TPlacementButtons b;
    auto *grid = new QGridLayout;
    int cell = 0;
    // The running cell number gives the place, two to a row. "Заменить" is cell 6 (row 3, column
    // 0) with the fill buttons and cell 4 (row 2, column 0) without them, so leaving them out
    // makes no gap.
    auto add = [&](const char *name, const char *caption, std::function<void()> run) {
        auto *button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(QString::fromUtf8(name) + Suffix);
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it.
        button->setAutoDefault(false);
        grid->addWidget(button, cell / 2, cell % 2);
        ++cell;
        QObject::connect(button, &QPushButton::clicked, Owner, std::move(run));
        return button;
    };
    TFormEditor *editor = &Editor;
    b.ZoomIn =
        add("ButtonImageZoomIn", "Увеличить", [editor] { TLayerCommands(*editor).Zoom(true); });
    b.ZoomOut =
        add("ButtonImageZoomOut", "Уменьшить", [editor] { TLayerCommands(*editor).Zoom(false); });
    b.RotateLeft = add("ButtonRotateImage1", "Повернуть влево",
                       [editor] { TLayerCommands(*editor).QuarterTurn(-1); });
    b.RotateRight = add("ButtonRotateImage2", "Повернуть вправо",
                        [editor] { TLayerCommands(*editor).QuarterTurn(1); });
    // Without these two buttons Fill and Fit stay null in the result.
    if (WithFill) {
        b.Fill = add("ButtonFillImage", "Растянуть",
                     [editor] { TLayerCommands(*editor).FillToScreen(); });
        b.Fit =
            add("ButtonFitImage", "Уместить", [editor] { TLayerCommands(*editor).FitToScreen(); });
    }
    b.Replace = add("ButtonReplace", "Заменить", std::move(Replace));
    b.Delete = add("ButtonDelete", "Удалить", [editor] { editor->ButtonDeleteClick(); });
    Layout->addLayout(grid);
    return b;
}

QWidget *AddPageTitle(QVBoxLayout *Layout, const char *Caption, const QString &Name) {
    auto *label = new QLabel(QString::fromUtf8(Caption));
    label->setObjectName(Name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    Layout->addWidget(label);
    return label;
}

void DockPage(QWidget *Page, QWidget *Host) {
    auto *scroll = new QScrollArea;
    // The name is taken from Page now, so Page must be named before it is docked.
    scroll->setObjectName(Page->objectName() + "Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of Page. Host must already have a layout.
    scroll->setWidget(Page);
    Host->layout()->addWidget(scroll);
}
