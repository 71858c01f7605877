#pragma once
// The snow gallery ("Эффекты для слайда"): the snow templates of the four effect categories as
// thumbnails of their previews; the chosen preview names the template to add.
//
// Threads: user-interface thread (the thumbnails decode on the view's own threads).

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QToolButton;
class TThumbnailView;

class TFormGallerySnow : public QDialog {
    Q_OBJECT
public:
    // SnowFolder: the "SnowEffects/" folder with a trailing "/".
    explicit TFormGallerySnow(std::string SnowFolder, QWidget *Parent = nullptr);

    // The full path of the selected preview, empty when none is selected.
    std::string GetSelectedPreview() const;
    // Asked through the user's dialogs: the preview picked, empty when cancelled or none is.
    using Answer = std::string;
    std::string TakeAnswer(int Result) const {
        return Result == Accepted ? GetSelectedPreview() : std::string();
    }
    // Empties the view and lists the previews of category Tag (0..3).
    void SelectCategory(int Tag);

    std::vector<QToolButton *> CategoryButtons;
    TThumbnailView *View = nullptr;
    QPushButton *ButtonAdd = nullptr, *ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void updateButtons();
    std::string FSnowFolder;
    bool FFilled = false;
};
