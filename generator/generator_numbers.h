// Number texts written into pages.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// formatFloat of core, with the values below one whole rounded right by the integer
// pattern "0" (0.5 gives 1, not 0.1).
std::string formatNumber(double value, std::string_view pattern, char decimalSeparator = '.');

// A text that is already a number: "0" when it sorts below "!" (empty, or beginning with
// a blank or control character); otherwise the text with every "," turned into ".".
std::string plainNumber(std::string_view text);

}  // namespace quarvel
