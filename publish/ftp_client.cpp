/*
 * An FTP client driven by Qt's event loop. Every public request queues a list of steps.
 * runNextStep() starts one; handleReply() judges its final reply against acceptedCodes_;
 * finishRequest() then either starts the next queued step, with the state InternalReady, or ends
 * the request, cleans up and posts requestDone as a queued call. The synchronous calls start the
 * same request and then pump events in waitUntilReady() until it ends, the deadline passes or
 * another request replaces it. The control connection runs lookup, connect, greeting, optional
 * AUTH TLS and login. Each transfer opens a data connection, passive through PASV or active
 * through PORT, with optional TLS that resumes the control session. generation_ grows whenever the
 * control socket is released or the session closes; code that calls out to events compares it
 * afterwards and stops when the session changed meanwhile.
 */
#include "publish/ftp_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/text.h"

#if QT_CONFIG(ssl)
#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace quarvel {

// Protocol progress inside the running request. Each command step sends one command and
// waits for its final reply; handleReply() decides by the step what the reply means.
enum class TFtpClient::Step {
  Idle,          // no request running
  Lookup,        // resolving HostName
  Connect,       // opening the TCP connection to the control port
  Greeting,      // connection up, waiting for the greeting 220
  AuthTls,       // AUTH TLS sent, waiting for 234
  TlsHandshake,  // the control connection negotiates TLS
  User,          // USER sent, waiting for 331 (password wanted) or 230 (logged in)
  Pass,          // PASS sent, waiting for 230
  Pbsz,          // PBSZ 0 sent, waiting for 200
  Prot,          // PROT P sent, waiting for 200
  Type,          // TYPE sent, waiting for 200
  Cwd,           // CWD sent, waiting for 200, 250 or 257
  Mkd,           // MKD sent, waiting for 257
  Cdup,          // CDUP sent, waiting for 250 (or 200)
  Dele,          // DELE sent, waiting for 250 or 257
  Quit,          // QUIT sent; the connection is closed after any reply
  DataSetup,     // PASV sent (waiting for 227) or PORT sent (waiting for 200)
  Stor,          // passive: data connection opening; then STOR sent, waiting for 150 or 125
  StorTransfer,  // file going out; waiting for 226 or 250 and for the data connection to close
  Nlst,          // NLST sent, waiting for 150 or 125
  NlstTransfer,  // names coming in; waiting for 226, 250 or 125 and the data connection's end
};

namespace {

// Each read from the local file, and so each data write, is at most this many bytes.
constexpr qint64 kStoreBlockSize = 1514;
// Each read from the data connection during NLST is at most this many bytes.
constexpr qint64 kReceiveBlockSize = 2048;
// Bytes queued on the data socket before the next block waits for bytesWritten.
constexpr qint64 kSendHighWater = 64 * 1024;

// Qt's texts (system error messages) in the program's Windows-1252.
std::string toStd(const QString& s) { return utf8ToCp1252(s.toStdString()); }

// Error numbers in the form users of FTP programs know them from other systems' socket
// layers; Qt's own enumeration values mean nothing outside Qt.
int socketErrorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10051;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    // Any error not listed above, SSL errors among them, maps to 10053.
    default: return 10053;
  }
}

int lookupErrorNumber(QHostInfo::HostInfoError error) {
  // HostNotFound gives 11001. Any other lookup error gives 11002.
  return error == QHostInfo::HostNotFound ? 11001 : 11002;
}

bool isSingleLine(const std::string& text) {
  // A string_view of length 3 includes the NUL, which a plain C string literal would end before,
  // so CR, LF and NUL all count as breaks.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void requireSingleLine(const std::string& text) {
  // A line break would let a file name smuggle a second command onto the connection.
  if (!isSingleLine(text)) throw FtpError("Ungültiges Zeichen (Zeilenumbruch) im Namen");
}

// Reads "h1,h2,h3,h4,p1,p2" after "(" (or after the code when a server leaves the
// brackets out) and returns p1 * 256 + p2; 0 when the reply cannot be read.
int passivePortOf(const std::string& line) {
  // Without "(", the search for the first digit starts at index 3, so it skips the reply code.
  std::size_t pos = line.find('(');
  if (pos == std::string::npos) {
    pos = line.find_first_of("0123456789", 3);
    if (pos == std::string::npos) return 0;
  } else {
    ++pos;
  }
  int numbers[6];
  for (int i = 0; i < 6; ++i) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] < '0' || line[pos] > '9') return 0;
    int n = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && n <= 255) n = n * 10 + (line[pos++] - '0');
    if (n > 255) return 0;
    numbers[i] = n;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (i < 5) {
      if (pos >= line.size() || line[pos] != ',') return 0;
      ++pos;
    }
  }
  // Example: "227 Entering Passive Mode (192,168,1,2,19,137)" gives 19 * 256 + 137 = 5001. The
  // four address numbers are checked for form only and then dropped. A result of 0 counts as
  // failure for the callers.
  return numbers[4] * 256 + numbers[5];
}

// The listening socket of active mode; hands out QSslSocket when TLS is on so that the
// data connection can be encrypted after it was accepted.
class DataListener : public QTcpServer {
 public:
  DataListener(QObject* parent, bool tls) : QTcpServer(parent), tls_(tls) {}

 protected:
  // Builds the socket type here, because an accepted plain QTcpSocket could not start TLS later. A
  // descriptor that cannot be adopted is dropped. addPendingConnection() makes the socket
  // available to nextPendingConnection() and emits newConnection.
  void incomingConnection(qintptr descriptor) override {
    QTcpSocket* socket = nullptr;
#if QT_CONFIG(ssl)
    if (tls_) socket = new QSslSocket(this);
#endif
    if (!socket) socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    addPendingConnection(socket);
  }

 private:
  bool tls_;
};

#if QT_CONFIG(ssl)
std::string fingerprintOf(const QSslCertificate& certificate) {
  // SHA-256 as uppercase hex pairs joined by ':'. A null certificate gives an empty string.
  return certificate.isNull() ? std::string() : certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString();
}

std::string normalizedFingerprint(std::string text) {
  std::string out;
  for (char c : text)
    if (c != ':' && c != ' ') out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  return out;
}
#endif

}  // namespace

