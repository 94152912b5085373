/*
 * Resolves a relative name below a folder part by part. Each part takes its exact spelling where
 * that exists, and otherwise the first directory entry equal to it without regard to case.
 * leavesFolder is a separate check that flags names which could reach outside a folder.
 */
#include "generator/file_lookup.h"

#include <dirent.h>

#include <vector>

#include "core/file_util.h"
#include "core/text.h"

namespace quarvel {

namespace {

// The entry of `folder` named `part` without regard to case; exact spelling first.
std::optional<std::string> matchEntry(const std::string& folder, const std::string& part, bool wantFolder) {
  const std::string exact = folder + part;
  if (wantFolder ? folderExists(exact) : fileExists(exact)) return part;
  // An empty folder means the working directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!sameText(name, part)) continue;
    const std::string path = folder + name;
    // An entry with the right name but the wrong kind (file or folder) is skipped, and the scan
    // goes on.
    if (wantFolder ? folderExists(path) : fileExists(path)) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::optional<std::string> findFileIgnoringCase(const std::string& folder, std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    // Empty parts are dropped, so "a//b\c" gives the parts a, b and c.
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.empty()) return std::nullopt;
  std::string path = folder;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Every part but the last must be a folder. The path grows by the spelling found, so `folder`
    // must end in a separator or be empty.
    const auto entry = matchEntry(path, parts[i], !last);
    if (!entry) return std::nullopt;
    path += *entry;
    if (!last) path += '/';
  }
  return path;
}

bool leavesFolder(std::string_view name) {
  // A match anywhere counts, so "a..b" and "c:x" both leave.
  return name.find_first_of("/\\:") != std::string_view::npos || name.find("..") != std::string_view::npos;
}

}  // namespace quarvel
