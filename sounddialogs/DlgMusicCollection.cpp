/*
 * Offers the mp3 files of one collection folder as an owner-drawn list and leaves the full path of
 * the chosen one in SelectFileName. SetAudioPath fills AudioFiles and adds one empty row per
 * entry; drawing, clicking and choosing all use the row number as the index into that vector, so
 * the two must stay in step. A player given to SetBassPlayer is borrowed: its end handler is
 * replaced for the previews and put back by the destructor, so it has to outlive the dialog.
 * Without a player the list still works, but nothing is previewed.
 */
#include "sounddialogs/DlgMusicCollection.h"

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/AudioListBox.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Lower case lets "Song.MP3" pass the same ".mp3" test as "song.mp3". The lambda takes unsigned
// char because std::tolower is undefined for negative values, which bytes outside ASCII can be.
std::string LowerExtension(const std::string &Name) {
    std::string ext = ExtractFileExt(Name);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// One entry per line; false when the file cannot be read.
bool LoadLines(const std::string &File, std::vector<std::string> &Lines) {
    QFile file(QString::fromStdString(File));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Cleared only after the file has opened, so a failed open leaves Lines untouched. An empty
    // file still counts as read and gives no entries.
    Lines.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            Lines.push_back(NormalizeStoredPath(line.toStdString()));
    }
    return true;
}

} // namespace

TFormAudioCollection::TFormAudioCollection(QWidget *parent, std::string ProgramFolder)
    : QDialog(parent),
      FProgramFolder(ProgramFolder.empty() ? GetProgramDataFolder() : std::move(ProgramFolder)),
      FImgPlay(DrawPlayPicture()), FImgStop(DrawStopPicture()) {
    // SetAudioPath appends "Audio/..." directly, so "/data/app" has to become "/data/app/". An
    // empty folder stays empty and the paths are then relative.
    if (!FProgramFolder.empty() && FProgramFolder.back() != '/')
        FProgramFolder += '/';
    setWindowTitle(QStringLiteral("Звуки"));
    resize(470, 360);
    LabelTitle = new QLabel(QStringLiteral("Коллекция звуков:"), this);
    ListBoxAudio = new TAudioListBox(this);
    ListBoxAudio->setObjectName("ListBoxAudio");
    ListBoxAudio->HandCursorAtRight = false;
    ListBoxAudio->OnDrawItem = [this](TAudioListBox *, QPainter &Painter, int Index,
                                      const QRect &Rect,
                                      bool Selected) { DrawItem(Painter, Index, Rect, Selected); };
    ListBoxAudio->OnClickItem = [this](TAudioListBox *, QPoint At) { ListClick(At); };
    connect(ListBoxAudio, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
    ButtonAdd = new QPushButton(QStringLiteral("Добавить звук"), this);
    ButtonAdd->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(ListBoxAudio, 1);
    layout->addLayout(buttons);
}

TFormAudioCollection::~TFormAudioCollection() {
    if (!FBassPlayer)
        return;
    // An exception leaving a destructor would end the program, so it is logged and the old handler
    // is still restored. The list box is alive here, because child widgets are destroyed later by
    // the base class, and a late end signal can still repaint it.
    try {
        FBassPlayer->Close();
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Sound collection: ") + error.what());
    }
    FBassPlayer->OnEndPlaying = FBassOldEndPlaying;
}

void TFormAudioCollection::SetAudioPath(int PathId) {
    // Clears any preset choice, so a caller that wants an entry preselected must set
    // SelectFileName after this call.
    SelectFileName.clear();
    AudioPathId = PathId;
    AudioPath.clear();
    if (PathId == 1)
        AudioPath = FProgramFolder + "Audio/Transitions/";
    else if (PathId == 2)
        AudioPath = FProgramFolder + "Audio/Music/";
    AudioFiles.clear();
    if (!AudioPath.empty())
        ListFolder(AudioPath, nullptr, &AudioFiles);
    if (PathId == 2) {
        // The folder listing is already in AudioFiles and stays as the fallback. It is replaced,
        // order included, only when "Info.dat" exists and can be opened.
        std::vector<std::string> listed;
        if (FileExists(AudioPath + "Info.dat") && LoadLines(AudioPath + "Info.dat", listed))
            AudioFiles = std::move(listed);
        setWindowTitle(QStringLiteral("Музыка"));
        LabelTitle->setText(QStringLiteral("Коллекция музыки"));
        ButtonAdd->setText(QStringLiteral("Добавить музыку"));
    }
    // Filters whichever source was used, before the rows are made. From "a.mp3", "cover.jpg" and
    // "b.MP3" two rows remain, with "b.MP3" at index 1.
    std::erase_if(AudioFiles, [](const std::string &f) { return LowerExtension(f) != ".mp3"; });
    ListBoxAudio->clear();
    for (size_t i = 0; i < AudioFiles.size(); ++i)
        ListBoxAudio->addItem(QString());
}

void TFormAudioCollection::SetBassPlayer(TBassPlayer *Value) {
    // Taking the same player twice would save this dialog's own handler as the old one, and the
    // destructor would then leave the player calling into a destroyed dialog.
    if (!Value || Value == FBassPlayer)
        return;
    FBassPlayer = Value;
    try {
        FBassPlayer->Close();
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Sound collection: ") + error.what());
    }
    FBassPlayer->MinPosition = 0;
    FBassPlayer->MaxPosition = 0;
    FBassPlayer->MaxVolume = 100;
    FBassOldEndPlaying = FBassPlayer->OnEndPlaying;
    // Repaints when a sound ends so that the row's icon is chosen afresh. The saved handler is not
    // called while this one is installed.
    FBassPlayer->OnEndPlaying = [this](TBassPlayer *) { ListBoxAudio->viewport()->update(); };
}

void TFormAudioCollection::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!SelectFileName.empty()) {
        const QString folder = QString::fromStdString(ExtractParentFolder(SelectFileName));
        QString path = QString::fromStdString(AudioPath);
        // The folder may come with or without its final slash, so both forms are compared,
        // ignoring case. The file name itself must match an entry exactly.
        if (folder.compare(path, Qt::CaseInsensitive) == 0 ||
            (folder + "/").compare(path, Qt::CaseInsensitive) == 0) {
            const std::string name = ExtractFileName(SelectFileName);
            const auto found = std::find(AudioFiles.begin(), AudioFiles.end(), name);
            if (found != AudioFiles.end())
                ListBoxAudio->SetItemIndex(static_cast<int>(found - AudioFiles.begin()));
        }
    }
    // Without a match the first row is selected, so that the default button has something to act
    // on. An empty list keeps no selection.
    if (ListBoxAudio->ItemIndex() < 0 && ListBoxAudio->count() > 0)
        ListBoxAudio->SetItemIndex(0);
}

