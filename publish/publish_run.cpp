/*
 * Runs one publishing pass. It connects the FTP client with the target's settings, then walks each
 * local publishing folder: it creates and enters the remote path, sends every file the upload log
 * does not show as unchanged, and may first delete all remote files or later delete remote files
 * with no local counterpart. Synchronous client requests alternate with rounds of event handling,
 * and the client's events set the run's flags (connected_, requestDone_, cancelled_) that the
 * loops test. A single-shot watchdog aborts a stalled put, reconnects and puts the file back into
 * the queue. preview() makes the same comparison without sending anything.
 */
#include "publish/publish_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>

#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "publish/ftp_client.h"
#include "publish/upload_log.h"

namespace quarvel {

namespace {

// Ini section that holds the accepted certificate fingerprints, one key per host.
constexpr const char* kFingerprintSection = "TFTPForm";
// Reply code of a refused MKD; enterRemotePath sends MKD before every CWD, so onRequestDone
// reports it as a folder that already exists.
constexpr int kMkdExists = 550;

// Lets the event loop dispatch what is queued: socket, timer and window events.
void handlePendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

struct LocalFolder {
  std::vector<std::string> files;    // directly in the folder, sorted by name
  std::vector<std::int64_t> sizes;   // of `files`, when asked for (0 when unreadable)
  std::set<std::string> subfolders;  // never sent, never deleted on the server
  bool exists = false;
};

// The entries' types come with the listing; only sizes, links and unknown types need a
// stat, relative to the open folder rather than by full path.
LocalFolder listLocalFolder(const std::string& folder, bool withSizes = false) {
  // A folder that cannot be opened gives exists false and empty lists.
  LocalFolder out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  out.exists = true;
  // fstatat below resolves each name relative to this descriptor, so no full path is built.
  const int fd = ::dirfd(dir);
  std::vector<std::pair<std::string, std::int64_t>> files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    std::int64_t size = 0;
    // fstatat with flag 0 follows links, so a link to a folder counts as a subfolder; regular
    // files are only stat'ed when sizes are wanted.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK || (withSizes && entry->d_type == DT_REG)) {
      struct stat st {};
      if (::fstatat(fd, entry->d_name, &st, 0) == 0) {
        isFolder = S_ISDIR(st.st_mode);
        size = st.st_size;
      }
    }
    // A failed stat leaves a link or an entry of unknown type as a file of size 0.
    if (isFolder) out.subfolders.emplace(name);
    else files.emplace_back(name, size);
  }
  ::closedir(dir);
  // Pairs sort by name first, so the sizes copied below stay in step with the files.
  std::sort(files.begin(), files.end());
  out.files.reserve(files.size());
  for (auto& [name, size] : files) {
    out.files.push_back(std::move(name));
    if (withSizes) out.sizes.push_back(size);
  }
  return out;
}

// Only the files directly in the folder count; subfolders are not entered.
std::int64_t sizeOfFiles(const std::string& folder) {
  const LocalFolder local = listLocalFolder(folder, true);
  return std::accumulate(local.sizes.begin(), local.sizes.end(), std::int64_t{0});
}

// A name from a server listing reduced to the name in the folder; empty for "." and "..".
std::string listedName(std::string line) {
  // " img/a.jpg" gives "a.jpg"; "img/." and "img/" both give an empty name.
  line = trim(line);
  const auto slash = line.find_last_of('/');
  if (slash != std::string::npos) line = line.substr(slash + 1);
  if (line == "." || line == "..") return {};
  return line;
}

}  // namespace

// Runs at least one round of events, even for 0 or less, then keeps going in 20 ms rounds with a 1
// ms sleep until the time has passed.
void handleEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (clock.elapsed() < milliseconds) QThread::msleep(1);
  } while (clock.elapsed() < milliseconds);
}

PublishFolders publishFoldersOf(const AppFolders& f) {
  PublishFolders out;
  out.shopFolder = f.ShopFolder;
  // This order is the upload order, with the shop folder itself first.
  out.folders = {f.ShopFolder,         f.ImagesFolder, f.SmallImagesFolder, f.MediumImagesFolder,
                 f.BigImagesFolder,    f.FilesFolder,  f.XmlFolder};
  out.scratchFile = f.ProgramFolder + "$$$";
  return out;
}

