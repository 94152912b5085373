// The publishing run: logs in with TFtpClient, walks the seven folders of the shop folder
// in their fixed order, enters each remote folder level by level (MKD and CWD, back out
// with CDUP), optionally empties it first (NLST, DELE), and sends every file the upload
// log reports as changed. The FTP window, the command-line tool and the tests drive the
// same run; everything it shows goes through PublishRunView, questions through messages().
//
// Flags of a run (plain booleans, read and written in the thread of the event loop):
//   connected     the control connection is open (connection events and state changes)
//   requestDone   a request finished (requestDone event, background error, watchdog)
//   loginFailed   the connect request finished with an error
//   cancelled     cancel() or a background error; cleared at the start of each folder
//                 and before each MKD and CWD, so it stops the current folder only;
//                 cancel() also aborts the client, which ends the run
//
// The transfer watchdog runs while a file is being stored; after the interval without
// progress it aborts the client, logs in again, re-enters the folder and puts the file at
// the end of the folder's list. A file is recorded in the upload log only when its STOR
// succeeded; a failed one is invalidated, so the next run sends it again.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

class TFtpClient;
class UploadLog;
class IniFile;
struct AppFolders;
enum class FtpRequest;

// Access data of the run, from the settings of the page "FTP".
struct PublishTarget {
  std::string host;
  std::string port = "21";
  std::string user;
  std::string password;  // empty: the run asks for one
  std::string shopDir;   // publishing directory on the server; may be empty
  bool passive = true;
  bool useTls = false;
  std::string trustedFingerprint;  // accepted although the system does not trust it
};

// The local side: the shop folder and the seven folders sent, in this order.
struct PublishFolders {
  std::string shopFolder;
  std::vector<std::string> folders;
  std::string scratchFile;  // where a name list lands (ProgramFolder + "$$$")
};
PublishFolders publishFoldersOf(const AppFolders& folders);

// The remote folder path of a local folder: the publishing directory with "/" appended,
// followed by the folder below the shop folder with slashes ("shop/images/small/").
std::string remoteFolderPath(const std::string& shopDir, const std::string& shopFolder, const std::string& folder);
// The levels entered for a remote folder path ("/shop//web/" gives shop, web).
std::vector<std::string> remotePathLevels(const std::string& path);
// Kilobytes as the FTP window shows them: bytes / 1024 with two decimals and a comma.
std::string kiloBytesText(std::int64_t bytes);
// A protocol line with everything after "PASS" cut off.
std::string protocolLineOf(const std::string& line);
// Kill-all and the remote clean-up are offered only for a subdirectory.
bool isSubdirectory(const std::string& shopDir);

// The server certificate the user is asked about.
struct CertificateQuestion {
  std::string host;
  std::string fingerprint;  // SHA-256, hex pairs with ":"
  std::string subject;
  std::string validity;
  bool changed = false;  // another certificate was trusted for this host before
};
enum class TrustAnswer { Once, Always, Cancel };

// A SHA-256 fingerprint as a user may paste it: hex with or without ":" (or blanks), any
// case, also openssl's "sha256 Fingerprint=AB:..." line. Gives hex pairs in capitals
// joined by ":", or nothing when the text is no SHA-256 fingerprint.
std::optional<std::string> parseSha256Fingerprint(std::string_view text);

// Certificates trusted for good, per host, in the settings file (section "TFTPForm").
std::string storedFingerprint(const IniFile& ini, const std::string& host);
void storeFingerprint(IniFile& ini, const std::string& host, const std::string& fingerprint);

// One file of an upload preview and what the run would do with it.
struct PreviewEntry {
  std::string remotePath;
  std::string fileName;
  std::int64_t size = 0;
  std::string reason;  // "neu", "geändert", "unverändert", "alle Dateien übertragen", "wird gelöscht"
  bool sent = false;   // the run would send it
};
struct Preview {
  std::vector<PreviewEntry> entries;
  std::int64_t bytesToSend = 0;
  int filesToSend = 0;
};

// What the run shows. Texts are Windows-1252. Defaults do nothing.
class PublishRunView {
 public:
  virtual ~PublishRunView() = default;
  virtual void statusChanged(const std::string& text) { (void)text; }
  // Already cut at "PASS".
  virtual void protocolLine(const std::string& line) { (void)line; }
  virtual void directoryChanged(const std::string& text) { (void)text; }
  virtual void fileChanged(const std::string& text) { (void)text; }
  virtual void currentKiloBytesChanged(const std::string& text) { (void)text; }
  virtual void processedKiloBytesChanged(const std::string& text) { (void)text; }
  virtual void totalKiloBytesChanged(const std::string& text) { (void)text; }
  virtual void progressChanged(std::int64_t position, std::int64_t maximum) { (void)position, (void)maximum; }
  // The password window; false when it was not closed with "Ok".
  virtual bool askPassword(std::string& password) { (void)password; return false; }
  virtual TrustAnswer askTrust(const CertificateQuestion& question) { (void)question; return TrustAnswer::Cancel; }
  // Before a run starts, the window lets its pending events be handled for 100 ms; without
  // a window there is nothing to wait for.
  virtual void startPause() {}
  // After "Keine Verbindung zum Host": the window waits 4 seconds before it closes.
  virtual void noConnectionPause() {}
};

