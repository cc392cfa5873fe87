// One line of text typed into a field, with a blinking cursor.
#pragma once

#include <cstdint>
#include <string>

std::string InputText(int16_t x, int16_t y, int16_t maxLen, int16_t masked);
