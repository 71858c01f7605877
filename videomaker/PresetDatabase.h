#pragma once
// The output preset database: sections (formats, devices, web sites) of groups of devices, each
// device with its encoder presets; "Presets.dat" with its icon sheets beside the program and the
// user's lists ("User.dat", "Last.dat", "Recent.lst") in the application-data folder.
// User-interface thread only.

#include "platform/bitmap32/Bitmap32.h"
#include "videomaker/OutputOptions.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TProjectFile;
class TElementDocXML;
class TDevicePresets;
class TGroupDevices;
class TSectionGroups;
class TDatabasePresets;

enum TFrameSizeMode { fsmSize = 0, fsmOriginalSize = 1 }; // fsmOriginalSize: show's size
enum TFrameRateMode { frmRate = 0, frmOriginalRate = 1 }; // frmOriginalRate: show's rate
enum TVideoBitrateMode { vbmBitrate = 0, vbmAuto = 1 };   // vbmAuto: computed bitrate

// CRC-32 of the UTF-16LE code units of a UTF-8 text; names the icon files without sheets.
uint32_t StringCrc32(const std::string &Text);
// The 8 upper-case hexadecimal digits of StringCrc32 + ".png".
std::string CrcIconName(const std::string &Text);

// A list that owns some of its items and only refers to others.
template <class T> class TMixedList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    T *At(int i) const { return i >= 0 && i < Count() ? FItems[size_t(i)].Ptr : nullptr; }
    int IndexOf(const T *Item) const {
        for (int i = 0; i < Count(); ++i)
            if (FItems[size_t(i)].Ptr == Item)
                return i;
        return -1;
    }
    int Insert(int Index, T *Item, std::unique_ptr<T> Owned) {
        Index = std::clamp(Index, 0, Count());
        FItems.insert(FItems.begin() + Index, Entry{Item, std::move(Owned)});
        return Index;
    }
    int Add(T *Item, std::unique_ptr<T> Owned) { return Insert(Count(), Item, std::move(Owned)); }
    // Adds an item the list owns, its Parent set to Owner; -1 for no item.
    template <class P> int AddOwned(std::unique_ptr<T> Item, P *Owner) {
        if (!Item)
            return -1;
        Item->Parent = Owner;
        T *item = Item.get();
        return Add(item, std::move(Item));
    }
    bool Delete(int i) {
        if (i < 0 || i >= Count())
            return false;
        FItems.erase(FItems.begin() + i);
        return true;
    }
    bool Move(int Old, int New) {
        if (Old < 0 || Old >= Count() || New < 0 || New >= Count())
            return false;
        Entry e = std::move(FItems[size_t(Old)]);
        FItems.erase(FItems.begin() + Old);
        FItems.insert(FItems.begin() + New, std::move(e));
        return true;
    }
    // Takes an item out, with its ownership when the list had it.
    std::pair<T *, std::unique_ptr<T>> Take(int i) {
        if (i < 0 || i >= Count())
            return {nullptr, nullptr};
        std::pair<T *, std::unique_ptr<T>> r{FItems[size_t(i)].Ptr,
                                             std::move(FItems[size_t(i)].Owned)};
        FItems.erase(FItems.begin() + i);
        return r;
    }
    // Frees the owned items; referenced ones are only dropped from the list.
    void Clear() { FItems.clear(); }

private:
    struct Entry {
        T *Ptr = nullptr;
        std::unique_ptr<T> Owned;
    };
    std::vector<Entry> FItems;
};

struct TPreviewIconPos {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    int IndexFile = 1;
};

// Icons packed on square PNG sheets Path + SuffixNames + n + ".png", n from 1, on a grid.
class TPreviewIconsManager {
public:
    TPreviewIconsManager(int PreviewSize, std::string SuffixNames, std::string Path,
                         int MaxCanvasSize);
    // Reading loads sheet 1; writing deletes every old sheet and begins an empty one.
    void Start(bool ReadOnly);
    void Finish();
    TPreviewIconPos AddImage(const TBitmap32 &Image);
    void GetImage(const TPreviewIconPos &Pos, TBitmap32 &DstImage);
    std::string SheetFile(int Index) const;

