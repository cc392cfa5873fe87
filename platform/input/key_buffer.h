// The keyboard's bounded type-ahead buffer. Backends put key bytes in; the keyboard
// service takes them out.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace keybuffer {

// Bytes a key press puts in: one, or 0 and a scan code. A press that does not fit
// whole is dropped, as a full buffer drops keys.
bool Push(std::initializer_list<uint8_t> bytes);
bool Push(const uint8_t* bytes, int count);
bool Empty();
uint8_t Pop();
void Clear();

constexpr int Capacity = 32;

}  // namespace keybuffer