TFtpClient::TFtpClient(QObject* parent) : QObject(parent) {
  // The activity timer runs from the start, so every deadline check has a valid reference.
  activity_.start();
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { terminating_ = true; });
}

TFtpClient::~TFtpClient() {
  // Event callbacks are dropped first, so nothing in the teardown below calls out. Detaching the
  // sockets' signals keeps them from reaching a half-destroyed client.
  events_ = {};  // no events from a dying client
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  if (control_) control_->disconnect(this);
  if (data_) data_->disconnect(this);
  endLingeringClose();
  closeLocalFile();
}

// ---- events ----------------------------------------------------------------------

template <class F>
void TFtpClient::guarded(F&& call) {
  // Exceptions from event handlers never reach Qt's dispatch. Each one becomes a background error.
  try {
    call();
  } catch (const std::exception& e) {
    reportBackgroundError(e.what());
  } catch (...) {
    reportBackgroundError("Unbekannter Fehler in einer Ereignisbehandlung");
  }
}

void TFtpClient::reportBackgroundError(const std::string& message) {
  bool canClose = true;
  if (events_.backgroundError) {
    try {
      // The handler may clear canClose to keep the session. An exception thrown by the handler
      // itself is swallowed.
      events_.backgroundError(message, canClose);
    } catch (...) {
    }
  }
  if (!canClose) return;
  // Not from inside the handler that threw: the code around it still uses the sockets.
  const auto generation = generation_;
  // The abort is queued, because the handler that threw still uses the sockets. The generation it
  // captures skips the abort when the session has already closed by then.
  QMetaObject::invokeMethod(
      this, [this, generation] {
        if (generation == generation_) abort();
      },
      Qt::QueuedConnection);
}

void TFtpClient::setState(FtpState state) {
  // stateChange fires only on a real change.
  if (state_ == state) return;
  state_ = state;
  if (events_.stateChange) guarded([&] { events_.stateChange(); });
}

void TFtpClient::setStep(Step step) { step_ = step; }

void TFtpClient::display(const std::string& text) {
  if (events_.display) guarded([&] { events_.display(text); });
}

// Progress counts as activity for the deadline. The result is false when the progress handler
// asked to stop or the session changed during the call; the caller then stops sending or reading.
// After an abort request, the transfer is marked broken and the data side counts as closed, so it
// fails at the latest when the final reply arrives.
bool TFtpClient::raiseProgress(std::int64_t bytes) {
  touchDeadline();
  bool abortWanted = false;
  const auto generation = generation_;
  if (events_.progress) guarded([&] { events_.progress(bytes, abortWanted); });
  if (generation != generation_) return false;
  if (!abortWanted) return true;
  display("! Abort requested");
  transferBroken_ = true;
  closeDataConnection(false);
  dataClosed_ = true;
  maybeFinishTransfer();
  return false;
}

void TFtpClient::touchDeadline() { activity_.restart(); }

// ---- request frame ---------------------------------------------------------------

void TFtpClient::requireReady() const {
  // Between the steps of a combined request the client is busy for its callers too.
  if (state_ != FtpState::Ready && state_ != FtpState::NotConnected) throw FtpError("FTP component not ready");
}

void TFtpClient::requireConnected(const char* message) const {
  if (!connected_) throw FtpError(message);
}

void TFtpClient::beginRequest(FtpRequest kind, std::deque<Step> steps) {
  // Clears the last request's result. The new serial lets a waitUntilReady() that is still looping
  // notice it was replaced.
  request_ = kind;
  requestFinished_ = false;
  ++requestSerial_;
  errorCode_ = 0;
  errorMessage_.clear();
  acceptedCodes_.clear();
  pendingSteps_ = std::move(steps);
  touchDeadline();
}

void TFtpClient::runNextStep() {
  // Precondition: the queue is not empty. The step is popped before it starts, so a step that
  // finishes at once already sees only the steps after it.
  const Step step = pendingSteps_.front();
  pendingSteps_.pop_front();
  startStep(step);
}

void TFtpClient::finishRequest(int error, const std::string& message) {
  // Only the first call counts, so the many paths that can end a request may all call this.
  if (requestFinished_) return;
  // Success with queued steps goes straight to the next step. The generation check covers a
  // stateChange handler that closed the session. Example: open with TLS runs Lookup, AuthTls,
  // User, Pass, Pbsz and Prot, and a failure in any of them drops the rest.
  if (error == 0 && !pendingSteps_.empty()) {
    const auto generation = generation_;
    setState(FtpState::InternalReady);
    if (generation == generation_ && !requestFinished_) runNextStep();
    return;
  }
  requestFinished_ = true;
  errorCode_ = error;
  errorMessage_ = error ? message : std::string();
  pendingSteps_.clear();
  acceptedCodes_.clear();
  setStep(Step::Idle);
  // Whatever ends the request, the data connection, the lingering descriptor and the local file
  // are released here.
  closeDataConnection(false);
  endLingeringClose();
  closeLocalFile();
  transfer_ = Transfer::None;
  const FtpRequest kind = request_;
  setState(FtpState::Ready);
  // requestDone is queued, so it runs after the handler that ended the request has returned.
  postRequestDone(kind, error);
}

void TFtpClient::postRequestDone(FtpRequest kind, int error) {
  QMetaObject::invokeMethod(
      this,
      [this, kind, error] {
        if (events_.requestDone) guarded([&] { events_.requestDone(kind, error); });
      },
      Qt::QueuedConnection);
}

