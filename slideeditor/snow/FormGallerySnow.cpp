/*
 * Shows one category folder of preview pictures at a time and lets the user pick one.
 * SelectCategory refills the view and selects its first picture; selection changes then decide
 * whether ButtonAdd is enabled. A double click goes through that button, and accepting the dialog
 * lets TakeAnswer return the selected path. The first listing waits until the dialog is shown,
 * unless a category is chosen earlier.
 */
#include "slideeditor/snow/FormGallerySnow.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "slideeditor/snow/SnowParams.h"
#include "widgets/ThumbnailView.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFormGallerySnow::TFormGallerySnow(std::string SnowFolder, QWidget *Parent)
    : QDialog(Parent), FSnowFolder(std::move(SnowFolder)) {
    setObjectName("FormGallerySnow");
    setWindowTitle(QString::fromUtf8("Эффекты для слайда"));
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    auto *categories = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < kSnowCategoryCount; ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QString("ButtonCategory%1").arg(i + 1));
        button->setText(QString::fromUtf8(kSnowCategoryCaptions[i]));
        button->setCheckable(true);
        button->setChecked(i == 0);
        // The group is exclusive by default, so checking one category unchecks the one before.
        group->addButton(button, i);
        CategoryButtons.push_back(button);
        categories->addWidget(button);
        // clicked is not raised by setChecked, so SelectCategory can check its button without
        // being called again.
        connect(button, &QToolButton::clicked, this, [this, i] { SelectCategory(i); });
    }
    categories->addStretch(1);
    layout->addLayout(categories);

    View = new TThumbnailView;
    View->setObjectName("View");
    View->SetThumbnailSize(150, 150);
    View->SetSoftShadow(true);
    View->NoDrag = true;
    View->SetEmptyText(QString::fromUtf8("(пусто)"));
    // A permanent bar keeps the width left for thumbnails the same for short and long categories.
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    View->installEventFilter(this);
    layout->addWidget(View, 1);
    // ButtonAdd is still null here and both handlers use it, so nothing may change the selection
    // until it is created below.
    connect(View, &TThumbnailView::selectionChanged, this, [this] { updateButtons(); });
    connect(View, &TThumbnailView::thumbnailDoubleClicked, this, [this] {
        if (ButtonAdd->isEnabled())
            ButtonAdd->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonAdd = new QPushButton(QString::fromUtf8("Добавить на слайд"));
    ButtonAdd->setObjectName("ButtonAdd");
    ButtonAdd->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Отмена"));
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonAdd, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is selected yet, so the dialog starts with ButtonAdd disabled.
    updateButtons();
}

void TFormGallerySnow::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    // Later shows keep the category and selection. SelectCategory sets the flag too, so a category
    // chosen before the first show is not replaced by the first one.
    if (FFilled)
        return;
    FFilled = true;
    FitThumbnailGrid(View, 0);
    SelectCategory(0);
}

bool TFormGallerySnow::eventFilter(QObject *Watched, QEvent *Event) {
    // The grid is refitted to the new width, and the event still goes on to the view.
    if (Watched == View && Event->type() == QEvent::Resize)
        FitThumbnailGrid(View, 0);
    return QDialog::eventFilter(Watched, Event);
}

void TFormGallerySnow::SelectCategory(int Tag) {
    if (Tag < 0 || Tag >= kSnowCategoryCount)
        return;
    FFilled = true;
    CategoryButtons[Tag]->setChecked(true);
    View->Clear();
    const std::string folder = FSnowFolder + SnowCategoryFolderName(Tag) + "/";
    std::vector<std::string> files;
    // A folder that can't be listed is treated as an empty one: the view stays cleared and shows
    // its empty text.
    if (ListFolder(folder, nullptr, &files)) {
        SortNaturalNames(files);
        for (const std::string &name : files) {
            // Lower-cased so that "A.JPG" is listed as well. The unsigned char parameter matters
            // because tolower is undefined for negative values, which non-ASCII bytes can be.
            std::string ext = ExtractFileExt(name);
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (ext == ".jpg")
                View->AppendFile(
                    QString::fromStdString(folder + name),
                    QString::fromStdString(SnowTemplateCaption(ExtractFileNameNoExt(name))));
        }
    }
    // Preselecting the first picture makes ButtonAdd usable at once.
    if (View->Count() > 0)
        View->SetSelectedIndex(0);
    // Called directly as well, so the button is right for an empty category even if no selection
    // signal comes.
    updateButtons();
}

std::string TFormGallerySnow::GetSelectedPreview() const {
    const int index = View->SelectedIndex();
    return index < 0 ? std::string() : View->FileName(index).toStdString();
}

void TFormGallerySnow::updateButtons() { ButtonAdd->setEnabled(View->SelectedIndex() >= 0); }
