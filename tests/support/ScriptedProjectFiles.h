#pragma once
// The project document routines with a test's own steps in their place: a step left unset runs
// the real routine. Every path read or written is recorded.

#include "editor/projectcommands/ProjectFiles.h"

#include <functional>
#include <string>
#include <vector>

class TScriptedProjectFiles : public TProjectFiles {
public:
    std::function<TDocumentResult(const std::string &Path, TSlideContainer *Show,
                                  const TShowReadOptions &Options)>
        OnLoad;
    std::function<TDocumentResult(const std::string &Path)> OnSave;
    std::vector<std::string> Loaded, Saved;

    TDocumentResult Load(const std::string &Path, TSlideContainer *Show,
                         const TShowReadOptions &Options) override {
        Loaded.push_back(Path);
        return OnLoad ? OnLoad(Path, Show, Options) : mReal.Load(Path, Show, Options);
    }
    TDocumentResult Save(const std::string &Path, const TShowWriteOptions &Options) override {
        Saved.push_back(Path);
        return OnSave ? OnSave(Path) : mReal.Save(Path, Options);
    }

private:
    TProjectDocumentFiles mReal;
};
