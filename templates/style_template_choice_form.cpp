/*
 * Builds and runs the modal window for choosing a style template: either a list of the templates
 * folder's subfolders or a freely typed or browsed folder. fill() loads the list, preselects the
 * entry matching the current TemplatePath and decides the opening mode. setMode() switches the
 * widgets and refreshes the preview. refreshPreview() reads preview.txt and preview.jpg through
 * the pure helpers in style_template_choice. choose() ties these together: it sets the templates
 * folder, fills, runs exec(), then writes the result back into the caller's TemplatePath. mode_
 * survives between uses because chooseStyleTemplate reuses one window per parent.
 */
#include "templates/style_template_choice_form.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Folder and file names are bytes of the file system, not Windows-1252 text.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
// The inverse of fromPath. List entries and typed folders go back through the file system encoding
// before they are compared or used as paths.
std::string toPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace

TStyleTemplateForm::TStyleTemplateForm(QWidget* parent) : QDialog(parent) {
  // chooseStyleTemplate looks up an existing window by this object name, so changing it would
  // create a new window on every use.
  setObjectName("TStyleTemplateForm");
  setWindowTitle(QStringLiteral("- Vorlagen für den Shop wählen"));

  auto* intro = new QLabel(QStringLiteral("Wählen Sie  hier ein Vorlage aus, mit der Ihr Onlineshop gestaltet werden soll."),
                           this);
  intro->setWordWrap(true);
  rbList_ = new QRadioButton(QStringLiteral("Quarvel Stilvorlagen"), this);
  rbList_->setObjectName("rbList");
  lbTemplates_ = new QListWidget(this);
  lbTemplates_->setObjectName("lbTemplates");
  rbDirectory_ = new QRadioButton(QStringLiteral("Aus Verzeichnis:"), this);
  rbDirectory_->setObjectName("rbDirectory");
  edDirectory_ = new QLineEdit(this);
  edDirectory_->setObjectName("edDirectory");
  btnBrowse_ = new QPushButton(QStringLiteral("..."), this);
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setFixedWidth(32);
  // Neither "..." nor "Abbrechen" takes the default role, so Enter inside the dialog triggers
  // "Ok", the default button.
  btnBrowse_->setAutoDefault(false);
  memoPreview_ = new QPlainTextEdit(this);
  memoPreview_->setObjectName("memoPreview");
  memoPreview_->setReadOnly(true);
  // The filter is eventFilter below, which moves focus away from the read-only preview text.
  memoPreview_->installEventFilter(this);
  imgPreview_ = new QLabel(this);
  imgPreview_->setObjectName("imgPreview");
  imgPreview_->setScaledContents(true);
  imgPreview_->setFixedSize(320, 220);
  imgPreview_->setFrameShape(QFrame::StyledPanel);
  btnOk_ = new QPushButton(QStringLiteral("Ok"), this);
  btnOk_->setObjectName("btnOk");
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel_->setObjectName("btnCancel");
  btnCancel_->setAutoDefault(false);

  auto* directoryRow = new QHBoxLayout;
  directoryRow->addWidget(edDirectory_, 1);
  directoryRow->addWidget(btnBrowse_);
  auto* left = new QVBoxLayout;
  left->addWidget(rbList_);
  left->addWidget(lbTemplates_, 1);
  left->addWidget(rbDirectory_);
  left->addLayout(directoryRow);
  auto* right = new QVBoxLayout;
  right->addWidget(imgPreview_);
  right->addWidget(memoPreview_, 1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);

  connect(rbList_, &QRadioButton::clicked, this, &TStyleTemplateForm::listModeClicked);
  connect(rbDirectory_, &QRadioButton::clicked, this, &TStyleTemplateForm::directoryModeClicked);
  connect(btnBrowse_, &QPushButton::clicked, this, &TStyleTemplateForm::browseClicked);
  connect(lbTemplates_, &QListWidget::currentRowChanged, this, &TStyleTemplateForm::refreshPreview);
  // A double-click on a template accepts the dialog, just like "Ok".
  connect(lbTemplates_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(edDirectory_, &QLineEdit::textChanged, this, &TStyleTemplateForm::refreshPreview);
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  // A fixed dialog.
  setFixedSize(QSize(700, 420));
}

bool TStyleTemplateForm::eventFilter(QObject* watched, QEvent* event) {
  // The preview text is for reading only: entering it hands the focus on to "Ok".
  if (watched == memoPreview_ && event->type() == QEvent::FocusIn) btnOk_->setFocus();
  // The event is never swallowed; the focus change only happens alongside normal handling.
  return QDialog::eventFilter(watched, event);
}

// Signals from the list are blocked while it is rebuilt and its row is set. This keeps
// refreshPreview from running on a half-filled list; the single refresh comes at the end through
// setMode.
void TStyleTemplateForm::fill(const std::string& templatePath) {
  rbList_->setText(QStringLiteral("Quarvel Stilvorlagen"));
  {
    // The caption is set again on each fill, and the list is cleared before the folder is listed
    // anew, so entries from an earlier use do not remain.
    const QSignalBlocker quiet(lbTemplates_);
    lbTemplates_->clear();
  }
  const TemplateEntries entries = listStyleTemplates(templatesFolder_);
  // On failure, the error number from the enumeration appears in the message and the list stays
  // empty.
  if (entries.error != 0) {
    showError("Es wurden keine Stilvorlagen gefunden. Fehlercode: " + std::to_string(entries.error));
  } else {
    const QSignalBlocker quiet(lbTemplates_);
    for (const std::string& name : entries.names) lbTemplates_->addItem(fromPath(name));
  }

  // The entry matching the last folder name of the current path is preselected. An empty name or
  // no match leaves no row selected. For example, ".../templates/Sommer/" selects the first entry
  // equal to "Sommer" by sameText.
  const std::string current = lastFolderName(templatePath);
  {
    const QSignalBlocker quiet(lbTemplates_);
    // The row is reset first, so a selection from a previous use does not survive when nothing
    // matches.
    lbTemplates_->setCurrentRow(-1);
    for (int i = 0; i < lbTemplates_->count(); ++i)
      if (!current.empty() && sameText(toPath(lbTemplates_->item(i)->text()), current)) {
        lbTemplates_->setCurrentRow(i);
        break;
      }
  }

  // The typed folder is only overwritten when the path lies outside the templates folder. In list
  // mode the field keeps its earlier text.
  const std::optional<TemplateChoiceMode> opening = openingMode(templatePath, templatesFolder_);
  if (opening == TemplateChoiceMode::Directory) {
    const QSignalBlocker quiet(edDirectory_);
    edDirectory_->setText(fromPath(templatePath));
  }
  // nullopt from openingMode, meaning nothing chosen yet, keeps mode_ from the last use.
  setMode(opening.value_or(mode_));
}

void TStyleTemplateForm::setMode(TemplateChoiceMode mode) {
  mode_ = mode;
  const bool list = mode == TemplateChoiceMode::List;
  // setChecked does not emit clicked, so these calls do not loop back into listModeClicked or
  // directoryModeClicked.
  rbList_->setChecked(list);
  rbDirectory_->setChecked(!list);
  lbTemplates_->setEnabled(list);
  edDirectory_->setEnabled(!list);
  btnBrowse_->setEnabled(!list);
  if (list) {
    const QSignalBlocker quiet(lbTemplates_);
    // Switching to list mode with nothing selected picks the first template, so the preview and
    // "Ok" have an entry to work with.
    if (lbTemplates_->currentRow() < 0 && lbTemplates_->count() > 0) lbTemplates_->setCurrentRow(0);
    lbTemplates_->setFocus();
  }
  // Called on every mode change, including from fill, so the preview always matches the new mode.
  refreshPreview();
}

void TStyleTemplateForm::listModeClicked() { setMode(TemplateChoiceMode::List); }
void TStyleTemplateForm::directoryModeClicked() { setMode(TemplateChoiceMode::Directory); }

void TStyleTemplateForm::browseClicked() {
  // On success setText already triggers refreshPreview through textChanged. The extra call below
  // also covers a cancelled folder dialog.
  if (const auto folder = messages().chooseFolder("Verzeichnis auswählen", typedFolder()))
    edDirectory_->setText(fromPath(*folder));
  // A second refresh after a chosen folder rereads the same files.
  refreshPreview();
}

std::string TStyleTemplateForm::selectedEntry(bool& any) const {
  // The item counts only when the current row is not negative, so a cleared selection reports none
  // even if Qt still keeps a current item.
  const QListWidgetItem* item = lbTemplates_->currentRow() >= 0 ? lbTemplates_->currentItem() : nullptr;
  any = item != nullptr;
  return item ? toPath(item->text()) : std::string();
}

std::string TStyleTemplateForm::typedFolder() const { return toPath(edDirectory_->text()); }

// Empties the text and hides the picture whenever there is no folder: nothing selected in list
// mode, or an empty field in directory mode.
void TStyleTemplateForm::refreshPreview() {
  bool any = false;
  const std::string entry = selectedEntry(any);
  const auto folder = previewFolder(mode_, typedFolder(), templatesFolder_, any ? &entry : nullptr);
  TemplatePreview preview;
  // A default TemplatePreview holds no text and no picture, which clears both views.
  if (folder && !folder->empty()) preview = readPreview(*folder);
  memoPreview_->setPlainText(preview.text ? toQString(*preview.text) : QString());
  QPixmap picture;
  // The picture is shown only when preview.jpg exists and actually loads. Otherwise the label is
  // cleared and hidden.
  if (preview.picturePath && picture.load(fromPath(*preview.picturePath))) {
    imgPreview_->setPixmap(picture);
    imgPreview_->show();
  } else {
    imgPreview_->clear();
    imgPreview_->hide();
  }
}

bool TStyleTemplateForm::choose(std::string& templatePath, const std::string& templatesFolder) {
  // Has to be set before fill, which lists this folder and compares the path's parent against it.
  templatesFolder_ = templatesFolder;
  fill(templatePath);
  const bool accepted = exec() == QDialog::Accepted;
  if (accepted) {
    bool any = false;
    const std::string entry = selectedEntry(any);
    templatePath = templatePathAfterOk(mode_, typedFolder(), templatesFolder_, any ? &entry : nullptr);
  }
  // This runs after "Abbrechen" too, so the caller's path always ends with a separator. An
  // unchanged ".../Sommer/" stays the same, and "" becomes "/".
  appendFinalSeparator(templatePath);
  return accepted;
}

void chooseStyleTemplate(QWidget* parent) {
  // Only direct children with the object name set in the constructor are found. A null parent
  // skips the lookup.
  auto* form = parent ? parent->findChild<TStyleTemplateForm*>("TStyleTemplateForm", Qt::FindDirectChildrenOnly)
                      : nullptr;
  // Once created, the window is a child of its parent and is found again next time, which keeps
  // mode_ between uses.
  if (!form) form = new TStyleTemplateForm(parent);
  AppFolders& folders = appFolders();
  // TemplatePath is passed by reference and changed in place, including the separator appended
  // after "Abbrechen".
  form->choose(folders.TemplatePath, folders.TemplatesFolder);
}

}  // namespace quarvel
