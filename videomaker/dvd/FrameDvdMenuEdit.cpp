#include "videomaker/dvd/FrameDvdMenuEdit.h"

#include "services/controls/CommonDialogs.h"
#include "services/controls/DlgSettingsWatermark.h"
#include "services/controls/ZelMessageDialog.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrameDvdMenuEdit::TFrameDvdMenuEdit(TActionsDVD &dvd, QWidget *parent)
    : QWidget(parent), FDvd(dvd) {
    setObjectName("PageEditMenu");
    MenuEdit32 = new TLogoCanvasView(FDvd.MenuView, this);
    MenuEdit32->setMinimumSize(390, 220);
    auto *text = new QGroupBox("Текст:", this);
    auto *grid = new QGridLayout(text);
    EditMenuTitle = new QLineEdit(text);
    EditMenuChapter = new QLineEdit(text);
    grid->addWidget(new QLabel("Заголовок меню:", text), 0, 0);
    grid->addWidget(EditMenuTitle, 0, 1);
    grid->addWidget(new QLabel("Подпись для слайд-шоу:", text), 1, 0);
    grid->addWidget(EditMenuChapter, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&target, const char *caption) {
        target = new QPushButton(caption, this);
        buttons->addWidget(target);
    };
    button(ButtonSaveTemplate, "Сохранить шаблон");
    button(ButtonOptions, "Настройки меню");
    button(ButtonPreview, "Выбор  картинки");
    button(ButtonMusic, "Выбор музыки");
    button(ButtonBackground, "Выбор фона");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MenuEdit32, 1);
    layout->addWidget(text);
    layout->addLayout(buttons);

    TextUpdateTimer.setSingleShot(true);
    TextUpdateTimer.setInterval(55);
    connect(&TextUpdateTimer, &QTimer::timeout, this, [this] {
        FDvd.UpdateTextLayers(EditMenuTitle->text().toStdString(),
                              EditMenuChapter->text().toStdString());
        MenuEdit32->update();
    });
    for (QLineEdit *edit : {EditMenuTitle, EditMenuChapter})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!FUpdating)
                TextUpdateTimer.start();
        });
    MenuEdit32->OnMouseDown = [this](TPositionedLayer *layer) {
        FDvd.SelectLayer(layer);
        if (layer && layer == FDvd.TitleLayer)
            EditMenuTitle->setFocus();
        else if (layer && layer == FDvd.ChapterLayer)
            EditMenuChapter->setFocus();
        else
            MenuEdit32->setFocus();
        MenuEdit32->update();
    };
    MenuEdit32->OnFrameDragEnd = [this] {
        if (FDvd.RubLayer && FDvd.RubLayer->ChildLayer == FDvd.TitleLayer && FDvd.TitleLayer)
            FDvd.TitleLayer->AdaptiveText(FDvd.TitleLayer->Location);
        FDvd.UpdateSelection();
        MenuEdit32->update();
    };
    connect(ButtonSaveTemplate, &QPushButton::clicked, this, [this] { ShowSaveTemplate(); });
}

void TFrameDvdMenuEdit::MenuToComponents() {
    FUpdating = true;
    EditMenuTitle->setText(
        QString::fromStdString(FDvd.TitleLayer ? FDvd.TitleLayer->OriginalText : ""));
    EditMenuChapter->setText(
        QString::fromStdString(FDvd.ChapterLayer ? FDvd.ChapterLayer->OriginalText : ""));
    FUpdating = false;
    MenuEdit32->update();
}

void TFrameDvdMenuEdit::ShowSaveTemplate() {
    TFormInput input(this);
    const auto check = [this](TFormInput *, const QString &text) {
        return FDvd.OnCheckTemplateName(text.toStdString());
    };
    if (input.ShowModalEx("Добавить в шаблоны", "Введите имя шаблона", check, "Сохранить",
                          "Новый шаблон") != QDialog::Accepted)
        return;
    const bool saved = FDvd.SaveDvdTemplate(input.Edit->text().toStdString());
    ZelMessageBox(saved ? "Шаблон успешно сохранен." : "Не удалось сохранить файл шаблона.", 0x40);
    MenuEdit32->update();
}
