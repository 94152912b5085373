// The publishing run against real servers on 127.0.0.1 (pyftpdlib and vsftpd, passive and
// active) and against the scripted server for what real servers rarely do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/file_util.h"
#include "ftp_test_servers.h"
#include "publish/ftp_client.h"
#include "publish_fixture.h"

namespace quarvel::test {
namespace {

using Outcome = PublishRun::Outcome;

std::vector<std::string> stores(const std::vector<std::string>& transcript) {
  std::vector<std::string> out;
  for (const auto& line : transcript)
    if (line.rfind("STOR ", 0) == 0) out.push_back(line.substr(5));
  return out;
}

// Every shop file arrived under `remoteRoot` byte for byte; the private subfolder did not.
void expectShopOnServer(const ShopFixture& shop, const std::string& remoteRoot) {
  for (const auto& f : ShopFixture::shopFiles()) {
    const std::string remote = remoteRoot + ShopFixture::below(f.folder) + f.name;
    ASSERT_TRUE(fileExists(remote)) << remote;
    EXPECT_EQ(readFile(remote), readFile(shop.folders.*f.folder + f.name)) << remote;
  }
  EXPECT_FALSE(folderExists(remoteRoot + "files/private")) << "a subfolder of files was published";
}

struct ServerCase {
  const char* name;
  bool vsftpd;
  bool passive;
  bool tls = false;  // vsftpd demanding FTPS, its certificate trusted by fingerprint
};

class PublishRunOnRealServer : public ::testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override { ensureCoreApplication(); }
};

// First run sends everything, second run skips everything, a changed file goes alone.
TEST_P(PublishRunOnRealServer, SendsTheShopThenOnlyWhatChanged) {
  const ServerCase c = GetParam();
  std::unique_ptr<PyFtpServer> py;
  std::unique_ptr<VsftpdServer> vs;
  std::string remoteRoot, shopDir;
  int port;
  if (c.vsftpd) {
    vs = std::make_unique<VsftpdServer>(c.tls);
    port = vs->port();
    shopDir = "pub/shop/web";
    remoteRoot = vs->pub() + "shop/web/";
  } else {
    py = std::make_unique<PyFtpServer>();
    port = py->port();
    shopDir = "/shop/web";
    remoteRoot = py->home() + "shop/web/";
  }
  ShopFixture shop;
  ScriptedMessages answers;
  ScopedMessageSink sink(&answers);
  const std::string user = c.vsftpd ? VsftpdServer::kUser : "alice";
  const auto targetWith = [&](const std::string& password) {
    PublishTarget t = shop.target(port, shopDir, c.passive, user, password);
    t.useTls = c.tls;
    if (c.tls) t.trustedFingerprint = vs->fingerprint();
    return t;
  };

  // Without a password in the settings the run asks for one; it never reaches the protocol.
  RecordingView view;
  view.passwords = {"secret"};
  {
    TFtpClient client;
    PublishRun run(client, *shop.log, targetWith(""), publishFoldersOf(shop.folders),
                   view);
    ASSERT_EQ(run.start({}), Outcome::Published);
    EXPECT_EQ(run.counts().sent, 9);
    EXPECT_EQ(run.counts().failed, 0);
  }
  expectShopOnServer(shop, remoteRoot);
  EXPECT_EQ(view.passwordQuestions, 1);
  EXPECT_TRUE(view.protocolHas("> PASS"));
  for (const auto& line : view.protocol) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  EXPECT_EQ(view.statuses.front(), "Verbindung wird hergestellt 127.0.0.1");
  EXPECT_TRUE(view.protocolHas(kUploadLogClearedStatus));  // empty log: cleared at the start of a run
  EXPECT_TRUE(std::find(view.statuses.begin(), view.statuses.end(), "Dateiübertragung beendet.") != view.statuses.end());
  ASSERT_FALSE(answers.log.empty());
  EXPECT_EQ(answers.log.back().text, "Onlineshop auf dem Server 127.0.0.1 im Verzeichnis " + shopDir +
                                         "/ veröffentlicht!");
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 9);
  EXPECT_EQ(view.position, view.maximum);
  EXPECT_EQ(view.maximum, 3000 + 5000 + 700 + 1200 + 9000 + 40000 + 2000 + 800);

