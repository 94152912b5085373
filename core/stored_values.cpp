/*
 * Turns control values into settings-file strings and back, and lays out lists and column
 * collections in IniFile sections. The list and column functions all build their names with
 * storedPropertyKey and storedListSection, so reading finds data only under the window section,
 * control and property it was written with. A column collection keeps its count as
 * Control_Property.Count in the window section and each property as ItemN_Name in the list
 * section.
 */
#include "core/stored_values.h"

#include "core/text.h"

namespace quarvel {

std::string encodeStoredText(std::string_view text) {
  const std::string t = trim(text);
  // A text such as 'abc' in single quotes is stored wrapped in one more pair of double quotes; a
  // lone quote character is too short to count as quoted and is stored as it is.
  if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '\'' && t.back() == '\'')))
    return "\"" + t + "\"";
  return t;
}

std::string decodeStoredText(std::string_view stored) { return trim(stored); }

std::string encodeStoredBool(bool value) { return value ? "True" : "False"; }

std::optional<size_t> decodeStoredEnum(std::string_view stored, const std::vector<std::string>& names) {
  // The first name that matches wins, so a name listed twice always yields its lower index.
  for (size_t i = 0; i < names.size(); ++i)
    if (sameText(trim(stored), names[i])) return i;
  return std::nullopt;
}

std::optional<bool> decodeStoredBool(std::string_view stored) {
  const auto index = decodeStoredEnum(stored, {"False", "True"});
  if (!index) return std::nullopt;
  // Index 1 is "True", so "true" gives true, while "yes" or "" gives nullopt.
  return *index == 1;
}

std::string storedPropertyKey(std::string_view control, std::string_view property) {
  return std::string(control) + "_" + std::string(property);
}

std::string storedListSection(std::string_view windowSection, std::string_view control, std::string_view property) {
  return std::string(windowSection) + "." + storedPropertyKey(control, property);
}

void writeStoredList(IniFile& ini, const std::string& section, const std::vector<std::string>& lines) {
  ini.eraseSection(section);
  // An empty list leaves the section erased with no Count, which readStoredList reports as
  // nullopt.
  if (lines.empty()) return;
  ini.writeInteger(section, "Count", static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) ini.writeString(section, "Item" + std::to_string(i), encodeStoredText(lines[i]));
}

std::optional<std::vector<std::string>> readStoredList(const IniFile& ini, const std::string& section) {
  const int count = ini.readInteger(section, "Count", 0);
  if (count <= 0) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  // An ItemN key missing below Count reads as "" and gives an empty line rather than a failure.
  for (int i = 0; i < count; ++i) lines.push_back(decodeStoredText(ini.readString(section, "Item" + std::to_string(i), "")));
  return lines;
}

void writeStoredColumns(IniFile& ini, const std::string& windowSection, std::string_view control,
                        std::string_view property, const std::vector<StoredColumn>& columns) {
  const std::string section = storedListSection(windowSection, control, property);
  // The count goes to the window section even for zero columns, so hasKey finds it and an empty
  // collection reads back as an empty vector, not nullopt.
  ini.writeInteger(windowSection, storedPropertyKey(control, property) + ".Count", static_cast<int>(columns.size()));
  ini.eraseSection(section);
  for (size_t i = 0; i < columns.size(); ++i)
    for (const auto& [name, value] : columns[i].properties)
      ini.writeString(section, "Item" + std::to_string(i) + "_" + name, value);
}

std::optional<std::vector<StoredColumn>> readStoredColumns(const IniFile& ini, const std::string& windowSection,
                                                           std::string_view control, std::string_view property,
                                                           const std::vector<std::string>& propertyNames) {
  const std::string countKey = storedPropertyKey(control, property) + ".Count";
  if (!ini.hasKey(windowSection, countKey)) return std::nullopt;
  const int count = ini.readInteger(windowSection, countKey, 0);
  const std::string section = storedListSection(windowSection, control, property);
  std::vector<StoredColumn> columns;
  for (int i = 0; i < count; ++i) {
    StoredColumn column;
    for (const auto& name : propertyNames) {
      const std::string key = "Item" + std::to_string(i) + "_" + name;
      // Only properties present in the section are taken, in the order of propertyNames; a column
      // with none of them still counts.
      if (ini.hasKey(section, key)) column.properties.emplace_back(name, ini.readString(section, key, ""));
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace quarvel
