/*
 * Builds the two Qt dialogs for per-group style templates and connects them to the group-table
 * functions. TGroupTemplatesForm fills a two-column grid from groupTemplateRows each time it is
 * shown, and keeps each row's group Count in counts_ at the same index as the grid row. Edit or a
 * double click passes that Count and the row's path to the overview's own TGroupTemplateForm. The
 * editor reads the stored file with groupTemplateFile, lets the user type, browse or clear it, and
 * on OK writes it at once with storeGroupTemplateFile, so the overview only copies the new text
 * into its grid.
 */
#include "templates/group_template_forms.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "templates/group_templates.h"

namespace quarvel {

namespace {

// Template files are paths: bytes of the file system, as the build run opens them.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
// The inverse of fromPath: QFile::encodeName turns the field text back into file-system bytes, so
// the stored TemplateFile names the same file the build run opens.
std::string toPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Passed unchanged to chooseOpenFile; its entries alternate between a caption and the caption's
// semicolon-separated patterns.
constexpr const char* HtmlFilter = "HTML-Dateien (*.htm,*.html)|*.htm;*.html|Alle Dateien (*.*)|*.*";

}  // namespace

// Every widget is created with the dialog as parent, so Qt deletes them together with it.
TGroupTemplateForm::TGroupTemplateForm(Tdm& tdm, QWidget* parent) : QDialog(parent), tdm_(tdm) {
  setObjectName("TGroupTemplateForm");
  setWindowTitle(QStringLiteral("Stilvorlage für eine Warengruppe wählen"));
  auto* intro = new QLabel(
      QStringLiteral("Wählen Sie die HTML Datei aus, die als Stilvorlage für die Katalogseite der Warengruppe"), this);
  lblGroupPath_ = new QLabel(this);
  lblGroupPath_->setObjectName("lblGroupPath");
  QFont bold = lblGroupPath_->font();
  bold.setBold(true);
  lblGroupPath_->setFont(bold);
  auto* outro = new QLabel(QStringLiteral("verwendet werden soll:"), this);
  edTemplateFile_ = new QLineEdit(this);
  edTemplateFile_->setObjectName("edTemplateFile");
  edTemplateFile_->setMinimumWidth(440);
  btnBrowse_ = new QPushButton(QStringLiteral("..."), this);
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setFixedWidth(32);
  // Without auto-default, Enter in the input field triggers OK, the default button, rather than
  // "...".
  btnBrowse_->setAutoDefault(false);
  btnOk_ = new QPushButton(QStringLiteral("OK"), this);
  btnOk_->setObjectName("btnOk");
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel_->setObjectName("btnCancel");
  btnCancel_->setAutoDefault(false);
  btnRemove_ = new QPushButton(QStringLiteral("Entfernen"), this);
  btnRemove_->setObjectName("btnRemove");
  btnRemove_->setAutoDefault(false);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edTemplateFile_, 1);
  fileRow->addWidget(btnBrowse_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnRemove_);
  buttons->addStretch();
  buttons->addWidget(btnOk_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(lblGroupPath_);
  layout->addWidget(outro);
  layout->addLayout(fileRow);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The dialog takes the size its layout asks for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnBrowse_, &QPushButton::clicked, this, &TGroupTemplateForm::browseClicked);
  connect(btnRemove_, &QPushButton::clicked, this, &TGroupTemplateForm::removeClicked);
  connect(btnOk_, &QPushButton::clicked, this, &TGroupTemplateForm::okClicked);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty field gives "", which storeGroupTemplateFile stores as having no template of its own.
std::string TGroupTemplateForm::templateFile() const { return toPath(edTemplateFile_->text()); }

// The Count is kept in groupCount_ for okClicked. When reading the stored file throws, the error
// is shown and the dialog never opens, so the result is false.
bool TGroupTemplateForm::edit(long long groupCount, const std::string& groupPath) {
  groupCount_ = groupCount;
  lblGroupPath_->setText(toQString(groupPath));
  std::optional<std::string> stored;
  try {
    stored = groupTemplateFile(tdm_, groupCount);
  } catch (const std::exception& e) {
    showError(e.what());
    return false;
  }
  // A group that is not found (nullopt) starts with an empty field.
  edTemplateFile_->setText(fromPath(stored.value_or(std::string())));
  edTemplateFile_->setFocus();
  // True only when okClicked stored the file and accepted. Cancel, Escape and the missing-group
  // path in okClicked all reject.
  return exec() == QDialog::Accepted;
}

void TGroupTemplateForm::browseClicked() {
  // Starts in the templates folder. Cancelling the file dialog leaves the field as it was.
  if (const auto file = messages().chooseOpenFile("Stilvorlage-Datei", appFolders().TemplatesFolder, HtmlFilter))
    edTemplateFile_->setText(fromPath(*file));
}

// Only the field is cleared; nothing changes in the table until OK stores the empty text.
void TGroupTemplateForm::removeClicked() { edTemplateFile_->clear(); }

// Three outcomes: stored, then accept; group gone, then message and reject; exception, then
// message with the dialog left open so the user can retry or cancel.
void TGroupTemplateForm::okClicked() {
  try {
    if (!storeGroupTemplateFile(tdm_, groupCount_, templateFile())) {
      // The group went away meanwhile: nothing could be stored, so the window says so.
      showError("Die Warengruppe wurde nicht gefunden; die Stilvorlage wurde nicht gespeichert.");
      reject();
      return;
    }
  } catch (const std::exception& e) {
    // The dialog stays open with the typed text kept.
    showError(e.what());
    return;
  }
  accept();
}

// A single editor child is created here and reused for every edit from this overview.
TGroupTemplatesForm::TGroupTemplatesForm(Tdm& tdm, QWidget* parent) : QDialog(parent), tdm_(tdm) {
  setObjectName("TGroupTemplatesForm");
  setWindowTitle(QStringLiteral("Individuelle Stilvorlage pro Warengruppe"));
  // Unlike the fixed-size editor, this window can be maximised and resized by its grip.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  grid_ = new QTableWidget(this);
  grid_->setObjectName("grdGroups");
  grid_->setColumnCount(2);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Warengruppe"), QStringLiteral("Stilvorlage-Datei")});
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells change only through the editor, never by typing in the grid.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setColumnWidth(0, 260);
  btnEdit_ = new QPushButton(QStringLiteral("&Bearbeiten..."), this);
  btnEdit_->setObjectName("btnEdit");
  btnEdit_->setAutoDefault(false);
  btnOk_ = new QPushButton(QStringLiteral("OK"), this);
  btnOk_->setObjectName("btnOk");
  btnOk_->setDefault(true);
  editor_ = new TGroupTemplateForm(tdm, this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnEdit_);
  buttons->addStretch();
  buttons->addWidget(btnOk_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(640, 420);

  connect(btnEdit_, &QPushButton::clicked, this, &TGroupTemplatesForm::editClicked);
  // The row and column arguments of the double click are dropped; editClicked works from the
  // current row, which the click has just set.
  connect(grid_, &QTableWidget::cellDoubleClicked, this, &TGroupTemplatesForm::editClicked);
  // Every change is stored by the editor already; OK (and Escape) only closes.
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
}

// The grid is refilled on every showing, before Qt shows the window.
void TGroupTemplatesForm::showEvent(QShowEvent* event) {
  fill();
  QDialog::showEvent(event);
}

// Rows outside counts_, such as -1 when nothing is current, give 0.
long long TGroupTemplatesForm::groupCountOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(counts_.size()) ? counts_[static_cast<size_t>(row)] : 0;
}

void TGroupTemplatesForm::fill() {
  std::vector<GroupTemplateRow> rows;
  try {
    rows = groupTemplateRows(tdm_);
  } catch (const std::exception& e) {
    // After a read error the message is shown and the grid below ends up empty, because rows stays
    // empty.
    showError(e.what());
  }
  // The row height is the height of "Y" in the grid's font plus 4 pixels; a 16-pixel box gives 20.
  const int rowHeight = QFontMetrics(grid_->font()).boundingRect(QStringLiteral("Y")).height() + 4;
  grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid_->verticalHeader()->setMinimumSectionSize(rowHeight);
  // counts_ is rebuilt in step with the rows, so counts_[i] always belongs to grid row i.
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(rows.size()));
  counts_.clear();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const GroupTemplateRow& row = rows[static_cast<size_t>(i)];
    grid_->setItem(i, 0, new QTableWidgetItem(toQString(row.path)));
    grid_->setItem(i, 1, new QTableWidgetItem(fromPath(row.templateFile)));
    counts_.push_back(row.count);
  }
  // The first row starts selected, so Edit works without a click first.
  if (!rows.empty()) grid_->selectRow(0);
}

void TGroupTemplatesForm::editClicked() {
  const int row = grid_->currentRow();
  if (row < 0 || row >= static_cast<int>(counts_.size())) return;
  // The path is the column-0 text that fill put there. The editor has already stored the file on
  // OK, so only column 1 is updated from its field instead of refilling the whole grid.
  if (editor_->edit(counts_[static_cast<size_t>(row)], fromQString(grid_->item(row, 0)->text())))
    grid_->item(row, 1)->setText(editor_->fileField()->text());
}

// An empty path is looked up by scanning every group row; an unknown Count leaves the label empty.
// Exceptions from groupTemplateRows are not caught here.
bool showGroupTemplateEditor(Tdm& tdm, long long groupCount, const std::string& groupPath, QWidget* parent) {
  std::string path = groupPath;
  if (path.empty())
    for (const GroupTemplateRow& row : groupTemplateRows(tdm))
      if (row.count == groupCount) path = row.path;
  // A fresh editor for each call, modal on parent.
  TGroupTemplateForm editor(tdm, parent);
  return editor.edit(groupCount, path);
}

void showGroupTemplateOverview(Tdm& tdm, QWidget* parent) {
  TGroupTemplatesForm overview(tdm, parent);
  overview.exec();
}

}  // namespace quarvel
