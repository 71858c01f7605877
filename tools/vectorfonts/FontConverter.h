#pragma once
// Turns TrueType or OpenType font files into the ".bvf" vector fonts of 3D text, with the
// glyph outlines and the triangulation of the text-animation library.

#include "layers/FontContainer.h"

#include <string>
#include <vector>

// The characters written into every face: Latin, Greek and Cyrillic with common punctuation.
// Characters a font lacks are left out; a face needs more than 400 of them.
const std::vector<char16_t> &vectorFontCharacterSet();

// One face from one font file. Throws std::runtime_error when the file cannot be read or has
// too few of the characters.
TVectorFont convertFontFace(const std::string &path, bool bold, bool italic);

// The four faces (regular, bold, italic, bold italic) from four files, under the regular
// face's family name.
TVectorFontFull convertFontFamily(const std::string &regular, const std::string &bold,
                                  const std::string &italic, const std::string &boldItalic);
