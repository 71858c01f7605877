#pragma once
// What the finish page hands to the desktop: the made video, its web page, its folder. The
// program opens them with the desktop's handler; tests record them instead.
// User-interface thread only.

#include <string>

class TDesktopOpener {
public:
    virtual ~TDesktopOpener() = default;
    virtual void Open(const std::string &Path) = 0;
};

class TShellDesktopOpener : public TDesktopOpener {
public:
    void Open(const std::string &Path) override;
};
