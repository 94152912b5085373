// Real FTP servers on 127.0.0.1 for the client tests, started and stopped by the test:
// pyftpdlib for the normal paths, our scripted server for misbehaviour. Plus a recorder
// of everything a TFtpClient reports.
#pragma once

#include <QProcess>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publish/ftp_client.h"
#include "support/temp_dir.h"

namespace quarvel::test {

// A QCoreApplication for the whole test binary (sockets need its event loop).
void ensureCoreApplication();
// Handles events until `done` is true or `ms` pass; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, int ms);

// pyftpdlib serving `home()` for user "alice", password "secret", writable.
class PyFtpServer {
 public:
  PyFtpServer();
  ~PyFtpServer();
  int port() const { return port_; }
  const std::string& home() const { return home_; }

 private:
  TempDir dir_;
  std::string home_;
  int port_ = 0;
  std::unique_ptr<QProcess> process_;
};

// The scripted server of scripted_ftp_server.py with a JSON script (see there).
class ScriptedFtpServer {
 public:
  explicit ScriptedFtpServer(const std::string& scriptJson);
  ~ScriptedFtpServer();
  int port() const { return port_; }
  // Command lines the server received, in order.
  std::vector<std::string> transcript() const;
  // Folder where stored files land.
  std::string store() const { return dir_.path() + "store/"; }

 private:
  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<QProcess> process_;
};

// pyftpdlib demanding explicit TLS on control and data connections, with a self-signed
// certificate for 127.0.0.1 made by the test; data connections that do not resume the
// control connection's TLS session are refused.
class TlsFtpServer {
 public:
  TlsFtpServer();
  ~TlsFtpServer();
  int port() const { return port_; }
  const std::string& home() const { return home_; }
  // SHA-256 of the server certificate, hex pairs joined by ":".
  const std::string& fingerprint() const { return fingerprint_; }
  // "reused" or "fresh" per data connection, in order.
  std::vector<std::string> dataHandshakes() const;

 private:
  TempDir dir_;
  std::string home_;
  std::string fingerprint_;
  int port_ = 0;
  std::unique_ptr<QProcess> process_;
};

// Debian's vsftpd from a config file of the test's own, serving anonymous users (any
// password) so that no system account is needed. The login directory belongs to root, as
// vsftpd demands; its subfolder "pub/" is writable. With `tls` the server demands explicit
// FTPS with a self-signed certificate for 127.0.0.1 made by the test.
class VsftpdServer {
 public:
  explicit VsftpdServer(bool tls = false);
  ~VsftpdServer();
  int port() const { return port_; }
  // The writable folder "pub/" as the local file system sees it.
  std::string pub() const { return home_ + "pub/"; }
  const std::string& fingerprint() const { return fingerprint_; }
  static constexpr const char* kUser = "anonymous";

 private:
  TempDir dir_;
  std::string home_;
  std::string fingerprint_;
  int port_ = 0;
  std::unique_ptr<QProcess> process_;
};

// Makes a self-signed certificate for 127.0.0.1 in `folder` (cert.pem, key.pem) and
// returns its SHA-256 fingerprint, hex pairs joined by ":".
std::string makeSelfSignedCertificate(const std::string& folder);

// Attaches to a client and records its events.
struct FtpRecorder {
  explicit FtpRecorder(TFtpClient& client);

  std::vector<std::string> displays;
  std::vector<std::string> commands;
  std::vector<std::int64_t> progress;
  std::vector<std::pair<FtpRequest, int>> done;
  std::vector<FtpState> states;
  int connectedEvents = 0;
  int closedEvents = 0;
  std::vector<std::string> backgroundErrors;
  // Set from a test to stop a transfer when this many bytes have gone.
  std::int64_t abortAtBytes = -1;

  // Display lines starting with `prefix`.
  std::vector<std::string> displaysStartingWith(const std::string& prefix) const;
};

// A client set up for the given port with the test user.
void configureClient(TFtpClient& client, int port, bool passive);

}  // namespace quarvel::test
