#include "editor/online/OnlineEnvironment.h"

#include "platform/shell/Shell.h"
#include "core/ZelFormUtils.h"
#include "editor/online/OnlineRules.h"

#include <QDialog>

namespace {

TOnlineEnvironment defaults() {
    TOnlineEnvironment environment;
    environment.Now = DateTimeNow;
    environment.Open = platform::shell::openInShell;
    environment.ShowModal = [](QDialog &dialog) { return dialog.exec(); };
    return environment;
}

TOnlineEnvironment &instance() {
    static TOnlineEnvironment environment = defaults();
    return environment;
}

} // namespace

TOnlineAddresses ReadOnlineAddresses() {
    TOnlineAddresses addresses;
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return addresses;
    addresses.ProductSite = key.ReadString("WebProductSite").value_or("");
    addresses.CompanySite = key.ReadString("WebCompanySite").value_or("");
    addresses.ReviewPage = key.ReadString("WebReviewPage").value_or("");
    addresses.SuggestionPage = key.ReadString("WebSuggestionPage").value_or("");
    return addresses;
}

TOnlineEnvironment &OnlineEnvironment() { return instance(); }

void ResetOnlineEnvironment() { instance() = defaults(); }

platform::http::TRequest OnlineRequest(const std::string &Url, std::size_t MaxBytes) {
    platform::http::TRequest request = OnlineEnvironment().Request;
    request.Url = Url;
    request.MaxBodyBytes = MaxBytes;
    return request;
}
