/*
 * Builds the modal window "Datenbanken pflegen" and connects its two apply buttons to a
 * DatabaseService. The service is given the window's hooks_ and reports every protocol line
 * through onLine, which appends it to the list and repaints it during the long operations. While
 * an operation runs, the buttons (for the check also the boxes) are disabled, and the wait cursor
 * comes from the busy hook. runDatabaseService shows the window inside runWithDetachedArticles, so
 * the catalogue stays detached from the group tree while the window is open.
 */
#include "maintenance/db_service_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/tdm.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "maintenance/database_service.h"

namespace quarvel {

namespace {

QLabel* explanation(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TdbServiceForm::TdbServiceForm(Tdm& tdm, QWidget* parent) : QDialog(parent) {
  setObjectName("TdbServiceForm");
  setWindowTitle(QStringLiteral("Datenbanken pflegen"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(560, 520);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 12, 14, 12);
  v->setSpacing(10);

  auto* rebuild = new QGroupBox(QStringLiteral("Reindizieren/Packen"), this);
  auto* rv = new QVBoxLayout(rebuild);
  rv->addWidget(explanation(
      QStringLiteral("Hier können Sie die Zugriffsgeschwindigkeit optimieren und mögliche Fehler korrigieren, indem die "
                     "Inidizes neu erstellt werden. Wenn Sie die Option 'Packen' wählen, wird gleichzeitig der "
                     "Speicherplatzbedarf der Dateien optimiert."),
      rebuild));
  auto* rh = new QHBoxLayout;
  cbPack_ = new QCheckBox(QStringLiteral("&Datenbank packen"), rebuild);
  cbPack_->setObjectName("cbPack");
  btnRebuild_ = new QPushButton(QStringLiteral("&Anwenden"), rebuild);
  btnRebuild_->setObjectName("btnRebuild");
  // Not auto-default, so Enter goes to the default button Beenden rather than starting a rebuild
  // or a check.
  btnRebuild_->setAutoDefault(false);
  rh->addWidget(cbPack_);
  rh->addStretch(1);
  rh->addWidget(btnRebuild_);
  rv->addLayout(rh);

  auto* check = new QGroupBox(QStringLiteral("Konsistenz der Datenbank prüfen"), this);
  auto* cv = new QVBoxLayout(check);
  cv->addWidget(explanation(QStringLiteral("Diese Funktion prüft die Struktur der Datenbank und behebt Probleme, die "
                                           "beispielsweise nach einem Systemfehler entstehen können."),
                            check));
  auto* ch = new QHBoxLayout;
  cbDeleteOrphans_ = new QCheckBox(QStringLiteral("&Verwaiste Einträge automatisch löschen"), check);
  cbDeleteOrphans_->setObjectName("cbDeleteOrphans");
  btnCheck_ = new QPushButton(QStringLiteral("An&wenden"), check);
  btnCheck_->setObjectName("btnCheck");
  btnCheck_->setAutoDefault(false);
  ch->addWidget(cbDeleteOrphans_);
  ch->addStretch(1);
  ch->addWidget(btnCheck_);
  cv->addLayout(ch);

  auto* protocolGroup = new QGroupBox(QStringLiteral("Protokoll"), this);
  auto* pv = new QVBoxLayout(protocolGroup);
  lbProtocol_ = new QListWidget(protocolGroup);
  lbProtocol_->setObjectName("lbProtocol");
  pv->addWidget(lbProtocol_);

  auto* bottom = new QHBoxLayout;
  btnClose_ = new QPushButton(QStringLiteral("Beenden"), this);
  btnClose_->setObjectName("btnClose");
  btnClose_->setDefault(true);  // Escape closes as well (the dialog's reject)
  bottom->addStretch(1);
  bottom->addWidget(btnClose_);

  v->addWidget(rebuild);
  v->addWidget(check);
  v->addWidget(protocolGroup, 1);
  v->addLayout(bottom);

  // The service holds a reference to hooks_, so assigning setBusy after its construction still
  // takes effect.
  service_ = std::make_unique<DatabaseService>(tdm, hooks_);
  hooks_.setBusy = [](bool on) {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  };
  service_->onLine = [this](const std::string& line) {
    lbProtocol_->addItem(toQString(line));
    lbProtocol_->scrollToBottom();
    // User input is excluded, so clicks made during a running operation are not handled in the
    // middle of it, while the new line is still painted.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  connect(btnRebuild_, &QPushButton::clicked, this, &TdbServiceForm::rebuildIndexes);
  connect(btnCheck_, &QPushButton::clicked, this, &TdbServiceForm::checkConsistency);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
}

TdbServiceForm::~TdbServiceForm() = default;

// Each time the window is opened, it starts with an empty protocol in both the list and the
// service.
void TdbServiceForm::showEvent(QShowEvent* event) {
  lbProtocol_->clear();
  service_->clearProtocol();
  QDialog::showEvent(event);
}

void TdbServiceForm::setControlsEnabled(bool on, bool withBoxes) {
  for (QWidget* w : std::initializer_list<QWidget*>{btnRebuild_, btnCheck_, btnClose_}) w->setEnabled(on);
  if (withBoxes) {
    cbPack_->setEnabled(on);
    cbDeleteOrphans_->setEnabled(on);
  }
}

void TdbServiceForm::rebuildIndexes() {
  setControlsEnabled(false, false);
  // A failed rebuild shows no message box; its error appears only as a protocol line.
  service_->rebuildIndexes(cbPack_->isChecked() ? PackOption::Pack : PackOption::KeepSpace);
  setControlsEnabled(true, false);
}

void TdbServiceForm::checkConsistency() {
  setControlsEnabled(false, true);
  const bool ok = service_->checkConsistency(cbDeleteOrphans_->isChecked());
  setControlsEnabled(true, true);
  // The message of the last table error is shown after the controls are enabled again.
  if (!ok) showError(service_->lastError());
}

void runDatabaseService(TdbServiceForm& form, Tdm& tdm, ProductGroupTree& tree) {
  // exec blocks until the window closes, and runWithDetachedArticles then reattaches and rebuilds
  // the tree.
  runWithDetachedArticles(tdm, tree, [&form] { form.exec(); });
}

}  // namespace quarvel
