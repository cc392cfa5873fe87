// Key bytes as the keyboard service delivers them.
#pragma once

#include <string>

namespace keys {

// The zero byte is passed as a character with a count of one, because a literal "\0" would end at
// once and give an empty string. AltR, scan code 19, is therefore two bytes, 0 then 19.
inline std::string Extended(unsigned char scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

inline const std::string AltR = Extended(19);
inline const std::string AltP = Extended(25);
inline const std::string AltS = Extended(31);
inline const std::string AltC = Extended(46);
inline const std::string AltD = Extended(32);
inline const std::string AltQ = Extended(16);
inline const std::string F1 = Extended(59);
inline const std::string F3 = Extended(61);
inline const std::string PgDn = Extended(81);
inline const std::string Left = Extended(75);
inline const std::string Escape = "\x1b";
inline const std::string Enter = "\r";

}  // namespace keys
