#pragma once
// The disc page (burn a disc, write DVD folders, build an ISO image) and the recorder controls
// the window places on its parameters page: the recorder box, the write speeds and the notice
// shown while the chosen recorder or its disc cannot be written. User-interface thread only.

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TActionsDVD;
class TDvdDrives;
enum TDvdType : int;

// Who asked for the recorder check.
enum class TDvdCheckSender {
    None,    // the box was filled: nothing is checked
    Command, // the burn command, a change of recorder or the re-check timer
    Next     // the check before converting: disc only, the speed list stays
};

class TFrameDvdRecorder : public QWidget {
    Q_OBJECT
public:
    TFrameDvdRecorder(TActionsDVD &dvd, TDvdDrives &drives, QWidget *parent = nullptr);

    QComboBox *DeviceDvdBox = nullptr; // "Устройство записи:"
    QComboBox *SpeedDvdBox = nullptr;  // "Скорость записи:"
    QLabel *LabelNotice = nullptr;
    QTimer DvdUpdateTimer; // 2000 ms, one shot: the check again while the page is shown

    // Fills the recorder box; -1 when the drives cannot be reached, else the recorder count.
    int FillDevices();
    void DeviceDvdBoxChange(TDvdCheckSender Sender);
    std::string SelectedDevice() const;

private:
    void ShowNotice(const char *text, bool retry);
    void SpeedChanged();

    TActionsDVD &FDvd;
    TDvdDrives &FDrives;
    std::vector<std::string> FDevices;
};

class TFrameDvdDisc : public QWidget {
    Q_OBJECT
public:
    TFrameDvdDisc(TActionsDVD &dvd, TFrameDvdRecorder &recorder, QWidget *parent = nullptr);

    QPushButton *ButtonBurn = nullptr;    // "Записать DVD видео"
    QPushButton *ButtonFolders = nullptr; // "Создание DVD папок"
    QPushButton *ButtonIso = nullptr;     // "Создание ISO образа"
    QLabel *LabelHelpFolders = nullptr, *LabelHelpIso = nullptr;

    // The page is shown: the recorders are listed, burning offered only when there is one.
    void SetupPage();
    void BurnClick();
    void FoldersClick();
    void IsoClick();

private:
    void ChooseWithoutRecorder(TDvdType type);

    TActionsDVD &FDvd;
    TFrameDvdRecorder &FRecorder;
};
