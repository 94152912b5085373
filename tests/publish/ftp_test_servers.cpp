#include "ftp_test_servers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <fstream>
#include <stdexcept>

#include "core/file_util.h"

namespace quarvel::test {

namespace {

const char* kPython = "/usr/bin/python3";

// Binding port 0 lets the kernel choose a free port, but it is released again when `probe` is
// destroyed. The server that binds it later may find it taken, which the constructors' retry loops
// absorb.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Waits at most 200 ms per try; pumpUntil calls it repeatedly.
bool acceptsConnections(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  return socket.waitForConnected(200);
}

// Kills, waits up to 3 s, then resets. A null pointer is a no-op, so destructors may call this
// after a failed attempt already stopped the process.
void stop(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  process->kill();
  process->waitForFinished(3000);
  process.reset();
}

}  // namespace

// Created once and never deleted. argc and argv are static because QCoreApplication keeps
// referring to them for its whole life.
void ensureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "publish_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// Handles events for up to 20 ms per pass, then sleeps 1 ms. It returns a fresh done(), so a
// condition that turns true right at the deadline still counts.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return done();
}

PyFtpServer::PyFtpServer() {
  ensureCoreApplication();
  home_ = dir_.path() + "home/";
  makeFolders(home_);
  // Passive ports outside the kernel's ephemeral range, spread by process id so that
  // tests running side by side do not meet.
  const int low = 61000 + static_cast<int>(::getpid() % 80) * 50;
  // Each attempt uses a new port; the loop ends as soon as port_ is set.
  for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
    const int port = freePort();
    process_ = std::make_unique<QProcess>();
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QString::fromStdString(dir_.path() + "pyftpdlib.log"));
    process_->start(kPython, {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port), "-w", "-d",
                              QString::fromStdString(home_), "-u", "alice", "-P", "secret", "-r",
                              QString("%1-%2").arg(low).arg(low + 49)});
    if (!process_->waitForStarted(5000)) throw std::runtime_error("pyftpdlib does not start");
    // The wait also ends if the process exits, so the state check tells listening apart from
    // dying. A dead server is cleared and the next attempt starts.
    if (pumpUntil([&] { return acceptsConnections(port) || process_->state() != QProcess::Running; }, 8000) &&
        process_->state() == QProcess::Running)
      port_ = port;
    else
      stop(process_);
  }
  if (port_ == 0) throw std::runtime_error("pyftpdlib does not listen");
}

PyFtpServer::~PyFtpServer() { stop(process_); }

// The server chooses its own port and writes it to the port file. The transcript file is made
// empty up front, so transcript() finds it even before any command arrives.
ScriptedFtpServer::ScriptedFtpServer(const std::string& scriptJson) {
  ensureCoreApplication();
  makeFolders(store());
  writeFile(dir_.path() + "script.json", scriptJson);
  writeFile(dir_.path() + "transcript.txt", "");
  const std::string portFile = dir_.path() + "port";
  process_ = std::make_unique<QProcess>();
  // The script's output goes straight to the test's own stdout and stderr.
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  process_->start(kPython, {QString(QUARVEL_SOURCE_DIR) + "/tests/publish/scripted_ftp_server.py", "--script",
                            QString::fromStdString(dir_.path() + "script.json"), "--port-file",
                            QString::fromStdString(portFile), "--transcript",
                            QString::fromStdString(dir_.path() + "transcript.txt"), "--store",
                            QString::fromStdString(store()), "--lifetime", "60"});
  if (!process_->waitForStarted(5000)) throw std::runtime_error("scripted server does not start");
  // pumpUntil also returns true when the process exits, so fileExists is checked again to tell
  // that case from a written port file.
  if (!pumpUntil([&] { return fileExists(portFile) || process_->state() != QProcess::Running; }, 8000) ||
      !fileExists(portFile))
    throw std::runtime_error("scripted server does not listen");
  port_ = std::stoi(readFile(portFile));
}

ScriptedFtpServer::~ScriptedFtpServer() { stop(process_); }

// -nodes leaves the key unencrypted, so the server loads it with no passphrase. The subjectAltName
// IP entry makes the certificate name 127.0.0.1.
std::string makeSelfSignedCertificate(const std::string& folder) {
  const QString cert = QString::fromStdString(folder + "cert.pem");
  const QString key = QString::fromStdString(folder + "key.pem");
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) throw std::runtime_error("openssl req failed");
  QProcess digest;
  digest.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", cert});
  if (!digest.waitForFinished(10000) || digest.exitCode() != 0) throw std::runtime_error("openssl x509 failed");
  const std::string out = digest.readAllStandardOutput().trimmed().toStdString();  // "...=AB:CD:..."
  // Keeps what follows the first '='. If there were none, npos + 1 wraps to 0 and the whole line
  // is returned.
  return out.substr(out.find('=') + 1);
}

// The certificate must exist before the server starts, because the server is given cert.pem and
// key.pem. Its "handshakes" log is what dataHandshakes reads.
TlsFtpServer::TlsFtpServer() {
  ensureCoreApplication();
  home_ = dir_.path() + "home/";
  makeFolders(home_);
  fingerprint_ = makeSelfSignedCertificate(dir_.path());
  const QString cert = QString::fromStdString(dir_.path() + "cert.pem");
  const QString key = QString::fromStdString(dir_.path() + "key.pem");

  const std::string portFile = dir_.path() + "port";
  process_ = std::make_unique<QProcess>();
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QString::fromStdString(dir_.path() + "server.log"));
  process_->start(kPython, {QString(QUARVEL_SOURCE_DIR) + "/tests/publish/tls_ftp_server.py", "--home",
                            QString::fromStdString(home_), "--cert", cert, "--key", key, "--port-file",
                            QString::fromStdString(portFile), "--log", QString::fromStdString(dir_.path() + "handshakes"),
                            "--require-reuse", "--lifetime", "60"});
  if (!process_->waitForStarted(5000)) throw std::runtime_error("TLS server does not start");
  if (!pumpUntil([&] { return fileExists(portFile) || process_->state() != QProcess::Running; }, 8000) ||
      !fileExists(portFile))
    throw std::runtime_error("TLS server does not listen");
  port_ = std::stoi(readFile(portFile));
}