  // Unchanged: nothing is sent, every file is named as skipped, the bar still runs full.
  RecordingView second;
  {
    TFtpClient client;
    PublishRun run(client, *shop.log, targetWith("secret"), publishFoldersOf(shop.folders),
                   second);
    ASSERT_EQ(run.start({}), Outcome::Published);
    EXPECT_EQ(run.counts().sent, 0);
    EXPECT_EQ(run.counts().skipped, 9);
  }
  EXPECT_EQ(second.protocolCount("> STOR"), 0);
  EXPECT_EQ(second.protocolCount("index.htm wird übersprungen"), 1);
  EXPECT_EQ(second.protocolCount("a1.jpg wird übersprungen"), 3);
  EXPECT_FALSE(second.protocolHas(kUploadLogClearedStatus));
  EXPECT_EQ(second.position, second.maximum);

  // One page changed (same size), one picture grew: exactly these two go.
  writeFile(shop.folders.ShopFolder + "shop1.htm", randomText(5000, 99));
  writeFile(shop.folders.BigImagesFolder + "a1.jpg", randomText(40001, 98));
  RecordingView third;
  {
    TFtpClient client;
    PublishRun run(client, *shop.log, targetWith("secret"), publishFoldersOf(shop.folders),
                   third);
    ASSERT_EQ(run.start({}), Outcome::Published);
    EXPECT_EQ(run.counts().sent, 2);
  }
  EXPECT_EQ(third.protocolCount("> STOR "), 2);
  EXPECT_TRUE(third.protocolHas("> STOR shop1.htm"));
  expectShopOnServer(shop, remoteRoot);
}

INSTANTIATE_TEST_SUITE_P(Servers, PublishRunOnRealServer,
                         ::testing::Values(ServerCase{"pyftpdlib_passive", false, true},
                                           ServerCase{"pyftpdlib_active", false, false},
                                           ServerCase{"vsftpd_passive", true, true},
                                           ServerCase{"vsftpd_active", true, false},
                                           ServerCase{"vsftpd_tls_passive", true, true, true},
                                           ServerCase{"vsftpd_tls_active", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class PublishRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureCoreApplication(); }
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  ShopFixture shop;
};

// Two levels of publishing directory and images/big: level by level in, CDUP as often out.
TEST_F(PublishRunTest, EntersEveryLevelAndLeavesWithCdup) {
  ScriptedFtpServer server(R"({"replies": {"MKD": ["550 Create directory operation failed."]}})");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop/web", true), publishFoldersOf(shop.folders), view);
  ASSERT_EQ(run.start({}), Outcome::Published);
  const auto t = server.transcript();
  const auto big = std::find(t.begin(), t.end(), "CWD big");
  ASSERT_NE(big, t.end());
  const std::vector<std::string> expected = {"TYPE I",  "MKD shop", "CWD shop", "MKD web",   "CWD web",
                                             "MKD images", "CWD images", "MKD big", "CWD big", "PASV",
                                             "STOR a1.jpg", "CDUP", "CDUP", "CDUP", "CDUP"};
  const auto from = big - 8;
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(expected.size())), expected);
  // MKD refused for folders that exist: the run takes them as there.
  std::size_t levels = 0;
  for (const auto& folder : publishFoldersOf(shop.folders).folders)
    levels += remotePathLevels(remoteFolderPath("shop/web", shop.folders.ShopFolder, folder)).size();
  EXPECT_EQ(view.protocolCount("Verzeichnis existiert"), static_cast<int>(levels));
  EXPECT_EQ(run.counts().sent, 9);
  EXPECT_EQ(stores(t).size(), 9u);
  EXPECT_EQ(readFile(server.store() + "agb.pdf"), readFile(shop.folders.FilesFolder + "agb.pdf"));
}

