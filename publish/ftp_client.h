// TFtpClient: the FTP client of the publishing run. One control connection, at most one
// data connection, one command at a time, all in the thread of the event loop (socket
// notifications and the request-done event arrive through it).
//
// Client states (state(), reported by the stateChange event):
//   NotConnected    no control connection; open() may start
//   Ready           idle; any request may start (after a lost connection only open())
//   InternalReady   between the steps of a combined request (connect, put, name list)
//   DnsLookup       open(): resolving HostName
//   Connected       the greeting 220 arrived; USER follows
//   Abort           abort() is tearing the connections down
//   WaitingBanner   open(): TCP connection up, waiting for the greeting
//   WaitingResponse a command was sent, waiting for its final reply
// The state moves only through setState(). Protocol progress inside a request is kept
// apart, in Step (ftp_client.cpp), changed only through setStep().
//
// Requests: each exists as xxxAsync(), which starts it and returns (completion comes as
// the requestDone event, posted through the event loop), and as xxx(), which starts it and
// waits, handling the thread's pending events, until the client is ready again or Timeout
// seconds pass without reply or progress (then "426 Timeout"). The synchronous form
// returns true when the request succeeded; the asynchronous form throws FtpError for the
// problems found when a request is started ("FTP component not ready" ...).
//
// Events are plain std::function members of events(), called in the client's thread.
// An exception thrown by one of them is caught and handed to backgroundError.
//
// Text is bytes as they go over the wire (the program's Windows-1252); local file names
// are passed to the file system unchanged.
#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "publish/ftp_lines.h"

class QFile;
class QHostInfo;
class QSslError;
class QSocketNotifier;
class QSslSocket;
class QTcpServer;
class QTcpSocket;

namespace quarvel {

enum class FtpState { NotConnected, Ready, InternalReady, DnsLookup, Connected, Abort, WaitingBanner, WaitingResponse };

// The numbers are the ones the requestDone event reports.
enum class FtpRequest {
  None = 0,
  ChangeDirectory = 4,  // CWD
  Open = 5,             // control connection, USER, PASS
  NameList = 8,         // PASV or PORT, then NLST
  DataConnection = 9,   // PASV or PORT alone (a step of NameList and Put)
  Quit = 15,            // QUIT
  Put = 17,             // PASV or PORT, then STOR
  MakeDirectory = 21,   // MKD
  Delete = 24,          // DELE
  UpOneLevel = 33,      // CDUP
  Type = 36,            // TYPE
};

// How the local file of a put is opened. The file system has advisory locks only, so
// Exclusive takes an exclusive and DenyWrite a shared lock (both refused when another
// process holds a conflicting lock); DenyNone takes none.
enum class FtpShareMode { Exclusive, DenyWrite, DenyNone };

// A problem found when a request is started; what() is the message.
class FtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFtpClient : public QObject {
  Q_OBJECT

 public:
  struct Events {
    // "< " + reply line, "> " + command, "! " + client message.
    std::function<void(const std::string& text)> display;
    // Just before a command is sent.
    std::function<void(const std::string& command)> command;
    // After every block sent or received on the data connection; set abort to stop.
    std::function<void(std::int64_t bytes, bool& abort)> progress;
    // Once per request, posted through the event loop after it finished.
    std::function<void(FtpRequest request, int error)> requestDone;
    // The greeting 220 arrived.
    std::function<void(int error)> sessionConnected;
    // The control connection closed while connected.
    std::function<void(int error)> sessionClosed;
    std::function<void()> stateChange;
    // An event handler threw; leave canClose set to let the client close its connection.
    std::function<void(const std::string& message, bool& canClose)> backgroundError;
  };

  explicit TFtpClient(QObject* parent = nullptr);
  ~TFtpClient() override;

  Events& events() { return events_; }

