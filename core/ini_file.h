// The settings file: an INI text file (Windows-1252), sections in brackets, key=value lines.
// Every write reaches the file at once; reads see what is on disk. Sections and keys
// compare without regard to case; values are trimmed and lose one pair of enclosing quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A value that is missing or not a whole number gives the default.
  int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;
  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keys(std::string_view section) const;

  // Throws std::runtime_error with a German message when the file cannot be written.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, int value);
  void eraseSection(std::string_view section);
  void eraseKey(std::string_view section, std::string_view key);

 private:
  std::vector<std::string> load() const;
  void save(const std::vector<std::string>& lines) const;

  std::string path_;
};

}  // namespace quarvel
