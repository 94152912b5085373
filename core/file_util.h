// Small file helpers shared by all subsystems (bytes in, bytes out; no conversion).
#pragma once

#include <string>
#include <vector>

namespace quarvel {

// False when the file cannot be read (missing, a folder, no permission).
bool readFileBytes(const std::string& path, std::string& content);
// Writes to a temporary file beside the target, then renames it over the target, so a
// crash leaves either the old or the new file. The new file gets `mode` exactly (not
// widened by the umask, nor inherited from the old file). False on any error.
bool writeFileAtomically(const std::string& path, const std::string& content, unsigned mode = 0644);
bool writeFileBytes(const std::string& path, const std::string& content);

// Lines of a Windows-1252 text file; CR LF, LF and CR all end a line.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);
// Each line followed by CR LF.
bool writeTextLines(const std::string& path, const std::vector<std::string>& lines);

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& path);
// Folder part of a path with its trailing separator ("" when there is none).
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
// Appends '/' unless the text already ends with it.
std::string withTrailingSeparator(const std::string& folder);

}  // namespace quarvel