bool TFtpClient::waitUntilReady() {
  const auto serial = requestSerial_;
  // timeoutMs_ wins when it is set to 0 or more; otherwise timeout_ counts in seconds. A limit of
  // 0 disables the deadline.
  const int limitMs = timeoutMs_ >= 0 ? timeoutMs_ : timeout_ * 1000;
  // Wakes the wait regularly so that the deadline is checked although nothing arrives.
  QTimer waker;
  // The waker ticks at a quarter of the limit, clamped to 10..100 ms. For example, 30,000 ms gives
  // 100 ms and 20 ms gives 10 ms.
  waker.start(limitMs > 0 ? std::clamp(limitMs / 4, 10, 100) : 100);
  while (!requestFinished_) {
    if (requestSerial_ != serial) return false;
    // The deadline counts from the last activity, not from the start of the request, so a slow but
    // moving transfer never times out.
    if (terminating_ || QCoreApplication::closingDown() || (limitMs > 0 && activity_.elapsed() > limitMs)) {
      abort();
      // Set after abort(), so "426 Timeout" replaces the "426 Abgebrochen" that abort() left.
      errorCode_ = 426;
      errorMessage_ = "426 Timeout";
      return false;
    }
    // Sleeps until some event arrives; the waker makes sure one comes within each interval.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  // A request started from an event handler meanwhile replaced ours, which was aborted.
  if (requestSerial_ != serial) return false;
  return errorCode_ == 0;
}

bool TFtpClient::runSync(void (TFtpClient::*start)()) {
  try {
    (this->*start)();
  } catch (const FtpError& e) {
    // An FTP error thrown by the starter is recorded only when no request is in flight, so a
    // running request keeps its own error state.
    if (requestFinished_) errorMessage_ = e.what();
    return false;
  }
  return waitUntilReady();
}

// ---- public requests -------------------------------------------------------------

void TFtpClient::openAsync() {
  // Checks come before anything is sent. Without TLS the queue is Lookup, User, Pass. The lookup
  // step itself goes on through Connect and Greeting.
  requireReady();
  if (connected_) throw FtpError("FTP component already connected");
  requireSingleLine(userName_);
  requireSingleLine(passWord_);
  std::deque<Step> steps{Step::Lookup};
  if (useTls_) steps.push_back(Step::AuthTls);
  steps.push_back(Step::User);
  steps.push_back(Step::Pass);
  if (useTls_) {
    steps.push_back(Step::Pbsz);
    steps.push_back(Step::Prot);
  }
  beginRequest(FtpRequest::Open, std::move(steps));
  runNextStep();
}
bool TFtpClient::open() { return runSync(&TFtpClient::openAsync); }

void TFtpClient::typeAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  beginRequest(FtpRequest::Type, {Step::Type});
  runNextStep();
}
bool TFtpClient::type() { return runSync(&TFtpClient::typeAsync); }

void TFtpClient::binaryTypeAsync() {
  // binary_ stays set for later type() calls.
  binary_ = true;
  typeAsync();
}
bool TFtpClient::binaryType() { return runSync(&TFtpClient::binaryTypeAsync); }

void TFtpClient::changeDirectoryAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  if (hostDirName_.empty()) throw FtpError("HostDirName emtpy");
  requireSingleLine(hostDirName_);
  beginRequest(FtpRequest::ChangeDirectory, {Step::Cwd});
  runNextStep();
}
bool TFtpClient::changeDirectory() { return runSync(&TFtpClient::changeDirectoryAsync); }

void TFtpClient::makeDirectoryAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  requireSingleLine(hostFileName_);
  beginRequest(FtpRequest::MakeDirectory, {Step::Mkd});
  runNextStep();
}
bool TFtpClient::makeDirectory() { return runSync(&TFtpClient::makeDirectoryAsync); }

void TFtpClient::upOneLevelAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  beginRequest(FtpRequest::UpOneLevel, {Step::Cdup});
  runNextStep();
}
bool TFtpClient::upOneLevel() { return runSync(&TFtpClient::upOneLevelAsync); }

void TFtpClient::deleteAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  requireSingleLine(hostFileName_);
  beginRequest(FtpRequest::Delete, {Step::Dele});
  runNextStep();
}
bool TFtpClient::deleteFile() { return runSync(&TFtpClient::deleteAsync); }

void TFtpClient::quitAsync() {
  requireReady();
  requireConnected("FTP component not connected");
  beginRequest(FtpRequest::Quit, {Step::Quit});
  runNextStep();
}
bool TFtpClient::quit() { return runSync(&TFtpClient::quitAsync); }

void TFtpClient::putAsync() {
  requireReady();
  requireConnected("STOR/APPE: not connected");
  if (localFileName_.empty()) throw FtpError("LocalFileName empty");
  requireSingleLine(hostFileName_);
  // The queue stays empty until the local file is open, so a failed open ends the request at once
  // through finishRequest().
  beginRequest(FtpRequest::Put, {});
  // Clears all transfer flags before the new transfer can set any.
  resetTransfer(Transfer::Store);
  if (!openLocalFileForReading()) {
    finishRequest(426, "426 Unable to open local file " + localFileName_);
    return;
  }
  pendingSteps_ = {Step::DataSetup, Step::Stor};
  runNextStep();
}
bool TFtpClient::put() { return runSync(&TFtpClient::putAsync); }

void TFtpClient::nameListAsync() {
  requireReady();
  requireConnected("NLST: not connected");
  if (localFileName_.empty()) throw FtpError("LocalFileName empty");
  requireSingleLine(hostFileName_);
  beginRequest(FtpRequest::NameList, {});
  resetTransfer(Transfer::NameList);
  // The names of NLST go into this file, truncated first.
  if (!createLocalFile()) {
    finishRequest(426, "426 Unable to open local file " + localFileName_);
    return;
  }
  pendingSteps_ = {Step::DataSetup, Step::Nlst};
  runNextStep();
}
bool TFtpClient::nameList() { return runSync(&TFtpClient::nameListAsync); }

void TFtpClient::abort() {
  // Abort comes first, so controlClosed() does not switch to NotConnected. The state ends as Ready
  // either way.
  setState(FtpState::Abort);
  closeLocalFile();
  if (lookupId_ >= 0) {
    QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
  }
  closeDataConnection(false);
  endLingeringClose();
  releaseControlSocket();
  // While connected, the request ends through controlClosed(), with success for QUIT and 426
  // otherwise. Without a connection it ends here, unless it had already ended.
  if (connected_) {
    controlClosed(0, "426 Abgebrochen");
  } else if (!requestFinished_) {
    finishRequest(426, "426 Abgebrochen");
  }
  setState(FtpState::Ready);
}

// ---- steps -----------------------------------------------------------------------

