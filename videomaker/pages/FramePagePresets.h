#pragma once
// The presets page: the groups of one category of the preset database on the left, a grid of
// their devices on the right, a search field below. User-interface thread only.

#include "videomaker/PresetDatabase.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class TVideoMakerHost;

class TFramePagePresets : public QWidget {
    Q_OBJECT
public:
    TFramePagePresets(TVideoMakerHost &Host, QWidget *Parent = nullptr);
    ~TFramePagePresets() override;

    // ProgramPresets: the shipped "Presets/" folder; AppDataFolder: the per-user data folder.
    void LoadDataBase(const std::string &ProgramPresets, const std::string &AppDataFolder);
    void SelectCategory(int CategoryIndex);
    void SelectGroup(int Index);
    bool SelectDevice(int Index);
    // The grid's selected cell (-1, -1: none); ChangeTopRow scrolls until the cell is in view.
    void SetDeviceItemIndex(int ACol, int ARow, bool ChangeTopRow);
    void SelectLastPresets();
    void LoadLastPresets();
    void SaveLastPresets() const;
    bool IsTvGroup() const { return Category == 1 && SelectGroupIndex == 3; }
    TDevicePresets *GetAVIPresets() const;
    TDevicePresets *GetHDPresets();
    TDevicePresets *CategoryPresets(int CategoryIndex) const;
    TDatabasePresets &Database() { return *DatabasePresets; }

    QListWidget *GroupsList = nullptr;
    QTableWidget *DevicesList = nullptr;
    QLineEdit *FindEdit = nullptr;
    QLabel *LabelNoPresets = nullptr;
    // Shows the group the mouse rests on in the group list.
    QTimer UpdateDevicesTimer;

    int Category = -1;
    int SelectGroupIndex = -1;
    std::string LastGroup;
    std::string LastDevice;
    std::string DatabaseFolder;

    // The last chosen device's cell is framed and tinted; true for that cell.
    bool IsLastCell(int Row, int Column) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The group list as wide as its longest name needs.
    void FitGroupsListWidth();
    bool GroupsEvent(QEvent *Event);
    bool DevicesEvent(QEvent *Event);
    void HoverCell(QPoint At);
    void FindChanged(const QString &Text);
    void CellChosen(int Row, int Column);
    void CellDoubleClicked(int Row, int Column);
    void PaintCells();
    TGroupDevices *ShownGroup() const;

    TVideoMakerHost &FHost;
    std::string FProgramPresets;
    std::unique_ptr<TDatabasePresets> DatabasePresets;
    std::unique_ptr<TDevicePresets> LastHDPresets;
    std::unique_ptr<TDevicePresets> FLast[3]; // formats, devices, web sites
};
