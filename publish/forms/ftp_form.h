// The FTP window "FTP Übertragung": shows one publishing run and drives it. The run
// itself is PublishRun; this window is its view, its buttons and its check boxes.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "publish/publish_run.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quarvel {

class IniFile;
class TFtpClient;
class TPasswordForm;
class TPreviewForm;
class TProto;
class UploadLog;

class TFTPForm : public QDialog, public PublishRunView {
  Q_OBJECT

 public:
  TFTPForm(TPasswordForm* passwordForm, TProto* proto, QWidget* parent = nullptr);
  ~TFTPForm() override;

  // One publish: a fresh run state for the target and folders, the window shown modally;
  // returns when it closes. `settings` keeps certificates trusted for good (may be null).
  void execute(UploadLog& log, const PublishTarget& target, const PublishFolders& folders, IniFile* settings = nullptr);

  // The run of the current showing (null outside execute), the outcome of its last start.
  PublishRun* run() const { return run_.get(); }
  PublishRun::Outcome lastOutcome() const { return lastOutcome_; }
  // For tests: the pause after "Keine Verbindung zum Host" (4 s), and a hook run on each
  // fresh run before the window shows.
  int noConnectionPauseMs = 4000;
  std::function<void(PublishRun&)> prepareRun;

  QLabel* statusLabel() const { return status_; }
  QLabel* directoryLabel() const { return directory_; }
  QLabel* fileLabel() const { return file_; }
  QLabel* kiloBytesLabel() const { return kiloBytes_; }
  QLabel* processedLabel() const { return processed_; }
  QLabel* totalLabel() const { return total_; }
  QProgressBar* progressBar() const { return progress_; }
  QCheckBox* allFilesBox() const { return cbAllfiles_; }
  QCheckBox* killAllBox() const { return cbKillAll_; }
  QCheckBox* cleanUpBox() const { return cbCleanUp_; }
  QPushButton* previewButton() const { return preview_; }
  TPreviewForm* previewForm() const { return previewForm_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* protocolButton() const { return protocol_; }

  // PublishRunView
  void statusChanged(const std::string& text) override;
  void protocolLine(const std::string& line) override;
  void directoryChanged(const std::string& text) override;
  void fileChanged(const std::string& text) override;
  void currentKiloBytesChanged(const std::string& text) override;
  void processedKiloBytesChanged(const std::string& text) override;
  void totalKiloBytesChanged(const std::string& text) override;
  void progressChanged(std::int64_t position, std::int64_t maximum) override;
  bool askPassword(std::string& password) override;
  // "Diesem Zertifikat vertrauen?" with the certificate's fingerprint, subject and validity.
  TrustAnswer askTrust(const CertificateQuestion& question) override;
  void startPause() override;
  void noConnectionPause() override;

 public slots:
  void startTransfer();  // "Übertragung starten"
  void showPreview();    // "Vorschau...": what a start would send, nothing sent
  void reject() override;  // "Abbrechen", Escape, the title bar's close

 private:
  void prepareShowing(const PublishTarget& target);
  void setControlsEnabled(bool enabled);
  PublishRun::Options options() const;
  void finishShowing();

  TPasswordForm* passwordForm_;
  TProto* proto_;
  std::unique_ptr<TFtpClient> client_;
  std::unique_ptr<PublishRun> run_;
  PublishRun::Outcome lastOutcome_ = PublishRun::Outcome::NotStarted;
  bool closeAfterRun_ = false;
  int progressScale_ = 1;  // the bar holds int: large totals are shown in steps

  QLabel* status_;
  QLabel* directory_;
  QLabel* file_;
  QLabel* kiloBytes_;
  QLabel* processed_;
  QLabel* total_;
  QProgressBar* progress_;
  QCheckBox* cbAllfiles_;
  QCheckBox* cbKillAll_;
  QCheckBox* cbCleanUp_;
  QPushButton* preview_;
  TPreviewForm* previewForm_;
  QPushButton* protocol_;
  QPushButton* start_;
  QPushButton* cancel_;
};

}  // namespace quarvel
