// The main window's picture commands: "&Bild einfügen..." (the article picture browser
// on the current article), "Bild &entfernen...", "Bildverzeichnisse überprüfen und
// aufräumen..." and the logo choice of the settings window. The windows are created once
// and reused.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QWidget;

namespace quarvel {
class Tdm;
}

namespace quarvel::pictures {

class TImageBrowser1;
class TImageBrowser2;
class TPictureFolderCheckForm;

class PictureCommands : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // "Einstellungen..." of the browsers: the settings window on its page "Bild Import".
    std::function<void()> openSettings;
    std::function<bool()> settingsOnScreen;
    // edLogo1 and edLogo2 as the settings hold them.
    std::function<std::pair<std::string, std::string>()> logos;
  };

  PictureCommands(Tdm& tdm, QWidget* window, Hooks hooks);

  TImageBrowser2* articleBrowser() const { return articleBrowser_; }
  TImageBrowser1* logoBrowser() const { return logoBrowser_; }
  TPictureFolderCheckForm* folderCheck() const { return folderCheck_; }

  // The settings window's "..." of a logo: the browser on `folder` with `file`; the
  // chosen name on "Ok".
  std::optional<std::string> chooseLogo(const std::string& folder, const std::string& file);

 public slots:
  void insertPicture();       // "&Bild einfügen..."
  void removePicture();       // "Bild &entfernen..."
  void checkPictureFolders();  // "Bildverzeichnisse überprüfen und aufräumen..."

 private:
  Tdm& tdm_;
  Hooks hooks_;
  TImageBrowser2* articleBrowser_;
  TImageBrowser1* logoBrowser_;
  TPictureFolderCheckForm* folderCheck_;
};

}  // namespace quarvel::pictures
