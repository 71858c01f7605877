#include "core/SimploXML.h"

#include "core/SimploXMLUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringConverter>

#include <exception>

TElementDocXML::TElementDocXML(std::string name) : Name(std::move(name)) {}

TElementDocXML::~TElementDocXML() { Clear(); }

TBlockDocXML TElementDocXML::Elements() const {
    TBlockDocXML result;
    result.reserve(FElements.size());
    for (const auto &child : FElements)
        result.push_back(child.get());
    return result;
}

TElementDocXML *TElementDocXML::AddElement(const std::string &ElementName) {
    FElements.push_back(std::make_unique<TElementDocXML>(ElementName));
    return FElements.back().get();
}

TBlockDocXML TElementDocXML::ElementsByName(std::string_view ElementName) const {
    TBlockDocXML result;
    for (const auto &child : FElements) {
        if (child->Name == ElementName)
            result.push_back(child.get());
    }
    return result;
}

bool TElementDocXML::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        return false;
    FElements.erase(FElements.begin() + Index);
    return true;
}

// Frees the subtree from a list instead of by recursion: the reader accepts any depth, and a
// destructor per level would overflow the stack on a deep document.
void TElementDocXML::Clear() {
    std::vector<std::unique_ptr<TElementDocXML>> pending = std::move(FElements);
    FElements.clear();
    while (!pending.empty()) {
        std::unique_ptr<TElementDocXML> element = std::move(pending.back());
        pending.pop_back();
        for (auto &child : element->FElements)
            pending.push_back(std::move(child));
        element->FElements.clear();
    }
}

namespace {

// Writes with an explicit stack of open elements, so any depth the reader accepts can be written.
void writeTree(const TElementDocXML &root, std::string &out) {
    struct OpenElement {
        const TElementDocXML *element;
        int nextChild;
    };
    const auto open = [&out](const TElementDocXML &element) {
        out += '<';
        out += EscapeXMLName(element.Name);
        out += '>';
        out += EscapeXMLText(element.Text);
    };
    std::vector<OpenElement> stack{{&root, 0}};
    open(root);
    while (!stack.empty()) {
        OpenElement &top = stack.back();
        if (top.nextChild < top.element->Count()) {
            const TElementDocXML &child = *top.element->Element(top.nextChild++);
            open(child);
            stack.push_back({&child, 0});
            continue;
        }
        out += "</";
        out += EscapeXMLName(top.element->Name);
        out += '>';
        stack.pop_back();
    }
}

// An element name as every writer of the dialect writes it: ASCII letters, digits and "_-.:",
// not starting with a digit, "-" or ".". Anything else in a tag is damage.
bool isElementName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' || name[0] == '.')
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.' || c == ':'))
            return false;
    return true;
}

// Builds the tree from the kept tokens: the first tag opens the root, a tag "/" + the current
// element's name closes it, every other tag opens a child, a text replaces the current text.
// Returns whether the text was well formed: each element closed by its own name, the root
// closed with nothing after it, valid names. Texts are never judged: the writers put "&" and
// their own escapes ("&#EM60;", "&lmpt;") into them unchanged, and they read back as written.
bool buildTree(const TTagList &tokens, TElementDocXML &doc) {
    std::vector<TElementDocXML *> open;
    bool wellFormed = true;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TTagRecord &token = tokens[i];
        if (open.empty()) {
            if (token.IsTag) {
                wellFormed = wellFormed && isElementName(token.Text);
                open.push_back(doc.AddElement(token.Text));
            } else {
                wellFormed = false; // text outside the root
            }
            continue;
        }
        TElementDocXML *current = open.back();
        if (!token.IsTag) {
            current->Text = token.Text;
        } else if (token.Text.size() == current->Name.size() + 1 && token.Text[0] == '/' &&
                   token.Text.compare(1, std::string::npos, current->Name) == 0) {
            open.pop_back();
            if (open.empty())
                return wellFormed && i + 1 == tokens.size(); // a document has one root
        } else {
            wellFormed = wellFormed && isElementName(token.Text);
            open.push_back(current->AddElement(token.Text));
        }
    }
    return false; // the root was never closed
}

// Splits at CR, LF or CR LF and ends every line with CR LF, as a string list saves it.
std::string withCrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    if (text.empty())
        return out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            if (i == text.size())
                return out;
            continue;
        }
        out += c;
        ++i;
    }
    out += "\r\n";
    return out;
}

std::string decodeTextFile(const QByteArray &bytes) {
    // The decoder drops the byte-order mark that selected it.
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder(bytes);
    return text.toStdString();
}

} // namespace

TSimploXML::TSimploXML() = default;

TElementDocXML *TSimploXML::Root() const { return FDoc.Count() > 0 ? FDoc.Element(0) : nullptr; }

void TSimploXML::Clear() {
    FDoc.Clear();
    FWellFormed = true;
}

TElementDocXML *TSimploXML::CreateRoot(const std::string &RootName) {
    Clear();
    return FDoc.AddElement(RootName);
}

std::string TSimploXML::AsString() const {
    const TElementDocXML *root = Root();
    if (!root)
        return {};
    std::string out(Declaration);
    writeTree(*root, out);
    return out;
}

void TSimploXML::failReading() {
    Clear();
    FWellFormed = false;
    if (OnXMLError)
        OnXMLError(this);
}

bool TSimploXML::LoadFromString(std::string_view XMLText) {
    if (XMLText.empty()) {
        failReading();
        return false;
    }
    try {
        Clear();
        FWellFormed = buildTree(SplitTags(XMLText), FDoc);
        return true;
    } catch (const std::exception &) {
        failReading();
        return false;
    }
}

bool TSimploXML::SaveAsFile(const std::string &FileName) const {
    try {
        // Written beside the old file and renamed over it only once every byte is out, so a
        // failed save leaves the old document as it was (and no partial file beside it).
        QSaveFile file(QString::fromStdString(FileName));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const std::string text = withCrLfLines(AsString());
        // Flushed here: commit() (Qt 6.4) does not report a write error of its own flush.
        const bool written = file.write(text.data(), static_cast<qint64>(text.size())) ==
                                 static_cast<qint64>(text.size()) &&
                             file.flush();
        if (!written) {
            file.cancelWriting(); // the temporary file is dropped, the old one stays
            return false;
        }
        return file.commit();
    } catch (const std::exception &) {
        return false;
    }
}

bool TSimploXML::LoadFromFile(const std::string &FileName) {
    try {
        QFile file(QString::fromStdString(FileName));
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            failReading();
            return false;
        }
        // Lines are joined with CR LF after every line, the last one included.
        return LoadFromString(withCrLfLines(decodeTextFile(file.readAll())));
    } catch (const std::exception &) {
        failReading();
        return false;
    }
}
