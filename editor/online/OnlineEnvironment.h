#pragma once
// What the online windows take from outside: the web addresses (from the editor shell's table),
// the clock, the way a page is opened and a dialog is shown, and the download limits. The main
// window holds one, given by the program's start or a test. User-interface thread only.

#include "editor/online/OnlineRules.h"
#include "platform/http/Http.h"
#include "platform/shell/Shell.h"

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

// The default modal loop: QDialog::exec.
int ExecDialog(QDialog &Dialog);

// Default-made: the system clock, the user's browser and QDialog::exec, with no addresses.
struct TOnlineEnvironment {
    TOnlineAddresses Addresses;
    std::function<double()> Now = DateTimeNow; // date-time number
    std::function<bool(const std::string &)> Open =
        platform::shell::openInShell;                     // a page in the browser
    std::function<int(QDialog &)> ShowModal = ExecDialog; // the dialog's result code
    platform::http::TRequest Request;                     // time-outs and trusted certificates
    std::size_t MaxUpdateBytes = 64 * 1024;
    std::size_t MaxNewsTextBytes = 256 * 1024;
    std::size_t MaxNewsPictureBytes = 8 * 1024 * 1024;
};

// A request for Url with the environment's time-outs and certificates and the given cap.
platform::http::TRequest OnlineRequest(const TOnlineEnvironment &Environment,
                                       const std::string &Url, std::size_t MaxBytes);
