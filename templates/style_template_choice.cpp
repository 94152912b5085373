/*
 * Lists the style templates, picks the mode the chooser window opens in, and works out which
 * folder to preview and what TemplatePath becomes after "Ok". None of these functions holds state;
 * each works only on the strings passed in. The window feeds them its typed folder, its list
 * selection and the templates folder. Template paths use '/' as the separator, and the string
 * arithmetic below only lines up when the templates folder ends with one.
 */
#include "templates/style_template_choice.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/file_util.h"
#include "core/text.h"

namespace quarvel {

namespace fs = std::filesystem;

// Returns every subfolder of the folder, whether enumeration starts or not. When it cannot start,
// `names` stays empty and `error` is set. When it fails partway, the names read so far are kept
// and `error` stays 0.
TemplateEntries listStyleTemplates(const std::string& templatesFolder) {
  TemplateEntries entries;
  std::error_code ec;
  fs::directory_iterator it(templatesFolder, ec);
  if (ec) {
    // An error code whose value is 0 is turned into ENOENT, so a nonzero `error` is the only
    // signal that enumeration failed.
    entries.error = ec.value() ? ec.value() : ENOENT;
    return entries;
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    // A separate error code keeps one unreadable entry from stopping the loop. is_directory
    // answers false then, so that entry is skipped.
    if (!it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name == "." || name == ".." || upperCase(name) == "JAVASCRIPT") continue;
    entries.names.push_back(name);
  }
  // Sorts without regard to case, so "herbst" sorts before "Sommer" even though plain byte order
  // would put it after.
  std::sort(entries.names.begin(), entries.names.end(),
            [](const std::string& a, const std::string& b) { return compareTextIgnoreCase(a, b) < 0; });
  return entries;
}

std::string lastFolderName(const std::string& templatePath) {
  const size_t last = templatePath.rfind('/');
  // A path with no separator, or whose only separator is at position 0 such as "/a", has no last
  // folder name.
  if (last == std::string::npos || last == 0) return {};
  const size_t before = templatePath.rfind('/', last - 1);
  if (before == std::string::npos) return {};
  // For "/x/templates/Sommer/", last points at the final '/' and before at the one ahead of
  // "Sommer", so the result is "Sommer". Without the trailing separator, "/x/templates/Sommer"
  // gives "templates" instead.
  return templatePath.substr(before + 1, last - before - 1);
}

std::optional<TemplateChoiceMode> openingMode(const std::string& templatePath, const std::string& templatesFolder) {
  std::string path = templatePath;
  // The trailing separator is dropped first, so the last '/' found below is the one in front of
  // the template's own folder name.
  if (!path.empty() && path.back() == '/') path.pop_back();
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return std::nullopt;
  // The parent keeps its separator: "/x/templates/Sommer/" gives "/x/templates/".
  const std::string parent = path.substr(0, cut + 1);
  // With templatesFolder "/x/Templates/", both sides lower-case to "/x/templates/", which gives
  // List. Any other parent gives Directory.
  return lowerCase(parent) == lowerCase(templatesFolder) ? TemplateChoiceMode::List : TemplateChoiceMode::Directory;
}

std::optional<std::string> previewFolder(TemplateChoiceMode mode, const std::string& typedFolder,
                                         const std::string& templatesFolder, const std::string* selectedEntry) {
  if (mode == TemplateChoiceMode::Directory) return typedFolder;
  if (!selectedEntry) return std::nullopt;
  // Plain concatenation, so templatesFolder must already end with a separator to form a valid
  // path.
  return templatesFolder + *selectedEntry;
}

TemplatePreview readPreview(const std::string& folder) {
  TemplatePreview preview;
  const std::string base = withTrailingSeparator(folder);
  std::string text;
  // The text is set only when readFileBytes reports success; a missing or unreadable file leaves
  // it nullopt.
  if (readFileBytes(base + "preview.txt", text)) preview.text = std::move(text);
  if (fileExists(base + "preview.jpg")) preview.picturePath = base + "preview.jpg";
  return preview;
}

std::string templatePathAfterOk(TemplateChoiceMode mode, const std::string& typedFolder,
                                const std::string& templatesFolder, const std::string* selectedEntry) {
  if (mode == TemplateChoiceMode::Directory) return typedFolder;
  if (!selectedEntry) return {};
  // List mode with no selection returns "". appendFinalSeparator later turns that into "/".
  return templatesFolder + *selectedEntry + "/";
}

void appendFinalSeparator(std::string& templatePath) {
  // An empty path counts as not ending with a separator.
  if (templatePath.empty() || templatePath.back() != '/') templatePath += '/';
}

}  // namespace quarvel