void TFtpClient::startStep(Step step) {
  setStep(step);
  switch (step) {
    case Step::Lookup:
      startLookup();
      return;
    case Step::AuthTls:
      sendCommand("AUTH TLS", {234});
      return;
    case Step::User:
      // An empty user name fails with 500 before anything is sent. An empty password is handled
      // the same way below.
      if (userName_.empty()) {
        finishRequest(500, "UserName emtpy");
        return;
      }
      sendCommand("USER " + userName_, {331, 230});
      return;
    case Step::Pass:
      if (passWord_.empty()) {
        finishRequest(500, "Password emtpy");
        return;
      }
      sendCommand("PASS " + passWord_, {230});
      return;
    case Step::Pbsz:
      sendCommand("PBSZ 0", {200});
      return;
    case Step::Prot:
      sendCommand("PROT P", {200});
      return;
    case Step::Type:
      sendCommand(binary_ ? "TYPE I" : "TYPE A", {200});
      return;
    case Step::Cwd:
      sendCommand("CWD " + hostDirName_, {200, 250, 257});
      return;
    case Step::Mkd:
      sendCommand("MKD " + hostFileName_, {257});
      return;
    case Step::Cdup:
      // RFC 959 gives 200 for CDUP; many servers answer 250 as for CWD.
      sendCommand("CDUP", {250, 200});
      return;
    case Step::Dele:
      sendCommand("DELE " + hostFileName_, {250, 257});
      return;
    case Step::Quit:
      sendCommand("QUIT", {221});
      return;
    case Step::DataSetup:
      startDataSetup();
      return;
    case Step::Stor:
      // Passive mode sends STOR only after the data connection is up, through onDataConnected() or
      // onDataReady(). Active mode sends STOR now and waits for the server to connect to the
      // listener.
      if (passive_) {
        connectPassiveData();  // STOR goes out once the data connection is up
      } else {
        startTransferCommand();
      }
      return;
    case Step::Nlst:
      // NLST goes out right after the passive connect starts, unless that connect already failed
      // and ended the request.
      if (passive_) connectPassiveData();
      if (!requestFinished_) startTransferCommand();
      return;
    case Step::Idle:
    case Step::Connect:
    case Step::Greeting:
    case Step::TlsHandshake:
    case Step::StorTransfer:
    case Step::NlstTransfer:
      break;
  }
  // These steps are reached only through setStep() in handlers, never through the queue.
  Q_ASSERT_X(false, "TFtpClient::startStep", "not a step that starts on its own");
}

void TFtpClient::sendCommand(const std::string& command, std::vector<int> accepted) {
  // The accepted codes are set before the connection check, so a reply arriving late is still
  // judged against this command.
  acceptedCodes_ = std::move(accepted);
  if (!connected_ || !control_) {
    finishRequest(500, "FTP component not connected");
    return;
  }
  const auto generation = generation_;
  setState(FtpState::WaitingResponse);
  if (events_.command) guarded([&] { events_.command(command); });
  display("> " + command);
  // The command and display handlers run before the write. When either of them closed the session,
  // nothing is written.
  if (generation != generation_ || !control_) return;
  const std::string line = command + "\r\n";
  control_->write(line.data(), static_cast<qint64>(line.size()));
  touchDeadline();
}

bool TFtpClient::isAccepted(int code) const {
  // With no list, any code below 500 counts as accepted.
  if (acceptedCodes_.empty()) return code < 500;
  return std::find(acceptedCodes_.begin(), acceptedCodes_.end(), code) != acceptedCodes_.end();
}

void TFtpClient::handleReply(const std::string& line, int code) {
  const auto generation = generation_;
  display("< " + line);
  if (generation != generation_) return;
  lastResponse_ = line;
  statusCode_ = code;
  const bool ok = isAccepted(code);
  switch (step_) {
    case Step::User:
      // 230 after USER means the server needs no password, so Pass leaves the queue and any TLS
      // steps after it still run.
      if (code == 230) pendingSteps_.erase(std::remove(pendingSteps_.begin(), pendingSteps_.end(), Step::Pass), pendingSteps_.end());
      finishRequest(ok ? 0 : code, line);
      return;
    case Step::AuthTls:
      if (!ok) {
        finishRequest(code, line);
        return;
      }
      // The request goes on only once the handshake ends, in onControlEncrypted().
      setStep(Step::TlsHandshake);
      startControlTls();
      return;
    case Step::Quit: {
      finishRequest(ok ? 0 : code, line);
      if (generation == generation_) closeControlConnection();
      return;
    }
    case Step::DataSetup:
      // A PASV accepted with 200 leaves dataPort_ at 0, so connectPassiveData() later fails with
      // error #0.
      if (ok && passive_ && code == 227) {
        dataPort_ = passivePortOf(line);
        if (dataPort_ == 0) {
          dataSetupFailed(0);
          return;
        }
      }
      finishRequest(ok ? 0 : code, line);
      return;
    case Step::Stor:
    case Step::Nlst:
      if (!ok) {
        finishRequest(code, line);
        return;
      }
      // 150 or 125 allow data to flow. In active mode data TLS starts only now, and the accepted
      // codes switch to the final ones of the transfer.
      transferAllowed_ = true;
      setStep(step_ == Step::Stor ? Step::StorTransfer : Step::NlstTransfer);
      if (useTls_ && dataTcpUp_ && data_) startDataTls();
      acceptedCodes_ = transfer_ == Transfer::Store ? std::vector<int>{226, 250} : std::vector<int>{125, 226, 250};
      if (transfer_ == Transfer::Store && dataUp_) sendFileBlocks();
      if (generation == generation_) maybeFinishTransfer();
      return;
    case Step::StorTransfer:
    case Step::NlstTransfer:
      if (!ok) {
        display(transfer_ == Transfer::Store ? "! STOR Failed" : "! RETR/LIST/NLST Failed");
        if (generation == generation_) finishRequest(code, line);
        return;
      }
      // The final reply alone does not end the request; the data connection must be closed too.
      finalReplyArrived_ = true;
      finalCode_ = code;
      finalLine_ = line;
      maybeFinishTransfer();
      return;
    default:
      finishRequest(ok ? 0 : code, line);
      return;
  }
}

// ---- control connection ----------------------------------------------------------

