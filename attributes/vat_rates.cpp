#include "attributes/vat_rates.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"

namespace quarvel {

VatRateListCheck checkVatRateLines(const std::vector<std::string>& lines) {
  VatRateListCheck result;
  // A line of blanks is not empty: it stays and fails as a number.
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(result.lines),
               [](const std::string& line) { return !line.empty(); });
  for (size_t i = 0; i < result.lines.size(); ++i) {
    const std::string rate = replaceAll(result.lines[i], ".", ",");
    if (!parseRegionalFloat(rate)) {
      result.badLine = static_cast<int>(i + 1);
      result.message = "Bitte korrigieren Sie den Wert in der " + std::to_string(i + 1) + ". Zeile!";
      break;
    }
    result.lines[i] = rate;
  }
  return result;
}

}  // namespace quarvel