    int PreviewSize;
    int MaxCanvasSize;
    bool ReadOnlyMode = true;
    bool IsProcessStarted = false;
    TPreviewIconPos CurrentPos;
    std::string Path;
    std::string SuffixNames;
    int CurrIndexFile = 1;
    TBitmap32 Bitmap32;

private:
    void LoadSheet(int Index);
    void SaveSheet();
};

class TPreset {
public:
    explicit TPreset(TDevicePresets *Parent = nullptr);
    void CopyFrom(const TPreset *Preset);
    // Reads the child ChildName of ElementXML, then applies the repairs of old values.
    void LoadFromXML(TProjectFile &XMLFile, TElementDocXML *ElementXML,
                     const std::string &ChildName);
    void SaveToXML(TProjectFile &XMLFile, TElementDocXML *ElementXML,
                   const std::string &ChildName) const;
    // The repairs of old values that reading applies.
    void Repair();
    // Applies the show's frame size and rate where the modes ask for them.
    void SetFrameSize(TFrameSizePoint Size, double FrameRate);
    std::string GetName() const;
    int GetQuality() const; // 1..5

    TOutputOptions OO;
    TFrameSizePoint FirstFrameSize;
    bool IsSetAutoSettings = false;
    TFrameSizeMode FrameSizeMode = fsmSize;
    TFrameRateMode FrameRateMode = frmRate;
    TVideoBitrateMode VideoBitrateMode = vbmBitrate;
    TDevicePresets *Parent = nullptr;
    bool Default = false;
};

class TDevicePresets {
public:
    explicit TDevicePresets(TGroupDevices *Parent = nullptr);

    int AddPreset(std::unique_ptr<TPreset> Preset); // owned; its Parent becomes this device
    TPreset *GetPreset(int i) const { return FPresets.At(i); }
    void DelPreset(int i) { FPresets.Delete(i); }
    bool MovePreset(int Old, int New) { return FPresets.Move(Old, New); }
    int CountPresets() const { return FPresets.Count(); }
    void ClearPresets() { FPresets.Clear(); }
    int GetDefaultPreset() const;
    void SetDefaultPreset(int i);
    TPreset *CurrentPreset() const { return GetPreset(GetDefaultPreset()); }
    std::vector<std::string> GetVideoCodecList() const;
    std::vector<std::string> GetVideoSizeList() const;
    void CopyFrom(const TDevicePresets *Device);

    void LoadFromXML(TProjectFile &XMLFile, TElementDocXML *ElementXML,
                     TPreviewIconsManager *Icons90, int DeviceIndex, int GroupIndex);
    void SaveToXML(TProjectFile &XMLFile, TElementDocXML *ElementXML, TPreviewIconsManager *Icons90,
                   int DeviceIndex, int GroupIndex) const;
    // The single-device documents (root "PresetData"). Loading throws a message naming the file
    // when it is no such document.
    void LoadFromFile(const std::string &FileName, TSectionGroups *SectionGroups);
    void SaveToFile(const std::string &FileName) const;
    void LoadIcon();
    void LoadIcon(TPreviewIconsManager &Manager, const TPreviewIconPos &Pos);
    void UpdateMaxFrameSize();
    const std::string &MaxFrameSize() const { return FMaxFrameSize; }
    std::string GroupName() const;

    TGroupDevices *Parent = nullptr;
    std::string FullName;
    std::string ShortName;
    std::string IconFile;
    TBitmap32 IconImage;

private:
    TMixedList<TPreset> FPresets;
    std::string FMaxFrameSize;
};

class TGroupDevices {
public:
    explicit TGroupDevices(TSectionGroups *Parent = nullptr);

