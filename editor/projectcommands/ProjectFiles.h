#pragma once
// How the project commands read and write the project document: the program passes the document
// routines (TProjectDocumentFiles), tests may pass their own. User-interface thread only.

#include "project/ProjectDocument.h"

#include <string>

class TSlideContainer;

class TProjectFiles {
public:
    virtual ~TProjectFiles() = default;
    // Reads the project file Path into Show and what Options names.
    virtual TDocumentResult Load(const std::string &Path, TSlideContainer *Show,
                                 const TShowReadOptions &Options) = 0;
    // Writes the global show and what Options names to Path.
    virtual TDocumentResult Save(const std::string &Path, const TShowWriteOptions &Options) = 0;
};

// The project document routines.
class TProjectDocumentFiles final : public TProjectFiles {
public:
    TDocumentResult Load(const std::string &Path, TSlideContainer *Show,
                         const TShowReadOptions &Options) override;
    TDocumentResult Save(const std::string &Path, const TShowWriteOptions &Options) override;
};
