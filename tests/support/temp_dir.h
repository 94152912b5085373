// A fresh folder per test, removed afterwards.
#pragma once

#include <string>

namespace quarvel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // With a trailing separator.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Writes bytes to a file, creating folders on the way.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

}  // namespace quarvel::test
