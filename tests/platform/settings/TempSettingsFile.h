#pragma once
// Points the program settings at a file in a private temporary folder for the life of the
// object, and puts back whatever was in use before.

#include "platform/settings/SettingsKey.h"

#include <QTemporaryDir>

#include <string>

class TempSettingsFile {
public:
    TempSettingsFile()
        : FileName(Folder.filePath("Zel Software/KalvarisPRO.conf").toStdString()),
          Previous(platform::settings::SetSettingsFileName(FileName)) {}
    ~TempSettingsFile() { platform::settings::SetSettingsFileName(Previous); }
    TempSettingsFile(const TempSettingsFile &) = delete;
    TempSettingsFile &operator=(const TempSettingsFile &) = delete;

    QTemporaryDir Folder;
    const std::string FileName;

private:
    const std::string Previous;
};
