/*
 * The main import dialog: columns of the source file on the left, catalogue fields on the right,
 * the assignment rows between them, the choice of source kind and file, two option groups and the
 * buttons. It is a view over setup_, which holds the source and the assignments; each handler
 * changes setup_ first and then redraws from it through showLists, setListsEnabled and the update
 * functions. The text settings, expression editor and progress dialogs are passed in and not owned
 * here. startImport runs the whole import inside the call with running_ set, so each handler that
 * changes the set-up returns at once while it is true. After a run the dialog closes, unless the
 * run ended with a conversion failure or a failure.
 */
#include "import/forms/import_form.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "core/file_util.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "import/forms/busy_cursor.h"
#include "import/forms/expression_form.h"
#include "import/forms/import_control_form.h"
#include "import/forms/text_import_form.h"
#include "import/import_error.h"

namespace quarvel {

namespace {

std::string text(const QString& s) { return fromQString(s); }

void fill(QListWidget* list, const std::vector<std::string>& entries) {
  list->clear();
  for (const auto& entry : entries) list->addItem(toQString(entry));
}

QLabel* listLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return label;
}

const char* const ConfigurationFilter = "Importkonfigurationen|*.sbi";

}  // namespace

TImportForm::TImportForm(std::string dataFolder, TfrmTextImport* textSettings, TfrmEditAusdruck* expressionEditor,
                         Timportcontrol* progress, QWidget* parent)
    : QDialog(parent),
      dataFolder_(std::move(dataFolder)),
      textSettings_(textSettings),
      expressionEditor_(expressionEditor),
      progress_(progress) {
  setObjectName("TImportForm");
  setWindowTitle(QStringLiteral("Datenimport"));
  createControls();
  resize(860, 560);
}

