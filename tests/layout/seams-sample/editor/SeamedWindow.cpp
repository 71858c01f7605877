// The definitions of the sample's free setters and accessors.
#include "editor/SeamedWindow.h"

namespace {

// A function-local static is built on first use, so a setter called while another file's statics
// are being initialised still finds a constructed, empty handler to assign to.
std::function<void()> &previewHandler() {
    static std::function<void()> handler;
    return handler;
}

TWindowCalls &calls() {
    static TWindowCalls shared;
    return shared;
}

} // namespace

static bool hintsEnabled = true;

void SetPreviewHandler(std::function<void()> Handler) { previewHandler() = std::move(Handler); }

void SetHintsEnabled(bool Enabled) { hintsEnabled = Enabled; }

void SetCaption(QDialog *Dialog, const std::string &Caption) {
    (void)Dialog;
    (void)Caption;
}

TWindowCalls &DefaultCalls() {
    static TWindowCalls defaults;
    return defaults;
}

// Hands out the object behind calls(), so a change is seen by every later caller; DefaultCalls has
// its own.
TWindowCalls &SharedCalls() { return calls(); }

const TWindowCalls &NoCalls() {
    static const TWindowCalls none;
    return none;
}

TAppLog &AppLog() {
    static TAppLog log;
    return log;
}
