#pragma once
// The small XML document behind every saved document and every XML string form of the system:
// named elements, each with one text value and ordered children, no attributes. Written on one
// line after the declaration; only "<" and ">" are escaped. Texts are UTF-8.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TElementDocXML;
using TBlockDocXML = std::vector<TElementDocXML *>;

class TElementDocXML {
public:
    explicit TElementDocXML(std::string name = {});
    ~TElementDocXML();
    TElementDocXML(const TElementDocXML &) = delete;
    TElementDocXML &operator=(const TElementDocXML &) = delete;

    std::string Name; // empty only for the document node
    std::string Text;

    // Children in document order; owned by this element.
    int Count() const { return static_cast<int>(FElements.size()); }
    TElementDocXML *Element(int index) const { return FElements.at(index).get(); }
    TBlockDocXML Elements() const;

    // Appends a child with an empty text; names are not validated.
    TElementDocXML *AddElement(const std::string &ElementName);
    // Direct children whose name equals ElementName exactly, in document order.
    TBlockDocXML ElementsByName(std::string_view ElementName) const;
    // False, changing nothing, when Index is out of range.
    bool Delete(int Index);
    // Frees every child; the element's own name and text stay.
    void Clear();

private:
    std::vector<std::unique_ptr<TElementDocXML>> FElements;
};

class TSimploXML {
public:
    TSimploXML();
    TSimploXML(const TSimploXML &) = delete;
    TSimploXML &operator=(const TSimploXML &) = delete;

    // The first child of the document node, or nullptr when the document is empty.
    TElementDocXML *Root() const;
    void Clear();
    TElementDocXML *CreateRoot(const std::string &RootName);

    // The declaration followed by the tree on one line; empty when there is no root.
    std::string AsString() const;
    // False (with an empty document and one OnXMLError call) for an empty text or an error while
    // reading. Text that is not well-formed is no error: it gives whatever tree it builds.
    bool LoadFromString(std::string_view XMLText);
    // Whether the text last read was well formed: every element closed by its own name, one
    // root with nothing after it, names of letters, digits and "_-.:". Texts are not judged:
    // whatever they hold reads back as written. A document built in memory counts as well formed.
    bool WellFormed() const { return FWellFormed; }

    // Through a text file: lines ended by CR LF, UTF-8 without a byte-order mark. Written to a
    // temporary file beside it and renamed over it: a failed save keeps the old file.
    bool SaveAsFile(const std::string &FileName) const;
    // A UTF-8, UTF-16LE or UTF-16BE byte-order mark selects that encoding, else UTF-8.
    bool LoadFromFile(const std::string &FileName);

    // Raised with the document as sender when reading fails.
    std::function<void(TSimploXML *)> OnXMLError;

    static constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

private:
    void failReading();

    TElementDocXML FDoc;
    bool FWellFormed = true;
};
