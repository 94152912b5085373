/*
 * Builds a case-insensitively sorted list of the regular files directly inside the four picture
 * folders, marks every file that an article or logo names, and reports the unmarked files as
 * superfluous and the unmatched names as missing. checkPictureFolders drives a
 * PictureFolderChecker over the article table while ArticleWalkGuard holds the table, which is
 * restored even when the walk throws. The deletion functions then work on the lists from the
 * result.
 */
#include "pictures/picture_folder_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "catalogue/tdm.h"
#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"
#include "pictures/picture_slot.h"

namespace quarvel::pictures {

namespace {

// Gives sorting and lower_bound the same case-blind order, so files that differ only in case end
// up next to each other.
bool lessIgnoringCase(const std::string& a, const std::string& b) { return compareTextIgnoreCase(a, b) < 0; }

// Puts the article table back as the check found it, also when the walk throws.
class ArticleWalkGuard {
 public:
  // The bookmark and the group link state are taken before anything is switched off, so the
  // destructor can put back exactly what was there.
  explicit ArticleWalkGuard(Tdm& tdm) : tdm_(tdm), linkWasActive_(tdm.groupLinkActive()) {
    tdm_.Catalogue.checkBrowseMode();
    bookmark_ = tdm_.Catalogue.bookmark();
    tdm_.Catalogue.disableControls();
    tdm_.setGroupLinkActive(false);
  }
  // A destructor must not throw, so failures while restoring are swallowed; re-enabling the
  // controls stays outside the try so that it runs in any case.
  ~ArticleWalkGuard() {
    try {
      tdm_.setGroupLinkActive(linkWasActive_);
      if (bookmark_) tdm_.Catalogue.gotoBookmark(bookmark_);
    } catch (...) {
      // The check's result stands; the views are refreshed below in any case.
    }
    tdm_.Catalogue.enableControls();
  }
  ArticleWalkGuard(const ArticleWalkGuard&) = delete;
  ArticleWalkGuard& operator=(const ArticleWalkGuard&) = delete;

 private:
  Tdm& tdm_;
  bool linkWasActive_;
  // 0 means no bookmark was taken, and then the cursor is not moved back.
  Table::Bookmark bookmark_ = 0;
};

}  // namespace

std::string PictureFolderCheckResult::statusText() const {
  if (cancelled) return kFolderCheckCancelledText;
  std::string text;
  // Each part is added only when its list is empty, so the text is empty when both lists have
  // entries.
  if (superfluous.empty()) text = "\xFC" "berfl\xFCssige Bilddateien: keine";
  if (missing.empty()) {
    if (!text.empty()) text += ", ";
    text += " fehlenden Bilddateien: keine";
  }
  return text;
}

PictureFolderChecker::PictureFolderChecker(const AppFolders& folders) {
  for (const std::string* folder :
       {&folders.SmallImagesFolder, &folders.MediumImagesFolder, &folders.BigImagesFolder, &folders.ImagesFolder}) {
    std::error_code ec;
    // A missing or unreadable folder sets ec and simply adds no files; errors during the iteration
    // end that folder early.
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      const std::string path = *folder + it->path().filename().string();
      files_.push_back({path, pictureNameFromFileName(path), false});
    }
  }
  // Case-blind order first, then byte order for ties, so "A.jpg" and "a.jpg" are adjacent and in a
  // fixed order; reference relies on this.
  std::stable_sort(files_.begin(), files_.end(), [](const Entry& a, const Entry& b) {
    const int order = compareTextIgnoreCase(a.key, b.key);
    return order != 0 ? order < 0 : a.key < b.key;
  });
}

