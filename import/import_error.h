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

// A value that its target field cannot take (a number or yes/no field).
class ImportConversionError : public ImportError {
 public:
  using ImportError::ImportError;
};

// A German text literal of this library as Windows-1252, whichever character set the
// compiler gives literals.
std::string de(std::string_view text);

// File paths are the file system's own bytes (UTF-8); texts shown to the user are 1252.
// The file system's reason for a failed open or read, in German, naming the file.
std::string fileErrorMessage(const std::string& path, int errorNumber);

}  // namespace quarvel
