// Errors of the import carry the German text shown to the user (Windows-1252).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const std::string& message) : std::runtime_error(message) {}
};

// German texts are written as UTF-8 in the source; logic text is Windows-1252.
std::string de(std::string_view utf8);

// File paths are the file system's own bytes (UTF-8); texts shown to the user are 1252.
// The file system's reason for a failed open or read, in German, naming the file.
std::string fileErrorMessage(const std::string& path, int errorNumber);

}  // namespace quarvel