  // ---- properties --------------------------------------------------------------
  const std::string& hostName() const { return hostName_; }
  void setHostName(std::string v) { hostName_ = std::move(v); }
  // A number or a service name such as "ftp".
  const std::string& port() const { return port_; }
  void setPort(std::string v) { port_ = std::move(v); }
  const std::string& userName() const { return userName_; }
  void setUserName(std::string v) { userName_ = std::move(v); }
  const std::string& passWord() const { return passWord_; }
  void setPassWord(std::string v) { passWord_ = std::move(v); }
  bool isPassive() const { return passive_; }
  void setPassive(bool on) { passive_ = on; }
  bool isBinary() const { return binary_; }
  void setBinary(bool on) { binary_ = on; }
  // Seconds without reply or progress after which a synchronous request gives up; 0: never.
  int timeout() const { return timeout_; }
  void setTimeout(int seconds) { timeout_ = seconds; }
  // The same limit in milliseconds, for tests that cannot wait whole seconds.
  void setTimeoutMilliseconds(int ms) { timeoutMs_ = ms; }
  FtpShareMode shareMode() const { return shareMode_; }
  void setShareMode(FtpShareMode mode) { shareMode_ = mode; }
  // Options: accept reply lines that end in a line feed alone.
  bool acceptsBareLineFeed() const { return splitter_.acceptsBareLineFeed(); }
  void setAcceptBareLineFeed(bool on) { splitter_.setAcceptBareLineFeed(on); }
  const std::string& hostFileName() const { return hostFileName_; }
  void setHostFileName(std::string v) { hostFileName_ = std::move(v); }
  const std::string& hostDirName() const { return hostDirName_; }
  void setHostDirName(std::string v) { hostDirName_ = std::move(v); }
  const std::string& localFileName() const { return localFileName_; }
  void setLocalFileName(std::string v) { localFileName_ = std::move(v); }
  // Explicit TLS (AUTH TLS, PBSZ 0, PROT P) on control and data connections. Off by default.
  bool usesTls() const { return useTls_; }
  void setUseTls(bool on) { useTls_ = on; }
  // SHA-256 fingerprint (hex, colons allowed) of a server certificate to accept although
  // the system does not trust it; empty: only trusted certificates.
  const std::string& trustedFingerprint() const { return trustedFingerprint_; }
  void setTrustedFingerprint(std::string v) { trustedFingerprint_ = std::move(v); }

  // ---- state and results ---------------------------------------------------------
  FtpState state() const { return state_; }
  // The control connection is open.
  bool isConnected() const { return connected_; }
  FtpRequest requestType() const { return request_; }
  // 0 for success; otherwise the reply code or the client's own code (500, 550, 426).
  int errorCode() const { return errorCode_; }
  const std::string& errorMessage() const { return errorMessage_; }
  const std::string& lastResponse() const { return lastResponse_; }
  int statusCode() const { return statusCode_; }
  // Fingerprint of the server certificate of the last TLS handshake (hex with colons).
  const std::string& peerFingerprint() const { return peerFingerprint_; }
  // Subject and validity ("dd.MM.yyyy bis dd.MM.yyyy") of that certificate.
  const std::string& peerSubject() const { return peerSubject_; }
  const std::string& peerValidity() const { return peerValidity_; }
  // The last TLS handshake failed because the system does not trust the certificate and
  // its fingerprint was not the trusted one: asking the user may help.
  bool certificateRejected() const { return certificateRejected_; }

  // ---- requests ------------------------------------------------------------------
  void openAsync();
  bool open();
  void typeAsync();  // TYPE I or A as Binary says
  bool type();
  void binaryTypeAsync();  // sets Binary first
  bool binaryType();
  void changeDirectoryAsync();  // CWD HostDirName
  bool changeDirectory();
  void makeDirectoryAsync();  // MKD HostFileName
  bool makeDirectory();
  void upOneLevelAsync();  // CDUP
  bool upOneLevel();
  void nameListAsync();  // NLST [HostFileName] into LocalFileName
  bool nameList();
  void deleteAsync();  // DELE HostFileName
  bool deleteFile();
  void putAsync();  // STOR HostFileName from LocalFileName
  bool put();
  void quitAsync();
  bool quit();
  // Closes control and data connections at once; the state becomes Ready.
  void abort();

 private:
  enum class Step;
  enum class Transfer { None, Store, NameList };

  // Request frame
  void beginRequest(FtpRequest kind, std::deque<Step> steps);
  void requireReady() const;
  void requireConnected(const char* message) const;
  void runNextStep();
  void startStep(Step step);
  void finishRequest(int error, const std::string& message);
  void postRequestDone(FtpRequest kind, int error);
  bool waitUntilReady();
  bool runSync(void (TFtpClient::*start)());
  void touchDeadline();

  // Commands and replies
  void sendCommand(const std::string& command, std::vector<int> accepted);
  void processLine(const std::string& line);
  void handleGreeting(const std::string& line, int code);
  void handleReply(const std::string& line, int code);
  bool isAccepted(int code) const;

