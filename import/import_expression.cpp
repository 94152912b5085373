/*
 * Evaluates assignment expressions term by term. EvaluateImportExpression walks the expression
 * from the front, appends each term's value and then jumps past the next "+" with afterPlus, while
 * termUpToPlus cuts out a character code or column name as a view. Column terms are looked up by
 * ImportColumnValue in the ImportLine, which only refers to the caller's name and value vectors.
 */
#include "import/import_expression.h"

#include <optional>

#include "core/numbers.h"
#include "core/text.h"

namespace quarvel {

namespace {

// A static empty string, so the returned reference stays valid for callers that keep it.
const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

// The rest after the next "+" (trimmed), or empty when there is no "+".
std::string_view afterPlus(std::string_view rest, size_t from) {
  const size_t plus = rest.find('+', from);
  if (plus == std::string_view::npos) return {};
  // Bytes up to the blank, control characters included, are trimmed from both ends.
  std::string_view after = rest.substr(plus + 1);
  while (!after.empty() && static_cast<unsigned char>(after.front()) <= ' ') after.remove_prefix(1);
  while (!after.empty() && static_cast<unsigned char>(after.back()) <= ' ') after.remove_suffix(1);
  return after;
}

// The term from the start up to the next "+" or the end, trimmed (a view: no copy per line).
std::string_view termUpToPlus(std::string_view rest, size_t from) {
  const size_t plus = rest.find('+', from);
  std::string_view term = rest.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
  while (!term.empty() && static_cast<unsigned char>(term.front()) <= ' ') term.remove_prefix(1);
  while (!term.empty() && static_cast<unsigned char>(term.back()) <= ' ') term.remove_suffix(1);
  return term;
}

std::optional<unsigned> parseHexCode(std::string_view text) {
  // "$" followed by hexadecimal digits; a 32-bit number at most.
  if (text.size() < 2 || text.size() > 9 || text.front() != '$') return std::nullopt;
  unsigned value = 0;
  for (char c : text.substr(1)) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

const std::string& ImportColumnValue(std::string_view name, const ImportLine& line) {
  // Scanning from the end lets the last column of a repeated name win.
  for (size_t i = line.columnNames.size(); i-- > 0;) {
    if (line.columnNames[i] != name) continue;
    return i < line.values.size() ? line.values[i] : emptyText();
  }
  return emptyText();
}

bool EvaluateImportExpression(std::string_view expression, const ImportLine& line, std::string& value) {
  value.clear();
  std::string_view rest = expression;
  bool ok = true;
  while (!rest.empty()) {
    const char first = rest.front();
    if (first == '\'' || first == '"') {
      size_t i = 1;
      bool closed = false;
      while (i < rest.size()) {
        if (rest[i] == first) {
          // A doubled quote of the same kind adds one quote and continues, so 'it''s' yields it's.
          if (i + 1 < rest.size() && rest[i + 1] == first) {
            value += first;
            i += 2;
            continue;
          }
          closed = true;
          break;
        }
        value += rest[i++];
      }
      if (!closed) {
        ok = false;
        break;
      }
      const size_t afterClose = i + 1;
      // Only whether a later "+" exists is tested; afterPlus then continues after that "+".
      if (rest.find('+', afterClose) == std::string_view::npos) {
        // Text after the literal that no "+" joins to a further term is a faulty expression;
        // trailing blanks and line ends are not.
        ok = trim(rest.substr(afterClose)).empty();
        break;
      }
      rest = afterPlus(rest, afterClose);
    } else if (first == '#' || first == '$') {
      // For "#" the term starts after the sign; for "$" the sign stays, as parseHexCode expects
      // it.
      const std::string_view code = termUpToPlus(rest, first == '#' ? 1 : 0);
      std::optional<long long> number;
      if (first == '#') {
        number = parseInt(code);
      } else if (auto hex = parseHexCode(code)) {
        number = *hex;
      }
      if (!number) {
        ok = false;
        break;
      }
      // Only the low byte of the code is kept; #321 gives 321 & 255 = 65.
      value += static_cast<char>(static_cast<unsigned char>(*number & 0xFF));
      rest = afterPlus(rest, 0);
    } else {
      // A column term runs up to the next "+"; its trimmed text must equal a column name exactly.
      value += ImportColumnValue(termUpToPlus(rest, 0), line);
      rest = afterPlus(rest, 0);
    }
  }
  // The replacement runs after all terms, so quotes from literals and from column values alike are
  // replaced, and also when the result is faulty.
  if (value.find('"') != std::string::npos) value = replaceAll(value, "\"", "''");
  return ok;
}

}  // namespace quarvel
