// A one-line progress indicator on stderr for an export that takes a while.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace exporter {

class Progress {
public:
    // Nothing is shown unless `shown` (stderr is a terminal and --quiet was not given).
    Progress(std::ostream& err, bool shown, std::string label);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { Clear(); }

    // How far the export has come, 0 to 1. The line appears once the export has taken
    // a second, and is redrawn at most ten times a second.
    void Report(double done);
    // Takes the line away, so that a complaint starts on a line of its own.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool shown_;
    std::string label_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};
    bool drawing_ = false;
    int percent_ = -1;
};

}  // namespace exporter
