/*
 * Shows the keyword table as a one-column grid. Each row carries its record's bookmark under
 * kRecordRole, or 0 while it is not stored. reload() rebuilds the grid from keywordRows, and
 * cellChanged posts each finished edit: a stored row updates its record, and an unsaved row with
 * text is appended and gets its new bookmark. The filling_ flag silences itemChanged while the
 * code itself inserts rows or sets data, so only user edits reach the table. The navigator buttons
 * move the current cell, insert, delete, post, cancel or reload.
 */
#include "catalogue/content_forms/content_tags_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/content_pool.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "core/qt_text.h"

namespace quarvel {

namespace {

constexpr int kRecordRole = Qt::UserRole;  // the row's record; 0 while it is not stored yet

Table::Bookmark recordOf(const QTableWidgetItem* item) {
  return item ? item->data(kRecordRole).toLongLong() : 0;
}

}  // namespace

TContentTagsForm::TContentTagsForm(Tdm& tdm, QWidget* parent) : QDialog(parent), tdm_(tdm) {
  setObjectName("TContentTagsForm");
  setWindowTitle(QStringLiteral("Liste der Keywords"));
  auto* layout = new QVBoxLayout(this);

  auto* navigator = new QHBoxLayout;
  navigator->setSpacing(0);
  // Each button's object name is its hint, which is how navigatorButton finds it.
  auto addButton = [&](const QString& symbol, const QString& hint, auto slot) {
    auto* b = new QToolButton(this);
    b->setText(symbol);
    b->setToolTip(hint);
    b->setObjectName(hint);
    b->setMinimumWidth(28);
    connect(b, &QToolButton::clicked, this, slot);
    navigator->addWidget(b);
  };
  addButton(QStringLiteral("|◀"), QStringLiteral("Erster Datensatz"), [this] { moveTo(0); });
  // moveTo ignores rows out of range, so Previous on the first row or Next on the last does
  // nothing.
  addButton(QStringLiteral("◀"), QStringLiteral("Vorheriger Datensatz"), [this] { moveTo(grid_->currentRow() - 1); });
  addButton(QStringLiteral("▶"), QStringLiteral("Nächster Datensatz"), [this] { moveTo(grid_->currentRow() + 1); });
  addButton(QStringLiteral("▶|"), QStringLiteral("Letzter Datensatz"), [this] { moveTo(grid_->rowCount() - 1); });
  addButton(QStringLiteral("+"), QStringLiteral("Datensatz einfügen"), [this] { insertKeyword(); });
  addButton(QStringLiteral("−"), QStringLiteral("Datensatz löschen"), [this] { deleteKeyword(); });
  addButton(QStringLiteral("✓"), QStringLiteral("Daten zurückschreiben"), [this] { postEdit(); });
  addButton(QStringLiteral("✗"), QStringLiteral("Bearbeitung abbrechen"), [this] { cancelEdit(); });
  addButton(QStringLiteral("↻"), QStringLiteral("Daten aktualisieren"), [this] { reload(); });
  navigator->addStretch(1);
  layout->addLayout(navigator);

  grid_ = new QTableWidget(0, 1, this);
  grid_->setObjectName("grdContentTags");
  grid_->setHorizontalHeaderLabels({QStringLiteral("Keyword")});
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  layout->addWidget(grid_, 1);
  connect(grid_, &QTableWidget::itemChanged, this, &TContentTagsForm::cellChanged);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TContentTagsForm::accept);
  resize(340, 420);
}

void TContentTagsForm::showList() {
  reload();
  QDialog::exec();
}

void TContentTagsForm::exec(Tdm& tdm, QWidget* parent) {
  TContentTagsForm form(tdm, parent);
  form.showList();
}

QToolButton* TContentTagsForm::navigatorButton(const QString& hint) const { return findChild<QToolButton*>(hint); }

void TContentTagsForm::reload() {
  // Remembered before the grid is emptied, since setRowCount(0) resets the current row.
  const int row = grid_->currentRow();
  filling_ = true;
  grid_->setRowCount(0);
  try {
    for (const KeywordRow& k : keywordRows(tdm_.ContentTags)) {
      const int r = grid_->rowCount();
      grid_->insertRow(r);
      auto* item = new QTableWidgetItem(toQString(k.keyword));
      item->setData(kRecordRole, static_cast<qlonglong>(k.record));
      grid_->setItem(r, 0, item);
    }
  } catch (const TableError& e) {
    showError(e.what());
  }
  filling_ = false;
  // Clamps the former row into the new grid. Row 5 with 3 rows left selects row 2, no former row
  // selects row 0, and an empty grid gives -1, which moveTo ignores.
  moveTo(std::min(std::max(row, 0), grid_->rowCount() - 1));
}

void TContentTagsForm::moveTo(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  grid_->setCurrentCell(row, 0);
}

void TContentTagsForm::cellChanged(QTableWidgetItem* item) {
  if (filling_) return;
  const std::string keyword = fromQString(item->text());
  try {
    if (const Table::Bookmark record = recordOf(item)) {
      setKeyword(tdm_.ContentTags, record, keyword);
    } else if (!keyword.empty()) {
      const Table::Bookmark stored = appendKeyword(tdm_.ContentTags, keyword);
      // setData emits itemChanged again, which must not append a second time.
      filling_ = true;
      item->setData(kRecordRole, static_cast<qlonglong>(stored));
      filling_ = false;
    }
  } catch (const TableError& e) {
    filling_ = false;
    showError(e.what());
    // Reloading shows the table's actual state and drops unsaved rows.
    reload();
  }
}

void TContentTagsForm::insertKeyword() {
  // Commits any open cell editor before a new row is added.
  postEdit();
  // A new keyword goes to the end of the table, so its row does as well.
  const int r = grid_->rowCount();
  filling_ = true;
  grid_->insertRow(r);
  auto* item = new QTableWidgetItem;
  item->setData(kRecordRole, qlonglong(0));
  grid_->setItem(r, 0, item);
  filling_ = false;
  grid_->setCurrentCell(r, 0);
  // The row stays unsaved until its edit ends with text, which cellChanged then appends.
  grid_->editItem(item);
}

void TContentTagsForm::deleteKeyword() {
  const int row = grid_->currentRow();
  if (row < 0) return;
  const Table::Bookmark record = recordOf(grid_->item(row, 0));
  // A row that was never stored is removed without asking.
  if (record) {
    if (!askYesNo(fromQString(QStringLiteral("Datensatz löschen?")))) return;
    try {
      quarvel::deleteKeyword(tdm_.ContentTags, record);
    } catch (const TableError& e) {
      showError(e.what());
      reload();
      return;
    }
  }
  filling_ = true;
  grid_->removeRow(row);
  filling_ = false;
}

void TContentTagsForm::postEdit() {
  // Moving the current cell away makes the open editor hand its text over.
  const int row = grid_->currentRow();
  grid_->setCurrentIndex(QModelIndex());
  if (row >= 0) moveTo(std::min(row, grid_->rowCount() - 1));
}

// Rebuilding from the table discards every change not yet posted, including unsaved rows.
void TContentTagsForm::cancelEdit() { reload(); }

void TContentTagsForm::accept() {
  postEdit();
  QDialog::accept();
}

}  // namespace quarvel
