/*
 * Checks the Windows-1252 text helpers: conversion to and from UTF-8, case folding over the code
 * page's letters, the filled test, line splitting, trimming and MakeValidName, which turns a name
 * into a lower-case form with certain characters replaced by underscores and non-ASCII letters
 * spelled in ASCII.
 */
#include <gtest/gtest.h>

#include "core/text.h"

using namespace quarvel;

TEST(Text, Cp1252RoundTripsThroughUtf8) {
  std::string all;
  // Every byte value from 1 to 255 must survive the round trip, including those in 0x80..0x9F.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
  EXPECT_EQ(cp1252ToUtf8("\x80 \xE4\xDF"), "\xE2\x82\xAC \xC3\xA4\xC3\x9F");
}

TEST(Text, Utf8ThatCp1252CannotHoldBecomesQuestionMark) {
  struct Case { const char* utf8; const char* expected; };
  const Case cases[] = {
      {"\xE4\xB8\xAD", "?"},           // a character 1252 lacks
      {"a\xFF" "b", "a?b"},            // invalid lead byte
      {"\xC3", "?"},                   // truncated sequence at the end
      {"\xC3(x", "?(x"},               // broken continuation
      {"\xF0\x9F\x98\x80!", "?!"},   // outside the basic plane
      {"\xC5\xA0\xC5\xBD", "\x8A\x8E"},  // Š Ž live in 0x80..0x9F
  };
  // Each broken or unrepresentable sequence becomes a single '?', and the bytes after it are still
  // converted.
  for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.expected) << c.utf8;
}

TEST(Text, CaseFoldingCoversAccentedLetters) {
  EXPECT_TRUE(sameText("\xC4pfel", "\xE4PFEL"));  // Äpfel / äPFEL
  EXPECT_TRUE(sameText("\x8A", "\x9A"));           // Š / š
  EXPECT_FALSE(sameText("\xD7", "\xF7"));          // × and ÷ are no letter pair
  EXPECT_EQ(upperCase("stra\xDF" "e"), "STRA\xDF" "E");  // ß stays
  EXPECT_EQ(lowerCase("\xDC\xD6"), "\xFC\xF6");
  EXPECT_LT(compareTextIgnoreCase("abc", "ABD"), 0);
  // When one text is a prefix of the other, the shorter one sorts first.
  EXPECT_GT(compareTextIgnoreCase("abcd", "ABC"), 0);
}

TEST(Text, FilledMeansGreaterThanExclamationMark) {
  struct Case { std::string text; bool filled; };
  const Case cases[] = {{"", false}, {" x", false}, {"!", false}, {"!a", true},
                        {"\t", false}, {"a", true}, {"\xE4", true}, {"\"", true}};
  // The results match comparing the whole text with "!" on unsigned bytes: "!a" is greater because
  // it extends "!", " x" and a tab are less, and high bytes count as greater.
  for (const auto& c : cases) EXPECT_EQ(isFilled(c.text), c.filled) << '[' << c.text << ']';
}

TEST(Text, SplitLinesAcceptsEveryLineEnd) {
  EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A final line end adds no empty entry, but the empty line before it is kept.
  EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(splitLines("").empty());
  EXPECT_EQ(trim(" \t x y \r\n"), "x y");
}

#include "core/valid_name.h"

TEST(Text, MakeValidName) {
  const struct { const char* text; const char* name; } cases[] = {
      {"Haushalt\tK\xFC" "che", "haushalt_kueche"},
      {"\xC4rger & Stra\xDF" "e", "aerger___strasse"},
      {"a/b\\c*d?e#f\"g{h}", "a_b_c_d_e_f_g_h_"},
      {"Caf\xE9 (Cr\xE8me).jpg", "cafe_(creme).jpg"},
      {"Foto-1+2.GIF", "foto-1+2.gif"},
  };
  // Each unwanted character becomes its own '_', so " & " gives three of them; parentheses, dots,
  // minus and plus stay.
  for (const auto& c : cases) EXPECT_EQ(MakeValidName(c.text), c.name) << c.text;
}
