/*
 * Implements IniFile as a full reread and rewrite: every query loads and splits the whole file
 * again, and every change loads it, edits the line vector and saves it atomically with owner-only
 * permissions. findSection finds the first section whose name matches, and all reads and writes
 * scan only that section's body. A file that cannot be read counts as empty, so reads return their
 * defaults and the first write creates the file.
 */
#include "core/ini_file.h"

#include <stdexcept>

#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"

namespace quarvel {

namespace {

bool isSectionHeader(const std::string& line, std::string* name) {
  const std::string t = trim(line);
  // Any text after the ']' is ignored: "[Shop] ; x" names "Shop", and "[]" names an empty section.
  if (t.size() < 2 || t.front() != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = trim(std::string_view(t).substr(1, close - 1));
  return true;
}

// Splits "key=value"; false for lines that are not key lines.
bool splitKeyLine(const std::string& line, std::string& key, std::string& value) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = trim(std::string_view(line).substr(0, eq));
  // A key beginning with ';' marks a comment line even when it contains '='; lines without '=' are
  // never keys.
  if (key.empty() || key[0] == ';') return false;
  value = trim(std::string_view(line).substr(eq + 1));
  return true;
}

std::string unquote(const std::string& value) {
  // Only a matching pair at both ends is removed, and only one layer of it: "\"\"x\"\"" becomes
  // "\"x\"", and "\"a'" stays as it is.
  if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                            (value.front() == '\'' && value.back() == '\'')))
    return value.substr(1, value.size() - 2);
  return value;
}

// Index range [begin, end) of the section's body lines; begin = npos when absent.
std::pair<size_t, size_t> findSection(const std::vector<std::string>& lines, std::string_view section) {
  size_t begin = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!isSectionHeader(lines[i], &name)) continue;
    // Once the section has been found, the next header of any name ends its body; a later header
    // with the same name is never reached.
    if (begin != std::string::npos) return {begin, i};
    // begin points just past the header, and eraseSection relies on begin - 1 being the header
    // line.
    if (sameText(name, section)) begin = i + 1;
  }
  return {begin, lines.size()};
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::vector<std::string> IniFile::load() const {
  std::string content;
  if (!readFileBytes(path_, content)) return {};
  return splitLines(content);
}

void IniFile::save(const std::vector<std::string>& lines) const {
  std::string content = joinLines(lines);
  // One final line end is added only when there are lines, so an empty vector saves an empty file.
  if (!lines.empty()) content += "\r\n";
  // Owner-only: the settings file holds the FTP password.
  if (!writeFileAtomically(path_, content, 0600))
    throw std::runtime_error("Die Einstellungsdatei \"" + path_ + "\" kann nicht geschrieben werden.");
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const auto lines = load();
  const auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) return std::string(defaultValue);
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    // The first matching key in the section wins.
    if (splitKeyLine(lines[i], k, v) && sameText(k, key)) return unquote(v);
  }
  return std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::string text = readString(section, key, "");
  std::string_view digits = text;
  // Hex in the profile notation "0x..." is accepted as the platform does.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    try {
      return static_cast<int>(std::stoll(std::string(digits.substr(2)), nullptr, 16));
    } catch (...) {
      return defaultValue;
    }
  }
  const auto value = parseInt(text);
  // Decimal text outside the 32-bit range gives the default rather than a wrapped value.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return defaultValue;
  return static_cast<int>(*value);
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
  const auto lines = load();
  const auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) return false;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (splitKeyLine(lines[i], k, v) && sameText(k, key)) return true;
  }
  return false;
}

bool IniFile::hasSection(std::string_view section) const {
  return findSection(load(), section).first != std::string::npos;
}

std::vector<std::string> IniFile::sectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : load()) {
    std::string name;
    if (isSectionHeader(line, &name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> result;
  const auto lines = load();
  const auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) return result;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    // Keys are listed in file order as they are spelled in the file, and duplicates are kept.
    if (splitKeyLine(lines[i], k, v)) result.push_back(k);
  }
  return result;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  auto lines = load();
  const std::string newLine = std::string(key) + "=" + std::string(value);
  auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) {
    // A new section goes to the end, after a blank line like the platform writes it.
    if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(newLine);
    save(lines);
    return;
  }
  // A new key goes after the last key line of the section, or straight after the header when the
  // section has none: with "[S]", "a=1", "", "[T]", the key "b=2" is inserted at index 2, before
  // the blank line.
  size_t lastKey = begin;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (!splitKeyLine(lines[i], k, v)) continue;
    if (sameText(k, key)) {
      // Spacing around '=' is not kept: the key is rewritten as its trimmed stored form followed
      // directly by '=' and the new value.
      lines[i] = k + "=" + std::string(value);  // the key keeps its stored spelling
      save(lines);
      return;
    }
    lastKey = i + 1;
  }
  lines.insert(lines.begin() + static_cast<long>(lastKey), newLine);
  save(lines);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::eraseSection(std::string_view section) {
  auto lines = load();
  auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) return;
  // Drop the header and its body, and a blank line that separated it.
  size_t from = begin - 1;
  while (end > begin && trim(lines[end - 1]).empty() && end == lines.size()) --end;
  // For a section that another one follows, the range reaches the next header, so any blank lines
  // before that header are erased with the body.
  lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(end));
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  save(lines);
}

void IniFile::eraseKey(std::string_view section, std::string_view key) {
  auto lines = load();
  auto [begin, end] = findSection(lines, section);
  if (begin == std::string::npos) return;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (splitKeyLine(lines[i], k, v) && sameText(k, key)) {
      // Only the first matching key is removed; when none matches, nothing is saved.
      lines.erase(lines.begin() + static_cast<long>(i));
      save(lines);
      return;
    }
  }
}

}  // namespace quarvel
