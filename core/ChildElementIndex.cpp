/*
 * Indexes an element's named direct children in one pass, with keys that view the children's own
 * Name strings instead of copying them.
 */
#include "core/ChildElementIndex.h"

std::unordered_map<std::string_view, TElementDocXML *>
ChildrenByName(const TElementDocXML &Parent) {
    std::unordered_map<std::string_view, TElementDocXML *> children;
    children.reserve(size_t(Parent.Count()));
    for (int i = 0; i < Parent.Count(); ++i) {
        TElementDocXML *child = Parent.Element(i);
        if (!child->Name.empty())
            children.try_emplace(child->Name, child);
    }
    return children;
}
