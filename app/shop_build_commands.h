// The main window's commands around the shop build: "&Stilvorlage auswählen...",
// "&Onlineshop erzeugen und anzeigen..." with its tool button, "Individuelle Stilvorlage
// pro Warengruppe..." and "Zusammenfassung anzeigen...". Owns the windows they use,
// created once and reused.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QWidget;

namespace quarvel {

class Tdm;
class TStatForm;
class TStatusForm;
class TStyleTemplateForm;
struct ShopBuildResult;

class ShopBuildCommands : public QObject {
  Q_OBJECT

 public:
  // `window` is the main window: it is disabled while a build runs.
  ShopBuildCommands(Tdm& tdm, QWidget* window);
  ~ShopBuildCommands() override;

  TStatusForm* statusForm() const { return statusForm_; }
  // The progress window as the main window sees it.
  QWidget* progressWindow() const;
  TStatForm* statForm() const { return statForm_; }
  TStyleTemplateForm* templateForm() const { return templateForm_; }
  bool isBuilding() const { return building_; }

  // Opens a file with the desktop's default program; tests replace it.
  std::function<void(const std::string& path)> openInBrowser;
  // After every build started here, however it ended.
  std::function<void(const ShopBuildResult&)> afterBuild;

 public slots:
  void chooseTemplate();  // "&Stilvorlage auswählen..."
  void buildShop();       // "&Onlineshop erzeugen und anzeigen..."
  void groupTemplates();  // "Individuelle Stilvorlage pro Warengruppe..."
  void showSummary();     // "Zusammenfassung anzeigen..."

 private:

  Tdm& tdm_;
  QWidget* window_;
  TStatusForm* statusForm_;
  TStatForm* statForm_;
  TStyleTemplateForm* templateForm_;
  bool building_ = false;
};

}  // namespace quarvel
