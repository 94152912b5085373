// The assignment of the import window: the five lists (names as in the window), kept in
// step. lbImport and lbKatalog hold the columns and target labels not yet used, sorted;
// row i is described by entry i of lbImportZuord (source text: a column name or an
// expression), lbKatalogZuord (target label) and lboxZuordnungen (visible line).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_expression.h"

namespace quarvel {

enum class AssignmentSide { Source, Target };

// Between source text and target label in a visible line.
inline constexpr std::string_view AssignmentArrow = " ---> ";

class ImportAssignments {
 public:
  std::vector<std::string> lbImport;
  std::vector<std::string> lbImportZuord;
  std::vector<std::string> lbKatalogZuord;
  std::vector<std::string> lboxZuordnungen;
  std::vector<std::string> lbKatalog;

  // Empties the columns and the rows (lbKatalog is left to refillTargets).
  void clear();
  // lbKatalog holds the 23 labels again.
  void refillTargets();
  // Adds columns to lbImport, each at its sorted place.
  void addColumns(const std::vector<std::string>& names);

  size_t rowCount() const { return lbImportZuord.size(); }
  bool isRowComplete(size_t row) const;
  // True when there is no row or the last row has both texts.
  bool isLastRowComplete() const;

  // Moves `entry` of lbImport (Source) or lbKatalog (Target) into the rows: a new row when
  // the last row is complete (and the other side still has entries), else the missing side
  // of the last row, replacing a text of the same side, which goes back to its list.
  // Returns false when nothing changed.
  bool MakeZuordnung(AssignmentSide side, const std::string& entry);
  // Removes a row; its texts go back to lbImport and lbKatalog (an expression too).
  void ZuordnungLoeschen(size_t row);
  // The text the expression dialog shows: the visible line before the first arrow.
  std::string rowExpression(size_t row) const;
  // The dialog's "Ok": the text is evaluated once against `line`; if that works it becomes
  // the row's source (a column it replaces is not put back), else false: "Fehlerhafter
  // Ausdruck", and the row stays.
  bool setRowExpression(size_t row, const std::string& expression, const ImportLine& line);

  // "Import" is enabled with two or more rows, or one complete row.
  bool isImportPossible() const;

 private:
  void rebuildLine(size_t row);
};

// Inserts `text` into a list kept in the window's sorted order (case is ignored).
void insertSorted(std::vector<std::string>& list, const std::string& text);

}  // namespace quarvel
