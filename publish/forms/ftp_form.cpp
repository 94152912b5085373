/*
 * Shows one publish run at a time in a fixed-size modal dialog and drives it from its buttons. The
 * constructor builds the widgets once. Each execute() creates a fresh client and PublishRun,
 * resets the widgets in prepareShowing() and blocks in exec() until the window closes. While the
 * run works it calls back through the PublishRunView overrides, which fill the labels and progress
 * bar, feed the protocol window and ask for a password or certificate trust. Start and preview
 * disable the option controls while the run's call is in progress. A cancel during a run only asks
 * the run to stop; startTransfer() closes the window once start() returns.
 */
#include "publish/forms/ftp_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "publish/forms/password_form.h"
#include "publish/forms/preview_form.h"
#include "publish/forms/proto_form.h"
#include "publish/ftp_client.h"

namespace quarvel {

namespace {

// Builds a sunken read-only value field of fixed width, with minimum and maximum equal, so long
// server texts cannot widen the dialog. PlainText makes Qt show file names and replies literally,
// never as rich text.
QLabel* valueLabel(QWidget* parent, const char* name, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(width);
  label->setMaximumWidth(width);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The password and protocol windows are used here but not owned. client_ starts out non-null;
// execute() replaces it before every run.
TFTPForm::TFTPForm(TPasswordForm* passwordForm, TProto* proto, QWidget* parent)
    : QDialog(parent), passwordForm_(passwordForm), proto_(proto), client_(std::make_unique<TFtpClient>()) {
  setObjectName("TFTPForm");
  setWindowTitle(QStringLiteral("FTP Übertragung"));
  setModal(true);

  status_ = valueLabel(this, "lblStatus", 380);
  directory_ = valueLabel(this, "lblDirectory", 380);
  file_ = valueLabel(this, "lblFileName", 380);
  kiloBytes_ = valueLabel(this, "lblKBytes", 130);
  processed_ = valueLabel(this, "lblKBytesProcessed", 130);
  total_ = valueLabel(this, "lblKBytesTotal", 130);
  // The three kilobyte fields hold numbers, so they are right-aligned.
  for (QLabel* l : {kiloBytes_, processed_, total_}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* rows = new QGridLayout;
  // Column 4 takes any spare width. The status, directory and file fields span columns 1 to 4,
  // while the kilobyte fields sit in columns 1 and 3.
  rows->setColumnStretch(4, 1);
  const auto caption = [this](const QString& text) { return new QLabel(text, this); };
  rows->addWidget(caption(QStringLiteral("Status:")), 0, 0);
  rows->addWidget(status_, 0, 1, 1, 4);
  rows->addWidget(caption(QStringLiteral("Verzeichnis:")), 1, 0);
  rows->addWidget(directory_, 1, 1, 1, 4);
  rows->addWidget(caption(QStringLiteral("Dateiname:")), 2, 0);
  rows->addWidget(file_, 2, 1, 1, 4);
  rows->addWidget(caption(QStringLiteral("KBytes:")), 3, 0);
  rows->addWidget(kiloBytes_, 3, 1);
  rows->addWidget(caption(QStringLiteral("KBytes insgesamt:")), 4, 0);
  rows->addWidget(processed_, 4, 1);
  // Row 4 reads "processed von total", with the caption pushed against the total field.
  rows->addWidget(caption(QStringLiteral("von:")), 4, 2, Qt::AlignRight);
  rows->addWidget(total_, 4, 3);

  progress_ = new QProgressBar(this);
  progress_->setObjectName("ProgressBar1");
  progress_->setTextVisible(false);
  cbAllfiles_ = new QCheckBox(QStringLiteral("&Alle Dateien übertragen"), this);
  cbAllfiles_->setObjectName("cbAllfiles");
  cbKillAll_ = new QCheckBox(QStringLiteral("Vor der Übertragung alle Dateien auf dem Server &löschen"), this);
  cbKillAll_->setObjectName("cbKillAll");
  cbCleanUp_ = new QCheckBox(QStringLiteral("Dateien auf dem Server löschen, die nicht mehr zum Shop gehören"), this);
  cbCleanUp_->setObjectName("cbCleanUp");
  // A child of this dialog, so its modal exec() opens above the FTP window.
  previewForm_ = new TPreviewForm(this);

  protocol_ = new QPushButton(QStringLiteral("Protokoll..."), this);
  protocol_->setObjectName("btnProtocol");
  preview_ = new QPushButton(QStringLiteral("Vorschau..."), this);
  preview_->setObjectName("btnPreview");
  start_ = new QPushButton(QStringLiteral("Übertragung starten"), this);
  start_->setObjectName("btnStart");
  start_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel_->setObjectName("btnCancel");
  // Every button loses auto-default and only Start gets it back, so Enter triggers Start and no
  // other button.
  for (QPushButton* b : {protocol_, preview_, start_, cancel_}) b->setAutoDefault(false);
  start_->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(protocol_);
  buttons->addWidget(preview_);
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows);
  layout->addWidget(progress_);
  layout->addWidget(cbAllfiles_);
  layout->addWidget(cbKillAll_);
  layout->addWidget(cbCleanUp_);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The dialog takes exactly its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(start_, &QPushButton::clicked, this, &TFTPForm::startTransfer);
  // Cancel goes through the overridden reject(), so a click during a run cancels the run instead
  // of closing the window.
  connect(cancel_, &QPushButton::clicked, this, &TFTPForm::reject);
  connect(preview_, &QPushButton::clicked, this, &TFTPForm::showPreview);
  // The protocol window is not modal and is shown beside the modal FTP window. raise() and
  // activateWindow() bring it to the front when it is already open.
  connect(protocol_, &QPushButton::clicked, this, [this] {
    proto_->show();
    proto_->raise();
    proto_->activateWindow();
  });
}

// Defined here, where TFtpClient is a complete type, so the unique_ptr member can delete it.
TFTPForm::~TFTPForm() = default;

// Resets everything a previous showing left behind. It runs after execute() has created run_, so
// setControlsEnabled() already sees the new target.
void TFTPForm::prepareShowing(const PublishTarget& target) {
  // Clearing closeAfterRun_ keeps a cancel from the last showing from closing this one.
  lastOutcome_ = PublishRun::Outcome::NotStarted;
  closeAfterRun_ = false;
  status_->setText(QStringLiteral("nicht verbunden"));
  for (QLabel* l : {directory_, file_, kiloBytes_, total_}) l->clear();
  processed_->setText(QStringLiteral("0"));
  // Back to the scale of 1 and a 0..100 range until the run reports its first progress.
  progressScale_ = 1;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  // Enables only what the new target allows: kill-all and clean-up stay off unless shopDir is a
  // subdirectory.
  setControlsEnabled(true);
  // Kill-all and clean-up start unchecked on every showing. "Alle Dateien übertragen" keeps its
  // state from the last one.
  cbKillAll_->setChecked(false);
  cbCleanUp_->setChecked(false);
  const QString onlySubdirectory = QStringLiteral("Nur wählbar, wenn in ein Unterverzeichnis veröffentlicht wird");
  // A disabled box explains itself in its tool tip. When the target is a subdirectory the tool tip
  // is empty.
  for (QCheckBox* box : {cbKillAll_, cbCleanUp_})
    box->setToolTip(isSubdirectory(target.shopDir) ? QString() : onlySubdirectory);
  // The protocol window starts each run empty.
  proto_->clearLines();
}

// One showing, from a new client to a closed window. The order matters: the run gets references to
// client_, log and this view, so it has to be built after the new client and destroyed before
// log's owner ends it.
void TFTPForm::execute(UploadLog& log, const PublishTarget& target, const PublishFolders& folders, IniFile* settings) {
  // A fresh client too: nothing of the last showing (password, session) carries over.
  client_ = std::make_unique<TFtpClient>();
  run_ = std::make_unique<PublishRun>(*client_, log, target, folders, *this, settings);
  // The optional hook can adjust the run before the widgets are reset and the window appears.
  if (prepareRun) prepareRun(*run_);
  prepareShowing(target);
  // Blocks until accept() or reject() ends the dialog.
  exec();
  // Closes the session once more, whichever way exec() ended.
  run_->closeSession();
  // After this, run() returns null, and the client replaced by the next call has no run still
  // referring to it.
  run_.reset();
}

// Cancel and Protocol are never disabled here, so both stay usable while a run is going. Kill-all
// and clean-up need enabled to be true and, in addition, a run whose target is a subdirectory.
// Without a run they are off.
void TFTPForm::setControlsEnabled(bool enabled) {
  start_->setEnabled(enabled);
  preview_->setEnabled(enabled);
  cbAllfiles_->setEnabled(enabled);
  const bool subdirectory = run_ && isSubdirectory(run_->target().shopDir);
  cbKillAll_->setEnabled(enabled && subdirectory);
  cbCleanUp_->setEnabled(enabled && subdirectory);
}

// A snapshot of the three check boxes, taken when start or preview begins.
PublishRun::Options TFTPForm::options() const {
  PublishRun::Options o;
  o.allFiles = cbAllfiles_->isChecked();
  o.killAll = cbKillAll_->isChecked();
  o.cleanUp = cbCleanUp_->isChecked();
  return o;
}

// Ignored while no run exists or one is running. The controls stay disabled while preview() works
// out what would be sent. When it yields nothing, no preview window opens.
void TFTPForm::showPreview() {
  if (!run_ || run_->isRunning()) return;
  setControlsEnabled(false);
  const auto preview = run_->preview(options());
  setControlsEnabled(true);
  if (preview) previewForm_->showPreview(*preview);
}

void TFTPForm::startTransfer() {
  if (!run_ || run_->isRunning()) return;
  setControlsEnabled(false);
  // start() returns only once the run is over. Meanwhile reject() may have set closeAfterRun_. The
  // outcome is kept for lastOutcome().
  lastOutcome_ = run_->start(options());
  setControlsEnabled(true);
  // Kill-all not confirmed or no password given: the window stays for another start.
  if (lastOutcome_ == PublishRun::Outcome::NotStarted && !closeAfterRun_) return;
  // Any outcome except NotStarted, or a cancel made during the run, ends the showing.
  finishShowing();
}

// The session closes before the dialog is accepted. The result is Accepted even after a cancelled
// run.
void TFTPForm::finishShowing() {
  run_->closeSession();
  QDialog::accept();
}

void TFTPForm::reject() {
  if (run_ && run_->isRunning()) {
    // The run ends after the file being handled; startTransfer closes the window then.
    closeAfterRun_ = true;
    run_->cancel();
    return;
  }
  // run_ can be null when reject() arrives outside execute().
  if (run_) run_->closeSession();
  QDialog::reject();
}

// The run's texts arrive as std::string and pass through toQString into the plain-text fields.
void TFTPForm::statusChanged(const std::string& text) { status_->setText(toQString(text)); }
// The protocol window keeps each line, both for display and for saving.
void TFTPForm::protocolLine(const std::string& line) { proto_->addLine(line); }
void TFTPForm::directoryChanged(const std::string& text) { directory_->setText(toQString(text)); }
void TFTPForm::fileChanged(const std::string& text) { file_->setText(toQString(text)); }
void TFTPForm::currentKiloBytesChanged(const std::string& text) { kiloBytes_->setText(toQString(text)); }
void TFTPForm::processedKiloBytesChanged(const std::string& text) { processed_->setText(toQString(text)); }
void TFTPForm::totalKiloBytesChanged(const std::string& text) { total_->setText(toQString(text)); }

// QProgressBar holds int, so a 64-bit maximum is divided by the smallest power of two that fits.
// Example: for a maximum of 5,000,000,000, the scale goes 1, 2, 4, and 5e9/4 = 1,250,000,000 fits,
// so position 1,000,000,000 shows as 250,000,000. The scale is worked out again on every call. A
// maximum of 0 gives the range 0..0.
void TFTPForm::progressChanged(std::int64_t position, std::int64_t maximum) {
  progressScale_ = 1;
  while (maximum / progressScale_ > 0x7fffffff) progressScale_ *= 2;
  progress_->setRange(0, static_cast<int>(maximum / progressScale_));
  progress_->setValue(static_cast<int>(position / progressScale_));
}

// Delegated to the password window. false means the user cancelled and no password was given.
bool TFTPForm::askPassword(std::string& password) { return passwordForm_->ask(password); }

// Builds the trust question from the certificate data the client recorded. A changed certificate
// gets its own text and the warning icon; a certificate the system does not trust gets the
// question icon.
TrustAnswer TFTPForm::askTrust(const CertificateQuestion& q) {
  const QString host = toQString(q.host);
  QString text = q.changed ? QStringLiteral("Das Zertifikat des Servers %1 hat sich geändert, seit Sie ihm zuletzt "
                                            "vertraut haben. Prüfen Sie bei Ihrem Anbieter, ob das so sein soll.")
                                 .arg(host)
                           : QStringLiteral("Der Server %1 legt ein Zertifikat vor, dem das System nicht vertraut.")
                                 .arg(host);
  // Subject, validity and fingerprint are appended, so the user can compare them with what the
  // provider publishes.
  text += QStringLiteral("\n\nInhaber: %1\nGültig: %2\nSHA-256: %3\n\nDiesem Zertifikat vertrauen?")
              .arg(toQString(q.subject), toQString(q.validity), toQString(q.fingerprint));
  QMessageBox box(q.changed ? QMessageBox::Warning : QMessageBox::Question, QStringLiteral("Zertifikat des Servers"),
                  text, QMessageBox::NoButton, this);
  box.setObjectName("trustBox");
  // Selectable text lets the user copy the fingerprint.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPushButton* once = box.addButton(QStringLiteral("Einmal vertrauen"), QMessageBox::AcceptRole);
  QPushButton* always = box.addButton(QStringLiteral("Immer vertrauen"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Enter and Escape both land on Abbrechen, so no key press alone trusts a certificate.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == once) return TrustAnswer::Once;
  if (box.clickedButton() == always) return TrustAnswer::Always;
  // A box closed any other way counts as Abbrechen.
  return TrustAnswer::Cancel;
}

// Both pauses wait through handleEventsFor(). The no-connection pause uses the settable
// noConnectionPauseMs, so tests can shorten it.
void TFTPForm::startPause() { handleEventsFor(100); }

void TFTPForm::noConnectionPause() { handleEventsFor(noConnectionPauseMs); }

}  // namespace quarvel
