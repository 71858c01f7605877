/*
 * Forwards the project commands' loading and saving to the document routines, returning their
 * results unchanged; it keeps no state and adds no checks.
 */
#include "editor/projectcommands/ProjectFiles.h"

TDocumentResult TProjectDocumentFiles::Load(const std::string &Path, TSlideContainer *Show,
                                            const TShowReadOptions &Options) {
    return LoadSlideShowFromFile(Path, Show, Options);
}

TDocumentResult TProjectDocumentFiles::Save(const std::string &Path,
                                            const TShowWriteOptions &Options) {
    return SaveSlideShowToFile(Path, Options);
}
