#include <gtest/gtest.h>

#include "core/numbers.h"

using namespace quarvel;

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
  };
  for (const auto& c : cases) EXPECT_EQ(formatFloat(c.value, c.pattern), c.expected) << c.value << ' ' << c.pattern;
  EXPECT_EQ(formatFloat(19.56, "0.00", ','), "19,56");
}

TEST(Numbers, RoundDecimal) {
  EXPECT_DOUBLE_EQ(roundDecimal(17.155172413793103, 2), 17.16);
  EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(roundDecimal(-1.5, 0), -2.0);
  EXPECT_DOUBLE_EQ(roundDecimal(0.5, 0), 1.0);
  // Either side of "already within the places": those come back unchanged, one more digit rounds.
  struct Case { double value; int decimals; double expected; };
  const Case cases[] = {{12.5, 2, 12.5},    {1234.56, 2, 1234.56}, {1e20, 2, 1e20},    {0.1, 1, 0.1},
                        {-7.25, 2, -7.25},  {0.15, 1, 0.2},        {0.005, 2, 0.01},   {1e-7, 2, 0.0},
                        {-0.125, 2, -0.13}, {99.995, 2, 100.0},    {1.5e-5, 5, 2e-5},  {250.0, 0, 250.0}};
  for (const auto& c : cases) EXPECT_EQ(roundDecimal(c.value, c.decimals), c.expected) << c.value << ' ' << c.decimals;
}

TEST(Numbers, ParseRegionalNotation) {
  struct Case { const char* text; std::optional<double> value; };
  const Case cases[] = {{"12,5", 12.5}, {" -3 ", -3.0}, {"1,5E3", 1500.0}, {"0", 0.0},
                        {"12.5", std::nullopt}, {"", std::nullopt}, {"1,2,3", std::nullopt},
                        {"abc", std::nullopt}, {",", std::nullopt}, {"1 000", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseRegionalFloat(c.text), c.value) << c.text;
  EXPECT_EQ(parseInt(" 42"), 42);
  EXPECT_EQ(parseInt("4x"), std::nullopt);
}
