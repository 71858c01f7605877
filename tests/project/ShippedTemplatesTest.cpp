// The shipped templates are opened on other computers: every file they name is the program's own
// (program-relative) or lies beside the template, never in a folder of the machine that made
// them.

#include "KalvarisPaths.h"

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "layers/EffectsAndCropData.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const char *const kBuildFolders[] = {"/work/", "/home/", "/tmp/", "/root/"};

// The folder as its bytes stand in a UTF-16LE document.
std::string utf16Bytes(const std::string &text) {
    const std::u16string wide = QString::fromStdString(text).toStdU16String();
    return std::string(reinterpret_cast<const char *>(wide.data()), wide.size() * 2);
}

// The values that name a picture or a file; a picture key names its file inside.
void expectNoAbsoluteFile(const TElementDocXML &element, const std::string &document) {
    static const std::set<std::string> fileKeys = {"Texture", "Bkgnd", "Mask",          "FN",
                                                   "CFN",     "Photo", "TransitionMask"};
    if (fileKeys.count(element.Name)) {
        EXPECT_FALSE(element.Text.starts_with('/'))
            << document << ": " << element.Name << " = " << element.Text;
    }
    if (element.Text.starts_with("*IMAGEDATA*")) {
        TEffectsAndCropData key;
        key.LoadFromString(element.Text);
        EXPECT_FALSE(key.FileName.empty()) << document << ": a picture key without its file";
        for (const std::string &named : {key.FileName, key.CropFileName})
            EXPECT_FALSE(named.starts_with('/'))
                << document << ": the picture key of " << element.Name << " names " << named;
    }
    for (const TElementDocXML *child : element.Elements())
        expectNoAbsoluteFile(*child, document);
}

TEST(ShippedTemplates, NameNoFolderOfTheMachineThatMadeThem) {
    int documents = 0;
    for (const fs::directory_entry &entry :
         fs::recursive_directory_iterator(std::string(KALVARIS_RESOURCES_DIR) + "/Templates")) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (const char *folder : kBuildFolders) {
            EXPECT_EQ(bytes.find(folder), std::string::npos) << folder;
            EXPECT_EQ(bytes.find(utf16Bytes(folder)), std::string::npos) << folder << " in UTF-16";
        }
        if (entry.path().extension() != ".tmpfs")
            continue;
        TProjectFile file;
        expectNoAbsoluteFile(*OpenDocumentRoot(file, name), name);
        ++documents;
    }
    // Slides, titles, collages, shows, effects and transitions.
    EXPECT_GE(documents, 20);
}

} // namespace