TEST_F(PublishRunTest, WrongPasswordSendsNothing) {
  ScriptedFtpServer server("{}");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true, "alice", "wrong"),
                 publishFoldersOf(shop.folders), view);
  EXPECT_EQ(run.start({}), Outcome::LoginFailed);
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "falscher Benutzername oder Passwort");
  EXPECT_TRUE(std::find(view.statuses.begin(), view.statuses.end(), "Verbindung fehlgeschlagen") != view.statuses.end());
  EXPECT_TRUE(stores(server.transcript()).empty());
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 0);
  for (const auto& line : view.protocol) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
}

TEST_F(PublishRunTest, NoServerGivesNoConnection) {
  RecordingView view;
  TFtpClient client;
  auto target = shop.target(1, "shop", true);  // nothing listens on port 1
  PublishRun run(client, *shop.log, target, publishFoldersOf(shop.folders), view);
  EXPECT_EQ(run.start({}), Outcome::NoConnection);
  EXPECT_EQ(view.statuses.back(), "Keine Verbindung zum Host");
}

// A refused STOR is no upload: the file is sent again by the next run, and the end says so.
TEST_F(PublishRunTest, RefusedStoreIsNotRecorded) {
  for (const char* reply : {"451 Requested action aborted: local error.", "553 Could not create file."}) {
    ScriptedFtpServer server(std::string(R"({"stor_fail": {"shop1.htm": ")") + reply + R"("}})");
    RecordingView view;
    {
      TFtpClient client;
      PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
      ASSERT_EQ(run.start({}), Outcome::Published) << reply;
      EXPECT_EQ(run.counts().failed, 1);
      EXPECT_EQ(run.counts().sent, 8);
    }
    EXPECT_TRUE(view.protocolHas("Fehler: " + std::string(reply, 3))) << reply;
    EXPECT_EQ(answers.log.back().kind, MessageKind::Warning);
    EXPECT_NE(answers.log.back().text.find("1 Datei konnte nicht übertragen werden"), std::string::npos);
    RecordingView next;
    TFtpClient client;
    PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), next);
    ASSERT_EQ(run.start({}), Outcome::Published);
    EXPECT_TRUE(next.protocolHas("> STOR shop1.htm")) << reply;
    EXPECT_EQ(run.counts().skipped, 8) << reply;
    shop.log->Clear();
  }
}

// The control connection dropped in the middle of a transfer: the run ends, nothing false
// is recorded, the remaining folders are passed over, no final message.
TEST_F(PublishRunTest, DroppedControlConnectionEndsTheRun) {
  ScriptedFtpServer server(R"({"stor_hangup": 10000})");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", false), publishFoldersOf(shop.folders), view);
  EXPECT_EQ(run.start({}), Outcome::ConnectionLost);
  EXPECT_TRUE(std::find(view.statuses.begin(), view.statuses.end(), "Verbindung beendet") != view.statuses.end());
  EXPECT_TRUE(answers.log.empty());
  // Everything before the big picture (the first file over 10,000 bytes) went; it did not.
  EXPECT_FALSE(shop.log->Knows("127.0.0.1", "shop/images/big/", "a1.jpg"));
  EXPECT_TRUE(shop.log->Knows("127.0.0.1", "shop/images/medium/", "a1.jpg"));
  EXPECT_FALSE(shop.log->Knows("127.0.0.1", "shop/files/", "agb.pdf"));
}