// With shopDir "/shop", shopFolder "/data/Shop/" and folder "/data/Shop/Images/", the part after
// shopFolder is appended, giving "/shop/Images/"; a folder outside shopFolder maps to shopDir
// itself.
std::string remoteFolderPath(const std::string& shopDir, const std::string& shopFolder, const std::string& folder) {
  std::string path = shopDir;
  if (path.empty() || path.back() != '/') path += '/';
  std::string below = startsWith(folder, shopFolder) ? folder.substr(shopFolder.size()) : std::string();
  return replaceAll(path + below, "\\", "/");
}

// Keeps only the non-empty parts: "/shop//Images/" gives {"shop", "Images"}, while "" and "/" give
// none. enterRemotePath sends one CWD per part, and its callers compare levelCount_ with this
// count.
std::vector<std::string> remotePathLevels(const std::string& path) {
  std::vector<std::string> levels;
  std::string rest = replaceAll(path, "\\", "/");
  std::size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && rest[pos] == '/') ++pos;
    if (pos >= rest.size()) break;
    const auto slash = rest.find('/', pos);
    const auto end = slash == std::string::npos ? rest.size() : slash;
    levels.push_back(rest.substr(pos, end - pos));
    pos = end;
  }
  return levels;
}

std::string kiloBytesText(std::int64_t bytes) { return formatFloat(static_cast<double>(bytes) / 1024.0, "0.00", ','); }

// Cuts the line right after its first "PASS", so "> PASS secret" reaches the protocol view as ">
// PASS"; any other line that contains PASS is cut there too.
std::string protocolLineOf(const std::string& line) {
  const auto pos = line.find("PASS");
  return pos == std::string::npos ? line : line.substr(0, pos + 4);
}

// Only a shop folder below the server root allows killAll and cleanUp.
bool isSubdirectory(const std::string& shopDir) { return !shopDir.empty() && shopDir != "/"; }

// Takes the text after the last '=', drops colons and blanks, and needs exactly 64 hex digits,
// which come back upper-case in colon-separated pairs ("ab cd ..." gives "AB:CD:..."). Any other
// character gives nullopt.
std::optional<std::string> parseSha256Fingerprint(std::string_view text) {
  if (const auto equals = text.rfind('='); equals != std::string_view::npos) text = text.substr(equals + 1);
  std::string hex;
  for (const char c : text) {
    if (c == ':' || c == ' ' || c == '\t') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (hex.size() != 64) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) out += (i ? ":" : "") + hex.substr(i, 2);
  return out;
}

// The host is lower-cased, so "Host" and "host" share one stored entry.
std::string storedFingerprint(const IniFile& ini, const std::string& host) {
  return ini.readString(kFingerprintSection, "Certificate_" + lowerCase(host), "");
}

void storeFingerprint(IniFile& ini, const std::string& host, const std::string& fingerprint) {
  ini.writeString(kFingerprintSection, "Certificate_" + lowerCase(host), fingerprint);
}

// ---- the run ---------------------------------------------------------------------

PublishRun::PublishRun(TFtpClient& client, UploadLog& log, PublishTarget target, PublishFolders folders,
                       PublishRunView& view, IniFile* settings)
    : client_(client), log_(log), target_(std::move(target)), folders_(std::move(folders)), view_(view),
      settings_(settings) {
  // Started around each put and restarted on every progress block, so 30 s without progress during
  // a put calls onWatchdog.
  watchdog_.setInterval(30000);
  watchdog_.setSingleShot(true);
  QObject::connect(&watchdog_, &QTimer::timeout, this, &PublishRun::onWatchdog);
  client_.setHostName(target_.host);
  // An empty port falls back to "21".
  client_.setPort(target_.port.empty() ? std::string("21") : target_.port);
  client_.setUserName(target_.user);
  client_.setPassWord(target_.password);
  client_.setPassive(target_.passive);
  client_.setBinary(true);
  client_.setUseTls(target_.useTls);
  // A fingerprint given with the target wins; otherwise the one stored for this host is used.
  if (target_.trustedFingerprint.empty() && settings_) target_.trustedFingerprint = storedFingerprint(*settings_, target_.host);
  client_.setTrustedFingerprint(target_.trustedFingerprint);
  attachClientEvents();
}

