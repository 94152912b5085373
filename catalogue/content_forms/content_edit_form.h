// The content editor "Content editieren": name and text of one content of the pool, with
// import and export of the text and "Bild hinzufügen..." in the text's popup menu.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/content_pool.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class Tdm;

class TContentEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TContentEditForm(Tdm& tdm, QWidget* parent = nullptr);

  // Shows the editor modally on the pool's current content, or on a new one; true when
  // it was closed with "Ok" (and the content posted).
  bool edit(ContentTarget target);
  // The same with an editor made for this one call.
  static bool exec(Tdm& tdm, ContentTarget target, QWidget* parent);

  // How "Bild hinzufügen..." picks a picture: returns the name of a picture in
  // ImagesFolder (Windows-1252) or nullopt. The main window sets the picture browser;
  // without one, a file dialog on ImagesFolder (chooseContentPicture).
  using PictureChooser = std::function<std::optional<std::string>(QWidget* parent)>;
  static void setPictureChooser(PictureChooser chooser);

  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* memo() const { return memo_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* importButton() const { return importButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  bool isModified() const { return modified_; }

 public slots:
  void accept() override;  // "Ok"
  void importText();       // "&Importieren..."
  void exportText();       // "&Exportieren..."
  void addPicture();       // "Bild hinzufügen..."

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showMemoMenu(const QPoint& position);

  Tdm& tdm_;
  ContentTarget target_ = ContentTarget::Current;
  bool modified_ = false;
  bool loading_ = false;
  QLineEdit* name_;
  QPlainTextEdit* memo_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* importButton_;
  QPushButton* exportButton_;
};

}  // namespace quarvel
