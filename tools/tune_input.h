// Reading a tune file for export, by the recorder's own rules: the bytes a load reads
// (ReadFileStart) decoded as a load decodes them (DecodeTune), so a file means the same
// tune here as in the recorder.
#pragma once

#include <cstddef>
#include <string>

#include "tunefile/tune_format.h"

namespace exporter {

enum class TuneProblem { None, Unreadable, NotATune };

struct TuneInput {
    TuneProblem problem = TuneProblem::None;
    std::string reason;  // for the user, when there is a problem
    TuneImage tune{};
    std::size_t records = 0;  // records the loader reads, a partial last one included
};

TuneInput ReadTune(const std::string& path);

}  // namespace exporter
