/*
 * Reads plain numbers digit by digit, without signs, spaces or exponents; on failure `value` may
 * already hold part of the number.
 */
#include "tools/import/decimal.h"

namespace importer {

bool ReadWhole(std::string_view text, long& value) {
    // Nine digits fit a 32-bit long, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ReadDecimal(std::string_view text, double& value) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // "440." and ".5" pass, but "." does not. A second point ends up in the fraction and fails the
    // digit test.
    if (whole.size() > 12 || (whole.empty() && fraction.empty())) return false;
    if (point != std::string_view::npos && fraction.empty() && whole.empty()) return false;
    value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    double scale = 0.1;
    for (char c : fraction) {
        if (c < '0' || c > '9') return false;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return true;
}

}  // namespace importer
