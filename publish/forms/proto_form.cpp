/*
 * Collects the protocol lines of a run in two places that stay in step: lines_ as the filtered
 * text, and the list widget showing the same text. clearLines() empties both. saveProtocol()
 * writes lines_ to a file the user chooses. A WindowStore keeps the window's placement in the
 * settings file.
 */
#include "publish/forms/proto_form.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_store.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "publish/publish_run.h"

namespace quarvel {

TProto::TProto(QWidget* parent) : QDialog(parent) {
  setObjectName("TProto");
  setWindowTitle(QStringLiteral("FTP-Protokoll"));
  setModal(false);
  list_ = new QListWidget(this);
  list_->setObjectName("lbProtocol");
  list_->setUniformItemSizes(true);  // a run writes thousands of lines
  save_ = new QPushButton(QStringLiteral("&Speichern..."), this);
  save_->setObjectName("btnSave");
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(560, 420);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(save_, &QPushButton::clicked, this, &TProto::saveProtocol);

  // Placement is stored under the key "TProto" in the settings file.
  store_ = new WindowStore(this, "TProto", WindowStore::Keeps::Both);
  store_->setIniFileName(appFolders().SettingsFile);
}

void TProto::addLine(const std::string& line) {
  // The line is stored as protocolLineOf returns it, so the list and a saved file hold the same
  // filtered text, not the raw line.
  lines_.push_back(protocolLineOf(line));
  list_->addItem(toQString(lines_.back()));
  // Keeps the newest line in view while a run writes.
  list_->scrollToBottom();
}

void TProto::clearLines() {
  lines_.clear();
  list_->clear();
}

void TProto::saveProtocol() {
  auto file = messages().chooseSaveFile("FTP-Protokoll speichern", appFolders().ProgramFolder,
                                        "Text Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
  if (!file) return;
  // The dot test looks at the file name only, so a dot in a folder name does not count. For
  // example, "lauf" becomes "lauf.txt", while "lauf.log" stays as it is.
  if (fileNameOf(*file).find('.') == std::string::npos) *file += ".txt";
  // A failed write only reports the error; the lines stay in the window.
  if (!writeTextLines(*file, lines_)) showError("Die Datei " + *file + " kann nicht geschrieben werden.");
}

}  // namespace quarvel