void PictureFolderChecker::reference(const std::string& folder, const std::string& name) {
  if (name.empty()) return;
  const std::string path = pictureFilePath(folder, name);
  // The key is built the same way as the file keys in the constructor, so a stored name compares
  // equal to its listed file.
  const std::string key = pictureNameFromFileName(folder) + name;
  // Every file that matches without regard to case counts as used: on a file system
  // that tells case apart, none of them is offered for deletion.
  auto it = std::lower_bound(files_.begin(), files_.end(), key,
                             [](const Entry& e, const std::string& k) { return lessIgnoringCase(e.key, k); });
  bool found = false;
  // lower_bound finds the first case-blind match, and the loop marks every variant after it, e.g.
  // both "Foto.jpg" and "foto.jpg".
  for (; it != files_.end() && sameText(it->key, key); ++it) {
    it->used = true;
    found = true;
  }
  if (found) return;
  // Linear search: a name used by many articles is reported as missing only once, whatever its
  // case.
  for (const std::string& known : missingKeys_)
    if (sameText(known, key)) return;
  missing_.push_back(path);
  missingKeys_.push_back(key);
}

PictureFolderCheckResult PictureFolderChecker::finish(bool cancelled) {
  PictureFolderCheckResult result;
  result.cancelled = cancelled;
  result.missing = missing_;
  // After a cancellation, articles that were not visited would leave their files unmarked, so no
  // superfluous list is given; the missing names found so far are kept.
  if (!cancelled)
    for (const Entry& e : files_)
      if (!e.used) result.superfluous.push_back(e.path);
  return result;
}

PictureFolderCheckResult checkPictureFolders(Tdm& tdm, const AppFolders& folders, const std::string& logo1,
                                             const std::string& logo2, const std::function<bool()>& cancelRequested) {
  // An empty cancelRequested means the check is never cancelled.
  auto cancelled = [&] { return cancelRequested && cancelRequested(); };
  PictureFolderChecker checker(folders);
  bool stopped = false;
  {
    // The guard's scope ends before the logos are referenced, so the table is restored as soon as
    // the walk is over.
    ArticleWalkGuard guard(tdm);
    Table& articles = tdm.Catalogue;
    const int small = articles.fieldIndex("SmallImageFile");
    const int medium = articles.fieldIndex("MediumImageFile");
    const int big = articles.fieldIndex("BigImageFile");
    for (articles.first(); !articles.atEnd(); articles.next()) {
      checker.reference(folders.SmallImagesFolder, articles.field(small).asString());
      checker.reference(folders.MediumImagesFolder, articles.field(medium).asString());
      checker.reference(folders.BigImagesFolder, articles.field(big).asString());
      pumpEvents();
      if (cancelled()) {
        stopped = true;
        break;
      }
    }
  }
  // The first logo is always referenced, even after a cancellation; there is one more cancel check
  // before the second.
  checker.reference(folders.ImagesFolder, logo1);
  if (!stopped && cancelled()) stopped = true;
  if (!stopped) checker.reference(folders.ImagesFolder, logo2);
  return checker.finish(stopped);
}

int deleteListedPictureFiles(std::vector<std::string>& list, const std::vector<std::size_t>& selected) {
  // The set removes duplicate indices; an index beyond the list never matches, because the loop
  // covers only the list.
  const std::set<std::size_t> chosen(selected.begin(), selected.end());
  int deleted = 0;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (chosen.count(i)) {
      // Only a successful remove is counted, but whether an entry leaves the list depends on
      // whether the path still exists afterwards.
      if (std::remove(list[i].c_str()) == 0) ++deleted;
      std::error_code ec;
      if (!std::filesystem::exists(std::filesystem::symlink_status(list[i], ec))) continue;
    }
    kept.push_back(list[i]);
  }
  list = std::move(kept);
  return deleted;
}

int deleteMarkedPictureFiles(std::vector<std::string>& list, const std::vector<std::size_t>& selected) {
  // On No, the list stays untouched and 0 is returned.
  if (!askYesNo(kDeleteMarkedQuestion)) return 0;
  return deleteListedPictureFiles(list, selected);
}

}  // namespace quarvel::pictures
