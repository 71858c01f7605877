#pragma once
// The start page laid over the empty main window: new project, wizard, open, the four recent
// projects and "Показывать этот диалог при запуске программы" (kept as "FormStart").
//
// User-interface thread only.

#include <QFrame>

#include <array>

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

    void UpdateRecentFiles();
    void ShowFrame();
    void HideFrame();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMainPanelShown(bool shown);
    TMainForm *mOwner;
};