// A transfer that stalls: the watchdog logs in again, re-enters the folder and sends the
// file again at the end of the folder's list.
TEST_F(PublishRunTest, WatchdogReconnectsAndSendsTheStalledFileAgain) {
  ScriptedFtpServer server(R"({"stor_stall": 10000, "stor_stall_once": true})");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
  run.setWatchdogInterval(600);
  ASSERT_EQ(run.start({}), Outcome::Published);
  EXPECT_TRUE(view.protocolHas("Verbindung zum Host verloren"));
  const auto t = server.transcript();
  const auto stall = std::find(t.begin(), t.end(), "STOR a1.jpg");
  std::vector<std::string> after;
  for (auto it = std::find(t.begin(), t.end(), "CWD big"); it != t.end(); ++it) after.push_back(*it);
  const std::vector<std::string> expected = {"CWD big", "PASV", "STOR a1.jpg", "USER alice", "PASS secret",
                                             "TYPE I",  "TYPE I", "MKD shop", "CWD shop", "MKD images",
                                             "CWD images", "MKD big", "CWD big", "PASV", "STOR a1.jpg"};
  ASSERT_GE(after.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(expected.size())), expected);
  (void)stall;
  EXPECT_EQ(readFile(server.store() + "a1.jpg"), readFile(shop.folders.BigImagesFolder + "a1.jpg"));
  EXPECT_TRUE(shop.log->IsUnchanged("127.0.0.1", "shop/images/big/", "a1.jpg",
                                    *FileChecksum(shop.folders.BigImagesFolder + "a1.jpg"), 40000));
  EXPECT_EQ(run.counts().sent, 9);
}

// A server that stalls every time: the file is given up after a few tries, not for ever.
TEST_F(PublishRunTest, WatchdogGivesUpOnAFileThatAlwaysStalls) {
  ScriptedFtpServer server(R"({"stor_stall": 10000})");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
  run.setWatchdogInterval(400);
  ASSERT_EQ(run.start({}), Outcome::Published);
  EXPECT_EQ(view.protocolCount("Verbindung zum Host verloren"), PublishRun::kMaxWatchdogRetries + 1);
  EXPECT_EQ(run.counts().failed, 1);
  EXPECT_FALSE(shop.log->IsUnchanged("127.0.0.1", "shop/images/big/", "a1.jpg",
                                     *FileChecksum(shop.folders.BigImagesFolder + "a1.jpg"), 40000));
}

// The folder cannot be entered: its files would land elsewhere, so they are not sent.
TEST_F(PublishRunTest, FolderThatCannotBeEnteredIsNotFilledElsewhere) {
  ScriptedFtpServer server(R"({"replies": {"CWD": ["550 Failed to change directory."]}})");
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
  ASSERT_EQ(run.start({}), Outcome::Published);
  EXPECT_TRUE(stores(server.transcript()).empty());
  EXPECT_EQ(run.counts().failed, 9);
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 0);
  const auto t = server.transcript();
  EXPECT_EQ(std::count(t.begin(), t.end(), "CDUP"), 0);
}

// Kill-all: each remote folder is listed and emptied before its files go, whatever the log says.
TEST_F(PublishRunTest, KillAllEmptiesEachFolderFirst) {
  PyFtpServer server;
  writeFile(server.home() + "shop/old.htm", "old");
  writeFile(server.home() + "shop/images/big/old.jpg", "old");
  RecordingView first;
  {
    TFtpClient client;
    PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), first);
    answers.answers = {Answer::Cancel};
    EXPECT_EQ(run.start({false, true, false}), Outcome::NotStarted);
    EXPECT_TRUE(first.protocol.empty());
    ASSERT_EQ(run.start({}), Outcome::Published);
  }
  EXPECT_TRUE(fileExists(server.home() + "shop/old.htm"));
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
  answers.answers = {Answer::Yes};
  ASSERT_EQ(run.start({false, true, false}), Outcome::Published);
  EXPECT_EQ(run.counts().sent, 9);  // although the log knows every file
  EXPECT_FALSE(fileExists(server.home() + "shop/old.htm"));
  EXPECT_FALSE(fileExists(server.home() + "shop/images/big/old.jpg"));
  EXPECT_TRUE(view.protocolHas("Dateien löschen"));
  EXPECT_FALSE(fileExists(shop.folders.ProgramFolder + "$$$"));
  expectShopOnServer(shop, server.home() + "shop/");
}

