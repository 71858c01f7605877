// The slide editor's commands: one table of the layer, edit and alignment items and the buttons'
// commands, the registry built from it, the buttons bound to it by name, and the states the
// commands take from the slide. The pages register the commands they own themselves.

#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "widgets/CommandRow.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using TEditorCommand = TCommandRowOf<TFormEditor>;
using E = TFormEditor &;
using R = const TEditorCommand &;

// The menu a tool button drops under itself.
void dropMenu(QMenu &Menu, QToolButton &Button) {
    // rect() is in the button's own coordinates while popup() wants screen ones, hence the mapping
    // of the lower left corner. popup() returns at once, so the command that called this ends
    // while its menu is still open.
    Menu.popup(Button.mapToGlobal(Button.rect().bottomLeft()));
}

// Handlers are lambdas without captures: they get the editor and their own row, so one method can
// serve several items through Param. ItemAddShape4 passes 4 to AddShape and ItemAddShape3 passes
// 3; the rows run 4, 3, 2, 1, so the number and not the position picks the shape, while
// ItemAddShape5 goes to AddOtherShape and ignores its 0. Rows with Runs have no handler and name
// another row instead, as ItemFormAddText names ItemAddText. Names are also the keys used by
// bindCommandButtons, so a rename has to be made in both places.
const TEditorCommand kCommands[] = {
    // The buttons that drop the layer and alignment menus.
    {"ActionAddLayer", "", "Добавить слой", 0, "",
     [](E e, R) {
         // The pause comes before the menu because popup() does not wait for a choice: playback is
         // already paused while the user reads the items, whichever of them is picked. The
         // alignment menu opens without this step.
         e.PausePlaying();
         dropMenu(*e.PopupMenuLayers, *e.ButtonAddLayer);
     }},
    {"ActionAlign", "", "Выровнять", 0, "",
     [](E e, R) { dropMenu(*e.PopupMenuAlign, *e.ButtonAlign); }},
    // The layer menu of "Добавить слой".
    {"ItemAddImage", "", "Фотографию", 0, "",
     [](E e, R) { e.AddPhotos(e.Host->ChoosePictures()); }},
    {"ItemAddVideo", "", "Видео", 0, "", [](E e, R) { e.AddVideo(); }},
    {"ItemAddGIF", "", "Анимированный GIF", 0, "", [](E e, R) { e.AddGif(); }},
    {"ItemAddText", "", "Надпись", 0, "", [](E e, R row) { e.AddTextWithStyle(row.Param); }},
    {"ItemAdd3DText", "", "3D-текст", 1, "", [](E e, R row) { e.AddTextWithStyle(row.Param); }},
    {"ItemAddParticlesText", "", "Светящийся текст", 2, "",
     [](E e, R row) { e.AddTextWithStyle(row.Param); }},
    {"ItemAddClipart", "", "Клипарт", 0, "", [](E e, R) { e.AddClipart(); }},
    {"ItemAddShape4", "", "Прямоугольник", 4, "", [](E e, R row) { e.AddShape(row.Param); }},
    {"ItemAddShape3", "", "Треугольник", 3, "", [](E e, R row) { e.AddShape(row.Param); }},
    {"ItemAddShape2", "", "Звезду", 2, "", [](E e, R row) { e.AddShape(row.Param); }},
    {"ItemAddShape1", "", "Овал", 1, "", [](E e, R row) { e.AddShape(row.Param); }},
    {"ItemAddShape5", "", "Другие фигуры", 0, "", [](E e, R) { e.AddOtherShape(); }},
    // The alignment menu, by its tags.
    {"ItemAlign0", "", "По левому краю", 0, "", [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign1", "", "По правому краю", 1, "", [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign2", "", "По верхнему краю", 2, "", [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign3", "", "По нижнему краю", 3, "", [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign4", "", "По центру по горизонтали", 4, "",
     [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign5", "", "По центру по вертикали", 5, "",
     [](E e, R row) { e.AlignSelected(row.Param); }},
    {"ItemAlign6", "", "По центру", 6, "", [](E e, R row) { e.AlignSelected(row.Param); }},
    // The pop-up of the preview and the layer list, and the buttons beside the list.
    {"ItemCut", "", "Вырезать", 0, "", [](E e, R) { e.ButtonCutClick(); }},
    {"ItemCopy", "", "Копировать", 0, "", [](E e, R) { e.ButtonCopyClick(); }},
    {"ItemPaste", "", "Вставить", 0, "", [](E e, R) { e.ButtonPasteClick(); }},
    {"ItemDelete", "", "Удалить", 0, "", [](E e, R) { e.ButtonDeleteClick(true); }},
    {"ItemMoveUp", "", "Переместить выше", 0, "", [](E e, R) { e.ButtonMoveTopClick(); }},
    {"ItemMoveDown", "", "Переместить ниже", 0, "", [](E e, R) { e.ButtonMoveBottomClick(); }},
    {"ItemDoubleLayer", "", "Дублировать", 0, "", [](E e, R) { e.ItemDoubleLayerClick(); }},
    {.Name = "ItemImageLayerAsClipart",
     .Caption = "Не заменять в шаблонах слайд-шоу",
     .Handler = [](E e, R) { e.ItemImageLayerAsClipartClick(); },
     .Checkable = true},
    // The window's own pop-up.
    {.Name = "ItemFormAddImage", .Caption = "Добавить фотографию", .Runs = "ItemAddImage"},
    {.Name = "ItemFormAddText", .Caption = "Добавить надпись", .Runs = "ItemAddText"},
    {"ItemUndo", "", "Отменить", 0, "", [](E e, R) { e.ButtonUndoClick(); }},
    {"ItemRedo", "", "Повторить", 0, "", [](E e, R) { e.ButtonRedoClick(); }},
    // The buttons' commands.
    {"ActionPlay", "", "Воспроизвести", 0, "", [](E e, R) { e.ButtonPlayClick(e.ButtonPlay); }},
    {"ActionStop", "", "Остановить", 0, "", [](E e, R) { e.ButtonStopClick(); }},
    {"ActionAddKeyFrame", "", "Добавить ключевой кадр", 0, "",
     [](E e, R) { e.ButtonAddKeyFrameClick(true); }},
    {"ActionDeleteKeyFrame", "", "Удалить ключевой кадр", 0, "",
     [](E e, R) { e.ButtonDelKeyFrameClick(); }},
    {"ActionEditKeyFrame", "", "Изменить ключевой кадр", 0, "",
     [](E e, R) {
         // The audio preview is paused before the editor turns to the animation page.
         // ActionSetVolume at the end of the table also switches the page, to PageAudio, but
         // leaves the preview as it is.
         e.PauseAudioPreview();
         e.PageControl->setCurrentWidget(e.PageAnimation);
     }},
    {"ActionCopyKeyFrame", "", "Копировать ключевой кадр", 0, "",
     [](E e, R) { e.ButtonCopyKeyFrameClick(); }},
    {"ActionPasteKeyFrame", "", "Вставить ключевой кадр", 0, "",
     [](E e, R) { e.ButtonPasteKeyFrameClick(); }},
    {"ActionClearKeyFrame", "", "Сбросить ключевой кадр", 0, "",
     [](E e, R) { e.ButtonClearKeyFrameClick(); }},
    {"ActionCameraMode", "", "Камера", 0, "", [](E e, R) { e.ButtonCameraModeClick(); }},
    {"ActionSave", "", "Сохранить", 0, "", [](E e, R) { e.ButtonSaveClick(); }},
    {"ActionCancel", "", "Отмена", 0, "", [](E e, R) { e.done(TFormEditor::mrIgnore); }},
    {"ActionAddToShow", "", "Добавить в слайд-шоу", 0, "",
     [](E e, R) { e.done(TFormEditor::mrYesToAll); }},
    {"ActionAddTemplate", "", "Добавить в шаблоны", 0, "",
     [](E e, R) { e.ButtonAddTemplateClick(); }},
    {"ActionSaveFrame", "", "Сохранить стоп-кадр", 0, "", [](E e, R) { e.ButtonSaveFrameClick(); }},
    {"ActionLayersView", "", "Вид списка слоев", 0, "",
     [](E e, R) { e.ButtonListLayersViewClick(); }},
    {"ActionSetVolume", "", "Громкость", 0, "",
     [](E e, R) { e.PageControl->setCurrentWidget(e.PageAudio); }},
};

} // namespace

// Feeds the table to the registry in the order it is written, together with this editor, which is
// the object the handlers work on. A new command needs only a row in kCommands; a button for it
// needs a line in bindCommandButtons as well.
void TFormEditor::buildCommands() {
    // The row is taken by reference from an array with static storage, so the texts and the row
    // itself stay valid for as long as the program runs.
    for (const TEditorCommand &row : kCommands)
        AddCommandRow(Commands, *this, row);
}

// Ties buttons to commands by name, so a button and a menu item of the same name share one action:
// ButtonCopy and the pop-up's "Копировать" both go through ItemCopy. The button pointers are read
// and dereferenced here, so the buttons must have been created before the call.
void TFormEditor::bindCommandButtons() {
    // A command may have two buttons: ButtonAddKeyFrameSmall and ButtonAddKeyFrame both take
    // ActionAddKeyFrame, and the delete pair works alike. ActionSnowMode is the one name in this
    // list without a row in kCommands; it has to be registered separately under exactly this
    // string.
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
    // Each button is bound with the same TButtonStates::Command, so none of them gets a state rule
    // of its own in this list.
    for (const auto &[button, name] : buttons)
        Commands.Bind(*button, name, TCommandRegistry::TButtonStates::Command);
}
