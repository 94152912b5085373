// Number formats of the program. The regional notation (decimal comma, two currency
// decimals) is fixed here, in one place, so it could follow the locale later.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

struct RegionalSettings {
  char decimalSeparator = ',';
  int currencyDecimals = 2;
};
const RegionalSettings& regionalSettings();

// Rounds the decimal value of x (its shortest round-trip decimal form) to `decimals`
// places, an exact half away from zero: 0.125 -> 0.13, 1.005 -> 1.01.
double roundDecimal(double x, int decimals);

// Formats like the patterns "0.00", "0", "0.##", "0.######": digits after the point
// are fixed ('0') or optional ('#'). No thousands separators; `decimalSeparator`
// is written in place of the pattern's point.
std::string formatFloat(double x, std::string_view pattern, char decimalSeparator = '.');

// Whole number in decimal.
std::string formatInt(long long value);

// Reads a decimal number in the regional notation ("12,5", "-3", "1,5E3");
// blanks around it are allowed, anything else fails.
std::optional<double> parseRegionalFloat(std::string_view text);
// Reads a whole number ("  42", "-7"); anything else fails.
std::optional<long long> parseInt(std::string_view text);

}  // namespace quarvel