// Clean-up removes exactly the stray files of the seven folders and their log entries,
// after the uploads; never subfolders, never with the box off or into the login directory.
TEST_F(PublishRunTest, CleanUpRemovesStrayFilesOnly) {
  PyFtpServer server;
  const std::string root = server.home() + "shop/";
  RecordingView view;
  const auto publish = [&](const std::string& dir, PublishRun::Options o) {
    view = {};
    TFtpClient client;
    PublishRun run(client, *shop.log, shop.target(server.port(), dir, true), publishFoldersOf(shop.folders), view);
    EXPECT_EQ(run.start(o), Outcome::Published);
    return run.counts();
  };
  publish("shop", {});
  writeFile(root + "removed.htm", "gone from the shop");
  writeFile(root + "images/small/removed.jpg", "gone");
  writeFile(root + "files/handmade/keep.txt", "a folder of the owner");
  writeFile(root + "images/big/keep/x.jpg", "");
  shop.log->Record("127.0.0.1", "shop/", "removed.htm", 1, 18);

  publish("shop", {});  // box off: nothing is deleted
  EXPECT_TRUE(fileExists(root + "removed.htm"));

  const auto counts = publish("shop", {false, false, true});
  EXPECT_EQ(counts.deleted, 2);
  EXPECT_FALSE(fileExists(root + "removed.htm"));
  EXPECT_FALSE(fileExists(root + "images/small/removed.jpg"));
  EXPECT_TRUE(fileExists(root + "files/handmade/keep.txt"));
  EXPECT_TRUE(fileExists(root + "images/big/keep/x.jpg"));
  // The folder only the server has is recognised and never sent a DELE.
  EXPECT_EQ(view.protocolCount("> DELE"), 2);
  EXPECT_EQ(view.protocolCount("Fehler"), 0);
  EXPECT_FALSE(shop.log->Knows("127.0.0.1", "shop/", "removed.htm"));
  expectShopOnServer(shop, root);

  // Publishing into the login directory never deletes anything.
  writeFile(server.home() + "owner.txt", "");
  publish("", {false, false, true});
  EXPECT_TRUE(fileExists(server.home() + "owner.txt"));
}

// The preview names what the run will do and changes nothing; the run then does just that.
TEST_F(PublishRunTest, PreviewMatchesTheFollowingRun) {
  PyFtpServer server;
  {
    RecordingView view;
    TFtpClient client;
    PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
    ASSERT_EQ(run.start({}), Outcome::Published);
  }
  writeFile(shop.folders.ShopFolder + "shop1.htm", randomText(5000, 77));  // changed
  writeFile(shop.folders.ShopFolder + "shop2.htm", "new page");           // new
  writeFile(server.home() + "shop/stray.htm", "stray");
  writeFile(server.home() + "shop/owner/notes.txt", "a folder only the server has");
  const int rows = shop.tdm->FTPLog.recordCount();

  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), view);
  const auto preview = run.preview({false, false, true});
  ASSERT_TRUE(preview);
  std::map<std::string, std::string> reasons;
  for (const auto& e : preview->entries) reasons[e.remotePath + e.fileName] = e.reason;
  EXPECT_EQ(reasons["shop/shop1.htm"], "geändert");
  EXPECT_EQ(reasons["shop/shop2.htm"], "neu");
  EXPECT_EQ(reasons["shop/index.htm"], "unverändert");
  EXPECT_EQ(reasons["shop/images/big/a1.jpg"], "unverändert");
  EXPECT_EQ(reasons["shop/stray.htm"], "wird gelöscht");
  EXPECT_EQ(reasons.count("shop/owner"), 0u);
  EXPECT_EQ(preview->filesToSend, 2);
  EXPECT_EQ(preview->bytesToSend, 5000 + 8);
  EXPECT_EQ(view.protocolCount("> STOR"), 0);
  EXPECT_EQ(view.protocolCount("> MKD"), 0);
  EXPECT_EQ(view.protocolCount("> DELE"), 0);
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), rows);
  EXPECT_FALSE(fileExists(server.home() + "shop/shop2.htm"));
  EXPECT_TRUE(fileExists(server.home() + "shop/stray.htm"));

  const auto all = run.preview({true, false, false});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->filesToSend, 10);
  EXPECT_EQ(all->entries.front().reason, "alle Dateien übertragen");

  RecordingView real;
  TFtpClient client2;
  PublishRun run2(client2, *shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders), real);
  ASSERT_EQ(run2.start({false, false, true}), Outcome::Published);
  EXPECT_EQ(run2.counts().sent, preview->filesToSend);
  EXPECT_EQ(real.protocolCount("> STOR "), 2);
  EXPECT_TRUE(real.protocolHas("> STOR shop1.htm"));
  EXPECT_TRUE(real.protocolHas("> STOR shop2.htm"));
  EXPECT_FALSE(fileExists(server.home() + "shop/stray.htm"));
}

