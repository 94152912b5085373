// The list of VAT rates: decimal texts in the regional notation, without percent sign.
// Articles refer to a rate by its 0-based position, so the list's order matters.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

struct VatRateListCheck {
  // The lines after the check: empty lines removed, "." turned into "," in every line
  // that was checked.
  std::vector<std::string> lines;
  // 1-based number of the first line that is no number (counted after the removal of
  // empty lines); nullopt when every line is a number.
  std::optional<int> badLine;
  // "Bitte korrigieren Sie den Wert in der 2. Zeile!" for a bad line, else empty.
  std::string message;

  bool ok() const { return !badLine; }
};

// Checks the lines typed into the VAT rate editor. Lines below a bad one stay unchecked.
// No range is checked: negative rates, rates above 100 and repeats are accepted.
VatRateListCheck checkVatRateLines(const std::vector<std::string>& lines);

}  // namespace quarvel
