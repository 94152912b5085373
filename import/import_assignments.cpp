/*
 * Keeps the import window's free columns, free target labels and assignment rows in step.
 * MakeZuordnung moves an entry from lbImport or lbKatalog into the last row or a new one,
 * ZuordnungLoeschen puts a row's texts back, and setRowExpression swaps a row's source for an
 * expression that evaluates without fault. The three row lists are indexed together by row, and
 * rebuildLine always derives lboxZuordnungen from the other two. refillTargets and addColumns fill
 * the free lists through insertSorted, so entries returned later keep the same order.
 */
#include "import/import_assignments.h"

#include <algorithm>

#include "core/text.h"
#include "import/import_targets.h"

namespace quarvel {

void insertSorted(std::vector<std::string>& list, const std::string& text) {
  // upper_bound places text behind every entry that compares equal ignoring case, so "abc" goes
  // after an existing "ABC" and equal entries keep their insertion order; the list must already be
  // sorted this way.
  const auto at = std::upper_bound(list.begin(), list.end(), text, [](const std::string& a, const std::string& b) {
    return compareTextIgnoreCase(a, b) < 0;
  });
  list.insert(at, text);
}

namespace {

// Only the first equal entry is removed; false when the list does not hold it.
bool removeEntry(std::vector<std::string>& list, const std::string& entry) {
  const auto at = std::find(list.begin(), list.end(), entry);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

}  // namespace

void ImportAssignments::clear() {
  lbImport.clear();
  lbImportZuord.clear();
  lbKatalogZuord.clear();
  lboxZuordnungen.clear();
}

void ImportAssignments::refillTargets() {
  lbKatalog.clear();
  for (const auto& target : ImportTargetFields()) insertSorted(lbKatalog, target.label);
}

void ImportAssignments::addColumns(const std::vector<std::string>& names) {
  for (const auto& name : names) insertSorted(lbImport, name);
}

bool ImportAssignments::isRowComplete(size_t row) const {
  // An index past the last row counts as incomplete instead of reading out of range.
  return row < rowCount() && !lbImportZuord[row].empty() && !lbKatalogZuord[row].empty();
}

bool ImportAssignments::isLastRowComplete() const { return rowCount() == 0 || isRowComplete(rowCount() - 1); }

bool ImportAssignments::MakeZuordnung(AssignmentSide side, const std::string& entry) {
  auto& own = side == AssignmentSide::Source ? lbImport : lbKatalog;
  const auto& other = side == AssignmentSide::Source ? lbKatalog : lbImport;
  // An entry that is not in its own free list changes nothing, so a text already placed in a row
  // cannot be placed twice.
  if (std::find(own.begin(), own.end(), entry) == own.end()) return false;
  auto& ownRows = side == AssignmentSide::Source ? lbImportZuord : lbKatalogZuord;
  auto& otherRows = side == AssignmentSide::Source ? lbKatalogZuord : lbImportZuord;
  if (isLastRowComplete()) {
    // A new row needs a partner still free on the other side; with none left nothing changes.
    if (other.empty()) return false;
    ownRows.push_back(entry);
    otherRows.push_back({});
    lboxZuordnungen.push_back({});
  } else {
    std::string& text = ownRows.back();
    // When the own side of the last row is still empty, nothing goes back to the list.
    if (!text.empty()) insertSorted(own, text);
    text = entry;
  }
  // Both row lists always have the same length.
  while (lbImportZuord.size() < lbKatalogZuord.size()) lbImportZuord.push_back({});
  while (lbKatalogZuord.size() < lbImportZuord.size()) lbKatalogZuord.push_back({});
  while (lboxZuordnungen.size() < lbImportZuord.size()) lboxZuordnungen.push_back({});
  rebuildLine(rowCount() - 1);
  // The entry leaves its free list only once a row holds it.
  removeEntry(own, entry);
  return true;
}

void ImportAssignments::ZuordnungLoeschen(size_t row) {
  if (row >= rowCount()) return;
  // Empty sides are not returned, so a half-filled row gives back only its one text.
  if (!lbImportZuord[row].empty()) insertSorted(lbImport, lbImportZuord[row]);
  if (!lbKatalogZuord[row].empty()) insertSorted(lbKatalog, lbKatalogZuord[row]);
  lbImportZuord.erase(lbImportZuord.begin() + static_cast<std::ptrdiff_t>(row));
  lbKatalogZuord.erase(lbKatalogZuord.begin() + static_cast<std::ptrdiff_t>(row));
  lboxZuordnungen.erase(lboxZuordnungen.begin() + static_cast<std::ptrdiff_t>(row));
}

std::string ImportAssignments::rowExpression(size_t row) const {
  if (row >= rowCount()) return {};
  const std::string& line = lboxZuordnungen[row];
  // For the line "A ---> Price" this returns "A"; a line without an arrow is returned whole.
  const size_t arrow = line.find(AssignmentArrow);
  return arrow == std::string::npos ? line : line.substr(0, arrow);
}

bool ImportAssignments::setRowExpression(size_t row, const std::string& expression, const ImportLine& line) {
  if (row >= rowCount()) return false;
  std::string value;
  // The computed value is discarded; the call only tests that the expression is not faulty for
  // this line.
  if (!EvaluateImportExpression(expression, line, value)) return false;
  lbImportZuord[row] = expression;
  rebuildLine(row);
  return true;
}

bool ImportAssignments::isImportPossible() const {
  // With one row, both of its texts are needed; two or more rows enable import even when the last
  // is half filled.
  return rowCount() >= 2 || (rowCount() == 1 && isRowComplete(0));
}

void ImportAssignments::rebuildLine(size_t row) {
  lboxZuordnungen[row] = lbImportZuord[row] + std::string(AssignmentArrow) + lbKatalogZuord[row];
}

}  // namespace quarvel
