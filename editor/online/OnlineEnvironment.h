#pragma once
// What the online windows take from outside: the web addresses (from the editor shell's table),
// the clock, the way a page is opened and a dialog is shown, and the download limits. One
// process-wide instance, set up by the editor at start and by tests. User-interface thread only.

#include "platform/http/Http.h"

#include <cstddef>
#include <functional>
#include <string>

class QDialog;

struct TOnlineAddresses {
    std::string ProductSite;    // "https://host" of "/updates.txt", "/download.php", the e-book
                                // and the video course; empty: none of them is offered
    std::string CompanySite;    // "https://host" of "/news/..."; empty: no news
    std::string ReviewPage;     // the review form
    std::string SuggestionPage; // the form for feature suggestions
};

// The addresses kept in the settings key ("WebProductSite", "WebCompanySite", "WebReviewPage",
// "WebSuggestionPage"); the program ships none of them, so all are empty unless set.
TOnlineAddresses ReadOnlineAddresses();

struct TOnlineEnvironment {
    TOnlineAddresses Addresses;
    std::function<double()> Now;                   // date-time number
    std::function<bool(const std::string &)> Open; // a page in the user's browser
    std::function<int(QDialog &)> ShowModal;       // the dialog's result code
    platform::http::TRequest Request;              // time-outs and trusted certificates
    std::size_t MaxUpdateBytes = 64 * 1024;
    std::size_t MaxNewsTextBytes = 256 * 1024;
    std::size_t MaxNewsPictureBytes = 8 * 1024 * 1024;
};

// The environment in use; its defaults are the system clock, platform::shell::openInShell and
// QDialog::exec, with no addresses.
TOnlineEnvironment &OnlineEnvironment();
// Puts the defaults back (tests).
void ResetOnlineEnvironment();

// A request for Url with the environment's time-outs and certificates and the given cap.
platform::http::TRequest OnlineRequest(const std::string &Url, std::size_t MaxBytes);
