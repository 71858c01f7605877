/*
 * Shows the menu templates as thumbnails and turns the selected one into the next page of the DVD
 * branch. Item 0 stands for "no menu", so item i belongs to FNames[i - 1]; the delete button,
 * SelectedTemplate and ConfirmSelection all rely on that shift. DvdCommand copies the shipped
 * templates and then lists them, and a removal lists them again, which keeps FNames and the
 * browser in step.
 */
#include "videomaker/dvd/FrameDvdTemplates.h"

#include "core/AppDataManager.h"
#include "core/ZelUtils.h"
#include "widgets/ThumbnailView.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrameDvdTemplates::TFrameDvdTemplates(TActionsDVD &dvd, TAppDataManager &appData, QWidget *parent)
    : QWidget(parent), FDvd(dvd), FAppData(appData) {
    setObjectName("PageSelectDVDMenu");
    auto *top = new QHBoxLayout;
    ButtonDeleteTemplate = new QPushButton("Удалить шаблон", this);
    ButtonDeleteTemplate->setEnabled(false);
    top->addStretch();
    top->addWidget(ButtonDeleteTemplate);
    Browser = new TThumbnailView(this);
    Browser->setObjectName("BrowserDvdTemplates");
    Browser->SetThumbnailSize(170, 130);
    Browser->NoDrag = true;
    QPalette white = Browser->palette();
    white.setColor(QPalette::Base, Qt::white);
    Browser->setPalette(white);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Browser, 1);

    // Both no selection (-1) and the "no menu" item (0) fail the test, so neither can be deleted.
    connect(Browser, &TThumbnailView::selectionChanged, this,
            [this] { ButtonDeleteTemplate->setEnabled(Browser->SelectedIndex() > 0); });
    connect(Browser, &TThumbnailView::thumbnailDoubleClicked, this, [this](int index) {
        // ConfirmSelection reads the browser's selection, so the clicked item has to be selected
        // first.
        Browser->SetSelectedIndex(index);
        ConfirmSelection();
    });
    connect(ButtonDeleteTemplate, &QPushButton::clicked, this, [this] { RemoveTemplateClick(); });
    Browser->installEventFilter(this);
}

// The event goes on to the base class, so the browser still handles its own resize after the grid
// is fitted.
bool TFrameDvdTemplates::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Browser && event->type() == QEvent::Resize)
        FitThumbnailGrid(Browser);
    return QWidget::eventFilter(watched, event);
}

void TFrameDvdTemplates::DvdCommand(const std::string &ProgramTemplates) {
    FDvd.CopyTemplatesToAppData(FAppData, ProgramTemplates);
    ShowTemplateList();
}

void TFrameDvdTemplates::ShowTemplateList() {
    Browser->Clear();
    // This item must come first, and the names must follow in the order of FNames, or a thumbnail
    // would load another template.
    Browser->AppendImage(QImage(QString::fromStdString(GetResourcesPath() + "NoMenu.png")), {});
    FNames = FDvd.ShowTemplateList();
    for (const std::string &name : FNames)
        Browser->AppendFile(QString::fromStdString(FDvd.TemplatesFolder + name + "/Template.jpg"),
                            QString::fromStdString(name));
    FitThumbnailGrid(Browser);
    // Clearing the browser may drop the selection, so the button state is worked out again here.
    ButtonDeleteTemplate->setEnabled(Browser->SelectedIndex() > 0);
}

// With two names, item 2 gives FNames[1], while item 0 and -1 give an empty string.
std::string TFrameDvdTemplates::SelectedTemplate() const {
    const int index = Browser->SelectedIndex();
    return index > 0 && index <= int(FNames.size()) ? FNames[index - 1] : std::string();
}

bool TFrameDvdTemplates::ConfirmSelection() {
    const int index = Browser->SelectedIndex();
    if (index < 0)
        return false;
    if (index == 0) {
        FDvd.EnabledMenu = false;
        FDvd.Host().ShowDvdPage(TDvdPage::SelectDVD);
        return true;
    }
    // The flag is set before loading and stays set if loading fails; the page is left only after a
    // successful load.
    FDvd.EnabledMenu = true;
    if (!FDvd.LoadDvdTemplate(SelectedTemplate()))
        return false;
    FDvd.Host().ShowDvdPage(TDvdPage::EditMenu);
    return true;
}

// The empty name of the "no menu" item ends the method before RemoveTemplate is asked. The list is
// rebuilt only if the removal succeeded.
void TFrameDvdTemplates::RemoveTemplateClick() {
    const std::string name = SelectedTemplate();
    if (name.empty() || !FDvd.RemoveTemplate(FAppData, name))
        return;
    ShowTemplateList();
}
