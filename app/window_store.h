// A window store keeps one window's placement and stored control properties in the
// settings file, in the section named after the window's class.
//
// Automatic moments (unless switched off): restore each time the window is shown, save
// when it is closed with the close accepted (a dialog: when it finishes). A window that
// is merely destroyed is not saved by itself. At program end,
// saveUnsavedStores() saves every store whose window was not saved since it was last
// shown, with "Visible" = "True". A store without a settings file name does nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "app/window_placement.h"
#include "core/ini_file.h"

class QWidget;

namespace quarvel {

class WindowStore : public QObject {
  Q_OBJECT

 public:
  enum class Keeps { Position, State, Both };

  WindowStore(QWidget* window, std::string section, Keeps keeps);
  ~WindowStore() override;

  const std::string& section() const { return section_; }
  void setIniFileName(const std::string& path) { iniFileName_ = path; }
  const std::string& iniFileName() const { return iniFileName_; }

  // Off: restored and saved only by explicit calls.
  void setAutomatic(bool on) { automatic_ = on; }
  // A window the design centres: centred when no stored position applies.
  void setDesignCentred(bool on) { designCentred_ = on; }
  // The main window: a stored minimized state minimizes the whole application.
  void setMainWindow(bool on) { mainWindow_ = on; }

  // Stored properties, restored and saved in the order they were added.
  using SaveFunction = std::function<void(IniFile&, const std::string& section)>;
  using RestoreFunction = std::function<void(const IniFile&, const std::string& section)>;
  void addStoredProperty(SaveFunction save, RestoreFunction restore);
  // A whole number property "control_property".
  void addIntegerProperty(const std::string& control, const std::string& property, std::function<int()> get,
                          std::function<void(int)> set);

  // Run after the stored properties (the window's own hooks).
  RestoreFunction onRestore;
  SaveFunction onSave;

  // Errors (an unwritable file) are shown in the standard error box; the window goes on.
  void restore();
  void save(bool closingDown = false);
  bool isSaved() const { return saved_; }

  // At program end: saves the stores not saved since their window was last shown.
  static void saveUnsavedStores();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyPlacement(const RestoredPlacement& placement);

  QWidget* window_;
  std::string section_;
  Keeps keeps_;
  std::string iniFileName_;
  bool automatic_ = true;
  bool designCentred_ = false;
  bool mainWindow_ = false;
  bool saved_ = false;
  bool closing_ = false;  // a close event came; the hide that follows is the close
  // The last rectangle seen in the normal state (Qt does not keep one for a window
  // maximized before it was first shown).
  QRect normalRect_;
  struct Property {
    SaveFunction save;
    RestoreFunction restore;
  };
  std::vector<Property> properties_;
};

}  // namespace quarvel
