// Picture folder check ("Bildverzeichnisse überprüfen und aufräumen..."): compares the
// files directly in the four picture folders with the picture names of all articles
// and the two shop logos, and lists superfluous and missing files. Paths compare
// without regard to case. Paths in the lists are file-system paths.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/app_folders.h"

namespace quarvel {
class Tdm;
}

namespace quarvel::pictures {

inline constexpr char kFolderCheckRunningText[] = "Bildverzeichnisse werden \xFC" "berpr\xFC" "ft....";
inline constexpr char kFolderCheckCancelledText[] = "Vorgang abgebrochen!";
inline constexpr char kDeleteMarkedQuestion[] = "Wollen Sie wirklich alle markierten Dateien l\xF6schen?";

struct PictureFolderCheckResult {
  std::vector<std::string> superfluous;  // in the file list's order
  std::vector<std::string> missing;      // each path once, in the order found
  bool cancelled = false;

  // "überflüssige Bilddateien: keine", ", ", " fehlenden Bilddateien: keine" as far as
  // the lists are empty; "Vorgang abgebrochen!" after a cancellation.
  std::string statusText() const;
};

// The check without the tables: the file list of the four folders, references marked
// one by one, then the result.
class PictureFolderChecker {
 public:
  // Lists SmallImagesFolder, MediumImagesFolder, BigImagesFolder and ImagesFolder
  // (missing folders give no files) and sorts the list.
  explicit PictureFolderChecker(const AppFolders& folders);

  // A picture name relative to `folder`; empty names are passed over.
  void reference(const std::string& folder, const std::string& name);
  // Unless cancelled, the unmarked files become the superfluous list.
  PictureFolderCheckResult finish(bool cancelled);

  std::size_t fileCount() const { return files_.size(); }

 private:
  struct Entry {
    std::string path;
    std::string key;  // the path as Windows-1252 text, for comparing
    bool used = false;
  };
  std::vector<Entry> files_;
  std::vector<std::string> missing_;
  std::vector<std::string> missingKeys_;
};

// The whole check on the article table: walks every article of every group (the group
// link and the article views are suspended meanwhile and restored afterwards), then the
// logos (edLogo2 only when not cancelled). `cancelRequested` is asked after each article
// and events are pumped between articles.
PictureFolderCheckResult checkPictureFolders(Tdm& tdm, const AppFolders& folders, const std::string& logo1,
                                             const std::string& logo2,
                                             const std::function<bool()>& cancelRequested = {});

// "Markierte löschen" after its question was answered with Yes: deletes the selected
// entries' files. Entries whose file is gone afterwards leave the list; a file that
// cannot be deleted stays on disk and in the list. Returns how many were deleted.
int deleteListedPictureFiles(std::vector<std::string>& list, const std::vector<std::size_t>& selected);

// The same with its question through messages(); nothing happens on No.
int deleteMarkedPictureFiles(std::vector<std::string>& list, const std::vector<std::size_t>& selected);

}  // namespace quarvel::pictures
