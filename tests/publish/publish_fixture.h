// A program folder with a small built shop, a real FTPLog table, and a view that records
// what the publishing run shows: shared by the run's logic and window tests.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "publish/publish_run.h"
#include "publish/upload_log.h"
#include "support/temp_dir.h"

namespace quarvel::test {

// Stores everything the run reports so tests can check it afterwards; the answers to the password
// and certificate windows are scripted in advance and used up in order.
struct RecordingView : PublishRunView {
  std::vector<std::string> statuses, protocol, directories;
  // maximum stays -1 until the first progressChanged call.
  std::int64_t position = 0, maximum = -1;
  std::string totalKiloBytes;
  std::vector<std::string> passwords;  // answers of the password window, in order
  // Counts only the password questions that got an answer; it also indexes the next entry of
  // passwords.
  int passwordQuestions = 0;
  std::vector<TrustAnswer> trustAnswers;
  std::vector<CertificateQuestion> trustQuestions;

  void statusChanged(const std::string& text) override { statuses.push_back(text); }
  void protocolLine(const std::string& line) override { protocol.push_back(line); }
  void directoryChanged(const std::string& text) override {
    // Empty folder texts are dropped, so directories holds only named folders.
    if (!text.empty()) directories.push_back(text);
  }
  void totalKiloBytesChanged(const std::string& text) override { totalKiloBytes = text; }
  void progressChanged(std::int64_t p, std::int64_t m) override {
    position = p;
    maximum = m;
  }
  bool askPassword(std::string& password) override {
    // Once every scripted password is used, the window counts as cancelled and passwordQuestions
    // stops rising.
    if (passwordQuestions >= static_cast<int>(passwords.size())) return false;
    password = passwords[static_cast<std::size_t>(passwordQuestions++)];
    return true;
  }
  TrustAnswer askTrust(const CertificateQuestion& q) override {
    // Every question is recorded, even those refused by the default below.
    trustQuestions.push_back(q);
    // With no scripted answer left, the certificate is refused with Cancel.
    if (trustAnswers.empty()) return TrustAnswer::Cancel;
    const TrustAnswer a = trustAnswers.front();
    trustAnswers.erase(trustAnswers.begin());
    return a;
  }
  // Needs an exact whole-line match, unlike protocolCount.
  bool protocolHas(const std::string& line) const {
    for (const auto& p : protocol)
      if (p == line) return true;
    return false;
  }
  int protocolCount(const std::string& prefix) const {
    int n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test: "> STOR index.htm" counts for the prefix ">
    // STOR".
    for (const auto& p : protocol) n += p.rfind(prefix, 0) == 0;
    return n;
  }
};

// A fixed seed gives the same bytes on every run; each char is the low byte of one generator
// output, and n = 0 gives an empty string.
inline std::string randomText(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// The program folder: a shop with files in all seven folders (one of them empty), a
// subfolder that is never published, and the catalogue tables.
class ShopFixture {
 public:
  ShopFixture() {
    folders = AppFolders::fromExecutable(dir.path() + "quarvel");
    createMissingCatalogueTables(folders.DataFolder);
    tdm = std::make_unique<Tdm>(folders.DataFolder);
    log = std::make_unique<UploadLog>(tdm->FTPLog);
    unsigned seed = 1;
    // The seed rises per file, so the nine files get different contents but the same contents in
    // every fixture.
    for (const auto& [folder, name, size] : shopFiles()) writeFile(folders.*folder + name, randomText(size, seed++));
    // Lies in a subfolder of FilesFolder and is not in shopFiles.
    writeFile(folders.FilesFolder + "private/secret.txt", "not for the server");
  }

  struct ShopFile {
    // A member pointer, so one list serves any AppFolders value.
    std::string AppFolders::*folder;
    std::string name;
    std::size_t size;
  };
  static std::vector<ShopFile> shopFiles() {
    return {{&AppFolders::ShopFolder, "index.htm", 3000},
            {&AppFolders::ShopFolder, "shop1.htm", 5000},
            {&AppFolders::ShopFolder, "empty.txt", 0},
            {&AppFolders::ImagesFolder, "logo.gif", 700},
            {&AppFolders::SmallImagesFolder, "a1.jpg", 1200},
            {&AppFolders::MediumImagesFolder, "a1.jpg", 9000},
            {&AppFolders::BigImagesFolder, "a1.jpg", 40000},
            {&AppFolders::FilesFolder, "agb.pdf", 2000},
            {&AppFolders::XmlFolder, "shop1.xml", 800}};
  }
  // Folders below the shop folder, with "/".
  static std::string below(std::string AppFolders::*folder) {
    AppFolders f = AppFolders::fromExecutable("/p/quarvel");
    // Relies on each folder path starting with ShopFolder; only the part after it is returned.
    return (f.*folder).substr(f.ShopFolder.size());
  }

  PublishTarget target(int port, const std::string& shopDir, bool passive, const std::string& user = "alice",
                       const std::string& password = "secret") const {
    PublishTarget t;
    t.host = "127.0.0.1";
    t.port = std::to_string(port);
    t.user = user;
    t.password = password;
    t.shopDir = shopDir;
    t.passive = passive;
    return t;
  }

  // Order matters: dir exists before folders uses its path, and log, which holds tdm->FTPLog, is
  // destroyed before tdm.
  TempDir dir;
  AppFolders folders;
  std::unique_ptr<Tdm> tdm;
  std::unique_ptr<UploadLog> log;
};

}  // namespace quarvel::test