PublishRun::~PublishRun() {
  watchdog_.stop();
  // Clears the handlers, which capture this, so the client cannot call into a destroyed run.
  client_.events() = {};
}

void PublishRun::attachClientEvents() {
  auto& e = client_.events();
  e.display = [this](const std::string& text) { protocol(text); };
  e.command = [this](const std::string& command) { protocol(command); };
  // Restarts the 30 s limit after each block. The timer is started again only when it was running
  // or a put is in progress, so the progress of a name list does not start it.
  e.progress = [this](std::int64_t bytes, bool&) {
    const bool armed = watchdog_.isActive();
    watchdog_.stop();
    view_.currentKiloBytesChanged(kiloBytesText(bytes));
    if (armed || storing_) watchdog_.start();
  };
  e.requestDone = [this](FtpRequest request, int error) { onRequestDone(request, error); };
  e.sessionConnected = [this](int) {
    connected_ = true;
    greeted_ = true;
    setStatus("Verbunden");
  };
  e.sessionClosed = [this](int) {
    connected_ = false;
    setStatus("Verbindung beendet");
  };
  // Mirrors the control connection, so connected_ can be true before the greeting arrives.
  e.stateChange = [this] { connected_ = client_.isConnected(); };
  // A handler's exception ends the current wait (requestDone_) and the run's loops (cancelled_);
  // canClose false keeps the connection open.
  e.backgroundError = [this](const std::string& message, bool& canClose) {
    protocol("Exception: " + message);
    cancelled_ = true;
    requestDone_ = true;
    canClose = false;
  };
}

void PublishRun::setStatus(const std::string& text) {
  view_.statusChanged(text);
  protocol(text);
}

void PublishRun::protocol(const std::string& line) { view_.protocolLine(protocolLineOf(line)); }

// Every request completion lands here through the event loop. For Open only the error is kept, for
// waitForConnect and connect().
void PublishRun::onRequestDone(FtpRequest request, int error) {
  protocol("Ok");
  requestDone_ = true;
  if (request == FtpRequest::Open) {
    openError_ = error;
    return;  // connect() shows what went wrong
  }
  // isRemoteFolder raises quietFailures_ before its CWD probe; the next CWD completion uses up one
  // count whether it failed or not, so a probe that finds a file is not logged as an error.
  const bool quiet = request == FtpRequest::ChangeDirectory && quietFailures_ > 0;
  if (quiet) --quietFailures_;
  if (error == 0 || quiet) return;
  if (request == FtpRequest::MakeDirectory && error == kMkdExists) protocol("Verzeichnis existiert");
  else protocol("Fehler: " + std::to_string(error));
}

// Sets both limits, e.g. 15000 ms gives 15 s and 15000 ms; the millisecond value is the one that
// applies.
void PublishRun::armRequestTimeout() {
  client_.setTimeout(requestTimeoutMs_ / 1000);
  client_.setTimeoutMilliseconds(requestTimeoutMs_);
}

// Starts the open asynchronously and polls events in 20 ms rounds until requestDone arrives, the
// run is cancelled or requestTimeoutMs_ passes. A refused start counts as 500, and a timeout
// aborts the client and counts as 426.
bool PublishRun::waitForConnect() {
  requestDone_ = false;
  openError_ = 0;
  try {
    client_.openAsync();
  } catch (const FtpError& e) {
    protocol(e.what());
    openError_ = 500;
    return false;
  }
  // The client has no limit of its own for an asynchronous request.
  QElapsedTimer clock;
  clock.start();
  while (!requestDone_ && !cancelled_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (requestDone_ || cancelled_) break;
    if (clock.elapsed() > requestTimeoutMs_) {
      client_.abort();
      protocol("426 Timeout");
      openError_ = 426;
      return false;
    }
    QThread::msleep(1);
  }
  return requestDone_ && openError_ == 0;
}

