#pragma once
// The property pages of the slide editor: each fills one page of PageControlLayers (or a tab of
// PageControl) with its controls, and reloads them when the selection or the slide changes.

#include <memory>
#include <vector>

class TCommandSink;
class TFormEditor;
class TLayer;

class TPropertyPage {
public:
    virtual ~TPropertyPage() = default;
    // The selected layer changed, or the slide was restored from the history: refill the controls
    // from the layer (nullptr when none is selected) or from the editor's current slide.
    virtual void SelectionChanged(TLayer *Layer) = 0;
};

// Every property page of the editor, built into the editor's pages. One line per page kind. A page
// that owns commands (the layers it adds, the items of its menus) registers them in Commands.
std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor,
                                                              TCommandSink &Commands);
