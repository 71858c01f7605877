#pragma once
// The glow option "Режим свечения" that the photo, text, video, clipart and shape pages show:
// one check box per page, all mirroring the selected layer's glow mode (mRenderMode) and its
// switch (mRenderModeEnabled), each with a "Как работает режим свечения?" button that opens the
// glow help and, after its OK, the light-leak gallery. One instance per editor holds the boxes,
// the updating flag and the 400 ms timer; pages reach it through Of().
//
// Use from a page:
//     layout->addWidget(TGlowOptions::Of(Editor).AddOption("CheckBoxRenderModeText"));
// and call TGlowOptions::Of(Editor).Load() from the page's load routine.
//
// Threads: user-interface thread only.

#include <QObject>
#include <QString>

#include <vector>

class QCheckBox;
class QPushButton;
class QWidget;
class TFormEditor;
class TPageEditing;

class TGlowOptions : public QObject {
    Q_OBJECT
public:
    // The editor's glow options, made on first use and owned by the editor.
    static TGlowOptions &Of(TFormEditor &Editor);

    // A new row for a page: the check box named CheckBoxName and its help button.
    QWidget *AddOption(const QString &CheckBoxName);
    // RenderModeToComponents: every box shows the selected layer's glow.
    void Load();
    // ComponentsToRenderMode: the selected layer takes the mirrored glow (under the show lock).
    void Store();
    // A box was clicked (its checked state already changed).
    void Clicked(QCheckBox *Box);
    // The help button: the glow help window, then the light-leak gallery after its OK.
    void ShowHelp();

    QCheckBox *Box(const QString &CheckBoxName) const;
    bool Updating() const;
    TPageEditing &Editing() { return *mEditing; }

    // The mode and switch that all boxes mirror (the photo box's tag and state).
    int Mode = 0;
    bool Enabled = false;

private:
    explicit TGlowOptions(TFormEditor &Editor);

    TFormEditor &mEditor;
    TPageEditing *mEditing = nullptr;
    std::vector<QCheckBox *> mBoxes;
};
