#include "editor/online/ActionsMarketing.h"

#include "core/ZelFormUtils.h"
#include "editor/online/FormNews.h"
#include "editor/online/FormReview.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"

bool VideoCourseAvailable() { return !OnlineEnvironment().Addresses.ProductSite.empty(); }

bool OpenVideoCoursePage() {
    const std::string address = VideoCoursePageAddress(OnlineEnvironment().Addresses.ProductSite);
    return !address.empty() && OnlineEnvironment().Open(address);
}

bool ShowStartWindows(QWidget *Owner, bool IsFirstRun) {
    bool shown = ShowReviewRequest(Owner);
    if (shown || IsFirstRun)
        return shown;
    bool abFlag = false;
    {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            abFlag = key.ReadBool("MainForm_AB").value_or(false);
    }
    if (abFlag)
        shown = ShowTipsVolumeOffer(Owner);
    if (!shown)
        StartNewsCheck(Owner);
    return shown;
}
