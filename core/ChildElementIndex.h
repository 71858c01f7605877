#pragma once
// The direct children of an XML element by name, for readers that look up many numbered
// children ("Slide0", "Track0" ...): one pass instead of a search of all children for each.

#include <string_view>
#include <unordered_map>

#include "core/SimploXML.h"

// Each name gives its first child of that name, as TProjectFile::GetElementXML finds it. Valid
// while the children stay as they are.
std::unordered_map<std::string_view, TElementDocXML *> ChildrenByName(const TElementDocXML &Parent);
