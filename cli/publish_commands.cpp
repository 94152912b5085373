// FTP commands: send files to a server and list a server folder with the program's own
// FTP client, printing its protocol (passwords cut off as in the protocol window).
#include <unistd.h>

#include <QCoreApplication>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/file_util.h"
#include "core/text.h"
#include "publish/ftp_client.h"

namespace quarvel::cli {

namespace {

struct FtpOptions {
  std::string host, port = "21", user, password, dir;
  bool passive = false, tls = false, quiet = false, passwordFromStdin = false;
  int timeout = 120;
  std::string fingerprint;
  std::vector<std::string> rest;
};

// Everything after "PASS" is cut off, so that no password reaches the output; the
// client's Windows-1252 text becomes the terminal's UTF-8.
std::string protocolLine(const std::string& line) {
  const auto pos = line.find("PASS");
  return cp1252ToUtf8(pos == std::string::npos ? line : line.substr(0, pos + 4));
}

bool parseOptions(const std::vector<std::string>& args, FtpOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--host" && hasValue) o.host = args[++i];
    else if (a == "--port" && hasValue) o.port = args[++i];
    else if (a == "--user" && hasValue) o.user = args[++i];
    else if (a == "--dir" && hasValue) o.dir = args[++i];
    else if (a == "--timeout" && hasValue) o.timeout = std::atoi(args[++i].c_str());
    else if (a == "--trust-fingerprint" && hasValue) o.fingerprint = args[++i];
    else if (a == "--password-stdin") o.passwordFromStdin = true;
    else if (a == "--passive") o.passive = true;
    else if (a == "--tls") o.tls = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "Unbekannte Option: %s\n", a.c_str());
      return false;
    } else {
      o.rest.push_back(a);
    }
  }
  if (o.host.empty() || o.user.empty()) {
    std::fprintf(stderr, "--host und --user müssen angegeben werden.\n");
    return false;
  }
  if (o.passwordFromStdin) std::getline(std::cin, o.password);
  return true;
}

// Runs `body` with a connected client; returns the exit code.
int withSession(const FtpOptions& o, const std::function<bool(TFtpClient&)>& body) {
  static int argc = 1;
  static char name[] = "quarvel-cli";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

  TFtpClient client;
  client.setHostName(o.host);
  client.setPort(o.port);
  client.setUserName(o.user);
  client.setPassWord(o.password);
  client.setPassive(o.passive);
  client.setUseTls(o.tls);
  client.setTrustedFingerprint(o.fingerprint);
  client.setTimeout(o.timeout);
  if (!o.quiet) client.events().display = [](const std::string& text) { std::printf("%s\n", protocolLine(text).c_str()); };
  if (!client.open()) {
    std::fprintf(stderr, "Verbindung fehlgeschlagen: %s\n", protocolLine(client.errorMessage()).c_str());
    if (!client.peerFingerprint().empty())
      std::fprintf(stderr, "Zertifikat des Servers (SHA-256): %s\n", client.peerFingerprint().c_str());
    return 1;
  }
  bool ok = true;
  if (!o.dir.empty()) {
    client.setHostDirName(o.dir);
    ok = client.changeDirectory();
  }
  ok = ok && client.binaryType();
  if (!ok) std::fprintf(stderr, "Fehler: %s\n", protocolLine(client.errorMessage()).c_str());
  ok = ok && body(client);
  if (client.isConnected()) client.quit();
  return ok ? 0 : 1;
}

const char* kConnectionUsage = "--host HOST [--port PORT] --user NAME [--password-stdin] [--passive] [--tls] "
                               "[--trust-fingerprint SHA256] [--dir ORDNER] [--timeout SEK] [--quiet]";

}  // namespace

void registerCommands_publish() {
  registerCommand({"ftp-put", std::string("ftp-put ") + kConnectionUsage + " DATEI...",
                   "sendet Dateien per FTP in den Ordner --dir (Passwort als erste Zeile der Standardeingabe)",
                   [](const std::vector<std::string>& args) {
                     FtpOptions o;
                     if (!parseOptions(args, o)) return 2;
                     if (o.rest.empty()) {
                       std::fprintf(stderr, "Keine Datei angegeben.\n");
                       return 2;
                     }
                     return withSession(o, [&](TFtpClient& client) {
                       bool all = true;
                       for (const auto& file : o.rest) {
                         client.setLocalFileName(file);
                         client.setHostFileName(fileNameOf(file));
                         if (!client.put()) {
                           std::fprintf(stderr, "%s: %s\n", file.c_str(), protocolLine(client.errorMessage()).c_str());
                           all = false;
                         }
                       }
                       return all;
                     });
                   }});
  registerCommand({"ftp-list", std::string("ftp-list ") + kConnectionUsage + " [MUSTER]",
                   "listet die Namen im Ordner --dir eines FTP-Servers (NLST)",
                   [](const std::vector<std::string>& args) {
                     FtpOptions o;
                     if (!parseOptions(args, o)) return 2;
                     char temp[] = "/tmp/quarvel-nlst-XXXXXX";
                     const int fd = ::mkstemp(temp);
                     if (fd < 0) return 1;
                     ::close(fd);
                     const int rc = withSession(o, [&](TFtpClient& client) {
                       client.setHostFileName(o.rest.empty() ? std::string() : o.rest.front());
                       client.setLocalFileName(temp);
                       if (!client.nameList()) {
                         std::fprintf(stderr, "Fehler: %s\n", protocolLine(client.errorMessage()).c_str());
                         return false;
                       }
                       std::vector<std::string> names;
                       readTextLines(temp, names);
                       for (const auto& n : names) std::printf("%s\n", n.c_str());
                       return true;
                     });
                     ::unlink(temp);
                     return rc;
                   }});
}

}  // namespace quarvel::cli
