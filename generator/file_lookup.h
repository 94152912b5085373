// File names in templates and catalogue data were written for a file system that ignores
// letter case; tags even arrive upper-cased. These helpers find such files on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// The path of the file `name` (which may hold "/" or "\" separated folders) below
// `folder`, each part matched without regard to letter case; an exact match wins.
// nullopt when there is no such regular file.
std::optional<std::string> findFileIgnoringCase(const std::string& folder, std::string_view name);

// True when a name taken from catalogue data could leave its folder: it holds a path
// separator, a drive colon or "..".
bool leavesFolder(std::string_view name);

}  // namespace quarvel