// Lets the event loop dispatch socket, timer and window events for this long.
void handleEventsFor(int milliseconds);

class PublishRun : public QObject {
  Q_OBJECT

 public:
  struct Options {
    bool allFiles = false;  // cbAllfiles
    bool killAll = false;   // cbKillAll (ignored unless the shop directory is a subdirectory)
    bool cleanUp = false;   // delete server files that are no longer part of the shop
  };
  enum class Outcome {
    Published,       // every folder was visited and the session ended with QUIT
    NotStarted,      // kill-all not confirmed, or no password given: the window stays open
    NoConnection,    // "Keine Verbindung zum Host"
    LoginFailed,     // the connect request failed (wrong password, certificate refused ...)
    Cancelled,       // "Abbrechen"
    ConnectionLost,  // the connection closed during the run and could not be restored
  };
  struct Counts {
    int sent = 0;
    int skipped = 0;
    int failed = 0;   // STOR refused or broken off for good; sent again next time
    int deleted = 0;  // remote clean-up
  };

  // `client`, `log` and `view` must outlive the run. `settings`, when given, is where
  // certificates trusted for good are stored.
  PublishRun(TFtpClient& client, UploadLog& log, PublishTarget target, PublishFolders folders, PublishRunView& view,
             IniFile* settings = nullptr);
  ~PublishRun() override;

  // "Übertragung starten": from the kill-all question to the final message.
  Outcome start(const Options& options);
  // Logs in, computes what start() would send and logs out; sends, creates, deletes and
  // records nothing. nullopt when the login failed.
  std::optional<Preview> preview(const Options& options);
  // "Abbrechen": aborts the client; the run ends after the file being handled.
  void cancel();
  // Closing the window: QUIT when the control connection is still open.
  void closeSession();

  bool isRunning() const { return running_; }
  const Counts& counts() const { return counts_; }
  const PublishTarget& target() const { return target_; }

  // For tests: the watchdog interval (30 s) and the client's inactivity limit (120 s).
  void setWatchdogInterval(int milliseconds) { watchdog_.setInterval(milliseconds); }
  void setRequestTimeoutMilliseconds(int milliseconds) { requestTimeoutMs_ = milliseconds; }
  // How often one file is sent again after the watchdog broke its transfer off.
  static constexpr int kMaxWatchdogRetries = 3;

 private:
  void attachClientEvents();
  void setStatus(const std::string& text);
  void protocol(const std::string& line);
  void onRequestDone(FtpRequest request, int error);
  void onWatchdog();
  void armRequestTimeout();

  bool connect();  // login with the certificate question; false when it failed
  bool waitForConnect();
  void uploadFolder(const std::string& folder);
  void enterRemotePath(const std::string& path);
  void leaveRemotePath();
  void deleteAllRemoteFiles();
  void cleanUpFolder(const std::string& folder);
  bool listRemoteNames(std::vector<std::string>& names);
  // A name the server lists that can be entered is a folder: the clean-up leaves it alone.
  bool isRemoteFolder(const std::string& name);
  bool sendFile(const std::string& folder, const std::string& name);

  TFtpClient& client_;
  UploadLog& log_;
  PublishTarget target_;
  PublishFolders folders_;
  PublishRunView& view_;
  IniFile* settings_;
  QTimer watchdog_;
  int requestTimeoutMs_ = 120000;

  // One run
  Options options_;
  std::string remoteDir_;
  std::string currentPath_;     // remote folder path being worked on
  std::vector<std::string> fileList_;
  std::string currentFile_;     // being stored, for the watchdog
  std::map<std::string, int> retries_;
  int levelCount_ = 0;
  std::int64_t bytesTotal_ = 0;
  std::int64_t bytesProcessed_ = 0;
  bool connected_ = false;
  bool requestDone_ = false;
  bool loginFailed_ = false;
  bool cancelled_ = false;
  bool userCancelled_ = false;
  bool greeted_ = false;  // the server's greeting arrived: it was the login that failed
  bool storing_ = false;
  bool watchdogFired_ = false;
  bool inRecovery_ = false;
  bool running_ = false;
  int openError_ = 0;
  int quietFailures_ = 0;  // CWD probes whose expected refusal is no error for the protocol
  Counts counts_;
};

}  // namespace quarvel
