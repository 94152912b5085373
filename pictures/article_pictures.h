// The article's picture files outside the browser: the folders the attach command
// prepares, the files the remove command deletes, the file the article panels draw.
#pragma once

#include <string>

#include "core/app_folders.h"

namespace quarvel {
class Table;
}

namespace quarvel::pictures {

inline constexpr char kRemovePicturesQuestion[] =
    "Sollen auch die Bilddateien aus dem Images-Verzeichnis gel\xF6scht werden?";

// The article fields SmallImageFile, MediumImageFile, BigImageFile (Windows-1252).
struct ArticlePictureNames {
  std::string small;
  std::string medium;
  std::string big;
};

// Attach command, step 1: creates MediumImagesFolder and BigImagesFolder; a failure is
// ignored (the later write reports it).
void prepareArticlePictureFolders(const AppFolders& folders);

// Remove command with "Ja": deletes each named file that exists in its folder. Only
// bare file names are deleted: a name with a folder part (from an import, say) could
// point anywhere, and such files are left alone. Returns how many files were deleted.
int deleteArticlePictureFiles(const AppFolders& folders, const ArticlePictureNames& names);

// The file an article panel draws for MediumImageFile: empty for an empty name; a name
// holding a backslash, or starting with "/", is a complete path of its own; any other
// name lies in MediumImagesFolder.
std::string panelPicturePath(const AppFolders& folders, const std::string& mediumImageFile);

// True when the article table stands on an article the picture commands can act on (a
// new article being inserted counts; an empty view does not).
bool hasCurrentArticle(Table& catalogue);
// The current article's three picture names.
ArticlePictureNames currentPictureNames(Table& catalogue);

// Attach command, step 4: the current article gets the browser's names and is posted.
// A name that did not change is written back as it was, so the article stays as it is.
void storeArticlePictureNames(Table& catalogue, const std::string& medium, const std::string& big);

// The remove command on the current article: asks kRemovePicturesQuestion with Yes, No
// and Cancel; on Yes deletes the files (deleteArticlePictureFiles), on Yes or No empties
// the three names and posts. Returns false when cancelled or when there is no article.
bool removeArticlePictures(Table& catalogue, const AppFolders& folders);

// Grey of the hatch and outline drawn when there is no picture (red, green, blue).
inline constexpr int kNoPictureGrey = 128;

}  // namespace quarvel::pictures