bool PublishRun::connect() {
  for (;;) {
    setStatus("Verbindung wird hergestellt " + target_.host);
    armRequestTimeout();
    loginFailed_ = false;
    if (waitForConnect()) return true;
    if (cancelled_) return false;
    // The question is asked only when the handshake refused an untrusted certificate and a
    // fingerprint is there to show. Any answer but Cancel makes the client trust that fingerprint
    // and loops to connect again; Always also stores it for the host.
    if (openError_ != 0 && client_.certificateRejected() && !client_.peerFingerprint().empty()) {
      CertificateQuestion q;
      q.host = target_.host;
      q.fingerprint = client_.peerFingerprint();
      q.subject = client_.peerSubject();
      q.validity = client_.peerValidity();
      // A stored fingerprint that did not match means the host's certificate has changed.
      q.changed = settings_ && !storedFingerprint(*settings_, target_.host).empty();
      const TrustAnswer answer = view_.askTrust(q);
      if (answer != TrustAnswer::Cancel) {
        if (answer == TrustAnswer::Always && settings_) storeFingerprint(*settings_, target_.host, q.fingerprint);
        target_.trustedFingerprint = q.fingerprint;
        client_.setTrustedFingerprint(q.fingerprint);
        continue;
      }
      protocol("Zertifikat nicht angenommen");
    }
    if (openError_ != 0) {
      if (openError_ == 530) {
        std::string text = "falscher Benutzername oder Passwort";
        // Hosts that demand FTPS refuse a plain login with 530 and a word about encryption.
        const std::string reply = lowerCase(client_.lastResponse() + " " + client_.errorMessage());
        if (!target_.useTls && (reply.find("encrypt") != std::string::npos || reply.find("ssl") != std::string::npos ||
                                reply.find("tls") != std::string::npos))
          text += "\n\nDer Server verlangt eine verschlüsselte Verbindung. Bitte schalten Sie bei "
                  "\"Datei/Einstellungen/FTP\" \"Verschlüsselte Verbindung (FTPS) verwenden\" ein.";
        showError(text);
      }
      setStatus("Verbindung fehlgeschlagen");
      // Set for every failed open, not only 530; start() reads it together with connected_.
      loginFailed_ = true;
    }
    return false;
  }
}

