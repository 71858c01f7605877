#pragma once
// Font lookup for 2D text: documents name fonts by family ("Arial", "Majestic"); fontconfig
// and a small table of shipped faces turn those names into faces Qt can draw.

#include <string>
#include <vector>

// A display face the programs ship under a name of their own.
struct TFontAlias {
    std::string Family; // the name documents use
    std::string File;   // the face that stands for it
};

// The shipped faces, in a fixed order.
const std::vector<TFontAlias> &ShippedFontAliases();

// Makes the shipped faces known to fontconfig (and to Qt once a QGuiApplication exists),
// so that every lookup of their family names finds them. Safe to call more than once.
void RegisterShippedFonts();

// True when a face of this family can be drawn: an installed family or a shipped alias,
// names compared without letter case.
bool IsFontInstalled(const std::string &family);

// The family Qt should be given for a document's font name: the face behind a shipped alias,
// a pinned file's family, or the name itself (fontconfig's own substitution does the rest).
std::string ResolveFontFamily(const std::string &family);

// Loads a font file for drawing and returns its family name; empty when the file is no font.
// Needs a QGuiApplication. Tests use it to pin their metrics to one file.
std::string RegisterFontFile(const std::string &path);
