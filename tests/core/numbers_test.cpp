/*
 * Checks the number helpers. formatFloat writes a double by a digit pattern and rounds halves away
 * from zero by the decimal value the double shows. roundDecimal rounds to a number of places in
 * the same way. parseRegionalFloat and parseInt accept only text they read completely and return
 * nullopt for anything else. The grid test uses seeded random integers to cover magnitudes of up
 * to fifteen digits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>

#include "core/numbers.h"

using namespace quarvel;

// 1.005 is stored slightly below the half, yet it gives "1.01", so rounding follows the decimal
// digits and not the binary value. -0.001 and -0.0 lose their sign once they come out as zero.
// Trailing zero '#' places are dropped, and the point goes with them, so 12.0 under "0.##" gives
// "12". 1e14 + 0.5 and 2^52 + 1 are held exactly and keep every digit.
TEST(Numbers, FormatPatternsRoundHalfAwayFromZero) {
  struct Case { double value; const char* pattern; const char* expected; };
  const Case cases[] = {
      {19.9 / 1.16, "0.00", "17.16"}, {0.125, "0.00", "0.13"},   {-0.125, "0.00", "-0.13"},
      {1.005, "0.00", "1.01"},        {2.5, "0", "3"},           {-2.5, "0", "-3"},
      {19.9, "0.00", "19.90"},        {1.95583, "0.######", "1.95583"},
      {12.0, "0.##", "12"},           {12.5, "0.##", "12.5"},    {0.999, "0.00", "1.00"},
      {-0.001, "0.00", "0.00"},       {1234567.891, "0.00", "1234567.89"},
      {99.995, "0.00", "100.00"},     {0.0, "0", "0"},           {1e-7, "0.######", "0"},
      {0.5, "0", "1"},                {-0.5, "0", "-1"},         {0.49, "0", "0"},
      {0.995, "0.00", "1.00"},        {0.05, "0.0", "0.1"},      {9.5, "0", "10"},
      {0.1 + 0.2, "0.00", "0.30"},    {-0.0, "0.00", "0.00"},    {0.07, "0.000", "0.070"},
      {1e14 + 0.5, "0", "100000000000001"},                      {4503599627370497.0, "0.0", "4503599627370497.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFloat(c.value, c.pattern), c.expected) << c.value << ' ' << c.pattern;
  // The third argument sets the decimal separator that is written.
  EXPECT_EQ(formatFloat(19.56, "0.00", ','), "19,56");
}

// A value that is the double nearest to a decimal of as many places as the pattern shows
// is written with exactly that decimal's digits.
TEST(Numbers, ValuesOnTheirGridKeepTheirDigits) {
  // A fixed seed makes the standard engine give the same sequence on every run, so a failure can
  // be repeated.
  std::mt19937_64 rng(7);
  const char* patterns[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
  const long long limits[] = {100, 100000, 10000000000LL, 999999999999999LL};
  for (int places = 0; places <= 6; ++places) {
    for (int i = 0; i < 4000; ++i) {
      const long long limit = limits[static_cast<size_t>(i) % std::size(limits)];
      // rng() % (2 * limit + 1) falls in 0..2*limit, and subtracting limit centres it: for limit
      // 100 that is -100..100.
      const long long n = static_cast<long long>(rng() % static_cast<unsigned long long>(2 * limit + 1)) - limit;
      const double x = static_cast<double>(n) / std::pow(10.0, places);
      std::string digits = std::to_string(n < 0 ? -n : n);
      // Pads with zeros so at least one digit stays before the point: n = -5 with two places gives
      // "5", then "005", then "0" and "05", then "-0.05".
      if (digits.size() <= static_cast<size_t>(places)) digits.insert(0, static_cast<size_t>(places) + 1 - digits.size(), '0');
      std::string expected = digits.substr(0, digits.size() - static_cast<size_t>(places));
      if (places > 0) expected += "." + digits.substr(digits.size() - static_cast<size_t>(places));
      if (n < 0) expected.insert(0, "-");
      // ASSERT stops at the first mismatch instead of reporting thousands of them.
      ASSERT_EQ(formatFloat(x, patterns[places]), expected) << n << " / 10^" << places;
    }
  }
}

TEST(Numbers, RoundDecimal) {
  EXPECT_DOUBLE_EQ(roundDecimal(17.155172413793103, 2), 17.16);
  // 2.675 is stored below the half and still rounds up to 2.68.
  EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(roundDecimal(-1.5, 0), -2.0);
  EXPECT_DOUBLE_EQ(roundDecimal(0.5, 0), 1.0);
  // Either side of "already within the places": those come back unchanged, one more digit rounds.
  struct Case { double value; int decimals; double expected; };
  // EXPECT_EQ needs bit-for-bit equality, so a value that already fits its places, even 1e20, must
  // come back untouched, and -0.125 rounds away from zero to -0.13.
  const Case cases[] = {{12.5, 2, 12.5},    {1234.56, 2, 1234.56}, {1e20, 2, 1e20},    {0.1, 1, 0.1},
                        {-7.25, 2, -7.25},  {0.15, 1, 0.2},        {0.005, 2, 0.01},   {1e-7, 2, 0.0},
                        {-0.125, 2, -0.13}, {99.995, 2, 100.0},    {1.5e-5, 5, 2e-5},  {250.0, 0, 250.0}};
  for (const auto& c : cases) EXPECT_EQ(roundDecimal(c.value, c.decimals), c.expected) << c.value << ' ' << c.decimals;
}

TEST(Numbers, ParseRegionalNotation) {
  struct Case { const char* text; std::optional<double> value; };
  // Only the comma is a decimal separator. Blanks around the number and an exponent are accepted.
  // A point, a second comma, a lone comma and an inner blank are all rejected.
  const Case cases[] = {{"12,5", 12.5}, {" -3 ", -3.0}, {"1,5E3", 1500.0}, {"0", 0.0},
                        {"12.5", std::nullopt}, {"", std::nullopt}, {"1,2,3", std::nullopt},
                        {"abc", std::nullopt}, {",", std::nullopt}, {"1 000", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseRegionalFloat(c.text), c.value) << c.text;
  EXPECT_EQ(parseInt(" 42"), 42);
  // A leading blank is allowed, but trailing characters make the whole text invalid.
  EXPECT_EQ(parseInt("4x"), std::nullopt);
}
