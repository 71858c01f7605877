// The definitions of the sample's free setters.
#include "editor/SeamedWindow.h"

namespace {

std::function<void()> &previewHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

static bool hintsEnabled = true;

void SetPreviewHandler(std::function<void()> Handler) { previewHandler() = std::move(Handler); }

void SetHintsEnabled(bool Enabled) { hintsEnabled = Enabled; }

void SetCaption(QDialog *Dialog, const std::string &Caption) {
    (void)Dialog;
    (void)Caption;
}