TlsFtpServer::~TlsFtpServer() { stop(process_); }

// Throws if the system has no "ftp" user. pub/ is handed to that user, while home and the temp
// folder are opened to 0755 so the user can reach pub/.
VsftpdServer::VsftpdServer(bool tls) {
  ensureCoreApplication();
  home_ = dir_.path() + "home/";
  makeFolders(pub());
  makeFolders(dir_.path() + "empty/");
  // Anonymous sessions run as the system user "ftp": it may write below the root only.
  struct passwd* ftp = ::getpwnam("ftp");
  if (!ftp || ::chown(pub().c_str(), ftp->pw_uid, ftp->pw_gid) != 0) throw std::runtime_error("no user ftp for vsftpd");
  ::chmod(home_.c_str(), 0755);
  ::chmod(dir_.path().c_str(), 0755);
  if (tls) fingerprint_ = makeSelfSignedCertificate(dir_.path());
  // The +40 offset shifts this range 40 slots from PyFtpServer's for the same pid. For example,
  // pid 1234 gives 74, so 64700–64749 against pyftpdlib's 62700–62749.
  const int low = 61000 + static_cast<int>((::getpid() + 40) % 80) * 50;
  for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
    const int port = freePort();
    // The config is rebuilt on each attempt because it contains the port. background=NO keeps
    // vsftpd in the foreground, so QProcess tracks the real server.
    std::string config =
        "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(port) +
        "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nanon_root=" + home_ +
        "\nwrite_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES"
        "\nanon_umask=022\nsecure_chroot_dir=" + dir_.path() + "empty" +
        "\npasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port=" + std::to_string(low) +
        "\npasv_max_port=" + std::to_string(low + 49) +
        "\nport_enable=YES\nconnect_from_port_20=NO\nseccomp_sandbox=NO\nxferlog_enable=NO\n";
    // With TLS, anonymous logins and data transfers are forced onto SSL, using the certificate
    // made above.
    if (tls)
      config += "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\nrsa_cert_file=" +
                dir_.path() + "cert.pem\nrsa_private_key_file=" + dir_.path() + "key.pem\n";
    writeFile(dir_.path() + "vsftpd.conf", config);
    process_ = std::make_unique<QProcess>();
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QString::fromStdString(dir_.path() + "vsftpd.log"));
    process_->start("/usr/sbin/vsftpd", {QString::fromStdString(dir_.path() + "vsftpd.conf")});
    if (!process_->waitForStarted(5000)) throw std::runtime_error("vsftpd does not start");
    if (pumpUntil([&] { return acceptsConnections(port) || process_->state() != QProcess::Running; }, 8000) &&
        process_->state() == QProcess::Running)
      port_ = port;
    else
      stop(process_);
  }
  if (port_ == 0) throw std::runtime_error("vsftpd does not listen");
}

VsftpdServer::~VsftpdServer() { stop(process_); }

// Reads the log afresh on each call; a missing file gives an empty list.
std::vector<std::string> TlsFtpServer::dataHandshakes() const {
  std::vector<std::string> lines;
  std::ifstream in(dir_.path() + "handshakes");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ScriptedFtpServer::transcript() const {
  std::vector<std::string> lines;
  std::ifstream in(dir_.path() + "transcript.txt");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each handler captures `this`, so the recorder must stay alive and in place while the client can
// still raise events. Assigning here replaces any handlers set before.
FtpRecorder::FtpRecorder(TFtpClient& client) {
  auto& e = client.events();
  e.display = [this](const std::string& text) { displays.push_back(text); };
  e.command = [this](const std::string& command) { commands.push_back(command); };
  // An abortAtBytes of -1 never aborts. With 1000, the first report of 1000 or more bytes sets
  // abort.
  e.progress = [this](std::int64_t bytes, bool& abort) {
    progress.push_back(bytes);
    if (abortAtBytes >= 0 && bytes >= abortAtBytes) abort = true;
  };
  e.requestDone = [this](FtpRequest request, int error) { done.emplace_back(request, error); };
  e.sessionConnected = [this](int) { ++connectedEvents; };
  e.sessionClosed = [this](int) { ++closedEvents; };
  e.stateChange = [this, &client] { states.push_back(client.state()); };
  // Only records the message; the bool is left as the client passed it.
  e.backgroundError = [this](const std::string& message, bool&) { backgroundErrors.push_back(message); };
}

std::vector<std::string> FtpRecorder::displaysStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& d : displays)
    if (d.rfind(prefix, 0) == 0) out.push_back(d);
  return out;
}

// Every client uses user "alice" with password "secret", and a timeout of 20.
void configureClient(TFtpClient& client, int port, bool passive) {
  client.setHostName("127.0.0.1");
  client.setPort(std::to_string(port));
  client.setUserName("alice");
  client.setPassWord("secret");
  client.setPassive(passive);
  client.setTimeout(20);
}

}  // namespace quarvel::test
