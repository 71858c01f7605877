#pragma once
// What a fake host was asked, by member name in call order.

#include <algorithm>
#include <string>
#include <vector>

class TFakeHostCalls {
public:
    std::vector<std::string> Calls;

    int Count(const std::string &Member) const {
        return int(std::count(Calls.begin(), Calls.end(), Member));
    }

protected:
    void note(const char *Member) { Calls.emplace_back(Member); }
};