// An untrusted certificate refused in the question: the login fails and nothing is sent.
TEST_F(PublishRunTest, RefusedCertificateSendsNothing) {
  TlsFtpServer server;
  RecordingView view;  // answers every certificate question with Cancel
  TFtpClient client;
  PublishTarget target = shop.target(server.port(), "shop", true);
  target.useTls = true;
  PublishRun run(client, *shop.log, target, publishFoldersOf(shop.folders), view);
  EXPECT_EQ(run.start({}), Outcome::LoginFailed);
  ASSERT_EQ(view.trustQuestions.size(), 1u);
  EXPECT_EQ(view.trustQuestions[0].fingerprint, server.fingerprint());
  EXPECT_FALSE(view.trustQuestions[0].changed);
  EXPECT_EQ(view.protocolCount("> STOR"), 0);
  EXPECT_FALSE(folderExists(server.home() + "shop"));
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 0);
}

// A host that demands FTPS refuses the plain login: the message says where to switch it on.
TEST_F(PublishRunTest, PlainLoginRefusedForWantOfEncryptionNamesTheSetting) {
  VsftpdServer server(true);
  RecordingView view;
  TFtpClient client;
  PublishRun run(client, *shop.log, shop.target(server.port(), "pub/shop", true, VsftpdServer::kUser),
                 publishFoldersOf(shop.folders), view);
  EXPECT_EQ(run.start({}), Outcome::LoginFailed);
  ASSERT_FALSE(answers.log.empty());
  EXPECT_EQ(answers.log.back().text.rfind("falscher Benutzername oder Passwort", 0), 0u);
  EXPECT_NE(answers.log.back().text.find("\"Verschlüsselte Verbindung (FTPS) verwenden\" ein."), std::string::npos);
  EXPECT_EQ(view.protocolCount("> STOR"), 0);
}

TEST(PublishRunPaths, RemoteFolderPathsAndLevels) {
  EXPECT_EQ(remoteFolderPath("shop", "/p/onlineshop/", "/p/onlineshop/images/small/"), "shop/images/small/");
  EXPECT_EQ(remoteFolderPath("", "/p/onlineshop/", "/p/onlineshop/"), "/");
  EXPECT_EQ(remoteFolderPath("", "/p/onlineshop/", "/p/onlineshop/images/small/"), "/images/small/");
  EXPECT_EQ(remotePathLevels("/shop//web/images/"), (std::vector<std::string>{"shop", "web", "images"}));
  EXPECT_TRUE(remotePathLevels("/").empty());
  EXPECT_EQ(kiloBytesText(0), "0,00");
  EXPECT_EQ(kiloBytesText(1536), "1,50");
  EXPECT_EQ(protocolLineOf("> PASS geheim"), "> PASS");
  EXPECT_EQ(protocolLineOf("< 331 Please specify the password."), "< 331 Please specify the password.");
  EXPECT_FALSE(isSubdirectory("/"));
  EXPECT_FALSE(isSubdirectory(""));
  EXPECT_TRUE(isSubdirectory("shop"));
}

}  // namespace
}  // namespace quarvel::test
