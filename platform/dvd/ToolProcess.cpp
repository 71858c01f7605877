/*
 * Runs an external program to its end on the calling thread and returns its output as lines, with
 * one error text. The process is configured before it starts, then polled: each pass takes what
 * was printed, calls Idle, and checks for a stop request and the deadline. After the loop the rest
 * of the output is drained before the outcome is judged, because the error text quotes the
 * collected lines.
 */
#include "platform/dvd/ToolProcess.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cctype>

namespace platform::dvd {

namespace {

// Longest wait for output in one pass, in milliseconds; a larger value would delay Idle and the
// stop request for a silent tool.
constexpr int readSliceMs = 100;

class LineSplitter {
public:
    explicit LineSplitter(ToolResult &result, const ToolRun &run) : mResult(result), mRun(run) {}
    void Feed(const QByteArray &bytes) {
        mPending += bytes.toStdString();
        size_t end;
        // A carriage return ends a line too, so a progress line redrawn in place arrives as
        // separate lines: "10%\r20%\n" gives "10%" and "20%". The empty piece inside "\r\n" is
        // dropped by Emit.
        while ((end = mPending.find_first_of("\r\n")) != std::string::npos) {
            Emit(mPending.substr(0, end));
            mPending.erase(0, end + 1);
        }
    }
    void Finish() {
        if (!mPending.empty())
            Emit(mPending);
        mPending.clear();
    }

private:
    void Emit(const std::string &line) {
        if (line.empty())
            return;
        mResult.Lines.push_back(line);
        if (mRun.OnLine)
            mRun.OnLine(line);
    }
    ToolResult &mResult;
    const ToolRun &mRun;
    std::string mPending;
};

std::string toolName(const ToolRun &run) {
    const size_t slash = run.Program.find_last_of('/');
    return slash == std::string::npos ? run.Program : run.Program.substr(slash + 1);
}

void setUp(QProcess &process, const ToolRun &run) {
    QStringList arguments;
    for (const std::string &a : run.Arguments)
        arguments << QString::fromStdString(a);
    process.setProgram(QString::fromStdString(run.Program));
    process.setArguments(arguments);
    if (!run.WorkingFolder.empty())
        process.setWorkingDirectory(QString::fromStdString(run.WorkingFolder));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C"); // messages are parsed
    // Inserted last, so the run's own variables win over the inherited ones and over LC_ALL.
    for (const auto &[key, value] : run.Environment)
        env.insert(QString::fromStdString(key), QString::fromStdString(value));
    process.setProcessEnvironment(env);
    // With no input file the tool reads end-of-file at once instead of waiting for input that does
    // not come.
    if (!run.InputFile.empty())
        process.setStandardInputFile(QString::fromStdString(run.InputFile));
    else
        process.setStandardInputFile(QProcess::nullDevice());
    if (!run.OutputFile.empty()) {
        process.setStandardOutputFile(QString::fromStdString(run.OutputFile));
        process.setProcessChannelMode(QProcess::SeparateChannels);
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
}

// Asks first, then forces: a tool that has not ended 2 s after terminate is killed.
void stop(QProcess &process) {
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

ToolResult runTool(const ToolRun &run) {
    ToolResult result;
    const std::string name = toolName(run);
    QProcess process;
    setUp(process, run);
    process.start();
    if (!process.waitForStarted(10000)) {
        result.Error =
            name + ": could not be started (" + process.errorString().toStdString() + ")";
        return result;
    }
    result.Started = true;
    LineSplitter lines(result, run);
    const bool linesOnStdout = run.OutputFile.empty();
    auto readAll = [&] {
        lines.Feed(linesOnStdout ? process.readAll() : process.readAllStandardError());
    };
    // Set once: output from the tool does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + run.TimeOut;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(readSliceMs);
        readAll();
        if (run.Idle)
            run.Idle();
        if (run.Stopped && run.Stopped()) {
            result.Cancelled = true;
            stop(process);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.TimedOut = true;
            stop(process);
            break;
        }
    }
    process.waitForFinished(2000);
    readAll();
    lines.Finish();
    // The order matters: a process ended by a signal also reports a crash, so the time-out and the
    // stop request are tested first.
    if (result.TimedOut) {
        result.Error =
            name + ": no end within " + std::to_string(run.TimeOut.count() / 1000) + " s, stopped";
    } else if (result.Cancelled) {
        result.Error = name + ": stopped";
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.Error = name + ": crashed";
    } else {
        result.ExitCode = process.exitCode();
        if (result.ExitCode != 0) {
            const std::string err = lastErrorLine(result.Lines);
            // Quotes the last line starting with "err", or failing that the last line of all.
            const std::string detail =
                !err.empty() ? err : (result.Lines.empty() ? std::string() : result.Lines.back());
            result.Error = name + ": failed with exit status " + std::to_string(result.ExitCode) +
                           (detail.empty() ? "" : ": " + detail);
        }
    }
    return result;
}

std::string lastErrorLine(const std::vector<std::string> &lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->size() < 3)
            continue;
        std::string head = it->substr(0, 3);
        // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative
        // values, which would be undefined behaviour.
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (head == "err")
            return *it;
    }
    return {};
}

} // namespace platform::dvd
