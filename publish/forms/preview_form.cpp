/*
 * Lists what a publish would do, as one row per preview entry: remote path, file name, size in
 * bytes and the reason. A label below gives the file count and kilobytes to send, formatted by
 * kiloBytesText. showPreview() refills the list each time and shows the window modally.
 */
#include "publish/forms/preview_form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/qt_text.h"

namespace quarvel {

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TPreviewForm");
  setWindowTitle(QStringLiteral("Vorschau der Übertragung"));
  list_ = new QTreeWidget(this);
  list_->setObjectName("lvPreview");
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("Verzeichnis"), QStringLiteral("Datei"), QStringLiteral("Bytes"),
                          QStringLiteral("Aktion")});
  // Columns fit their contents, so long paths are not cut.
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  total_ = new QLabel(this);
  total_->setObjectName("lblTotal");
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(total_);
  layout->addWidget(buttons);
  resize(640, 420);
}

void TPreviewForm::showPreview(const Preview& preview) {
  // Rows from an earlier preview are dropped first.
  list_->clear();
  // Items are collected first and added in one call, which is quicker for a long list than adding
  // them one at a time.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(preview.entries.size()));
  for (const auto& e : preview.entries) {
    auto* item = new QTreeWidgetItem({toQString(e.remotePath), toQString(e.fileName), QString::number(e.size),
                                      toQString(e.reason)});
    // Column 2 is Bytes: numbers are right-aligned.
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    items << item;
  }
  list_->addTopLevelItems(items);
  total_->setText(QStringLiteral("Zu senden: %1 Dateien, %2 KBytes")
                      .arg(preview.filesToSend)
                      .arg(toQString(kiloBytesText(preview.bytesToSend))));
  // Returns when Ok closes the window.
  exec();
}

}  // namespace quarvel
