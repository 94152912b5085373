// quarvel-cli publish on a demo program folder against pyftpdlib on 127.0.0.1 (and vsftpd
// with FTPS): the build, the seven folders, the change test across runs, the password
// rules, certificate trust and the exit status.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "core/app_folders.h"
#include "ftp_test_servers.h"
#include "support/temp_dir.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int exitCode;
  std::string output;  // standard output and error, UTF-8
};

class PublishCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureCoreApplication();
    folder = dir.path() + "program/";
    fs::create_directories(folder + "templates");
    fs::copy(std::string(QUARVEL_SOURCE_DIR) + "/resources/templates", folder + "templates",
             fs::copy_options::recursive);
    ASSERT_EQ(cli("demo --source '" + std::string(QUARVEL_SOURCE_DIR) + "/resources/demo' --template Fjord").exitCode,
              0);
    for (const std::string kv : {"edFTPHost 127.0.0.1", "edFTPUser alice", "edFTPShopDir /shop/web",
                                 "cbPassiveMode true", "cbUseTLS false"})
      ASSERT_EQ(cli("settings set " + kv).exitCode, 0);
    ASSERT_EQ(cli("settings set edFTPPort " + std::to_string(server.port())).exitCode, 0);
    shop = AppFolders::fromExecutable(folder + "quarvel");
  }

  // Runs quarvel-cli on the program folder with `input` on standard input.
  CliRun cli(const std::string& arguments, const std::string& input = "") {
    writeFile(dir.path() + "stdin.txt", input);
    const std::string command = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" + folder +
                                "' " + arguments + " < '" + dir.path() + "stdin.txt' 2>&1";
    CliRun run{0, ""};
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // Files of the seven folders, relative to the shop folder.
  std::vector<std::string> shopFiles() const {
    std::vector<std::string> out;
    for (const auto* f : {&shop.ShopFolder, &shop.ImagesFolder, &shop.SmallImagesFolder, &shop.MediumImagesFolder,
                          &shop.BigImagesFolder, &shop.FilesFolder, &shop.XmlFolder}) {
      if (!fs::is_directory(*f)) continue;
      for (const auto& e : fs::directory_iterator(*f))
        if (e.is_regular_file()) out.push_back(e.path().string().substr(shop.ShopFolder.size()));
    }
    return out;
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
  }

  PyFtpServer server;
  TempDir dir;
  std::string folder;
  AppFolders shop;
};

TEST_F(PublishCli, BuildsAndSendsTheShopThenOnlyWhatChanged) {
  // No shop folder yet: the run builds it first; the password comes from standard input.
  const CliRun first = cli("publish --password-stdin", "secret\n");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const auto files = shopFiles();
  ASSERT_GT(files.size(), 50u);
  const std::string remote = server.home() + "shop/web/";
  for (const auto& f : files) {
    ASSERT_TRUE(fs::exists(remote + f)) << f;
    EXPECT_EQ(readFile(remote + f), readFile(shop.ShopFolder + f)) << f;
  }
  EXPECT_EQ(count(first.output, "> STOR "), static_cast<int>(files.size()));
  EXPECT_NE(first.output.find("Onlineshop auf dem Server 127.0.0.1 im Verzeichnis /shop/web/ ver\xC3\xB6"
                              "ffentlicht!"),
            std::string::npos);
  EXPECT_NE(first.output.find("> PASS\n"), std::string::npos);
  EXPECT_EQ(first.output.find("secret"), std::string::npos);

  // The password stored (scrambled) in the settings; the build gives the same pages, so
  // nothing goes.
  ASSERT_EQ(cli("settings set edFTPPasswd secret").exitCode, 0);
  const CliRun second = cli("publish");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(count(second.output, "> STOR "), 0);
  EXPECT_EQ(count(second.output, " wird \xC3\xBC" "bersprungen"), static_cast<int>(files.size()));
  EXPECT_EQ(second.output.find("secret"), std::string::npos);

  // One changed page, sent as the folder stands: only that page goes.
  const std::string page = files.front();
  writeFile(shop.ShopFolder + page, readFile(shop.ShopFolder + page) + "<!-- ge\xE4ndert -->");
  const CliRun third = cli("publish --no-build");
  ASSERT_EQ(third.exitCode, 0) << third.output;
  EXPECT_EQ(count(third.output, "> STOR "), 1);
  EXPECT_EQ(count(third.output, "> STOR " + fs::path(page).filename().string() + "\n"), 1);
  EXPECT_EQ(readFile(remote + page), readFile(shop.ShopFolder + page));

  // The preview names the changed page and sends nothing.
  writeFile(shop.ShopFolder + page, readFile(shop.ShopFolder + page) + "<!-- noch einmal -->");
  const CliRun dry = cli("publish --no-build --dry-run");
  ASSERT_EQ(dry.exitCode, 0) << dry.output;
  EXPECT_EQ(count(dry.output, "\nge\xC3\xA4ndert "), 1) << dry.output;
  EXPECT_NE(dry.output.find("/shop/web/" + page + " ("), std::string::npos);
  EXPECT_EQ(count(dry.output, "\nunver\xC3\xA4ndert "), static_cast<int>(files.size()) - 1);
  EXPECT_EQ(count(dry.output, "> STOR "), 0);
  EXPECT_NE(dry.output.find("Zu senden: 1 Dateien"), std::string::npos);
  EXPECT_NE(readFile(remote + page), readFile(shop.ShopFolder + page));

  // --all sends everything again.
  const CliRun all = cli("publish --no-build --all --quiet");
  ASSERT_EQ(all.exitCode, 0) << all.output;
  EXPECT_EQ(count(all.output, "> STOR "), 0);  // quiet: no protocol
  EXPECT_NE(all.output.find("Gesendet: " + std::to_string(files.size()) + ","), std::string::npos) << all.output;

  // --clean-up removes what the shop no longer has, and nothing else.
  writeFile(remote + "alt.htm", "old page");
  const CliRun clean = cli("publish --no-build --clean-up --quiet");
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  EXPECT_FALSE(fs::exists(remote + "alt.htm"));
  for (const auto& f : files) EXPECT_TRUE(fs::exists(remote + f)) << f;
}

