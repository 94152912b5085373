// The fixed table of the 23 article fields an import can fill, by the German label the
// user sees. Labels are the only form in which targets appear in rows and configuration files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct ImportTargetField {
  int number;         // 1 to 23
  std::string label;  // Windows-1252
  std::string field;  // field of the Catalogue table
};

// Target numbers the import run treats specially.
enum ImportTarget : int {
  TargetProductGroup = 1,
  TargetSequence = 2,
  TargetItemNumber = 3,
  TargetItemDescription = 4,
  TargetPrice = 16,
  TargetGraduatePrice1 = 17,
  TargetGraduatePrice2 = 18,
};

const std::vector<ImportTargetField>& ImportTargetFields();
// The entry whose label is exactly `label`, or nullptr.
const ImportTargetField* findImportTarget(std::string_view label);

}  // namespace quarvel