void TImportForm::createControls() {
  auto* layout = new QVBoxLayout(this);

  // The lists: columns of the file, the rows, the targets.
  auto* lists = new QGridLayout;
  lists->setHorizontalSpacing(6);
  lbImport_ = new QListWidget(this);
  lbImport_->setObjectName("lbImport");
  lbImportZuord_ = new QListWidget(this);
  lbImportZuord_->setObjectName("lbImportZuord");
  // Neither this list nor lbKatalogZuord_ is placed in the grid; showLists still fills both from
  // the two sides of the assignment rows, and setListsEnabled enables them together with the row
  // list.
  lbImportZuord_->hide();
  lbKatalogZuord_ = new QListWidget(this);
  lbKatalogZuord_->setObjectName("lbKatalogZuord");
  lbKatalogZuord_->hide();
  lboxZuordnungen_ = new QListWidget(this);
  lboxZuordnungen_->setObjectName("lboxZuordnungen");
  // With a custom menu policy the list only emits customContextMenuRequested, and the handler
  // connected below pops rowMenu_ up at the click point.
  lboxZuordnungen_->setContextMenuPolicy(Qt::CustomContextMenu);
  lbKatalog_ = new QListWidget(this);
  lbKatalog_->setObjectName("lbKatalog");

  btnAddImport_ = new QPushButton(this);
  btnAddImport_->setObjectName("btnAddImport");
  btnAddImport_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  btnAddImport_->setToolTip(QStringLiteral("Add field from import file"));
  btnAddKatalog_ = new QPushButton(this);
  btnAddKatalog_->setObjectName("btnAddKatalog");
  btnAddKatalog_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  btnAddKatalog_->setToolTip(QStringLiteral("Add destination field"));

  lists->addWidget(listLabel(QStringLiteral("Verfügbare Felder in der Datei, aus der importiert werden soll:"), this),
                   0, 0);
  lists->addWidget(listLabel(QStringLiteral("Für den Import ausgewählte Felder oder Ausdruck:"), this), 0, 2);
  lists->addWidget(listLabel(QStringLiteral("Zielfelder in der Katalogdatei:"), this), 0, 3);
  lists->addWidget(listLabel(QStringLiteral("Verfügbare Felder in der Katalogdatei:"), this), 0, 5);
  lists->addWidget(lbImport_, 1, 0);
  lists->addWidget(btnAddImport_, 1, 1, Qt::AlignVCenter);
  // The row list spans grid columns 2 and 3, so it sits under both captions, the one for sources
  // and the one for target fields.
  lists->addWidget(lboxZuordnungen_, 1, 2, 1, 2);
  lists->addWidget(btnAddKatalog_, 1, 4, Qt::AlignVCenter);
  lists->addWidget(lbKatalog_, 1, 5);
  lists->setColumnStretch(0, 3);
  lists->setColumnStretch(2, 3);
  lists->setColumnStretch(3, 2);
  lists->setColumnStretch(5, 3);
  lists->setRowStretch(1, 1);
  layout->addLayout(lists, 1);

  // The source, the two option groups and the buttons.
  auto* lower = new QHBoxLayout;
  auto* source = new QGroupBox(QStringLiteral("Datenquelle"), this);
  source->setObjectName("gbDatenquelle");
  auto* sourceLayout = new QGridLayout(source);
  cbxDatenquelle_ = new QComboBox(source);
  cbxDatenquelle_->setObjectName("cbxDatenquelle");
  cbxDatenquelle_->setMinimumWidth(110);
  btnDateiWaehlen_ = new QPushButton(QStringLiteral("Datei wählen"), source);
  btnDateiWaehlen_->setObjectName("btnDateiWaehlen");
  lblImportTabelle_ = new QLabel(source);
  lblImportTabelle_->setObjectName("lblImportTabelle");
  lblImportTabelle_->setWordWrap(true);
  lblImportTabelle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // An ignored horizontal size lets a long file path wrap instead of widening the window; two
  // lines of height are kept for it.
  lblImportTabelle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lblImportTabelle_->setMinimumHeight(2 * fontMetrics().height());
  lblImportTabelle_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  sourceLayout->addWidget(cbxDatenquelle_, 0, 0);
  sourceLayout->addWidget(btnDateiWaehlen_, 0, 1);
  sourceLayout->addWidget(lblImportTabelle_, 1, 0, 1, 2);
  sourceLayout->setRowStretch(2, 1);
  sourceLayout->setColumnStretch(1, 1);
  lower->addWidget(source, 3);

  auto* existing = new QGroupBox(QStringLiteral("existierende Produkte"), this);
  existing->setObjectName("gbExistierende");
  auto* existingLayout = new QVBoxLayout(existing);
  rbOverwrite_ = new QRadioButton(QStringLiteral("überschreiben"), existing);
  rbOverwrite_->setObjectName("rbUeberschreiben");
  rbOverwrite_->setChecked(true);
  rbIgnore_ = new QRadioButton(QStringLiteral("&Ignorieren"), existing);
  rbIgnore_->setObjectName("rbIgnorieren");
  existingLayout->addWidget(rbOverwrite_);
  existingLayout->addWidget(rbIgnore_);
  existingLayout->addStretch(1);
  lower->addWidget(existing, 2);

  auto* matching = new QGroupBox(QStringLiteral("Unterscheidung"), this);
  matching->setObjectName("gbUnterscheidung");
  auto* matchingLayout = new QVBoxLayout(matching);
  const QString captions[4] = {QStringLiteral("alle importieren"), QStringLiteral("WG, Artikelnummer "),
                               QStringLiteral("WG, Art.-Bezeichnung"), QStringLiteral("nur Artikelnummer")};
  // runOptions turns the index of the checked button into ArticleMatching, so the order of these
  // buttons has to follow that enum's values.
  const char* names[4] = {"rbAlle", "rbWgArtikelnummer", "rbWgBezeichnung", "rbArtikelnummer"};
  for (int i = 0; i < 4; ++i) {
    rbMatching_[i] = new QRadioButton(captions[i], matching);
    rbMatching_[i]->setObjectName(names[i]);
    matchingLayout->addWidget(rbMatching_[i]);
  }
  rbMatching_[0]->setChecked(true);
  matchingLayout->addStretch(1);
  lower->addWidget(matching, 2);

  auto* buttons = new QVBoxLayout;
  btnImport_ = new QPushButton(QStringLiteral("&Import"), this);
  btnImport_->setObjectName("btnImport");
  btnImport_->setDefault(true);
  btnSave_ = new QPushButton(QStringLiteral("Konf. sichern"), this);
  btnSave_->setObjectName("btnKonfSichern");
  btnLoad_ = new QPushButton(QStringLiteral("Konf. laden"), this);
  btnLoad_->setObjectName("btnKonfLaden");
  btnCancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel_->setObjectName("btnAbbrechen");
  btnHelp_ = new QPushButton(QStringLiteral("&Hilfe"), this);
  btnHelp_->setObjectName("btnHilfe");
  for (QPushButton* b : {btnImport_, btnSave_, btnLoad_, btnCancel_, btnHelp_}) buttons->addWidget(b);
  buttons->addStretch(1);
  lower->addLayout(buttons);
  layout->addLayout(lower);

  status_ = new QStatusBar(this);
  status_->setObjectName("StatusBar1");
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);

  rowMenu_ = new QMenu(this);
  rowMenu_->setObjectName("pmZuordnungen");
  acDelete_ = rowMenu_->addAction(QStringLiteral("Löschen"));
  acDelete_->setObjectName("miLoeschen");
  acExpression_ = rowMenu_->addAction(QStringLiteral("Ausdruck eingeben..."));
  acExpression_->setObjectName("miAusdruck");

  // textActivated fires only when the user picks an entry, so the setCurrentText in
  // loadConfiguration and the reset in opening do not call chooseSourceKind again.
  connect(cbxDatenquelle_, &QComboBox::textActivated, this, &TImportForm::sourceKindChosen);
  connect(btnDateiWaehlen_, &QPushButton::clicked, this, &TImportForm::chooseFile);
  connect(btnAddImport_, &QPushButton::clicked, this, &TImportForm::addFromImport);
  connect(btnAddKatalog_, &QPushButton::clicked, this, &TImportForm::addFromKatalog);
  connect(lbImport_, &QListWidget::itemDoubleClicked, this, &TImportForm::addFromImport);
  connect(lbKatalog_, &QListWidget::itemDoubleClicked, this, &TImportForm::addFromKatalog);
  connect(lboxZuordnungen_, &QListWidget::itemDoubleClicked, this, &TImportForm::editExpression);
  // A click in either list decides both add buttons.
  connect(lbImport_, &QListWidget::itemSelectionChanged, this, &TImportForm::updateAddButtons);
  connect(lbKatalog_, &QListWidget::itemSelectionChanged, this, &TImportForm::updateAddButtons);
  // The popup position arrives in viewport coordinates and is mapped to the screen.
  connect(lboxZuordnungen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    rowMenu_->popup(lboxZuordnungen_->viewport()->mapToGlobal(at));
  });
  // Both actions are enabled anew from setup_'s row count each time the menu opens, not from the
  // state of the widget.
  connect(rowMenu_, &QMenu::aboutToShow, this, [this] {
    const bool hasRows = setup_.assignments.rowCount() > 0;
    acDelete_->setEnabled(hasRows);
    acExpression_->setEnabled(hasRows);
  });
  connect(acDelete_, &QAction::triggered, this, &TImportForm::deleteRow);
  connect(acExpression_, &QAction::triggered, this, &TImportForm::editExpression);
  connect(btnImport_, &QPushButton::clicked, this, &TImportForm::startImport);
  connect(btnSave_, &QPushButton::clicked, this, &TImportForm::saveConfiguration);
  connect(btnLoad_, &QPushButton::clicked, this, &TImportForm::loadConfiguration);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [this] {
    if (onHelp) onHelp();
  });
}

void TImportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events sent by the program for show() or exec() are not spontaneous; those from the
  // window system, such as restoring a minimised window, are, and must not reset the set-up.
  if (!event->spontaneous()) opening();
}

// Each opening starts over: both source kinds, a fresh set-up, no run yet, and all lists disabled
// until a file has been chosen.
void TImportForm::opening() {
  cbxDatenquelle_->clear();
  cbxDatenquelle_->addItems({QStringLiteral("Text"), QStringLiteral("CSV")});
  cbxDatenquelle_->setCurrentIndex(0);
  setup_.openWindow();
  hasRun_ = false;
  showLists();
  setListsEnabled(false, false, false);
  btnDateiWaehlen_->setEnabled(true);
  status_->clearMessage();
  updateAddButtons();
  updateImportButton();
  cbxDatenquelle_->setFocus();
}

// Every list is rebuilt from setup_, which also drops the current row; editExpression selects its
// row again after the redraw.
void TImportForm::showLists() {
  const ImportAssignments& a = setup_.assignments;
  fill(lbImport_, a.lbImport);
  fill(lbImportZuord_, a.lbImportZuord);
  fill(lbKatalogZuord_, a.lbKatalogZuord);
  fill(lboxZuordnungen_, a.lboxZuordnungen);
  fill(lbKatalog_, a.lbKatalog);
  lblImportTabelle_->setText(toQString(setup_.sourceLabel()));
  lblImportTabelle_->setToolTip(lblImportTabelle_->text());
}