  // Control connection
  void startLookup();
  void onLookedUp(const QHostInfo& info);
  void onControlConnected();
  void onControlReadyRead();
  void onControlDisconnected();
  void onControlError(QAbstractSocket::SocketError error);
  void controlClosed(int error, const std::string& message);
  void closeControlConnection();
  void releaseControlSocket();
  void startControlTls();
  void onControlEncrypted();
#if QT_CONFIG(ssl)
  bool acceptCertificate(QSslSocket* socket, const QList<QSslError>& errors);
#endif

  // Data connection
  void resetTransfer(Transfer kind);
  void startDataSetup();
  void dataSetupFailed(int number);
  void connectPassiveData();
  void watchDataSocket();
  void onIncomingDataConnection();
  void onDataConnected();
  void startDataTls();
  void onDataReady();  // connected, and encrypted when TLS is on
  void startTransferCommand();
  void sendFileBlocks();
  void sendFailed(int number);
  void onDataBytesWritten();
  void onDataReadyRead();
  void onDataDisconnected();
  void onDataError(QAbstractSocket::SocketError error);
  void closeDataConnection(bool graceful);
  void startLingeringClose();
  void endLingeringClose();
  void maybeFinishTransfer();
  bool openLocalFileForReading();
  bool createLocalFile();
  void closeLocalFile();

  // Events, with the guard that turns a handler's exception into backgroundError
  void setState(FtpState state);
  void setStep(Step step);
  void display(const std::string& text);
  bool raiseProgress(std::int64_t bytes);
  template <class F>
  void guarded(F&& call);
  void reportBackgroundError(const std::string& message);

  Events events_;

  std::string hostName_;
  std::string port_ = "ftp";
  std::string userName_, passWord_;
  bool passive_ = false;
  bool binary_ = true;
  int timeout_ = 15;
  int timeoutMs_ = -1;  // overrides timeout_ when >= 0
  FtpShareMode shareMode_ = FtpShareMode::Exclusive;
  std::string hostFileName_, hostDirName_, localFileName_;
  bool useTls_ = false;
  std::string trustedFingerprint_;

  FtpState state_ = FtpState::NotConnected;
  Step step_{};                // protocol progress of the running request
  std::deque<Step> pendingSteps_;  // further steps of the running request
  FtpRequest request_ = FtpRequest::None;
  bool requestFinished_ = true;
  std::uint64_t requestSerial_ = 0;
  std::vector<int> acceptedCodes_;
  int errorCode_ = 0;
  std::string errorMessage_;
  std::string lastResponse_;
  int statusCode_ = 0;
  std::string peerFingerprint_;
  std::string peerSubject_, peerValidity_;
  bool certificateRejected_ = false;

  bool connected_ = false;
  std::uint64_t generation_ = 0;  // bumped whenever connections are torn down
  QPointer<QTcpSocket> control_;
  int lookupId_ = -1;
  quint16 controlPort_ = 21;
  int lastControlError_ = 0;
  std::string tlsFailure_;
  bool terminating_ = false;
  FtpLineSplitter splitter_;
  FtpReplyTracker tracker_;
  int dataPort_ = 0;

  QPointer<QTcpServer> listener_;
  QPointer<QTcpSocket> data_;
  int lingerFd_ = -1;  // the data connection after Qt closed it, until the server's end
  QSocketNotifier* lingerNotifier_ = nullptr;
  Transfer transfer_ = Transfer::None;
  bool dataUp_ = false;          // connected (and encrypted when TLS is on)
  bool dataTcpUp_ = false;       // the TCP connection is made
  bool dataTlsStarted_ = false;
  bool dataClosed_ = false;      // the data connection has been closed after the transfer
  bool dataClosing_ = false;     // we close it: the file is sent
  bool transferCommandSent_ = false;
  bool transferAllowed_ = false; // 150 or 125 arrived
  bool transferBroken_ = false;  // the data connection failed before the file was complete
  bool finalReplyArrived_ = false;
  int finalCode_ = 0;
  std::string finalLine_;
  bool fileExhausted_ = false;
  std::unique_ptr<QFile> localFile_;
  std::int64_t transferBytes_ = 0;
  QElapsedTimer transferClock_;

  QElapsedTimer activity_;  // restarted by replies and progress: the inactivity limit
};

}  // namespace quarvel
