// Old catalogue tables for the tests, written through pxlib's writer (records into the
// .DB file, memo texts into the .MB file beside it).
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace quarvel::test {

struct PxColumn {
  std::string name;
  char type;   // pxfAlpha, pxfNumber, pxfMemoBLOb ... (paradox.h)
  int length;  // bytes in the record; for memo fields the leader plus 10
};

// An empty monostate is an empty field; text goes to alpha and memo fields as bytes.
using PxValue = std::variant<std::monostate, std::string, double, long, bool>;

// Writes `path` (and, when a column is a memo, the .mb file beside it, in lower case).
void writeParadoxTable(const std::string& path, const std::vector<PxColumn>& columns,
                       const std::vector<std::vector<PxValue>>& records, int codePage = 1252);

}  // namespace quarvel::test
