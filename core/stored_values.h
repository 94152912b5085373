// How windows keep their control values in the settings file: the value encodings,
// list sections ("Count"/"Item%d") and column collections.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini_file.h"

namespace quarvel {

// Texts are trimmed; one that begins and ends with the same quote gets one more pair
// of double quotes, because reading removes one pair.
std::string encodeStoredText(std::string_view text);
// Applied to what IniFile::readString returned.
std::string decodeStoredText(std::string_view stored);

std::string encodeStoredBool(bool value);  // "True" / "False"
// Matches one of `names` without regard to case; nullopt leaves the property unchanged.
std::optional<size_t> decodeStoredEnum(std::string_view stored, const std::vector<std::string>& names);
std::optional<bool> decodeStoredBool(std::string_view stored);

// Key of one stored property: control + "_" + property.
std::string storedPropertyKey(std::string_view control, std::string_view property);
// Section of a stored list: window section + "." + control + "_" + property.
std::string storedListSection(std::string_view windowSection, std::string_view control,
                              std::string_view property);

// Saving erases the section and writes "Count" and "Item%d" only for a non-empty list.
void writeStoredList(IniFile& ini, const std::string& section, const std::vector<std::string>& lines);
// nullopt (keep the control's list) when "Count" is missing or not above 0.
std::optional<std::vector<std::string>> readStoredList(const IniFile& ini, const std::string& section);

// One column of a list view: its properties by name, values already encoded.
struct StoredColumn {
  std::vector<std::pair<std::string, std::string>> properties;
};
void writeStoredColumns(IniFile& ini, const std::string& windowSection, std::string_view control,
                        std::string_view property, const std::vector<StoredColumn>& columns);
// Columns with the requested property names; nullopt when no count is stored.
std::optional<std::vector<StoredColumn>> readStoredColumns(const IniFile& ini, const std::string& windowSection,
                                                           std::string_view control, std::string_view property,
                                                           const std::vector<std::string>& propertyNames);

}  // namespace quarvel
