/*
 * Builds the program's folder layout from the executable's path and keeps one process-wide copy of
 * it. fromExecutable puts every folder at a fixed relative name below ProgramFolder or ShopFolder,
 * and derives the settings file from the executable's own name. appFolders returns a
 * function-local static that starts empty, so setAppFolders has to run before any path is read.
 */
#include "core/app_folders.h"

#include "core/file_util.h"

namespace quarvel {

AppFolders AppFolders::fromExecutable(const std::string& executablePath) {
  AppFolders f;
  // folderOf gives "" for a path with no '/', so a bare name such as "quarvel" makes "/" the
  // program folder.
  f.ProgramFolder = withTrailingSeparator(folderOf(executablePath));
  f.AttributesFolder = f.ProgramFolder + "attributes/";
  f.DataFolder = f.ProgramFolder + "data/";
  f.ShopFolder = f.ProgramFolder + "onlineshop/";
  f.TemplatesFolder = f.ProgramFolder + "templates/";
  f.TemplatePath.clear();
  f.JavascriptFolder = f.ProgramFolder + "javascript/";
  f.XmlFolder = f.ShopFolder + "xml/";
  f.ImagesFolder = f.ShopFolder + "images/";
  f.MediumImagesFolder = f.ImagesFolder + "medium/";
  f.SmallImagesFolder = f.ImagesFolder + "small/";
  f.BigImagesFolder = f.ImagesFolder + "big/";
  f.FilesFolder = f.ShopFolder + "files/";
  // Extension replaced by ".ini"; an executable without one simply gets it.
  const std::string name = fileNameOf(executablePath);
  const size_t dot = name.find_last_of('.');
  // Only the last dot counts, and a leading dot is not an extension: "/opt/q/quarvel.bin" gives
  // "/opt/q/quarvel.ini", "a.b.c" gives "a.b.ini" and ".quarvel" gives ".quarvel.ini".
  const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  f.SettingsFile = f.ProgramFolder + base + ".ini";
  return f;
}

AppFolders& appFolders() {
  static AppFolders folders;
  return folders;
}

void setAppFolders(const AppFolders& folders) { appFolders() = folders; }

}  // namespace quarvel
