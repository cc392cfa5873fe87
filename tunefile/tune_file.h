// The tune file: "Zel_v2", then little-endian Delay / Frequency records.
#pragma once

#include <string>

constexpr char FileMagic[] = "Zel_v2";
constexpr int FileMagicLength = 6;

void SaveTune(const std::string& name);
void LoadTune(const std::string& name);

// Why LoadTune would not load the file `name`, in a few words (the system's reason when it
// cannot be opened); empty when it would.
std::string TuneFileProblem(const std::string& name);
