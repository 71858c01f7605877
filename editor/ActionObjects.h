#pragma once
// The action objects of the main window that later work fills: made and freed in their order by
// the main window, doing nothing until then.

#include <string>

class TActionsLocalization {};
class TActionsMusic {
public:
    void Play(long long /*ms*/) {}
    void Pause() {}
    void PlayPauseMusic(bool, bool) {}
    void UpdateComponents(bool) {}
};
class TActionsTitles {};
class TActionsBrowser {
public:
    void HideImagePreview() {}
};
class TActionsMarketing {};
class TActionsShowTemplates {};
class TActionsSkins {};