PublishRun::Outcome PublishRun::start(const Options& options) {
  options_ = options;
  // Forced off when the shop lies at the server root.
  if (!isSubdirectory(target_.shopDir)) options_.killAll = options_.cleanUp = false;
  counts_ = {};
  retries_.clear();
  connected_ = requestDone_ = loginFailed_ = cancelled_ = userCancelled_ = greeted_ = false;

  view_.startPause();
  if (options_.killAll &&
      messages().ask("Sollen wirklich alle Dateien, die auf dem Server in den Verzeichnissen des Shops gespeichert "
                     "sind, gelöscht werden?",
                     {Answer::Yes, Answer::Cancel}) != Answer::Yes)
    return Outcome::NotStarted;
  if (client_.passWord().empty()) {
    std::string password;
    if (!view_.askPassword(password)) return Outcome::NotStarted;
    client_.setPassWord(password);
  }

  running_ = true;
  // Whatever return is taken, the watchdog stops and running_ is cleared.
  struct Running {
    bool& flag;
    QTimer& watchdog;
    ~Running() {
      watchdog.stop();
      flag = false;
    }
  } running{running_, watchdog_};

  const bool loggedIn = connect();
  if (!connected_) {
    if (userCancelled_) return Outcome::Cancelled;
    setStatus("Keine Verbindung zum Host");
    view_.noConnectionPause();
    // greeted_ separates a server that greeted and then ended the session (LoginFailed) from one
    // that was never reached (NoConnection).
    return greeted_ ? Outcome::LoginFailed : Outcome::NoConnection;
  }
  if (!loggedIn || loginFailed_) {
    if (client_.isConnected()) client_.quit();
    return userCancelled_ ? Outcome::Cancelled : Outcome::LoginFailed;
  }

  if (log_.BeginRun(target_.host)) setStatus(kUploadLogClearedStatus);
  remoteDir_ = target_.shopDir;
  if (remoteDir_.empty() || remoteDir_.back() != '/') remoteDir_ += '/';
  bytesTotal_ = 0;
  // The progress maximum is the size of the files directly in the publishing folders; skipped
  // files also add to bytesProcessed_, so the bar reaches the end.
  for (const auto& folder : folders_.folders) bytesTotal_ += sizeOfFiles(folder);
  bytesProcessed_ = 0;
  view_.progressChanged(0, bytesTotal_);
  view_.totalKiloBytesChanged(kiloBytesText(bytesTotal_));
  view_.processedKiloBytesChanged("");

  for (const auto& folder : folders_.folders) {
    view_.fileChanged("");
    view_.currentKiloBytesChanged("");
    view_.directoryChanged("");
    currentPath_ = remoteFolderPath(remoteDir_, folders_.shopFolder, folder);
    // After a lost connection the loop keeps going only to clear the view for the remaining
    // folders.
    if (connected_) uploadFolder(folder);
    if (client_.isConnected()) handlePendingEvents();
  }
  // Deletion follows the whole upload pass, so no folder is cleaned before all folders are sent.
  if (options_.cleanUp && connected_ && !userCancelled_) {
    for (const auto& folder : folders_.folders) {
      if (!connected_ || userCancelled_) break;
      currentPath_ = remoteFolderPath(remoteDir_, folders_.shopFolder, folder);
      cleanUpFolder(folder);
    }
  }
  watchdog_.stop();
  handlePendingEvents();

  if (userCancelled_) return Outcome::Cancelled;
  if (!connected_) return Outcome::ConnectionLost;
  setStatus("Dateiübertragung beendet.");
  client_.quit();
  watchdog_.stop();
  std::string text = "Onlineshop auf dem Server " + target_.host + " im Verzeichnis " + remoteDir_ + " veröffentlicht!";
  if (counts_.failed > 0) {
    // The server refused or broke off some files: saying "published" alone would hide it.
    text += "\n\n" + std::to_string(counts_.failed) +
            (counts_.failed == 1 ? " Datei konnte" : " Dateien konnten") +
            " nicht übertragen werden (siehe FTP-Protokoll). Sie werden bei der nächsten Veröffentlichung "
            "erneut gesendet.";
    showWarning(text);
  } else {
    showInformation(text);
  }
  return Outcome::Published;
}

void PublishRun::uploadFolder(const std::string& folder) {
  if (!connected_) {
    setStatus("Verbindung beendet");
    return;
  }
  // Reset per folder, so a background error in an earlier folder does not stop this one.
  cancelled_ = false;
  armRequestTimeout();
  handlePendingEvents();
  client_.binaryType();
  view_.directoryChanged(currentPath_);
  enterRemotePath(currentPath_);
  handlePendingEvents();
  // "/shop/Images/" has two levels; if only one CWD succeeded, every file of the folder counts as
  // failed and its bytes as processed, so the progress stays consistent.
  if (levelCount_ < static_cast<int>(remotePathLevels(currentPath_).size())) {
    // Files sent now would land in another folder and be recorded for this one.
    protocol("Fehler: Verzeichnis " + currentPath_ + " kann nicht betreten werden, seine Dateien werden nicht gesendet");
    const LocalFolder local = listLocalFolder(folder, true);
    bytesProcessed_ += std::accumulate(local.sizes.begin(), local.sizes.end(), std::int64_t{0});
    counts_.failed += static_cast<int>(local.files.size());
    view_.processedKiloBytesChanged(kiloBytesText(bytesProcessed_));
    view_.progressChanged(bytesProcessed_, bytesTotal_);
    leaveRemotePath();
    return;
  }
  if (options_.killAll) deleteAllRemoteFiles();

  // Only names are needed here; sendFile reads each file's size and checksum itself.
  fileList_ = listLocalFolder(folder).files;
  setStatus("Dateien werden gesendet...");
  // The list may grow while it is walked: the watchdog puts a broken-off file at its end.
  for (std::size_t i = 0; i < fileList_.size(); ++i) {
    const std::string name = fileList_[i];
    sendFile(folder, name);
    view_.processedKiloBytesChanged(kiloBytesText(bytesProcessed_));
    // A file put back into the queue is counted again, and files may have grown since the total
    // was taken, so the shown value is capped.
    view_.progressChanged(std::min(bytesProcessed_, bytesTotal_), bytesTotal_);
    if (cancelled_ || !connected_) break;
  }
  leaveRemotePath();
}

