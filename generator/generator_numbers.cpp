#include "generator/generator_numbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/numbers.h"

namespace quarvel {

namespace {

std::string formatUncached(double value, std::string_view pattern, char decimalSeparator) {
  // core's formatFloat loses the units digit when it rounds a value between 0.5 and 1
  // to no decimals; 0.5 itself is exact in binary, so the comparison is exact too.
  if (pattern.find('.') == std::string_view::npos && std::isfinite(value) && std::fabs(value) < 1) {
    if (std::fabs(value) < 0.5) return "0";
    return value < 0 ? "-1" : "1";
  }
  return formatFloat(value, pattern, decimalSeparator);
}

// The last numbers formatted, by value: a page writes each price several times, and the
// catalogue, category and detail pages write the same prices again.
struct FormattedNumber {
  uint64_t bits = 0;
  char separator = 0;
  std::string pattern, text;
  bool used = false;
};

}  // namespace

std::string formatNumber(double value, std::string_view pattern, char decimalSeparator) {
  constexpr size_t kSlots = 512;
  thread_local std::array<FormattedNumber, kSlots> recent;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  FormattedNumber& slot = recent[(bits ^ (bits >> 29) ^ (bits >> 47) ^ pattern.size()) % kSlots];
  if (!slot.used || slot.bits != bits || slot.separator != decimalSeparator || slot.pattern != pattern) {
    slot.text = formatUncached(value, pattern, decimalSeparator);
    slot.bits = bits;
    slot.separator = decimalSeparator;
    slot.pattern.assign(pattern);
    slot.used = true;
  }
  return slot.text;
}

std::string plainNumber(std::string_view text) {
  if (text < std::string_view("!")) return "0";
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

}  // namespace quarvel
