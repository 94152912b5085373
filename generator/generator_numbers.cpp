#include "generator/generator_numbers.h"

#include <cmath>

#include "core/numbers.h"

namespace quarvel {

std::string formatNumber(double value, std::string_view pattern, char decimalSeparator) {
  // core's formatFloat loses the units digit when it rounds a value between 0.5 and 1
  // to no decimals; 0.5 itself is exact in binary, so the comparison is exact too.
  if (pattern.find('.') == std::string_view::npos && std::isfinite(value) && std::fabs(value) < 1) {
    if (std::fabs(value) < 0.5) return "0";
    return value < 0 ? "-1" : "1";
  }
  return formatFloat(value, pattern, decimalSeparator);
}

std::string plainNumber(std::string_view text) {
  if (text < std::string_view("!")) return "0";
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

}  // namespace quarvel
