// The source of an assignment row: a small string expression over the columns of the
// current line, terms joined by "+". A term is a literal in apostrophes or double quotes
// (a doubled quote stands for one), a character code (#65 decimal, $41 hexadecimal) or a
// column name. Evaluation has no side effects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The context of an evaluation: the column names of the source (position 1 first) and the
// values of the current line at the same positions.
struct ImportLine {
  const std::vector<std::string>& columnNames;
  const std::vector<std::string>& values;
};

// Computes the expression's value for the line. Returns false when the expression is faulty
// (an unclosed literal, a character code that is no number, text after a literal that no
// "+" follows); `value` then holds what was built so far. An unknown column name gives the
// empty text and is no fault. Every double quote of the value becomes two apostrophes.
bool EvaluateImportExpression(std::string_view expression, const ImportLine& line, std::string& value);

// The value of the column with exactly this name (the last one when several have it), or
// the empty text when no column has it or the line does not reach it.
const std::string& ImportColumnValue(std::string_view name, const ImportLine& line);

}  // namespace quarvel