// True when the file was sent or skipped; false when it is unreadable, refused, cancelled or
// handled by the watchdog.
bool PublishRun::sendFile(const std::string& folder, const std::string& name) {
  const std::string local = folder + name;
  client_.setLocalFileName(local);
  view_.fileChanged(name);
  client_.setHostFileName(name);
  const auto stamp = FileChecksumAndSize(local);
  if (!stamp) {
    // Gone or unreadable since it was listed: neither recorded nor skipped.
    protocol("Fehler: " + name + " kann nicht gelesen werden");
    ++counts_.failed;
    return false;
  }
  // Counted before the skip test, so skipped files move the progress too.
  bytesProcessed_ += stamp->size;
  // killAll has emptied the remote folder, so the log must not cause any file to be skipped.
  if (!options_.allFiles && !options_.killAll &&
      log_.IsUnchanged(target_.host, currentPath_, name, stamp->crc, stamp->size)) {
    protocol(name + " wird übersprungen");
    ++counts_.skipped;
    return true;
  }
  handlePendingEvents();
  if (cancelled_) return false;
  currentFile_ = name;
  // The watchdog runs for the synchronous put only; onWatchdog may fire from the put's own event
  // handling and abort it, which makes put() return.
  watchdogFired_ = false;
  storing_ = true;
  watchdog_.start();
  const bool ok = client_.put();
  watchdog_.stop();
  storing_ = false;
  if (watchdogFired_) return false;  // re-queued, or given up by the watchdog
  if (ok) {
    log_.Record(target_.host, currentPath_, name, stamp->crc, stamp->size);
    ++counts_.sent;
  } else {
    // The server does not have the file as it is here: the next run must send it.
    log_.Invalidate(target_.host, currentPath_, name);
    ++counts_.failed;
  }
  return ok;
}

// For each level it sends MKD, whose failure is ignored, then CWD, and it stops at the first CWD
// that fails. levelCount_ counts the levels entered, so leaveRemotePath climbs back exactly that
// far.
void PublishRun::enterRemotePath(const std::string& path) {
  setStatus("Verzeichnis wechseln");
  view_.directoryChanged(path);
  view_.fileChanged("");
  levelCount_ = 0;
  // An empty path enters nothing.
  if (!(path > std::string("!"))) return;
  for (const auto& level : remotePathLevels(path)) {
    cancelled_ = false;
    client_.setHostFileName(level);
    client_.makeDirectory();
    cancelled_ = false;
    client_.setHostDirName(level);
    if (!client_.changeDirectory()) return;
    ++levelCount_;
  }
}

// Sends one CDUP per entered level and stops early when the connection is gone; the count is
// cleared either way.
void PublishRun::leaveRemotePath() {
  setStatus("Verzeichnis wechseln");
  view_.directoryChanged("");
  view_.fileChanged("");
  for (; levelCount_ > 0; --levelCount_) {
    handlePendingEvents();
    if (!connected_) break;
    client_.upOneLevel();
  }
  levelCount_ = 0;
}

// NLST writes the listing into the scratch file, which is read and deleted at once. names is
// emptied even when the listing fails, and only trimmed non-empty lines are kept.
bool PublishRun::listRemoteNames(std::vector<std::string>& names) {
  client_.setLocalFileName(folders_.scratchFile);
  const bool ok = client_.nameList();
  std::vector<std::string> lines;
  if (ok) readTextLines(folders_.scratchFile, lines);
  std::error_code ec;
  std::filesystem::remove(folders_.scratchFile, ec);  // a failure to delete is of no account
  names.clear();
  for (const auto& line : lines)
    if (!trim(line).empty()) names.push_back(trim(line));
  return ok;
}

void PublishRun::deleteAllRemoteFiles() {
  setStatus("Verzeichnis lesen");
  client_.setHostFileName("*");
  std::vector<std::string> names;
  // Servers that do not expand "*" (pyftpdlib answers 550) list the folder without it.
  if (!listRemoteNames(names) && connected_) {
    client_.setHostFileName("");
    listRemoteNames(names);
  }
  setStatus("Dateien löschen");
  for (const auto& name : names) {
    handlePendingEvents();
    if (!connected_) return;
    view_.fileChanged(name);
    client_.setHostFileName(name);
    client_.deleteFile();
  }
}