void TImportForm::setListsEnabled(bool import, bool rows, bool katalog) {
  lbImport_->setEnabled(import);
  lbImportZuord_->setEnabled(rows);
  lbKatalogZuord_->setEnabled(rows);
  lboxZuordnungen_->setEnabled(rows);
  lbKatalog_->setEnabled(katalog);
}

void TImportForm::updateAddButtons() {
  btnAddImport_->setEnabled(lbImport_->isEnabled() && !lbImport_->selectedItems().isEmpty());
  btnAddKatalog_->setEnabled(lbKatalog_->isEnabled() && !lbKatalog_->selectedItems().isEmpty());
}

// The button needs both no run in progress and a set-up that setup_ reports as ready.
void TImportForm::updateImportButton() { btnImport_->setEnabled(!running_ && setup_.isImportEnabled()); }

void TImportForm::rowsChanged() {
  setup_.rowsChanged();
  showLists();
  updateAddButtons();
  updateImportButton();
}

void TImportForm::sourceKindChosen(const QString& kind) {
  if (running_) return;
  // When the set-up refuses the kind, nothing is redrawn; otherwise the lists stay disabled until
  // a file of the new kind is chosen.
  if (!setup_.chooseSourceKind(text(kind))) return;
  btnDateiWaehlen_->setEnabled(true);
  showLists();
  setListsEnabled(false, false, false);
  updateAddButtons();
  updateImportButton();
}

void TImportForm::chooseFile() {
  if (running_) return;
  // The kind shown in the box (the set-up follows it) decides filter and delimiter preset.
  const std::string folder = setup_.sourceFile().empty() ? std::string() : folderOf(setup_.sourceFile());
  const auto path = messages().chooseOpenFile(text(QStringLiteral("Öffnen")), folder, setup_.fileFilter());
  if (!path) return;
  // The prepared settings are only a candidate: setup_ takes them only once the settings dialog
  // returns true, so cancelling there keeps the earlier source.
  TextImportSettings candidate;
  try {
    candidate = setup_.prepareSourceFile(*path);
  } catch (const ImportError& e) {
    showError(e.what());
    return;
  }
  if (!textSettings_->edit(candidate)) return;
  setup_.acceptSourceFile(candidate);
  showLists();
  setListsEnabled(true, true, true);
  updateAddButtons();
  updateImportButton();
  // The column notice comes after the redraw, so the new lists are already on screen behind it.
  if (!candidate.columnNotice().empty()) showWarning(candidate.columnNotice());
}

void TImportForm::makeZuordnung(AssignmentSide side, QListWidget* list) {
  if (running_ || !list->isEnabled()) return;
  const int row = list->currentRow();
  // A list can have a current row while nothing is selected, so both are checked.
  if (row < 0 || list->selectedItems().isEmpty()) return;
  const auto& entries = side == AssignmentSide::Source ? setup_.assignments.lbImport : setup_.assignments.lbKatalog;
  if (static_cast<size_t>(row) >= entries.size()) return;
  // showLists fills each widget from this vector in order, so the widget row is also the index of
  // the entry in setup_.
  const std::string entry = entries[static_cast<size_t>(row)];
  if (!setup_.assignments.MakeZuordnung(side, entry)) return;
  rowsChanged();
  // The row list is enabled after the redraw, so it is usable once it holds at least one row.
  lboxZuordnungen_->setEnabled(true);
}

void TImportForm::addFromImport() { makeZuordnung(AssignmentSide::Source, lbImport_); }
void TImportForm::addFromKatalog() { makeZuordnung(AssignmentSide::Target, lbKatalog_); }

void TImportForm::deleteRow() {
  if (running_) return;
  const int row = lboxZuordnungen_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= setup_.assignments.rowCount()) return;
  setup_.assignments.ZuordnungLoeschen(static_cast<size_t>(row));
  rowsChanged();
}

