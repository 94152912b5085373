#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include "core/text.h"

namespace quarvel {

const RegionalSettings& regionalSettings() {
  static const RegionalSettings settings;
  return settings;
}

namespace {

// Rounds to `decimals` places after the point; returns integer and fraction digits.
// Works on the shortest decimal that reads back as x, kept in a local buffer: prices
// are formatted for every article of every page.
void roundedParts(double x, int decimals, bool& negative, std::string& whole, std::string& frac) {
  // Prices mostly have no more places than they are shown with. When x is the double
  // nearest to a whole n / 10^decimals (and small enough that no other decimal of as many
  // places lies within reach), its shortest form is that value and the rounding keeps n:
  // the digits come straight from n.
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals >= 0 && decimals < static_cast<int>(std::size(kScale))) {
    const double scale = kScale[decimals];
    const double n = std::nearbyint(x * scale);
    if (std::fabs(n) < 1e15 && n / scale == x) {
      negative = std::signbit(x);
      char buffer[24];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::fabs(n))).ptr;
      const int length = static_cast<int>(end - buffer);
      const int wholeLength = length - decimals;
      if (wholeLength > 0) whole.assign(buffer, static_cast<size_t>(wholeLength));
      else whole.assign("0");
      frac.assign(static_cast<size_t>(wholeLength < 0 ? -wholeLength : 0), '0');
      frac.append(buffer + std::max(wholeLength, 0), end);
      return;
    }
  }
  char sci[64];
  const auto res = std::to_chars(sci, sci + sizeof sci - 1, x, std::chars_format::scientific);
  *res.ptr = '\0';
  const char* p = sci;
  negative = *p == '-';
  if (negative) ++p;
  // Digits without the point; value = 0.digits * 10^pointPos.
  char digits[40];
  int digitCount = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[digitCount++] = *p;
  // The exponent: "e", a sign, digits.
  ++p;
  const bool negativeExponent = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int exponent = 0;
  for (; *p >= '0' && *p <= '9'; ++p) exponent = exponent * 10 + (*p - '0');
  const int pointPos = (negativeExponent ? -exponent : exponent) + 1;

  // Place digits on a fixed grid: whole part, then `decimals` + 1 digits for rounding.
  std::string all;
  int wholeLen = pointPos > 0 ? pointPos : 0;
  all.reserve(static_cast<size_t>(wholeLen + decimals + 3));
  for (int i = 0; i < wholeLen; ++i) all.push_back(i < digitCount ? digits[i] : '0');
  if (wholeLen == 0) {  // a leading 0 that rounding may carry into (0.5 -> 1)
    all.push_back('0');
    wholeLen = 1;
  }
  for (int i = 0; i < decimals + 1; ++i) {
    const int srcIndex = pointPos + i;  // the (i+1)th digit after the point
    all.push_back((srcIndex >= 0 && srcIndex < digitCount) ? digits[srcIndex] : '0');
  }
  // Anything beyond the rounding digit only matters for "exactly half"; a 5 followed by
  // further nonzero digits still rounds up, which half-away-from-zero does anyway.
  const char roundDigit = all.back();
  all.pop_back();
  if (roundDigit >= '5') {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0) {
      if (all[static_cast<size_t>(i)] == '9') {
        all[static_cast<size_t>(i)] = '0';
        --i;
      } else {
        ++all[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) {
      all.insert(all.begin(), '1');
      ++wholeLen;
    }
  }
  size_t nz = 0;
  while (nz + 1 < static_cast<size_t>(wholeLen) && all[nz] == '0') ++nz;
  whole.assign(all, nz, static_cast<size_t>(wholeLen) - nz);
  frac.assign(all, static_cast<size_t>(wholeLen));
  if (whole.empty()) whole = "0";
}

}  // namespace

double roundDecimal(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  if (decimals >= 0) {
    // Shortest decimal form within the places already: nothing to round, and that form
    // reads back as x itself (the common case of imported prices, without any strings).
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const char* e = std::find(buf, res.ptr, 'e');
    int digits = 0;
    for (const char* p = buf; p < e; ++p)
      if (*p >= '0' && *p <= '9') ++digits;
    int exponent = 0;
    const char* from = e + 1;
    if (from < res.ptr && *from == '+') ++from;
    if (e != res.ptr && std::from_chars(from, res.ptr, exponent).ec == std::errc() && digits - 1 - exponent <= decimals)
      return x;
  }
  bool negative;
  std::string whole, frac;
  roundedParts(x, decimals, negative, whole, frac);
  std::string text = (negative ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

std::string formatFloat(double x, std::string_view pattern, char decimalSeparator) {
  if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF");
  const size_t point = pattern.find('.');
  int fixedDigits = 0, optionalDigits = 0;
  if (point != std::string_view::npos) {
    for (char c : pattern.substr(point + 1)) {
      if (c == '0') ++fixedDigits;
      if (c == '#') ++optionalDigits;
    }
  }
  bool negative;
  std::string whole, frac;
  roundedParts(x, fixedDigits + optionalDigits, negative, whole, frac);
  while (static_cast<int>(frac.size()) > fixedDigits && !frac.empty() && frac.back() == '0')
    frac.pop_back();
  const bool isZero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !isZero) ? "-" : "";
  out += whole;
  if (!frac.empty()) {
    out += decimalSeparator;
    out += frac;
  }
  return out;
}

std::string formatInt(long long value) { return std::to_string(value); }

std::optional<double> parseRegionalFloat(std::string_view input) {
  const std::string text = trim(input);
  if (text.empty()) return std::nullopt;
  std::string normal;
  const char sep = regionalSettings().decimalSeparator;
  bool seenSep = false, seenDigit = false, seenExp = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      normal += c;
    } else if (c == sep && !seenSep && !seenExp) {
      seenSep = true;
      normal += '.';
    } else if ((c == '+' || c == '-') && (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E')) {
      if (c == '-') normal += c;
    } else if ((c == 'e' || c == 'E') && seenDigit && !seenExp) {
      seenExp = true;
      normal += 'e';
    } else {
      return std::nullopt;
    }
  }
  if (!seenDigit) return std::nullopt;
  double value = 0;
  auto res = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (res.ec != std::errc() || res.ptr != normal.data() + normal.size()) return std::nullopt;
  return value;
}

std::optional<long long> parseInt(std::string_view input) {
  const std::string text = trim(input);
  if (text.empty()) return std::nullopt;
  const char* b = text.data();
  if (*b == '+') ++b;
  long long value = 0;
  auto res = std::from_chars(b, text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quarvel