// vsftpd with FTPS and a self-signed certificate: refused until --trust-fingerprint names it.
TEST_F(PublishCli, UntrustedCertificateIsTakenOnlyWithItsFingerprint) {
  VsftpdServer ftps(true);
  for (const std::string& kv : {"edFTPPort " + std::to_string(ftps.port()), std::string("edFTPUser anonymous"),
                               std::string("edFTPShopDir pub/shop"), std::string("cbUseTLS true")})
    ASSERT_EQ(cli("settings set " + kv).exitCode, 0);
  std::string bare;  // lower case without ":"
  for (const char c : ftps.fingerprint())
    if (c != ':') bare.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const std::string index = ftps.pub() + "shop/index.htm";

  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;            // -1: any but 0
    std::string expected;    // in the output
    bool sent;
  };
  const Case cases[] = {
      // The build runs once; the shop folder then stays as it is.
      {"no fingerprint", "publish --password-stdin", -1,
       "legt ein Zertifikat vor, dem das System nicht vertraut.", false},
      {"another certificate's fingerprint", "publish --no-build --password-stdin --trust-fingerprint " +
                                                std::string(64, 'a'),
       -1, "passt nicht zum Zertifikat des Servers 127.0.0.1", false},
      {"no fingerprint at all", "publish --no-build --password-stdin --trust-fingerprint 12:AB", 2,
       "ist kein SHA-256-Fingerabdruck", false},
      {"lower case without colons", "publish --no-build --password-stdin --trust-fingerprint " + bare, 0,
       "> PROT P", true},
      {"as openssl prints it", "publish --no-build --password-stdin --trust-fingerprint 'sha256 Fingerprint=" +
                                   ftps.fingerprint() + "'",
       0, " wird \xC3\xBC" "bersprungen", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = cli(c.arguments, "secret\n");
    if (c.exitCode < 0) {
      EXPECT_NE(run.exitCode, 0) << run.output;
    } else {
      EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    }
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_EQ(fs::exists(index), c.sent);
    EXPECT_EQ(run.output.find("secret"), std::string::npos);
    // A refusal names the server's fingerprint and the option that accepts it.
    if (c.exitCode == -1) {
      EXPECT_NE(run.output.find("--trust-fingerprint " + ftps.fingerprint()), std::string::npos) << run.output;
    }
  }
  for (const auto& f : shopFiles()) EXPECT_EQ(readFile(ftps.pub() + "shop/" + f), readFile(shop.ShopFolder + f)) << f;
}

TEST_F(PublishCli, FailuresEndWithNonZeroStatusAndSendNothing) {
  struct Case {
    const char* name;
    std::string setup;  // a settings change before the run; changes stay for the cases after it
    std::string arguments, input, expected;
  };
  const Case cases[] = {
      {"wrong password", "", "publish --password-stdin", "wrong\n", "falscher Benutzername oder Passwort"},
      {"no password", "", "publish", "", "Kein FTP-Passwort"},
      {"build fails", "settings set TCatalogueForm:TemplatePath /nirgends/", "publish --password-stdin", "secret\n",
       "Beim Erzeugen der Internetseiten ist ein Fehler aufgetreten. Der Onlineshop kann nicht ver\xC3\xB6"
       "ffentlicht werden."},
      {"no host", "settings set edFTPHost ''", "publish --password-stdin", "secret\n",
       "Bitte tragen Sie bei \"Datei/Einstellungen/FTP\" die n\xC3\xB6tigen Angaben ein."},
      {"unknown option", "", "publish --alles", "", "Aufruf: quarvel-cli publish"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.setup.empty()) {
      ASSERT_EQ(cli(c.setup).exitCode, 0);
    }
    const CliRun run = cli(c.arguments, c.input);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("wrong"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(server.home() + "shop/web/index.htm"));
  }
}

}  // namespace
}  // namespace quarvel::test
