// The choice of the style template: the entries of the templates folder, the mode the
// window opens in, the preview files and what "Ok" makes of TemplatePath. The window
// (style_template_choice_form) only shows and reads these.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

enum class TemplateChoiceMode { List, Directory };

struct TemplateEntries {
  std::vector<std::string> names;  // sorted without regard to case
  int error = 0;                   // the enumeration's error number; 0 when it started
};

// Subfolders of the templates folder, without "." , ".." and a folder named javascript
// in any case.
TemplateEntries listStyleTemplates(const std::string& templatesFolder);

// The last folder name of a template path: the text between its last two separators
// ("" when there are fewer than two).
std::string lastFolderName(const std::string& templatePath);

// The mode the window opens in: Directory when the path's parent folder differs from the
// templates folder (compared in lower case), List when it is the templates folder, and
// nullopt (keep the previous mode) when nothing was chosen yet: the path without its
// final separator holds no separator.
std::optional<TemplateChoiceMode> openingMode(const std::string& templatePath, const std::string& templatesFolder);

// The folder previewed: the typed folder in directory mode, the templates folder + the
// selected entry in list mode; nullopt when nothing is selected.
std::optional<std::string> previewFolder(TemplateChoiceMode mode, const std::string& typedFolder,
                                         const std::string& templatesFolder, const std::string* selectedEntry);

struct TemplatePreview {
  std::optional<std::string> text;         // "preview.txt"; nullopt when it cannot be read
  std::optional<std::string> picturePath;  // "preview.jpg" when it exists
};
TemplatePreview readPreview(const std::string& folder);

// TemplatePath after "Ok": the typed folder in directory mode; in list mode "" when
// nothing is selected, else templates folder + entry + separator.
std::string templatePathAfterOk(TemplateChoiceMode mode, const std::string& typedFolder,
                                const std::string& templatesFolder, const std::string* selectedEntry);

// After the window closes by any button: a path separator is appended unless the path
// ends with one (so "" becomes "/", which names no template).
void appendFinalSeparator(std::string& templatePath);

}  // namespace quarvel
