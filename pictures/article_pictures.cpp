/*
 * Helpers for an article's picture files and for the three picture-name fields of the current
 * record of a catalogue Table. Name fields are read, and written through the table's edit/post
 * cycle. File deletion is limited to bare names, which pictureFilePath joins with their folder.
 * removeArticlePictures ties these together: it asks the user, deletes the files on Yes, and then
 * clears the fields.
 */
#include "pictures/article_pictures.h"

#include <cstdio>

#include "catalogue/table_store.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "pictures/picture_slot.h"

namespace quarvel::pictures {

namespace {

// Rejects empty names, "." and "..", and any name containing a slash or backslash: "b.jpg" passes,
// while "x/b.jpg" and "..\b.jpg" do not.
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
  // Pairs each folder with the name field that belongs to it, so one loop handles all three sizes.
  const std::pair<const std::string*, const std::string*> files[] = {{&folders.SmallImagesFolder, &names.small},
                                                                     {&folders.MediumImagesFolder, &names.medium},
                                                                     {&folders.BigImagesFolder, &names.big}};
  for (const auto& [folder, name] : files) {
    if (!isBareFileName(*name)) continue;
    const std::string path = pictureFilePath(*folder, *name);
    // Only files that existed and were removed are counted; a failed removal is neither counted
    // nor reported.
    if (fileExists(path) && std::remove(path.c_str()) == 0) ++deleted;
  }
  return deleted;
}

std::string panelPicturePath(const AppFolders& folders, const std::string& mediumImageFile) {
  if (mediumImageFile.empty()) return {};
  // A backslash anywhere or a leading slash marks the name as a complete path, which is joined
  // with an empty folder.
  if (mediumImageFile.find('\\') != std::string::npos || mediumImageFile.front() == '/')
    return pictureFilePath("", mediumImageFile);
  return pictureFilePath(folders.MediumImagesFolder, mediumImageFile);
}

bool hasCurrentArticle(Table& catalogue) {
  return catalogue.isOpen() && !catalogue.isEmpty();
}

ArticlePictureNames currentPictureNames(Table& catalogue) {
  return {catalogue["SmallImageFile"].asString(), catalogue["MediumImageFile"].asString(),
          catalogue["BigImageFile"].asString()};
}

void storeArticlePictureNames(Table& catalogue, const std::string& medium, const std::string& big) {
  // Without a current article nothing is edited or posted.
  if (!hasCurrentArticle(catalogue)) return;
  catalogue.edit();
  catalogue["MediumImageFile"].setString(medium);
  catalogue["BigImageFile"].setString(big);
  catalogue.post();
}

bool removeArticlePictures(Table& catalogue, const AppFolders& folders) {
  if (!hasCurrentArticle(catalogue)) return false;
  const Answer answer = messages().ask(kRemovePicturesQuestion, {Answer::Yes, Answer::No, Answer::Cancel});
  if (answer == Answer::Cancel) return false;
  if (answer == Answer::Yes) deleteArticlePictureFiles(folders, currentPictureNames(catalogue));
  catalogue.edit();
  catalogue["SmallImageFile"].setString("");
  catalogue["BigImageFile"].setString("");
  catalogue["MediumImageFile"].setString("");
  catalogue.post();
  return true;
}

}  // namespace quarvel::pictures
