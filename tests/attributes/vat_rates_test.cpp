#include <gtest/gtest.h>

#include "attributes/vat_rates.h"

using namespace quarvel;

TEST(VatRates, CheckOfTheEditorLines) {
  using Lines = std::vector<std::string>;
  const struct {
    Lines typed;
    Lines result;
    std::optional<int> badLine;
  } cases[] = {
      {{"16", "", "7.5"}, {"16", "7,5"}, std::nullopt},
      {{"16", "7", ""}, {"16", "7"}, std::nullopt},
      {{}, {}, std::nullopt},
      {{"", ""}, {}, std::nullopt},
      {{"-3", "120", "16", "16"}, {"-3", "120", "16", "16"}, std::nullopt},  // no range is checked
      {{"16", "sieben"}, {"16", "sieben"}, 2},
      // Counted after empty lines are gone; lines below the bad one stay unchecked.
      {{"", "1.5", "", "x", "2.5"}, {"1,5", "x", "2.5"}, 2},
      {{"   "}, {"   "}, 1},  // blanks are not an empty line
      {{"1.2.3"}, {"1.2.3"}, 1},  // a line that fails stays as typed
  };
  for (const auto& c : cases) {
    const VatRateListCheck check = checkVatRateLines(c.typed);
    EXPECT_EQ(check.lines, c.result);
    EXPECT_EQ(check.badLine, c.badLine);
    EXPECT_EQ(check.ok(), !c.badLine);
  }
  EXPECT_EQ(checkVatRateLines({"16", "sieben"}).message, "Bitte korrigieren Sie den Wert in der 2. Zeile!");
  EXPECT_EQ(checkVatRateLines({"16"}).message, "");
}