void TFormAudioCollection::AddClick() {
    const int index = ListBoxAudio->ItemIndex();
    // The file is checked at the moment of choosing, since a name from "Info.dat" need not exist
    // on disk. If the check fails, the dialog closes as cancelled with an empty name.
    if (index >= 0 && index < static_cast<int>(AudioFiles.size()) &&
        FileExistsWithPath(AudioPath + AudioFiles[index])) {
        SelectFileName = AudioPath + AudioFiles[index];
        accept();
        return;
    }
    SelectFileName.clear();
    reject();
}

// Compares the player's file name with the same concatenation that ListClick assigns, so both must
// build the path alike.
bool TFormAudioCollection::Previewing(int Index) const {
    return FBassPlayer && Index >= 0 && Index < static_cast<int>(AudioFiles.size()) &&
           FBassPlayer->Mode() == bsmPlay && FBassPlayer->FileName == AudioPath + AudioFiles[Index];
}

void TFormAudioCollection::ListClick(QPoint At) {
    const int index = ListBoxAudio->ItemIndex();
    if (index >= 0 && FBassPlayer) {
        try {
            // Read before the player is touched, because the answer depends on its mode and file
            // name.
            const bool playing = Previewing(index);
            FBassPlayer->ClearParams();
            // The icon column ends at x = 34, just before the name at 35. ItemAt keeps a click
            // below the last row from starting the selected one. Clicking the icon of the playing
            // row, or a name, goes no further than ClearParams.
            if (At.x() <= 34 && ListBoxAudio->ItemAt(At) >= 0 && !playing) {
                FBassPlayer->FileName = AudioPath + AudioFiles[index];
                if (FBassPlayer->Open() != 0)
                    FBassPlayer->Play();
            }
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Sound collection: ") + error.what());
        }
    }
    // Repaints the whole list, since the row that played before may need its icon changed as well.
    ListBoxAudio->viewport()->update();
}

void TFormAudioCollection::DrawItem(QPainter &Painter, int Index, const QRect &Rect,
                                    bool Selected) {
    if (Index < 0 || Index >= static_cast<int>(AudioFiles.size()))
        return;
    PaintAudioRow(Painter, Rect, Selected, *ListBoxAudio, ListBoxAudio->Color());
    QFont font = Painter.font();
    font.setPointSize(10);
    Painter.setFont(font);
    Painter.drawImage(QPoint(Rect.left() + 6, Rect.top() + 3),
                      Previewing(Index) ? FImgStop : FImgPlay);
    // The name gets what is left between the icon and an 82-pixel margin: with Rect.right() at 400
    // it spans 35 to 318. It is measured with the font set above, so the font has to be set first.
    const QRect nameRect(QPoint(35, Rect.top()), QPoint(Rect.right() - 82, Rect.bottom()));
    const QString name = Painter.fontMetrics().elidedText(
        QString::fromStdString(ExtractFileNameNoExt(AudioFiles[Index])), Qt::ElideRight,
        nameRect.width());
    Painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}
