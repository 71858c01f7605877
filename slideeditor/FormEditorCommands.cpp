// The slide editor's commands: one table of the layer, edit and alignment items and the buttons'
// commands, the registry built from it, the buttons bound to it by name, and the states the
// commands take from the slide. The pages register the commands they own themselves.

#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A command of the slide editor: the work it does with its parameter, or the command it is a
// second item of (Of).
struct TEditorCommand {
    const char *Name;
    const char *Caption;
    int Param = 0;
    void (*Run)(TFormEditor &Editor, int Param) = nullptr;
    const char *Of = "";
    bool Checkable = false;
};

using E = TFormEditor &;

// The menu a tool button drops under itself.
void dropMenu(QMenu &Menu, QToolButton &Button) {
    Menu.popup(Button.mapToGlobal(Button.rect().bottomLeft()));
}

const TEditorCommand kCommands[] = {
    // The buttons that drop the layer and alignment menus.
    {"ActionAddLayer", "Добавить слой", 0,
     [](E e, int) {
         e.PausePlaying();
         dropMenu(*e.PopupMenuLayers, *e.ButtonAddLayer);
     }},
    {"ActionAlign", "Выровнять", 0, [](E e, int) { dropMenu(*e.PopupMenuAlign, *e.ButtonAlign); }},
    // The layer menu of "Добавить слой".
    {"ItemAddImage", "Фотографию", 0, [](E e, int) { e.AddPhotos(e.Host->ChoosePictures()); }},
    {"ItemAddVideo", "Видео", 0, [](E e, int) { e.AddVideo(); }},
    {"ItemAddGIF", "Анимированный GIF", 0, [](E e, int) { e.AddGif(); }},
    {"ItemAddText", "Надпись", 0, [](E e, int style) { e.AddTextWithStyle(style); }},
    {"ItemAdd3DText", "3D-текст", 1, [](E e, int style) { e.AddTextWithStyle(style); }},
    {"ItemAddParticlesText", "Светящийся текст", 2,
     [](E e, int style) { e.AddTextWithStyle(style); }},
    {"ItemAddClipart", "Клипарт", 0, [](E e, int) { e.AddClipart(); }},
    {"ItemAddShape4", "Прямоугольник", 4, [](E e, int kind) { e.AddShape(kind); }},
    {"ItemAddShape3", "Треугольник", 3, [](E e, int kind) { e.AddShape(kind); }},
    {"ItemAddShape2", "Звезду", 2, [](E e, int kind) { e.AddShape(kind); }},
    {"ItemAddShape1", "Овал", 1, [](E e, int kind) { e.AddShape(kind); }},
    {"ItemAddShape5", "Другие фигуры", 0, [](E e, int) { e.AddOtherShape(); }},
    // The alignment menu, by its tags.
    {"ItemAlign0", "По левому краю", 0, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign1", "По правому краю", 1, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign2", "По верхнему краю", 2, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign3", "По нижнему краю", 3, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign4", "По центру по горизонтали", 4, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign5", "По центру по вертикали", 5, [](E e, int tag) { e.AlignSelected(tag); }},
    {"ItemAlign6", "По центру", 6, [](E e, int tag) { e.AlignSelected(tag); }},
    // The pop-up of the preview and the layer list, and the buttons beside the list.
    {"ItemCut", "Вырезать", 0, [](E e, int) { e.ButtonCutClick(); }},
    {"ItemCopy", "Копировать", 0, [](E e, int) { e.ButtonCopyClick(); }},
    {"ItemPaste", "Вставить", 0, [](E e, int) { e.ButtonPasteClick(); }},
    {"ItemDelete", "Удалить", 0, [](E e, int) { e.ButtonDeleteClick(true); }},
    {"ItemMoveUp", "Переместить выше", 0, [](E e, int) { e.ButtonMoveTopClick(); }},
    {"ItemMoveDown", "Переместить ниже", 0, [](E e, int) { e.ButtonMoveBottomClick(); }},
    {"ItemDoubleLayer", "Дублировать", 0, [](E e, int) { e.ItemDoubleLayerClick(); }},
    {.Name = "ItemImageLayerAsClipart",
     .Caption = "Не заменять в шаблонах слайд-шоу",
     .Run = [](E e, int) { e.ItemImageLayerAsClipartClick(); },
     .Checkable = true},
    // The window's own pop-up.
    {.Name = "ItemFormAddImage", .Caption = "Добавить фотографию", .Of = "ItemAddImage"},
    {.Name = "ItemFormAddText", .Caption = "Добавить надпись", .Of = "ItemAddText"},
    {"ItemUndo", "Отменить", 0, [](E e, int) { e.ButtonUndoClick(); }},
    {"ItemRedo", "Повторить", 0, [](E e, int) { e.ButtonRedoClick(); }},
    // The buttons' commands.
    {"ActionPlay", "Воспроизвести", 0, [](E e, int) { e.ButtonPlayClick(e.ButtonPlay); }},
    {"ActionStop", "Остановить", 0, [](E e, int) { e.ButtonStopClick(); }},
    {"ActionAddKeyFrame", "Добавить ключевой кадр", 0,
     [](E e, int) { e.ButtonAddKeyFrameClick(true); }},
    {"ActionDeleteKeyFrame", "Удалить ключевой кадр", 0,
     [](E e, int) { e.ButtonDelKeyFrameClick(); }},
    {"ActionEditKeyFrame", "Изменить ключевой кадр", 0,
     [](E e, int) {
         e.PauseAudioPreview();
         e.PageControl->setCurrentWidget(e.PageAnimation);
     }},
    {"ActionCopyKeyFrame", "Копировать ключевой кадр", 0,
     [](E e, int) { e.ButtonCopyKeyFrameClick(); }},
    {"ActionPasteKeyFrame", "Вставить ключевой кадр", 0,
     [](E e, int) { e.ButtonPasteKeyFrameClick(); }},
    {"ActionClearKeyFrame", "Сбросить ключевой кадр", 0,
     [](E e, int) { e.ButtonClearKeyFrameClick(); }},
    {"ActionCameraMode", "Камера", 0, [](E e, int) { e.ButtonCameraModeClick(); }},
    {"ActionSave", "Сохранить", 0, [](E e, int) { e.ButtonSaveClick(); }},
    {"ActionCancel", "Отмена", 0, [](E e, int) { e.done(TFormEditor::mrIgnore); }},
    {"ActionAddToShow", "Добавить в слайд-шоу", 0,
     [](E e, int) { e.done(TFormEditor::mrYesToAll); }},
    {"ActionAddTemplate", "Добавить в шаблоны", 0, [](E e, int) { e.ButtonAddTemplateClick(); }},
    {"ActionSaveFrame", "Сохранить стоп-кадр", 0, [](E e, int) { e.ButtonSaveFrameClick(); }},
    {"ActionLayersView", "Вид списка слоев", 0, [](E e, int) { e.ButtonListLayersViewClick(); }},
    {"ActionSetVolume", "Громкость", 0,
     [](E e, int) { e.PageControl->setCurrentWidget(e.PageAudio); }},
};

} // namespace

