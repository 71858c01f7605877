/*
 * Passes drive queries to the burner layer and converts write speeds between kB/s and the texts of
 * the speed box. DvdSpeedFromText reads back what DvdSpeedEntries writes, so the number before the
 * X must keep its form in both.
 */
#include "videomaker/dvd/DvdDrives.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <charconv>

bool TDvdDrives::Initialize() {
    platform::dvd::ToolRun run;
    run.Program = FToolsFolder.empty() ? "xorriso" : FToolsFolder + "/xorriso";
    run.Arguments = {"-version"};
    run.TimeOut = std::chrono::seconds(20);
    return platform::dvd::runTool(run).Ok();
}

std::vector<platform::burner::Drive> TDvdDrives::List() {
    return platform::burner::listDrives(FToolsFolder);
}

platform::burner::MediaState TDvdDrives::Inspect(const std::string &Device) {
    return platform::burner::inspectDrive(Device, FToolsFolder);
}

int AcceptedWriteSpeed(const std::vector<int> &SpeedsKBs, int Wanted) {
    if (SpeedsKBs.empty())
        return 0;
    // The first match is the fastest only because the list runs fastest first. From 11080 and
    // 5540, a wish for 8000 gives 5540; so does 3000, through the fallback.
    for (int speed : SpeedsKBs)
        if (speed <= Wanted)
            return speed;
    return SpeedsKBs.back();
}

std::vector<std::string> DvdSpeedEntries(const std::vector<int> &SpeedsKBs, const QLocale &Locale) {
    QLocale locale = Locale;
    // The C locale omits group separators by default, so the option is cleared to show them there
    // too.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    std::vector<std::string> entries;
    if (SpeedsKBs.empty())
        return entries;
    for (int wanted = SpeedsKBs.front(); wanted > DvdSpeed1X; wanted -= 700) {
        const int w = AcceptedWriteSpeed(SpeedsKBs, wanted);
        const QString entry = locale.toString(double(w) / DvdSpeed1X, 'f', 1) + "X (" +
                              locale.toString(w) + " Kb/sec.)";
        // Several steps can land on one speed: with 11080 and 5540, the steps from 10380 down all
        // give 5540, leaving 8.0X and 4.0X.
        if (std::find(entries.begin(), entries.end(), entry.toStdString()) == entries.end())
            entries.push_back(entry.toStdString());
    }
    return entries;
}

int DvdSpeedFromText(const std::string &Text) {
    // Only a capital X counts, so "Max" has none and gives 0.
    const size_t x = Text.find('X');
    if (x == std::string::npos)
        return 0;
    std::string number = Text.substr(0, x);
    // from_chars accepts only a dot and does not skip leading spaces. "8,0X" is read as 8.0 and
    // gives 8.0 * 1385 = 11080.
    std::replace(number.begin(), number.end(), ',', '.');
    const size_t start = number.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0;
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.data() + start, number.data() + number.size(), value);
    (void)end;
    return error == std::errc() && value > 0 ? Round(value * DvdSpeed1X) : 0;
}
