// The window "Link anlegen": edits one link of an article, to a local document (copied
// into the shop's files folder) or to an Internet address.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "templates/link_editing.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarvel {

class Tdm;

class TLinkForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLinkForm(QWidget* parent = nullptr);

  // Shows the window modally on `link`; the new link when it was closed with "OK".
  std::optional<std::string> editLink(const std::string& link);
  // The main window's commands: "Link des Artikel&namens bearbeiten..." (ItemLink),
  // "Link des &Bildes bearbeiten..." and "Link zum Bild einfügen..." (MediumImageLink)
  // on the current article. True when a link was stored.
  static bool editArticleLink(Tdm& tdm, LinkField field, QWidget* parent);

  LinkKind kind() const;
  std::string link() const { return link_; }
  QRadioButton* localKind() const { return rbLocal_; }
  QRadioButton* internetKind() const { return rbInternet_; }
  QLineEdit* localField() const { return edLocal_; }
  QLineEdit* addressField() const { return edAddress_; }
  QPushButton* browseButton() const { return btnBrowse_; }
  QPushButton* previewButton() const { return btnPreview_; }
  QPushButton* okButton() const { return btnOk_; }

 public slots:
  void accept() override;  // "OK"
  void browse();           // "&Durchsuchen..."
  void preview();          // "&Vorschau im Browser..."

 private:
  void setKind(LinkKind kind);
  void kindChanged();

  std::string link_;
  QRadioButton* rbLocal_;
  QRadioButton* rbInternet_;
  QLineEdit* edLocal_;
  QLineEdit* edAddress_;
  QPushButton* btnBrowse_;
  QPushButton* btnPreview_;
  QPushButton* btnOk_;
};

}  // namespace quarvel