void TFormEditor::buildCommands() {
    for (const TEditorCommand &c : kCommands) {
        const QString caption = QString::fromUtf8(c.Caption);
        QAction *action =
            *c.Of ? Commands.AddAlias(c.Name, caption, c.Of)
                  : Commands.Add(c.Name, caption,
                                 [this, run = c.Run, param = c.Param] { run(*this, param); });
        action->setCheckable(c.Checkable);
    }
}

void TFormEditor::bindCommandButtons() {
    const std::pair<QAbstractButton *, const char *> buttons[] = {
        {ButtonAddLayer, "ActionAddLayer"},
        {ButtonAlign, "ActionAlign"},
        {ButtonSnowMode, "ActionSnowMode"},
        {ButtonPlay, "ActionPlay"},
        {ButtonStop, "ActionStop"},
        {ButtonAddKeyFrameSmall, "ActionAddKeyFrame"},
        {ButtonAddKeyFrame, "ActionAddKeyFrame"},
        {ButtonDelKeyFrameSmall, "ActionDeleteKeyFrame"},
        {ButtonDelKeyFrame, "ActionDeleteKeyFrame"},
        {ButtonEditKeyFrameSmall, "ActionEditKeyFrame"},
        {ButtonCopyKeyFrame, "ActionCopyKeyFrame"},
        {ButtonPasteKeyFrame, "ActionPasteKeyFrame"},
        {ButtonClearKeyFrame, "ActionClearKeyFrame"},
        {ButtonUndo, "ItemUndo"},
        {ButtonRedo, "ItemRedo"},
        {ButtonCameraMode, "ActionCameraMode"},
        {ButtonSave, "ActionSave"},
        {ButtonCancel, "ActionCancel"},
        {ButtonAddToShow, "ActionAddToShow"},
        {ButtonAddTemplate, "ActionAddTemplate"},
        {ButtonSaveFrame, "ActionSaveFrame"},
        {ButtonCopy, "ItemCopy"},
        {ButtonCut, "ItemCut"},
        {ButtonPaste, "ItemPaste"},
        {ButtonDelete, "ItemDelete"},
        {ButtonMoveTop, "ItemMoveUp"},
        {ButtonMoveBottom, "ItemMoveDown"},
        {ButtonListLayersView, "ActionLayersView"},
        {ButtonSetVolume, "ActionSetVolume"},
    };
    for (const auto &[button, name] : buttons)
        Commands.Bind(*button, name, TCommandRegistry::TButtonStates::Command);
}