void TFtpClient::startLookup() {
  // Leftover partial lines of an earlier session must not mix with the new greeting.
  splitter_.clear();
  tracker_.clear();
  setState(FtpState::DnsLookup);
  bool numeric = false;
  // Examples: "21" gives 21, and "ftp" is looked up in the services database, falling back to 21.
  // Anything else unknown becomes -1, and 0 or 70000 are rejected as well.
  int port = QString::fromStdString(port_).trimmed().toInt(&numeric);
  if (!numeric) {
    const servent* service = ::getservbyname(port_.c_str(), "tcp");
    if (service) port = ntohs(static_cast<uint16_t>(service->s_port));
    else if (port_ == "ftp") port = 21;  // no services database on this system
    else port = -1;
  }
  if (port < 1 || port > 65535) {
    finishRequest(500, "500 Port: unbekannter Port oder Dienst \"" + port_ + "\"");
    return;
  }
  controlPort_ = static_cast<quint16>(port);
  // The lookup is asynchronous. Its id is kept to match the result and to abort it.
  lookupId_ = QHostInfo::lookupHost(QString::fromLocal8Bit(hostName_.c_str()), this, &TFtpClient::onLookedUp);
}

void TFtpClient::onLookedUp(const QHostInfo& info) {
  // Results of an aborted or earlier lookup are ignored.
  if (info.lookupId() != lookupId_) return;
  lookupId_ = -1;
  if (step_ != Step::Lookup || requestFinished_) return;
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
    const std::string text = info.error() != QHostInfo::NoError ? toStd(info.errorString()) : "Host not found";
    finishRequest(500, "500 " + text + " (Winsock error #" +
                           std::to_string(lookupErrorNumber(info.error() != QHostInfo::NoError ? info.error()
                                                                                                 : QHostInfo::HostNotFound)) +
                           ")");
    return;
  }
  // PORT needs IPv4, so an IPv4 address is preferred.
  QHostAddress address = info.addresses().front();
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
      address = a;
      break;
    }
#if QT_CONFIG(ssl)
  // With TLS the control socket is an SSL socket from the start, but it stays plain until AUTH TLS
  // is answered.
  control_ = useTls_ ? new QSslSocket(this) : new QTcpSocket(this);
#else
  control_ = new QTcpSocket(this);
#endif
  QObject::connect(control_, &QTcpSocket::connected, this, &TFtpClient::onControlConnected);
  QObject::connect(control_, &QTcpSocket::readyRead, this, &TFtpClient::onControlReadyRead);
  QObject::connect(control_, &QTcpSocket::disconnected, this, &TFtpClient::onControlDisconnected);
  QObject::connect(control_, &QTcpSocket::errorOccurred, this, &TFtpClient::onControlError);
  setStep(Step::Connect);
  control_->connectToHost(address, controlPort_);
}

// Lines now go to handleGreeting() until the 220 arrives.
void TFtpClient::onControlConnected() {
  connected_ = true;
  setStep(Step::Greeting);
  touchDeadline();
  setState(FtpState::WaitingBanner);
}

// The splitter keeps an unfinished line for the next read. The loop stops when a reply handler
// released the socket or closed the session.
void TFtpClient::onControlReadyRead() {
  if (!control_) return;
  const QByteArray bytes = control_->readAll();
  if (bytes.isEmpty()) return;
  touchDeadline();
  std::vector<std::string> lines;
  splitter_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), lines);
  const auto generation = generation_;
  for (const std::string& line : lines) {
    processLine(line);
    if (generation != generation_ || !control_) return;
  }
}

void TFtpClient::processLine(const std::string& line) {
  int code = 0;
  // The tracker joins multi-line replies; only a Final line reaches the step handlers.
  const FtpLineKind kind = tracker_.classify(line, code);
  switch (state_) {
    case FtpState::WaitingBanner:
      display("< " + line);
      if (kind == FtpLineKind::Final && step_ == Step::Greeting) handleGreeting(line, code);
      return;
    case FtpState::WaitingResponse:
      if (kind == FtpLineKind::Final) handleReply(line, code);
      return;
    default:
      display("< " + line);
      return;
  }
}

void TFtpClient::handleGreeting(const std::string& line, int code) {
  lastResponse_ = line;
  statusCode_ = code;
  // Any greeting other than 220 fails the request and drops the connection.
  if (code != 220) {
    const auto generation = generation_;
    finishRequest(code, line);
    if (generation == generation_) closeControlConnection();
    return;
  }
  const auto generation = generation_;
  setState(FtpState::Connected);
  // 220 makes the session connected. Finishing the step then starts AuthTls or User.
  if (events_.sessionConnected) guarded([&] { events_.sessionConnected(0); });
  if (generation != generation_) return;
  finishRequest(0, std::string());
}

void TFtpClient::onControlError(QAbstractSocket::SocketError error) {
  if (!control_) return;
  const int number = socketErrorNumber(error);
  // Before the connection exists, each error ends the request with its number.
  if (!connected_) {
    // The connection was never made.
    const std::string text = toStd(control_->errorString());
    releaseControlSocket();
    finishRequest(500, "500 " + text + " (Winsock error #" + std::to_string(number) + ")");
    return;
  }
#if QT_CONFIG(ssl)
  if (error == QAbstractSocket::SslHandshakeFailedError && step_ == Step::TlsHandshake) {
    // The sslErrors texts collected in startControlTls() explain a failed handshake better than
    // the socket's own message.
    const std::string text = tlsFailure_.empty() ? toStd(control_->errorString()) : tlsFailure_;
    const auto generation = generation_;
    finishRequest(500, "500 TLS: " + text);
    if (generation == generation_) closeControlConnection();
    return;
  }
#endif
  // Errors during a session are only remembered. onControlDisconnected() passes them to
  // sessionClosed, with a remote close counting as 0.
  if (error != QAbstractSocket::RemoteHostClosedError) lastControlError_ = number;
}

void TFtpClient::onControlDisconnected() {
  if (!control_) return;
  // A server can send its reply, 221 say, and hang up in the same moment.
  onControlReadyRead();  // replies that came with the close
  if (!control_) return;
  const int number = lastControlError_;
  releaseControlSocket();
  controlClosed(number, "426 Verbindung zum Server unterbrochen");
}

void TFtpClient::controlClosed(int error, const std::string& message) {
  // Runs once per session: connected_ guards it and the generation moves on.
  if (!connected_) return;
  connected_ = false;
  ++generation_;
  if (state_ != FtpState::Abort) setState(FtpState::NotConnected);
  if (events_.sessionClosed) guarded([&] { events_.sessionClosed(error); });
  if (requestFinished_) return;
  // The request cannot complete any more: QUIT has what it wanted, everything else failed.
  if (step_ == Step::Quit) finishRequest(0, std::string());
  else finishRequest(426, message);
}