void TImportForm::editExpression() {
  if (running_) return;
  const int row = lboxZuordnungen_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= setup_.assignments.rowCount()) return;
  const auto index = static_cast<size_t>(row);
  // The form is checked against the columns of the source; no line is read for it.
  const std::vector<std::string>& names = settings_.columnNames();
  // One empty value per column; for columns {"Kategorie", "Warengruppe"} the check evaluates the
  // expression over {"", ""}.
  const std::vector<std::string> values(names.size());
  const ImportLine line{names, values};
  // The check captures index and line by reference; both live until edit() returns, and the dialog
  // is closed by then.
  const bool changed = expressionEditor_->edit(
      setup_.assignments.lbKatalogZuord[index], setup_.assignments.rowExpression(index),
      [&](const std::string& expression) {
        // A failed check is logged and shown, and false keeps the editor open for a correction.
        if (setup_.assignments.setRowExpression(index, expression, line)) return true;
        const std::string message = text(QStringLiteral("Fehlerhafter Ausdruck"));
        importMessageLog().add(message);
        showError(message);
        return false;
      });
  if (!changed) return;
  rowsChanged();
  // The row that was edited is selected again after the redraw cleared the selection.
  lboxZuordnungen_->setCurrentRow(row);
}

ImportRunOptions TImportForm::runOptions() const {
  ImportRunOptions options;
  options.existing = rbIgnore_->isChecked() ? ExistingArticles::Ignore : ExistingArticles::Overwrite;
  for (int i = 0; i < 4; ++i)
    if (rbMatching_[i]->isChecked()) options.matching = static_cast<ArticleMatching>(i);
  options.failuresToLogOnly = failuresToLogOnly_;
  return options;
}

void TImportForm::startImport() {
  if (running_ || !setup_.isImportEnabled()) return;
  // running_ is set before anything else, so clicks reaching this window while the run lets events
  // through are turned away by each handler.
  running_ = true;
  updateImportButton();
  // progress lives only in this call; the finished callback makes the progress dialog drop its
  // pointer to it before the call ends.
  ImportProgress progress;
  progress.setStatus = [this](const std::string& line) {
    // An empty status line clears the status bar instead of showing an empty message.
    if (line.empty())
      status_->clearMessage();
    else
      status_->showMessage(toQString(line));
  };
  progress.setProgressText = [this](const std::string& line) { progress_->setText(line); };
  progress.finished = [this] { progress_->finish(); };
  const ImportRunOptions options = runOptions();
  progress_->start(progress);
  {
    // The busy cursor covers only the run, so the normal cursor is back before the window closes
    // or is returned to.
    BusyCursor busy;
    lastRun_ = ImportRun(dataFolder_, setup_, options, progress);
  }
  hasRun_ = true;
  running_ = false;
  updateImportButton();
  // A value that did not fit its field, or a file or table that failed, leaves the window
  // open so the assignment can be corrected and the run started again.
  using Outcome = ImportRunResult::Outcome;
  if (lastRun_.outcome == Outcome::ConversionFailed || lastRun_.outcome == Outcome::Failed) return;
  accept();
}

void TImportForm::saveConfiguration() {
  if (running_) return;
  const auto chosen = messages().chooseSaveFile(text(QStringLiteral("Importkonfiguration sichern")), dataFolder_,
                                                ConfigurationFilter);
  if (!chosen) return;
  std::string path = *chosen;
  // A name without an extension gets ".sbi", so "konf" becomes "konf.sbi"; "konf.txt" is kept as
  // it is.
  if (std::filesystem::path(path).extension().empty()) path += ".sbi";
  // The question comes only when the final path already exists; any answer but Ok cancels the
  // save.
  if (fileExists(path) &&
      messages().ask(text(QStringLiteral("Diese Datei existiert bereits. Überschreiben?")),
                     {Answer::Ok, Answer::Cancel}, text(QStringLiteral("Datei existiert"))) != Answer::Ok)
    return;
  try {
    setup_.saveConfiguration(path);
  } catch (const ImportError& e) {
    showError(e.what());
  }
}

void TImportForm::loadConfiguration() {
  if (running_) return;
  const auto chosen = messages().chooseOpenFile(text(QStringLiteral("Importkonfiguration laden")), dataFolder_,
                                                ConfigurationFilter);
  if (!chosen) return;
  std::string fileError;
  try {
    // A file problem that does not stop the loading comes back as text; the loaded set-up is shown
    // first and the error after it.
    fileError = setup_.loadConfiguration(*chosen);
  } catch (const ImportError& e) {
    showError(e.what());
    return;
  }
  // Setting the text from the program fires no textActivated, so the box only shows the loaded
  // kind and does not choose it again.
  cbxDatenquelle_->setCurrentText(toQString(setup_.sourceKind()));
  showLists();
  setListsEnabled(true, true, true);
  updateAddButtons();
  updateImportButton();
  if (!fileError.empty()) showError(fileError);
}

}  // namespace quarvel
