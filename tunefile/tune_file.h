// Loading and saving the tune in memory as a tune file (tunefile/tune_format.h).
#pragma once

#include <string>

void SaveTune(const std::string& name);
void LoadTune(const std::string& name);

// Why LoadTune would not load the file `name`, in a few words (the system's reason when it
// cannot be opened); empty when it would.
std::string TuneFileProblem(const std::string& name);