void TFtpClient::closeControlConnection() {
  releaseControlSocket();
  controlClosed(0, "426 Verbindung geschlossen");
}

void TFtpClient::releaseControlSocket() {
  splitter_.clear();
  tracker_.clear();
  lastControlError_ = 0;
  // The generation grows only when a socket existed. abort() with deleteLater() is needed because
  // this may run inside one of the socket's own signals.
  if (!control_) return;
  QTcpSocket* socket = control_;
  control_ = nullptr;
  ++generation_;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void TFtpClient::startControlTls() {
#if QT_CONFIG(ssl)
  auto* ssl = qobject_cast<QSslSocket*>(control_.data());
  if (!ssl) {
    finishRequest(500, "500 TLS: nicht verfügbar");
    return;
  }
  tlsFailure_.clear();
  certificateRejected_ = false;
  QSslConfiguration config = ssl->sslConfiguration();
  // Data connections resume this session; servers such as vsftpd insist on it.
  config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
  ssl->setSslConfiguration(config);
  // The certificate is checked against the host name as configured.
  ssl->setPeerVerifyName(QString::fromLocal8Bit(hostName_.c_str()));
  QObject::connect(ssl, &QSslSocket::encrypted, this, &TFtpClient::onControlEncrypted);
  QObject::connect(ssl, &QSslSocket::sslErrors, this, [this, ssl](const QList<QSslError>& errors) {
    // When acceptCertificate() does not accept the certificate, the error texts are kept for
    // onControlError().
    if (acceptCertificate(ssl, errors)) return;
    std::string text;
    for (const QSslError& e : errors) text += (text.empty() ? "" : "; ") + toStd(e.errorString());
    tlsFailure_ = text;
  });
  ssl->startClientEncryption();
#else
  finishRequest(500, "500 TLS: nicht verfügbar");
#endif
}

#if QT_CONFIG(ssl)
bool TFtpClient::acceptCertificate(QSslSocket* socket, const QList<QSslError>& errors) {
  const QSslCertificate certificate = socket->peerCertificate();
  // Records fingerprint, subject, and validity as the effective and expiry dates in dd.MM.yyyy
  // joined by " bis ", for the trust question.
  peerFingerprint_ = fingerprintOf(certificate);
  if (!certificate.isNull()) {
    peerSubject_ = certificate.subjectDisplayName().toLatin1().toStdString();
    peerValidity_ = certificate.effectiveDate().toString("dd.MM.yyyy").toStdString() + " bis " +
                    certificate.expiryDate().toString("dd.MM.yyyy").toStdString();
  }
  // A certificate the system rejected passes only when a trusted fingerprint is set and matches
  // after normalization. certificateRejected_ is set only when a certificate was actually
  // presented.
  if (trustedFingerprint_.empty() || normalizedFingerprint(trustedFingerprint_) != normalizedFingerprint(peerFingerprint_)) {
    certificateRejected_ = !certificate.isNull();
    return false;
  }
  socket->ignoreSslErrors(errors);
  return true;
}
#endif

void TFtpClient::onControlEncrypted() {
#if QT_CONFIG(ssl)
  // The fingerprint is taken again from the certificate actually in use. Finishing the
  // TlsHandshake step then goes on with User.
  if (auto* ssl = qobject_cast<QSslSocket*>(control_.data())) peerFingerprint_ = fingerprintOf(ssl->peerCertificate());
#endif
  if (step_ == Step::TlsHandshake) finishRequest(0, std::string());
}

// ---- data connection -------------------------------------------------------------

void TFtpClient::resetTransfer(Transfer kind) {
  transfer_ = kind;
  dataUp_ = false;
  dataClosed_ = false;
  dataClosing_ = false;
  transferAllowed_ = false;
  transferBroken_ = false;
  finalReplyArrived_ = false;
  finalCode_ = 0;
  finalLine_.clear();
  fileExhausted_ = false;
  transferCommandSent_ = false;
  dataTcpUp_ = false;
  dataTlsStarted_ = false;
  transferBytes_ = 0;
  dataPort_ = 0;
}

void TFtpClient::startDataSetup() {
  if (passive_) {
    sendCommand("PASV", {200, 227});
    return;
  }
  // PORT needs the local IPv4 address the server already reaches on the control connection.
  const QHostAddress local = control_ ? control_->localAddress() : QHostAddress();
  bool isV4 = false;
  const quint32 ip = local.toIPv4Address(&isV4);
  if (!isV4) {
    dataSetupFailed(10047);  // PORT knows IPv4 only
    return;
  }
  auto* listener = new DataListener(this, useTls_);
  listener_ = listener;
  QObject::connect(listener, &QTcpServer::newConnection, this, &TFtpClient::onIncomingDataConnection);
  // Port 0 lets the system pick a free port, which PORT then announces.
  if (!listener->listen(QHostAddress::AnyIPv4, 0)) {
    dataSetupFailed(socketErrorNumber(listener->serverError()));
    return;
  }
  const quint16 port = listener->serverPort();
  char command[64];
  if (local == QHostAddress(QHostAddress::LocalHost))
    std::snprintf(command, sizeof command, "PORT 127,0,0,1,%d,%d", port >> 8, port & 0xFF);
  else
    std::snprintf(command, sizeof command, "PORT %d,%d,%d,%d,%d,%d", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF,
                  (ip >> 8) & 0xFF, ip & 0xFF, port >> 8, port & 0xFF);
  sendCommand(command, {200, 227});
}

void TFtpClient::dataSetupFailed(int number) {
  finishRequest(550, "Unable to establish data connection, error #" + std::to_string(number));
}

void TFtpClient::connectPassiveData() {
  // Needs a port read from a 227 reply.
  if (!control_ || dataPort_ == 0) {
    dataSetupFailed(0);
    return;
  }
#if QT_CONFIG(ssl)
  data_ = useTls_ ? new QSslSocket(this) : new QTcpSocket(this);
#else
  data_ = new QTcpSocket(this);
#endif
  watchDataSocket();
  QObject::connect(data_, &QTcpSocket::connected, this, &TFtpClient::onDataConnected);
  // The address in the 227 reply is not used: a server cannot send us elsewhere.
  data_->connectToHost(control_->peerAddress(), static_cast<quint16>(dataPort_));
}

void TFtpClient::watchDataSocket() {
  QObject::connect(data_, &QTcpSocket::readyRead, this, &TFtpClient::onDataReadyRead);
  QObject::connect(data_, &QTcpSocket::bytesWritten, this, &TFtpClient::onDataBytesWritten);
  QObject::connect(data_, &QTcpSocket::disconnected, this, &TFtpClient::onDataDisconnected);
  QObject::connect(data_, &QTcpSocket::errorOccurred, this, &TFtpClient::onDataError);
}

void TFtpClient::onIncomingDataConnection() {
  if (!listener_) return;
  // Drains every pending socket. The first one from the server's address becomes the data
  // connection, and the listener closes after it.
  while (QTcpSocket* socket = listener_->nextPendingConnection()) {
    // Only the server may connect: anyone else would receive the file.
    const bool fromServer = control_ && socket->peerAddress().isEqual(control_->peerAddress(), QHostAddress::ConvertV4MappedToIPv4);
    if (data_ || !fromServer) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    data_ = socket;
    watchDataSocket();
    listener_->close();
    onDataConnected();
    return;
  }
}

void TFtpClient::onDataConnected() {
  dataTcpUp_ = true;
  if (!useTls_) {
    onDataReady();
    return;
  }
  // In passive mode the server has accepted the connection, so the handshake starts with
  // STOR instead of after its 150: one round trip less per file. In active mode it waits
  // for 150/125: a server may not listen for it before (pyftpdlib drops a data connection
  // that speaks too early).
  if (passive_ || transferAllowed_) startDataTls();
  // For a passive STOR with TLS, the command goes out right after the TCP connect, while the
  // handshake runs. Without TLS, onDataReady() sends it.
  if (transfer_ == Transfer::Store && step_ == Step::Stor && passive_ && !transferCommandSent_) startTransferCommand();
}

void TFtpClient::startDataTls() {
#if QT_CONFIG(ssl)
  auto* ssl = qobject_cast<QSslSocket*>(data_.data());
  auto* controlSsl = qobject_cast<QSslSocket*>(control_.data());
  // At most one handshake per transfer, and only when both sockets are SSL sockets.
  if (!ssl || !controlSsl || dataTlsStarted_) return;
  dataTlsStarted_ = true;
  // The control connection's configuration carries its session for resumption.
  ssl->setSslConfiguration(controlSsl->sslConfiguration());
  ssl->setPeerVerifyName(QString::fromLocal8Bit(hostName_.c_str()));
  QObject::connect(ssl, &QSslSocket::encrypted, this, &TFtpClient::onDataReady);
  QObject::connect(ssl, &QSslSocket::sslErrors, this,
                   [this, ssl](const QList<QSslError>& errors) { acceptCertificate(ssl, errors); });
  ssl->startClientEncryption();
#endif
}

void TFtpClient::onDataReady() {
  // Data can flow now, after TCP alone or after the TLS handshake. For a store, a passive STOR
  // still unsent goes out first; otherwise blocks start once 150 or 125 have allowed them.
  dataUp_ = true;
  touchDeadline();
  if (transfer_ != Transfer::Store) return;
  if (step_ == Step::Stor && passive_ && !transferCommandSent_) {
    startTransferCommand();
    return;
  }
  if (transferAllowed_) sendFileBlocks();
}

void TFtpClient::startTransferCommand() {
  transferCommandSent_ = true;
  // Times the transfer from the command on, for the throughput line.
  transferClock_.start();
  if (transfer_ == Transfer::Store) {
    sendCommand("STOR " + hostFileName_, {150, 125});
  } else {
    sendCommand(hostFileName_.empty() ? std::string("NLST") : "NLST " + hostFileName_, {150, 125});
  }
}

void TFtpClient::sendFileBlocks() {
  const auto generation = generation_;
  char block[kStoreBlockSize];
  // Writes until 64 KiB are queued, and bytesWritten resumes it. With nothing drained, 44 blocks
  // (66,616 bytes) are queued, since after 43 the queue holds only 65,102.
  while (data_ && !fileExhausted_ && data_->bytesToWrite() < kSendHighWater) {
    const qint64 n = localFile_ ? localFile_->read(block, kStoreBlockSize) : -1;
    // A failed read, or a missing file, breaks the transfer. A read of 0 bytes means the file is
    // done.
    if (n < 0) {
      display("! Error reading file");
      transferBroken_ = true;
      closeDataConnection(false);
      dataClosed_ = true;
      maybeFinishTransfer();
      return;
    }
    if (n == 0) {
      fileExhausted_ = true;
      closeLocalFile();
      dataClosing_ = true;
      // Closing a socket that still has unread input (a TLS 1.3 session ticket, say)
      // resets the connection, and the server loses what it has not read yet. So a
      // second descriptor keeps the connection while Qt closes its own; once everything
      // is out, the connection is only half closed and the server's end is awaited.
      lingerFd_ = ::dup(static_cast<int>(data_->socketDescriptor()));
      // Sends what is queued (and TLS's close_notify), then closes; onDataDisconnected
      // follows, maybe right away.
      data_->disconnectFromHost();
      return;
    }
    // A short write counts as a failed send, with the socket's error number.
    if (data_->write(block, n) != n) {
      sendFailed(socketErrorNumber(data_->error()));
      return;
    }
    transferBytes_ += n;
    // Stops when the progress handler asked to abort or the session changed.
    if (!raiseProgress(transferBytes_) || generation != generation_) return;
  }
}

void TFtpClient::sendFailed(int number) {
  // Marks the transfer broken and drops the data connection, so the request fails with 426 even if
  // the server reports success.
  display("! Error #" + std::to_string(number) + " sending data");
  transferBroken_ = true;
  closeDataConnection(false);
  dataClosed_ = true;
  maybeFinishTransfer();
}

void TFtpClient::onDataBytesWritten() {
  // More room in the socket's queue: send the next blocks.
  if (transfer_ == Transfer::Store && transferAllowed_ && dataUp_) sendFileBlocks();
}

void TFtpClient::onDataReadyRead() {
  // Only NLST reads data. The blocks go straight into the local file.
  if (transfer_ != Transfer::NameList) return;
  const auto generation = generation_;
  char block[kReceiveBlockSize];
  while (data_ && data_->bytesAvailable() > 0) {
    const qint64 n = data_->read(block, kReceiveBlockSize);
    if (n <= 0) break;
    if (!localFile_ || localFile_->write(block, n) != n) {
      display("! Error writing local file");
      transferBroken_ = true;
      closeDataConnection(false);
      dataClosed_ = true;
      maybeFinishTransfer();
      return;
    }
    transferBytes_ += n;
    if (!raiseProgress(transferBytes_) || generation != generation_) return;
  }
}

void TFtpClient::onDataDisconnected() {
  if (!data_) return;
  onDataReadyRead();  // what arrived with the close
  if (!data_) return;
  // After our own close at the end of the file, the duplicated descriptor now half-closes and
  // drains.
  if (dataClosing_) startLingeringClose();
  // A store that was not closed by us and not already broken was cut by the server before the file
  // ended.
  if (transfer_ == Transfer::Store && !dataClosing_ && !transferBroken_) {
    // The server hung up before the whole file was sent.
    display("! Error #" + std::to_string(socketErrorNumber(QAbstractSocket::RemoteHostClosedError)) + " sending data");
    transferBroken_ = true;
  }
  if (!data_) return;
  closeDataConnection(false);
  dataClosed_ = true;
  // Closing the NLST file here leaves it complete before the request ends.
  if (transfer_ == Transfer::NameList) closeLocalFile();
  maybeFinishTransfer();
}

void TFtpClient::onDataError(QAbstractSocket::SocketError error) {
  if (!data_) return;
  // A passive connect that fails before the data connection is usable is a failed data setup, not
  // a failed transfer.
  if (!dataUp_ && (step_ == Step::Stor || step_ == Step::Nlst || step_ == Step::NlstTransfer) && passive_ &&
      data_->state() != QAbstractSocket::ConnectedState) {
    dataSetupFailed(socketErrorNumber(error));
    return;
  }
  if (error == QAbstractSocket::RemoteHostClosedError) return;  // onDataDisconnected follows
  if (transfer_ == Transfer::Store) {
    // Only the first error of a store is reported; a transfer already broken just closes.
    if (!transferBroken_) {
      sendFailed(socketErrorNumber(error));
      return;
    }
  } else {
    display("! Data: Receive error " + std::to_string(socketErrorNumber(error)));
    transferBroken_ = true;
  }
  closeDataConnection(false);
  dataClosed_ = true;
  maybeFinishTransfer();
}

void TFtpClient::startLingeringClose() {
  if (lingerFd_ < 0) return;
  ::shutdown(lingerFd_, SHUT_WR);
  lingerNotifier_ = new QSocketNotifier(lingerFd_, QSocketNotifier::Read, this);
  QObject::connect(lingerNotifier_, &QSocketNotifier::activated, this, [this] {
    char sink[4096];
    const ssize_t n = ::read(lingerFd_, sink, sizeof sink);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) endLingeringClose();
  });
}

