// FTP commands: publish the shop as "&Veröffentlichen..." does, and send files to a server
// or list a server folder with the program's own FTP client; each prints its protocol
// (passwords cut off as in the protocol window).
#include <unistd.h>

#include <QCoreApplication>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/text.h"
#include "generator/shop_build.h"
#include "publish/ftp_client.h"
#include "publish/publish_run.h"
#include "publish/publish_setup.h"
#include "publish/upload_log.h"

namespace quarvel::cli {

namespace {

// Settings of one ftp-put or ftp-list call, filled by parseOptions. rest takes the positional
// arguments: the files, or a name pattern.
struct FtpOptions {
  // The port stays text, default "21", and is passed to the client as given.
  std::string host, port = "21", user, password, dir;
  bool passive = false, tls = false, quiet = false, passwordFromStdin = false;
  // Passed to the client unchanged; a --timeout that is not a number becomes 0 through atoi.
  int timeout = 120;
  std::string fingerprint;
  std::vector<std::string> rest;
};

// Everything after "PASS" is cut off, so that no password reaches the output; the
// client's Windows-1252 text becomes the terminal's UTF-8.
std::string protocolLine(const std::string& line) {
  // Only the first "PASS" counts, and those four letters are kept: "PASS geheim" becomes "PASS".
  const auto pos = line.find("PASS");
  return cp1252ToUtf8(pos == std::string::npos ? line : line.substr(0, pos + 4));
}

// Any unrecognised "--" word is refused. An option missing its value also ends here, so a final
// "--host" is reported as unknown.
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
  // Host and user are required for every FTP command; the port and timeout have defaults.
  if (o.host.empty() || o.user.empty()) {
    std::fprintf(stderr, "--host und --user müssen angegeben werden.\n");
    return false;
  }
  // Only the first line of standard input is read, and only after the checks above passed. Without
  // --password-stdin the password stays empty.
  if (o.passwordFromStdin) std::getline(std::cin, o.password);
  return true;
}

// Sockets need an event loop.
std::unique_ptr<QCoreApplication> coreApplication() {
  // Static because QCoreApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "quarvel-cli";
  static char* argv[] = {name, nullptr};
  // Returns null when an application already exists, so the caller's pointer never owns one it did
  // not create.
  if (QCoreApplication::instance()) return nullptr;
  // Without windows the GLib event loop brings nothing but its own cost, which every file's
  // round trips pay several times.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  return std::make_unique<QCoreApplication>(argc, argv);
}

// Runs `body` with a connected client; returns the exit code.
int withSession(const FtpOptions& o, const std::function<bool(TFtpClient&)>& body) {
  // Holds the application that gives the event loop for the whole session; it is destroyed when
  // this function returns.
  const auto app = coreApplication();

  TFtpClient client;
  client.setHostName(o.host);
  client.setPort(o.port);
  client.setUserName(o.user);
  client.setPassWord(o.password);
  client.setPassive(o.passive);
  client.setUseTls(o.tls);
  client.setTrustedFingerprint(o.fingerprint);
  client.setTimeout(o.timeout);
  // With --quiet the client's protocol is not printed, but errors still are.
  if (!o.quiet) client.events().display = [](const std::string& text) { std::printf("%s\n", protocolLine(text).c_str()); };
  if (!client.open()) {
    std::fprintf(stderr, "Verbindung fehlgeschlagen: %s\n", protocolLine(client.errorMessage()).c_str());
    // The server's certificate fingerprint is shown when the client knows it, so it can be checked
    // and passed with --trust-fingerprint.
    if (!client.peerFingerprint().empty())
      std::fprintf(stderr, "Zertifikat des Servers (SHA-256): %s\n", client.peerFingerprint().c_str());
    return 1;
  }
  // Order: change to --dir if one is given, then set the binary type, then run the body. Each step
  // runs only if the one before succeeded.
  bool ok = true;
  if (!o.dir.empty()) {
    client.setHostDirName(o.dir);
    ok = client.changeDirectory();
  }
  ok = ok && client.binaryType();
  // Setup errors are printed here; the body reports its own.
  if (!ok) std::fprintf(stderr, "Fehler: %s\n", protocolLine(client.errorMessage()).c_str());
  ok = ok && body(client);
  // Quit is sent only while the connection is still up, whatever the outcome.
  if (client.isConnected()) client.quit();
  return ok ? 0 : 1;
}

// ---- publish ---------------------------------------------------------------------

constexpr const char* kPublishUsage =
    "publish [--all] [--kill-all] [--clean-up] [--no-build] [--dry-run] [--password-stdin] "
    "[--trust-fingerprint SHA256] [--quiet]";

// Needed because, inside PrintingView, the member protocolLine hides this file's free function of
// the same name.
std::string outputLine(const std::string& line) { return protocolLine(line); }

// The run's protocol on standard output, line by line as the protocol window shows it.
class PrintingView : public PublishRunView {
 public:
  // fingerprintGiven lets askTrust say that a --trust-fingerprint value did not match.
  PrintingView(bool quiet, bool fingerprintGiven) : quiet_(quiet), fingerprintGiven_(fingerprintGiven) {}
  void protocolLine(const std::string& line) override {
    if (quiet_) return;
    std::printf("%s\n", outputLine(line).c_str());
    std::fflush(stdout);
  }
  // The password comes from the settings or standard input: nobody is there to ask.
  bool askPassword(std::string&) override { return false; }
  // Nobody is there to look at a certificate either: only --trust-fingerprint (or a
  // fingerprint the program was told to trust always) lets it pass.
  TrustAnswer askTrust(const CertificateQuestion& q) override {
    // The question's texts are Windows-1252, this file's literals UTF-8.
    const std::string host = cp1252ToUtf8(q.host);
    // Three cases: a given fingerprint that did not match, a certificate that changed since it was
    // trusted, or one the system does not trust.
    std::string text;
    if (fingerprintGiven_)
      text = "Der mit --trust-fingerprint angegebene Fingerabdruck passt nicht zum Zertifikat des Servers " + host + ".";
    else if (q.changed)
      text = "Das Zertifikat des Servers " + host + " hat sich geändert, seit Sie ihm zuletzt vertraut haben.";
    else
      text = "Der Server " + host + " legt ein Zertifikat vor, dem das System nicht vertraut.";
    // The fingerprint is appended without conversion, unlike the other texts of the question.
    text += "\nInhaber: " + cp1252ToUtf8(q.subject) + "\nGültig: " + cp1252ToUtf8(q.validity) +
            "\nSHA-256: " + q.fingerprint +
            "\nDie Verbindung wird nicht aufgebaut. Wenn Sie geprüft haben, dass es das Zertifikat Ihres Servers ist, "
            "geben Sie es an mit: --trust-fingerprint " + q.fingerprint;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Always refuses. --quiet does not hide this text, as it goes to stderr.
    return TrustAnswer::Cancel;
  }

