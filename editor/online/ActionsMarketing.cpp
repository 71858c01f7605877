/*
 * Decides what the user is offered when the program starts, and opens the video course page. The
 * start windows are tried in turn, and each later one depends on nothing having been shown before
 * it.
 */
#include "editor/online/ActionsMarketing.h"

#include "core/ZelFormUtils.h"
#include "editor/online/FormNews.h"
#include "editor/online/FormReview.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"

bool VideoCourseAvailable(const TOnlineEnvironment &Environment) {
    return !Environment.Addresses.ProductSite.empty();
}

bool OpenVideoCoursePage(const TOnlineEnvironment &Environment) {
    const std::string address = VideoCoursePageAddress(Environment.Addresses.ProductSite);
    return !address.empty() && Environment.Open(address);
}

bool ShowStartWindows(QWidget *Owner, const TOnlineEnvironment &Environment, bool IsFirstRun) {
    bool shown = ShowReviewRequest(Owner, Environment);
    // The review request above is tried at a first run too; only the later offers are skipped.
    if (shown || IsFirstRun)
        return shown;
    bool abFlag = false;
    {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            abFlag = key.ReadBool("MainForm_AB").value_or(false);
    }
    if (abFlag)
        shown = ShowTipsVolumeOffer(Owner, Environment);
    // The news check only starts a download here, so a news window that opens later is not part of
    // the returned value.
    if (!shown)
        StartNewsCheck(Owner, Environment);
    return shown;
}