    int AddDevice(const std::string &Name);                // -1 when a device of that name exists
    int AddDevice(std::unique_ptr<TDevicePresets> Device); // owned
    int AddReference(TDevicePresets *Device);              // kept by another group
    int InsertReference(int Index, TDevicePresets *Device);
    bool MoveDevice(int Old, int New) { return FDevices.Move(Old, New); }
    TDevicePresets *GetDevice(int Index) const { return FDevices.At(Index); }
    TDevicePresets *GetDevice(const std::string &Name) const { return GetDevice(FindDevice(Name)); }
    void DelDevice(int Index) { FDevices.Delete(Index); }
    void DelDevice(const std::string &Name) { FDevices.Delete(FindDevice(Name)); }
    int CountDevices() const { return FDevices.Count(); }
    int FindDevice(const std::string &Name) const;
    int FindDevice(const TDevicePresets *Device) const { return FDevices.IndexOf(Device); }
    void ClearDevices() { FDevices.Clear(); }
    void LoadIcon();
    void LoadIcon(TPreviewIconsManager &Manager, const TPreviewIconPos &Pos);
    void LoadFromXML(TProjectFile &XMLFile, TElementDocXML *ElementXML,
                     TPreviewIconsManager *Icons90, TPreviewIconsManager *Icons16, int GroupIndex);
    void SaveToXML(TProjectFile &XMLFile, TElementDocXML *ElementXML, TPreviewIconsManager *Icons90,
                   TPreviewIconsManager *Icons16, int GroupIndex) const;

    int Sorting = 0;
    std::string Name;
    int Section = -1;
    TSectionGroups *Parent = nullptr;
    std::string IconFile;
    TBitmap32 IconImage;

private:
    TMixedList<TDevicePresets> FDevices;
};

class TSectionGroups {
public:
    explicit TSectionGroups(TDatabasePresets *Parent = nullptr) : FParent(Parent) {}

    int AddGroup(const std::string &Name); // -1 when it exists
    int AddGroup(std::unique_ptr<TGroupDevices> Group);
    int AddReference(TGroupDevices *Group); // kept by the database (the user's group)
    TGroupDevices *GetGroup(int Index) const { return FGroups.At(Index); }
    void DelGroup(int Index) { FGroups.Delete(Index); }
    int MoveGroup(int Old, int New) { return FGroups.Move(Old, New) ? New : -1; }
    int CountGroups() const { return FGroups.Count(); }
    int FindGroup(const std::string &Name) const;
    void ClearGroups() { FGroups.Clear(); }
    TDevicePresets *GetDefaultDevice() const;
    std::pair<TGroupDevices *, std::unique_ptr<TGroupDevices>> TakeGroup(int Index) {
        return FGroups.Take(Index);
    }
    void PutGroup(std::pair<TGroupDevices *, std::unique_ptr<TGroupDevices>> Group);

    std::string FDefaultGroup;
    std::string FDefaultDevice;

private:
    TDatabasePresets *FParent;
    TMixedList<TGroupDevices> FGroups;
};

class TDatabasePresets {
public:
    TDatabasePresets();
    ~TDatabasePresets();

    int AddGroup(int Section, const std::string &Name);
    TGroupDevices *GetGroup(int Section, int Index) const; // 0: the search results
    void DelGroup(int Section, int Index);
    int MoveGroup(int Section, int Old, int New);
    bool MoveGroup(int Section, int NewSection, const std::string &Name);
    int CountGroups(int Section) const;
    int FindGroup(int Section, const std::string &Name) const;
    void ClearGroups(int Section);
    void ClearSections();
    int CountSections() const { return static_cast<int>(FSections.size()); }
    TSectionGroups *GetSection(int Section) const;
    TSectionGroups *EnsureSection(int Section); // fills the list up to six sections first

    void FindDevices(const std::string &Str, int Category);
    void SetLastDevice(const TDevicePresets *Device);
    void SetLastDevice(int Section, const std::string &GroupName, const std::string &DeviceName);

    void LoadFromPath(const std::string &Path, const std::string &AppDataPath);
    void SaveToPath(const std::string &Path, const std::string &AppDataPath) const;
    void LoadRecentAndUserGroups(const std::string &Path);
    void SaveRecentAndUserGroups(const std::string &Path) const;

    int DefaultSection() const { return FDefaultSection; }
    void SetDefaultSection(int Value) { FDefaultSection = Value; }

    std::unique_ptr<TDevicePresets> LastDevice;
    int Sorting = 0;
    std::unique_ptr<TGroupDevices> GroupRecent;
    std::unique_ptr<TGroupDevices> GroupUser;
    std::unique_ptr<TGroupDevices> GroupForFind;

    static constexpr int kMaxRecent = 9;

private:
    // Forgets the references into a group that goes away (nullptr: into every group).
    void DropReferences(const TGroupDevices *Group);
    std::vector<std::unique_ptr<TSectionGroups>> FSections;
    int FDefaultSection = -1;
};
