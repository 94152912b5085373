/*
 * Implements the "Link anlegen" dialog, which edits one link as either a local file path or an
 * Internet address, chosen by two radio buttons. editLink fills both fields from linkWindowStart,
 * runs the dialog modally and returns the link built in accept, or nullopt on cancel.
 * editArticleLink wraps this around the current catalogue article's field. The radio buttons drive
 * kindChanged, which enables only the chosen field and, for a local file, the browse button.
 */
#include "templates/link_form.h"

#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Local paths are file-system bytes, link texts Windows-1252.
std::string toPath(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// An enabled field gets the style's standard palette back, which undoes the grey of an earlier
// switch.
void setFieldEnabled(QLineEdit* field, bool enabled) {
  field->setEnabled(enabled);
  // The field of the kind not chosen is silver grey.
  QPalette palette = field->style()->standardPalette();
  if (!enabled)
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, QPalette::Base, QColor(192, 192, 192));
  field->setPalette(palette);
}

}  // namespace

TLinkForm::TLinkForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TLinkForm");
  setWindowTitle(QStringLiteral("Link anlegen"));
  auto* layout = new QVBoxLayout(this);

  rbLocal_ = new QRadioButton(QStringLiteral("Link auf eine lokale Datei "), this);
  rbLocal_->setObjectName("rbLocalFile");
  auto* localText = new QLabel(QStringLiteral("Link auf lokale Seite (z.B. C:\\abcd.htm). Die Datei wird falls "
                                              "erforderlich in das Onlineshop-Verzeichnis kopiert."),
                               this);
  localText->setWordWrap(true);
  edLocal_ = new QLineEdit(this);
  edLocal_->setObjectName("edLocalFile");
  edLocal_->setMaxLength(254);
  edLocal_->setMinimumWidth(380);
  btnBrowse_ = new QPushButton(QStringLiteral("&Durchsuchen..."), this);
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setAutoDefault(false);
  layout->addWidget(rbLocal_);
  layout->addWidget(localText);
  auto* localRow = new QHBoxLayout;
  localRow->addWidget(edLocal_, 1);
  localRow->addWidget(btnBrowse_);
  layout->addLayout(localRow);
  layout->addSpacing(12);

  rbInternet_ = new QRadioButton(QStringLiteral("Link auf eine Adresse im Internet"), this);
  rbInternet_->setObjectName("rbInternet");
  auto* internetText =
      new QLabel(QStringLiteral("Geben Sie hier die vollständige Internetadresse ein, z.B. "
                                "http://www.beispiel.de/datenblatt.htm"),
                 this);
  internetText->setWordWrap(true);
  edAddress_ = new QLineEdit(this);
  edAddress_->setObjectName("edAddress");
  edAddress_->setMaxLength(254);
  layout->addWidget(rbInternet_);
  layout->addWidget(internetText);
  layout->addWidget(edAddress_);
  layout->addSpacing(12);

  auto* buttons = new QHBoxLayout;
  btnPreview_ = new QPushButton(QStringLiteral("&Vorschau im Browser..."), this);
  btnPreview_->setObjectName("btnPreview");
  btnPreview_->setAutoDefault(false);
  btnOk_ = new QPushButton(QStringLiteral("OK"), this);
  btnOk_->setObjectName("btnOK");
  btnOk_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel->setObjectName("btnCancel");
  cancel->setAutoDefault(false);
  buttons->addWidget(btnPreview_);
  buttons->addStretch(1);
  buttons->addWidget(btnOk_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // A switch fires both signals, one unchecking and one checking. kindChanged reads the current
  // state each time, so both calls end the same way.
  connect(rbLocal_, &QRadioButton::toggled, this, &TLinkForm::kindChanged);
  connect(rbInternet_, &QRadioButton::toggled, this, &TLinkForm::kindChanged);
  connect(btnBrowse_, &QPushButton::clicked, this, &TLinkForm::browse);
  connect(btnPreview_, &QPushButton::clicked, this, &TLinkForm::preview);
  connect(btnOk_, &QPushButton::clicked, this, &TLinkForm::accept);
  connect(cancel, &QPushButton::clicked, this, &TLinkForm::reject);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog
  // editLink sets the kind again from the link it is given.
  setKind(LinkKind::InternetAddress);
}

LinkKind TLinkForm::kind() const { return rbLocal_->isChecked() ? LinkKind::LocalFile : LinkKind::InternetAddress; }

void TLinkForm::setKind(LinkKind kind) {
  (kind == LinkKind::LocalFile ? rbLocal_ : rbInternet_)->setChecked(true);
  // Called directly because setChecked on a button that is already checked emits no toggled.
  kindChanged();
}

void TLinkForm::kindChanged() {
  const bool local = kind() == LinkKind::LocalFile;
  setFieldEnabled(edLocal_, local);
  setFieldEnabled(edAddress_, !local);
  btnBrowse_->setEnabled(local);
  (local ? edLocal_ : edAddress_)->setFocus();
}

std::optional<std::string> TLinkForm::editLink(const std::string& link) {
  const LinkWindowStart start = linkWindowStart(link);
  edLocal_->setText(toQString(start.localText));
  edAddress_->setText(toQString(start.addressText));
  setKind(start.kind);
  // Cleared so nothing is left over from an earlier run.
  link_.clear();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return link_;
}

bool TLinkForm::editArticleLink(Tdm& tdm, LinkField field, QWidget* parent) {
  // Without a current article no dialog opens and the result is false.
  if (!tdm.Catalogue.isOpen() || tdm.Catalogue.isEmpty()) return false;
  TLinkForm form(parent);
  const auto link = form.editLink(articleLink(tdm.Catalogue, field));
  // Cancel gives nullopt, so nothing is stored and the result is false.
  return link && storeArticleLink(tdm.Catalogue, field, *link);
}

// Reached through OK, which is also the default for Enter. The local kind copies the file now; the
// address kind writes the prefixed address back into its field.
void TLinkForm::accept() {
  if (kind() == LinkKind::LocalFile) {
    link_ = takeLocalFileLink(toPath(edLocal_->text()), appFolders());
  } else {
    link_ = internetLink(fromQString(edAddress_->text()));
    edAddress_->setText(toQString(link_));
  }
  QDialog::accept();
}

void TLinkForm::browse() {
  // The chosen path replaces the field; cancelling the file dialog leaves it unchanged.
  if (const auto path = chooseLinkFile(toPath(edLocal_->text()))) edLocal_->setText(fromPath(*path));
}

void TLinkForm::preview() {
  const bool local = kind() == LinkKind::LocalFile;
  const QString text = (local ? edLocal_ : edAddress_)->text();
  // Nothing opens when isFilled rejects the text.
  if (!isFilled(fromQString(text))) return;
  QDesktopServices::openUrl(local ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text));
}

}  // namespace quarvel
