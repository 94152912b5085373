#include "pictures/article_pictures.h"

#include <cstdio>

#include "core/file_util.h"
#include "pictures/picture_slot.h"

namespace quarvel::pictures {

namespace {

bool isBareFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

void prepareArticlePictureFolders(const AppFolders& folders) {
  makeFolders(folders.MediumImagesFolder);
  makeFolders(folders.BigImagesFolder);
}

int deleteArticlePictureFiles(const AppFolders& folders, const ArticlePictureNames& names) {
  int deleted = 0;
  const std::pair<const std::string*, const std::string*> files[] = {{&folders.SmallImagesFolder, &names.small},
                                                                     {&folders.MediumImagesFolder, &names.medium},
                                                                     {&folders.BigImagesFolder, &names.big}};
  for (const auto& [folder, name] : files) {
    if (!isBareFileName(*name)) continue;
    const std::string path = pictureFilePath(*folder, *name);
    if (fileExists(path) && std::remove(path.c_str()) == 0) ++deleted;
  }
  return deleted;
}

std::string panelPicturePath(const AppFolders& folders, const std::string& mediumImageFile) {
  if (mediumImageFile.empty()) return {};
  if (mediumImageFile.find('\\') != std::string::npos || mediumImageFile.front() == '/')
    return pictureFilePath("", mediumImageFile);
  return pictureFilePath(folders.MediumImagesFolder, mediumImageFile);
}

}  // namespace quarvel::pictures
