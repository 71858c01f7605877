#pragma once
// The start page laid over the empty main window: new project, wizard, open, the four recent
// projects, the site's picture and "Показывать этот диалог при запуске программы" (kept as
// "FormStart"), framed by picture bands.
//
// User-interface thread only.

#include <QFrame>

#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TMainForm;

class TFrameStart : public QFrame {
    Q_OBJECT
public:
    explicit TFrameStart(TMainForm *owner);
    ~TFrameStart() override;

    QPushButton *ButtonNewProject = nullptr, *ButtonWizard = nullptr, *ButtonOpenProject = nullptr;
    std::array<QLabel *, 4> LabelProject{};
    QCheckBox *CheckBoxStart = nullptr;
    QWidget *PanelClient = nullptr;
    QLabel *ImageStart = nullptr; // opens the maker's web site when it has an address

    void UpdateRecentFiles();
    // "FormStart" in the settings takes the check box.
    void StoreStartChoice();
    void ShowFrame();
    void HideFrame();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMainPanelShown(bool shown);
    // The window's item of recent project k (0 the newest); nullptr past the list.
    QAction *recentItem(int k) const;
    TMainForm *mOwner;
};
