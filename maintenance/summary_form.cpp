/*
 * A non-modal dialog that lists the shop summary rows in a four-column tree view. The first three
 * columns have fixed widths and the path column fills the rest. The dialog keeps the last page
 * statistics it was given. collect rebuilds the list from collectShopSummary using those
 * statistics and appFolders(). It runs on every show and whenever new statistics arrive while the
 * dialog is visible. Every resize and every collect recomputes the width of the path column.
 */
#include "maintenance/summary_form.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app_folders.h"
#include "core/qt_text.h"

namespace quarvel {

namespace {

// The sum of the widths given to columns 0 to 2 below; change both together or fitPathColumn
// leaves a gap or an overlap.
constexpr int FixedColumnsWidth = 150 + 80 + 100;

}  // namespace

TStatForm::TStatForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TStatForm");
  setWindowTitle(QStringLiteral("Zusammenfassung"));
  setModal(false);
  setSizeGripEnabled(true);
  setMinimumSize(300, 100);
  list_ = new QTreeWidget(this);
  list_->setObjectName("lvSummary");
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  // The list is display-only: nothing can be selected or focused.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setColumnCount(4);
  list_->setHeaderLabels({QStringLiteral("Verzeichnis"), QStringLiteral("Dateien"), QStringLiteral("Größe"),
                          QStringLiteral("Pfad")});
  list_->header()->setStretchLastSection(false);
  // Fixed sections with no stretched last section leave the width of column 3 entirely to
  // fitPathColumn.
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  // The header of the count and size columns is right-aligned to match the item alignment set in
  // collect.
  list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  list_->setColumnWidth(0, 150);
  list_->setColumnWidth(1, 80);
  list_->setColumnWidth(2, 100);
  btnClose_ = new QPushButton(QStringLiteral("&Schließen"), this);
  btnClose_->setObjectName("btnClose");
  // QDialog::close hides the dialog.
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnClose_);
  auto* layout = new QVBoxLayout(this);
  // Stretch factor 1 gives the list all extra height, which keeps the button row at its natural
  // size.
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(720, 340);
}

void TStatForm::setPageStatistics(const ShopPageStatistics& pages) {
  pages_ = pages;
  // While the dialog is hidden, nothing is recollected; the next showEvent uses the stored
  // statistics.
  if (isVisible()) collect();
}

void TStatForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Collecting on every show makes the numbers reflect the folder contents at the moment the
  // window opens.
  collect();
}

void TStatForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitPathColumn();
}

// Uses the viewport width, not the widget width. For example, a viewport of 700 gives 700 - 330 -
// 4 = 366 pixels; below 334 the column becomes 0.
void TStatForm::fitPathColumn() {
  // "Pfad" takes what the other three columns leave, less 4 pixels.
  list_->setColumnWidth(3, std::max(0, list_->viewport()->width() - FixedColumnsWidth - 4));
}

void TStatForm::collect() {
  // Scanning the folders can take a while; the wait cursor is restored at the end of collect.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Clearing deletes the previous items, so repeated collects do not accumulate rows.
  list_->clear();
  for (const SummaryRow& row : collectShopSummary(appFolders(), pages_)) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, toQString(row.folder));
    item->setText(1, toQString(row.files));
    item->setText(2, toQString(row.size));
    // The path is decoded with the file-name encoding, while the other three texts go through
    // toQString.
    item->setText(3, QFile::decodeName(QByteArray::fromStdString(row.path)));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  // New rows can change the viewport width, for example when a scroll bar appears, so the path
  // column is fitted again.
  fitPathColumn();
  QApplication::restoreOverrideCursor();
}

}  // namespace quarvel
