/*
 * Creates the picture windows once, with the main window as their parent, and routes the menu
 * commands to them. insertPicture needs a current article. It then prepares the picture folders
 * and opens the article browser on the medium and big folders with the current names. The chosen
 * names are stored back only when the browser returns true. removePicture hands the catalogue and
 * folders to removeArticlePictures. An exception on either path becomes an error message instead
 * of leaving the slot. chooseLogo creates the folder before browsing and gives nullopt when the
 * browser returns false.
 */
#include "pictures/forms/picture_commands.h"

#include <QWidget>
#include <exception>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "pictures/article_pictures.h"
#include "pictures/forms/image_browser_form.h"
#include "pictures/forms/picture_folder_check_form.h"

namespace quarvel::pictures {

// The commands object, both browsers and the folder check form are all given window as parent; the
// two browsers share the settings hooks, the check form gets the logos hook.
PictureCommands::PictureCommands(Tdm& tdm, QWidget* window, Hooks hooks)
    : QObject(window), tdm_(tdm), hooks_(std::move(hooks)) {
  articleBrowser_ = new TImageBrowser2(window);
  articleBrowser_->setSettingsWindow(hooks_.openSettings, hooks_.settingsOnScreen);
  logoBrowser_ = new TImageBrowser1(window);
  logoBrowser_->setSettingsWindow(hooks_.openSettings, hooks_.settingsOnScreen);
  folderCheck_ = new TPictureFolderCheckForm(tdm_, hooks_.logos, window);
}

void PictureCommands::insertPicture() {
  Table& articles = tdm_.Catalogue;
  try {
    if (!hasCurrentArticle(articles)) return;
    const AppFolders& folders = appFolders();
    prepareArticlePictureFolders(folders);
    const ArticlePictureNames names = currentPictureNames(articles);
    // A false return ends the command here, so the stored picture names stay as they were.
    if (!articleBrowser_->browse(folders.MediumImagesFolder, folders.BigImagesFolder, names.medium, names.big)) return;
    storeArticlePictureNames(articles, articleBrowser_->mediumName(), articleBrowser_->bigName());
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void PictureCommands::removePicture() {
  try {
    removeArticlePictures(tdm_.Catalogue, appFolders());
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void PictureCommands::checkPictureFolders() { folderCheck_->execCheck(); }

// makeFolders runs first, so the browser always opens on a folder that exists.
std::optional<std::string> PictureCommands::chooseLogo(const std::string& folder, const std::string& file) {
  makeFolders(folder);
  if (!logoBrowser_->browse(folder, file)) return std::nullopt;
  return logoBrowser_->name();
}

}  // namespace quarvel::pictures