 private:
  bool quiet_;
  bool fingerprintGiven_;
};

// Messages of the run: information on standard output, warnings and errors on standard
// error. The only question, the kill-all warning, was answered by --kill-all.
class PrintingMessages : public MessageSink {
 public:
  void show(MessageKind kind, const std::string& text) override {
    // Information goes to stdout, warnings and errors to stderr, and each message is flushed at
    // once.
    std::FILE* out = kind == MessageKind::Information ? stdout : stderr;
    std::fprintf(out, "%s\n", cp1252ToUtf8(text).c_str());
    std::fflush(out);
  }
  Answer ask(const std::string&, const std::vector<Answer>& buttons, const std::string&) override {
    // Takes the first offered answer, or Ok when no buttons are given.
    return buttons.empty() ? Answer::Ok : buttons.front();
  }
};

// Builds the shop unless --no-build is given, then sends it with the stored FTP settings; with
// --dry-run it only lists what would be sent.
int publish(const std::vector<std::string>& args) {
  PublishRun::Options options;
  bool build = true, passwordFromStdin = false, quiet = false, dryRun = false;
  std::string fingerprint;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--trust-fingerprint" && i + 1 < args.size()) {
      // The fingerprint is checked here and its parsed form is kept, so a malformed one gives exit
      // code 2 before any connection.
      const auto parsed = parseSha256Fingerprint(args[++i]);
      if (!parsed) {
        std::fprintf(stderr, "\"%s\" ist kein SHA-256-Fingerabdruck (64 Hexadezimalziffern, mit oder ohne "
                             "Doppelpunkte).\n", args[i].c_str());
        return 2;
      }
      fingerprint = *parsed;
    } else if (a == "--all") options.allFiles = true;
    else if (a == "--clean-up") options.cleanUp = true;
    else if (a == "--dry-run") dryRun = true;
    else if (a == "--kill-all") options.killAll = true;
    else if (a == "--no-build") build = false;
    else if (a == "--password-stdin") passwordFromStdin = true;
    else if (a == "--quiet") quiet = true;
    else {
      // Any other argument, a positional one included, is a usage error.
      std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", kPublishUsage);
      return 2;
    }
  }
  // The application is created before any FTP work and lives until publish returns.
  const auto app = coreApplication();
  PrintingMessages printing;
  // For this scope, every message of the run goes to the printing sink.
  ScopedMessageSink sink(&printing);

  // A copy, so the template path can be set without changing the shared folders.
  AppFolders folders = appFolders();
  IniFile ini(folders.SettingsFile);
  // The choice the program stored with the main window's values.
  folders.TemplatePath = ini.readString("TCatalogueForm", "TemplatePath", "");
  ShopSettings settings;
  DerivedShopValues derived;
  applyShopSettings(ini, settings, derived);
  // Without stored FTP access there is nothing to publish: an error message and exit code 1.
  if (!hasFtpAccess(settings)) {
    showError(kFtpAccessMissing);
    return 1;
  }
  PublishTarget target = publishTargetOf(settings);
  if (!fingerprint.empty()) target.trustedFingerprint = fingerprint;
  // The line read replaces any stored password, so an empty line leaves none and the run stops
  // below.
  if (passwordFromStdin) std::getline(std::cin, target.password);
  if (target.password.empty()) {
    std::fprintf(stderr, "Kein FTP-Passwort: in den Einstellungen ist keines gespeichert, "
                         "--password-stdin liest es von der Standardeingabe.\n");
    return 1;
  }

  try {
    Tdm tdm(folders.DataFolder, Tdm::OpenMode::Deferred);
    tdm.OpenAllTables();
    if (build) {
      // Cleared first, so that on failure only this build's lines are printed.
      BuildLog::instance().clear();
      if (!buildForPublishing(tdm, settings, derived, folders, {}, nullptr)) {
        for (const auto& line : BuildLog::instance().lines())
          std::fprintf(stderr, "%s\n", cp1252ToUtf8(line).c_str());
        return 1;
      }
    }
    TFtpClient client;
    UploadLog log(tdm.FTPLog);
    PrintingView view(quiet, !fingerprint.empty());
    // The settings give the fingerprints trusted always in the FTP window.
    PublishRun run(client, log, target, publishFoldersOf(folders), view, &ini);
    // A dry run starts after the build, so the shop is still built unless --no-build is given.
    if (dryRun) {
      // Logs in and compares with the upload log only: nothing is sent, created or deleted.
      const auto preview = run.preview(options);
      if (!preview) return 1;
      // One line per file: the reason padded to 24 columns, the remote path and name, and the size
      // in bytes.
      for (const auto& e : preview->entries)
        std::printf("%-24s %s%s (%lld Bytes)\n", cp1252ToUtf8(e.reason).c_str(), cp1252ToUtf8(e.remotePath).c_str(),
                    cp1252ToUtf8(e.fileName).c_str(), static_cast<long long>(e.size));
      std::printf("Zu senden: %d Dateien, %s KBytes\n", preview->filesToSend,
                  cp1252ToUtf8(kiloBytesText(preview->bytesToSend)).c_str());
      return 0;
    }
    const PublishRun::Outcome outcome = run.start(options);
    const auto& c = run.counts();
    std::printf("Gesendet: %d, übersprungen: %d, fehlgeschlagen: %d\n", c.sent, c.skipped, c.failed);
    // Success needs a published outcome and no failed file.
    return outcome == PublishRun::Outcome::Published && c.failed == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
}

