// The folders of the program, all derived from the location of its executable.
// Computed once at start-up; only TemplatePath changes afterwards.
#pragma once

#include <string>

namespace quarvel {

struct AppFolders {
  std::string ProgramFolder;
  std::string AttributesFolder;
  std::string DataFolder;
  std::string ShopFolder;
  std::string TemplatesFolder;
  std::string TemplatePath;
  std::string JavascriptFolder;
  std::string XmlFolder;
  std::string ImagesFolder;
  std::string MediumImagesFolder;
  std::string SmallImagesFolder;
  std::string BigImagesFolder;
  std::string FilesFolder;
  std::string ImagesUrl = "images/";
  std::string MediumImagesUrl = "images/medium/";
  std::string SmallImagesUrl = "images/small/";
  std::string BigImagesUrl = "images/big/";
  std::string FilesUrl = "files/";
  std::string SettingsFile;

  // From the executable's full path; every folder ends with the separator.
  static AppFolders fromExecutable(const std::string& executablePath);
};

// The folders of this run (set once by the program or the command-line tool).
AppFolders& appFolders();
void setAppFolders(const AppFolders& folders);

}  // namespace quarvel
