#pragma once
// The help menu's page of the video course and the informational windows offered at start.
// User-interface thread only.

class QWidget;
struct TOnlineEnvironment;

// False when no product site is set (the menu item is then hidden) or the page did not open.
bool VideoCourseAvailable(const TOnlineEnvironment &Environment);
bool OpenVideoCoursePage(const TOnlineEnvironment &Environment);

// At most one informational window per start, none at the user's first start: the review
// request; then, while nothing was shown, the e-book offer (only with the A/B flag "MainForm_AB"
// set) and the news check. True when a window was shown.
bool ShowStartWindows(QWidget *Owner, const TOnlineEnvironment &Environment, bool IsFirstRun);