void TFtpClient::endLingeringClose() {
  // Runs on request end, on abort and in the destructor, and does nothing when no linger is
  // active.
  if (lingerNotifier_) {
    lingerNotifier_->setEnabled(false);
    lingerNotifier_->deleteLater();
    lingerNotifier_ = nullptr;
  }
  if (lingerFd_ >= 0) {
    ::close(lingerFd_);
    lingerFd_ = -1;
  }
}

void TFtpClient::closeDataConnection(bool graceful) {
  // The active-mode listener goes too, so no late connection is accepted.
  if (listener_) {
    QTcpServer* listener = listener_;
    listener_ = nullptr;
    listener->disconnect(this);
    listener->close();
    listener->deleteLater();
  }
  if (!data_) return;
  QTcpSocket* socket = data_;
  data_ = nullptr;
  socket->disconnect(this);
  if (graceful) socket->disconnectFromHost();
  else socket->abort();
  socket->deleteLater();
}

void TFtpClient::maybeFinishTransfer() {
  // A transfer ends only when the data connection is closed and the final reply is in, in either
  // order.
  if (requestFinished_ || transfer_ == Transfer::None || !dataClosed_) return;
  if (!finalReplyArrived_) {
    // A transfer that broke and was answered with an error finishes on that reply.
    return;
  }
  // A broken transfer fails with 426 even when the server answered 226.
  if (transferBroken_) {
    // The server may not notice a cut connection and report success for a partial file.
    display(transfer_ == Transfer::Store ? "! STOR Failed" : "! RETR/LIST/NLST Failed");
    finishRequest(426, "426 Datenverbindung vorzeitig beendet");
    return;
  }
  // Example: 150,000 bytes in 3,400 ms gives 3 seconds and 50,000 Bytes/sec. Under one second no
  // rate is shown, which also avoids dividing by 0.
  const qint64 ms = transferClock_.isValid() ? transferClock_.elapsed() : 0;
  const qint64 seconds = ms / 1000;
  std::string text = "! " + std::to_string(transferBytes_) + " bytes received/sent in " + std::to_string(seconds) + " seconds";
  if (seconds != 0) text += " (" + std::to_string(transferBytes_ / seconds) + " Bytes/sec)";
  const auto generation = generation_;
  display(text);
  if (generation == generation_) finishRequest(0, std::string());
}

// ---- local file ------------------------------------------------------------------

bool TFtpClient::openLocalFileForReading() {
  // Locks according to shareMode_, shared or exclusive, without blocking. When the lock is
  // refused, the file closes as its unique_ptr goes, and the request fails.
  closeLocalFile();
  auto file = std::make_unique<QFile>(QFile::decodeName(localFileName_.c_str()));
  if (!file->open(QIODevice::ReadOnly)) return false;
  if (shareMode_ != FtpShareMode::DenyNone) {
    const int how = (shareMode_ == FtpShareMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(file->handle(), how) != 0) return false;
  }
  localFile_ = std::move(file);
  return true;
}

bool TFtpClient::createLocalFile() {
  closeLocalFile();
  auto file = std::make_unique<QFile>(QFile::decodeName(localFileName_.c_str()));
  // The file is created or emptied before any names arrive.
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  localFile_ = std::move(file);
  return true;
}

void TFtpClient::closeLocalFile() {
  if (!localFile_) return;
  localFile_->close();  // also releases the lock
  localFile_.reset();
}

}  // namespace quarvel
