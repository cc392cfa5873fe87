// A one-line message in a red box over the piano, for half a second.
#pragma once

#include <string>

void ShowMessage(const std::string& text);
