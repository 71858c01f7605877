#pragma once
// The desktop as tests see it: what would have been opened is recorded instead.

#include "videomaker/app/DesktopOpener.h"

#include <string>
#include <vector>

class TFakeDesktopOpener : public TDesktopOpener {
public:
    void Open(const std::string &Path) override { Opened.push_back(Path); }
    std::vector<std::string> Opened;
};
