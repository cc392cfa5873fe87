#include "tools/progress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tools/interrupt.h"

namespace exporter {

namespace {

constexpr auto QuietStart = std::chrono::seconds(1);
constexpr auto RedrawEvery = std::chrono::milliseconds(100);
// Back to the start of the line and erase it.
constexpr const char* ClearLine = "\r\x1b[K";

}  // namespace

Progress::Progress(std::ostream& err, bool shown, std::string label)
    : err_(err), shown_(shown), label_(std::move(label)) {}

void Progress::Clear() {
    if (drawing_) err_ << ClearLine << std::flush;
    drawing_ = false;
    SetProgressLineShown(false);
}

void Progress::Report(double done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < QuietStart || (drawing_ && now - drawn_ < RedrawEvery)) return;
    const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100.0));
    if (drawing_ && percent == percent_) return;
    // Marked before it is drawn: a signal that comes while the line is written, or just
    // after, takes it away. A mark with no line yet only clears an empty line. The line
    // goes out in one piece, so that a stop never leaves a part of it either.
    SetProgressLineShown(true);
    drawing_ = true;
    err_ << std::string(ClearLine) + label_ + ": " + std::to_string(percent) + "%" << std::flush;
    drawn_ = now;
    percent_ = percent;
}

}  // namespace exporter