// Runs after the upload pass: deletes the remote files of this folder that exist neither as a
// local file nor as a local subfolder.
void PublishRun::cleanUpFolder(const std::string& folder) {
  const LocalFolder local = listLocalFolder(folder);
  // A folder missing here says nothing about which files the shop has: leave the server alone.
  if (!local.exists) return;
  cancelled_ = false;
  enterRemotePath(currentPath_);
  // When the folder was not fully entered, the listing would be of another folder, so nothing is
  // deleted.
  if (levelCount_ < static_cast<int>(remotePathLevels(currentPath_).size())) {
    leaveRemotePath();
    return;
  }
  setStatus("Verzeichnis lesen");
  client_.setHostFileName("");
  std::vector<std::string> names;
  if (listRemoteNames(names)) {
    // The exact-case set decides what to delete; the folded set decides whether the log entry may
    // go.
    const std::set<std::string> files(local.files.begin(), local.files.end());
    std::set<std::string> filesFolded;
    for (const auto& f : local.files) filesFolded.insert(lowerCase(f));
    bool announced = false;
    for (const auto& line : names) {
      const std::string name = listedName(line);
      if (name.empty() || files.count(name) || local.subfolders.count(name)) continue;
      if (!announced) {
        setStatus("Nicht mehr benötigte Dateien löschen");
        announced = true;
      }
      handlePendingEvents();
      if (!connected_ || userCancelled_) break;
      view_.fileChanged(name);
      // Remote folders without a local counterpart are probed with CWD and left in place.
      if (isRemoteFolder(name)) continue;
      client_.setHostFileName(name);
      if (!client_.deleteFile()) continue;
      ++counts_.deleted;
      // Log keys ignore case: the entry may belong to a local file spelt differently.
      if (!filesFolded.count(lowerCase(name))) log_.Remove(target_.host, currentPath_, name);
    }
  }
  leaveRemotePath();
}

// A name is a folder when CWD into it succeeds; CDUP then returns to where the probe started.
bool PublishRun::isRemoteFolder(const std::string& name) {
  // Its "request done" arrives through the event loop, maybe after this returns.
  ++quietFailures_;
  client_.setHostDirName(name);
  const bool entered = client_.changeDirectory();
  // Lets the posted completion arrive now, so this probe uses up its own quietFailures_ count.
  handlePendingEvents();
  if (entered) client_.upOneLevel();
  return entered;
}

void PublishRun::onWatchdog() {
  // Works only during a put; inRecovery_ keeps a second timeout out while open() handles events
  // inside this call.
  if (!storing_ || inRecovery_) return;
  setStatus("Verbindung zum Host verloren");
  watchdog_.stop();
  watchdogFired_ = true;
  inRecovery_ = true;
  // Tears down both connections, so the synchronous put in sendFile returns; sendFile then sees
  // watchdogFired_ and leaves the file to this method.
  client_.abort();
  armRequestTimeout();
  bool reconnected = false;
  try {
    reconnected = client_.open();
  } catch (const FtpError& e) {
    protocol(e.what());
  }
  if (reconnected) {
    client_.binaryType();
    client_.binaryType();
  }
  // Ends any wait that watches requestDone_.
  requestDone_ = true;
  // Counted per remote path and file name. With a limit of 2, the first two stalls put the file
  // back at the end of fileList_, and the third counts it as failed.
  int& tries = retries_[currentPath_ + currentFile_];
  if (++tries <= kMaxWatchdogRetries) {
    fileList_.push_back(currentFile_);
  } else {
    // A server that stalls on this file every time would keep the run going for ever.
    protocol("Fehler: " + currentFile_ + " wird nach " + std::to_string(kMaxWatchdogRetries) +
             " Abbrüchen nicht mehr gesendet");
    ++counts_.failed;
  }
  // The log entry goes in every case, so the next run sends the file again.
  log_.Invalidate(target_.host, currentPath_, currentFile_);
  // A new session starts in the server's initial folder, so the current path is entered again and
  // levelCount_ is rebuilt.
  if (reconnected) enterRemotePath(currentPath_);
  inRecovery_ = false;
}

