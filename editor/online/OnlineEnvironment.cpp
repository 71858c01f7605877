/*
 * Fills the web addresses from the settings key and builds download requests from the
 * environment's shared template.
 */
#include "editor/online/OnlineEnvironment.h"

#include "core/ZelFormUtils.h"

#include <QDialog>

int ExecDialog(QDialog &Dialog) { return Dialog.exec(); }

TOnlineAddresses ReadOnlineAddresses() {
    TOnlineAddresses addresses;
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return addresses;
    // A missing value becomes an empty address, which the windows take as not offered.
    addresses.ProductSite = key.ReadString("WebProductSite").value_or("");
    addresses.CompanySite = key.ReadString("WebCompanySite").value_or("");
    addresses.ReviewPage = key.ReadString("WebReviewPage").value_or("");
    addresses.SuggestionPage = key.ReadString("WebSuggestionPage").value_or("");
    return addresses;
}

platform::http::TRequest OnlineRequest(const TOnlineEnvironment &Environment,
                                       const std::string &Url, std::size_t MaxBytes) {
    // Works on a copy, so the environment's own request keeps no address or cap from an earlier
    // download.
    platform::http::TRequest request = Environment.Request;
    request.Url = Url;
    request.MaxBodyBytes = MaxBytes;
    return request;
}