// Connection options shared by the usage texts of ftp-put and ftp-list.
const char* kConnectionUsage = "--host HOST [--port PORT] --user NAME [--password-stdin] [--passive] [--tls] "
                               "[--trust-fingerprint SHA256] [--dir ORDNER] [--timeout SEK] [--quiet]";

}  // namespace

void registerCommands_publish() {
  registerCommand({"publish", kPublishUsage,
                   "erzeugt den Onlineshop und veröffentlicht ihn mit den FTP-Einstellungen (nur geänderte "
                   "Dateien; --all alle, --kill-all löscht vorher die Dateien auf dem Server, --clean-up löscht danach "
                   "Dateien auf dem Server, die nicht mehr zum Shop gehören, --no-build sendet den Shop-Ordner, wie "
                   "er ist, --dry-run zeigt nur, was gesendet würde; bei FTPS wird ein Zertifikat, dem das System nicht "
                   "vertraut, nur mit --trust-fingerprint und seinem SHA-256-Fingerabdruck angenommen)",
                   publish});
  registerCommand({"ftp-put", std::string("ftp-put ") + kConnectionUsage + " DATEI...",
                   "sendet Dateien per FTP in den Ordner --dir (Passwort als erste Zeile der Standardeingabe)",
                   [](const std::vector<std::string>& args) {
                     FtpOptions o;
                     if (!parseOptions(args, o)) return 2;
                     if (o.rest.empty()) {
                       std::fprintf(stderr, "Keine Datei angegeben.\n");
                       return 2;
                     }
                     // Each file is sent under its bare file name into the current server folder.
                     // A failure is reported and the remaining files are still sent.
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
                     // A temporary file receives the NLST listing. mkstemp creates it, and the
                     // descriptor is closed at once because only the name is passed on.
                     char temp[] = "/tmp/quarvel-nlst-XXXXXX";
                     // If the file cannot be created, the command ends with exit code 1 and no
                     // message.
                     const int fd = ::mkstemp(temp);
                     if (fd < 0) return 1;
                     ::close(fd);
                     const int rc = withSession(o, [&](TFtpClient& client) {
                       // The first positional argument, if any, is the pattern; further ones are
                       // ignored.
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