void PublishRun::cancel() {
  // userCancelled_ separates a user's cancel from the cancelled_ that a background error sets.
  client_.abort();
  connected_ = false;
  cancelled_ = true;
  userCancelled_ = true;
  watchdog_.stop();
}

void PublishRun::closeSession() {
  watchdog_.stop();
  fileList_.clear();
  if (client_.isConnected()) client_.quit();
}

// Connects and classifies each local file as all files, new, unchanged or changed without sending
// anything; with cleanUp it also lists the remote files that would be deleted. Ends with QUIT, and
// gives nullopt when no password is given or the connection fails.
std::optional<Preview> PublishRun::preview(const Options& requested) {
  Options options = requested;
  if (!isSubdirectory(target_.shopDir)) options.killAll = options.cleanUp = false;
  connected_ = requestDone_ = loginFailed_ = cancelled_ = userCancelled_ = false;
  if (client_.passWord().empty()) {
    std::string password;
    if (!view_.askPassword(password)) return std::nullopt;
    client_.setPassWord(password);
  }
  running_ = true;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{running_};
  if (!connect() || !connected_) {
    if (client_.isConnected()) client_.quit();
    return std::nullopt;
  }
  // The run would empty a log that belongs to another host: then every file is new.
  const bool otherSite = log_.IsOtherSite(target_.host);
  std::string remoteDir = target_.shopDir;
  if (remoteDir.empty() || remoteDir.back() != '/') remoteDir += '/';
  Preview out;
  for (const auto& folder : folders_.folders) {
    const std::string path = remoteFolderPath(remoteDir, folders_.shopFolder, folder);
    for (const auto& name : listLocalFolder(folder).files) {
      const auto stamp = FileChecksumAndSize(folder + name);
      if (!stamp) continue;
      // New entries start with sent true; only "unchanged" clears it.
      PreviewEntry e{path, name, stamp->size, {}, true};
      if (options.allFiles || options.killAll) {
        e.reason = "alle Dateien übertragen";
      } else if (otherSite || !log_.Knows(target_.host, path, name)) {
        e.reason = "neu";
      } else if (log_.IsUnchanged(target_.host, path, name, stamp->crc, stamp->size)) {
        e.reason = "unverändert";
        e.sent = false;
      } else {
        e.reason = "geändert";
      }
      out.entries.push_back(std::move(e));
    }
  }
  // The totals count only the entries that would be sent; deletion entries have sent false.
  for (const auto& e : out.entries)
    if (e.sent) {
      out.bytesToSend += e.size;
      ++out.filesToSend;
    }
  if (options.cleanUp) {
    // Only CWD and NLST: folders that do not exist yet have nothing to clean.
    for (const auto& folder : folders_.folders) {
      const LocalFolder local = listLocalFolder(folder);
      if (!local.exists || !connected_) continue;
      const std::string path = remoteFolderPath(remoteDir, folders_.shopFolder, folder);
      // Unlike enterRemotePath, no MKD is sent; entered counts the CWDs that succeeded so the same
      // number of CDUPs climbs back.
      int entered = 0;
      bool inside = true;
      for (const auto& level : remotePathLevels(path)) {
        client_.setHostDirName(level);
        if (!client_.changeDirectory()) {
          inside = false;
          break;
        }
        ++entered;
      }
      std::vector<std::string> names;
      client_.setHostFileName("");
      if (inside && listRemoteNames(names)) {
        const std::set<std::string> files(local.files.begin(), local.files.end());
        for (const auto& line : names) {
          const std::string name = listedName(line);
          // Each remaining name costs a CWD probe; deletion entries carry size 0.
          if (name.empty() || files.count(name) || local.subfolders.count(name) || isRemoteFolder(name)) continue;
          out.entries.push_back({path, name, 0, "wird gelöscht", false});
        }
      }
      for (; entered > 0 && connected_; --entered) client_.upOneLevel();
    }
  }
  handlePendingEvents();
  if (client_.isConnected()) client_.quit();
  return out;
}

}  // namespace quarvel
