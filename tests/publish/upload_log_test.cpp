// The upload version log on a real FTPLog table of the data module.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "publish/upload_log.h"
#include "support/temp_dir.h"

namespace quarvel::test {
namespace {

// The checksum as the algorithm states it, byte by byte, to hold zlib's result against.
std::int32_t referenceChecksum(const std::string& bytes) {
  // A 256-entry table: each byte value is shifted right eight times, with the constant xored in
  // whenever a 1 bit falls off.
  std::uint32_t table[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  // Starts from 0 and applies no final inversion. Each byte indexes the table through the low byte
  // of the running value.
  std::uint32_t crc = 0;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  // Reinterpreted as signed, so it compares directly with the int32 values stored in the log.
  return static_cast<std::int32_t>(crc);
}

TEST(FileChecksum, KnownValuesAndBlockBoundaries) {
  TempDir dir;
  // A fixed seed keeps the random bytes, and so the expected checksums, the same on every run.
  std::mt19937 rng(11);
  // 16384 × 3 + 17 = 49169 bytes: three whole 16384-byte blocks plus a 17-byte partial one.
  std::string random(16384 * 3 + 17, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t crc;
  };
  // The empty file must give 0. The two random cases get their expectations from the reference
  // function.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"abc", "abc", -899311408},
      {"one block exactly", random.substr(0, 16384), referenceChecksum(random.substr(0, 16384))},
      {"several blocks", random, referenceChecksum(random)},
  };
  for (const auto& c : cases) {
    writeFile(dir.file("f"), c.bytes);
    const auto stamp = FileChecksumAndSize(dir.file("f"));
    ASSERT_TRUE(stamp) << c.name;
    EXPECT_EQ(stamp->crc, c.crc) << c.name;
    EXPECT_EQ(stamp->size, static_cast<std::int64_t>(c.bytes.size())) << c.name;
    // The checksum-only call must agree with the combined one.
    EXPECT_EQ(FileChecksum(dir.file("f")), c.crc) << c.name;
  }
  // The signed -899311408 and 0xCA6598D0 are the same 32 bits: 4294967296 − 899311408 = 3395655888
  // = 0xCA6598D0.
  EXPECT_EQ(static_cast<std::uint32_t>(referenceChecksum("abc")), 0xCA6598D0u);
  EXPECT_FALSE(FileChecksum(dir.file("missing")));
  // Reading a directory fails, so no checksum comes back.
  EXPECT_FALSE(FileChecksum(dir.path()));  // a folder cannot be read
}

class UploadLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are created on disk before the data module opens them.
    createMissingCatalogueTables(dataFolder());
    tdm = std::make_unique<Tdm>(dataFolder());
    // Built on the data module's FTPLog table, so it is rebuilt whenever tdm is replaced.
    log = std::make_unique<UploadLog>(tdm->FTPLog);
  }
  std::string dataFolder() const { return dir.path() + "data/"; }
  int rows() { return tdm->FTPLog.recordCount(); }

  TempDir dir;
  ScriptedMessages answers;
  // Installed on construction and declared after answers, so messages go to the scripted answers
  // for the whole test.
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
  std::unique_ptr<UploadLog> log;
};

TEST_F(UploadLogTest, ChangeTestComparesKeyWithoutCaseAndBothValues) {
  // One entry, keyed by site, path and file, holding checksum and size.
  log->Record("Shop.Example.com", "shop/images/", "Bild.jpg", -899311408, 3);
  struct Case {
    const char* name;
    std::string site, path, file;
    std::int32_t crc;
    std::int64_t size;
    bool unchanged;
  };
  const std::vector<Case> cases = {
      {"same", "Shop.Example.com", "shop/images/", "Bild.jpg", -899311408, 3, true},
      {"case differs", "shop.example.COM", "SHOP/Images/", "bild.JPG", -899311408, 3, true},
      {"checksum differs", "Shop.Example.com", "shop/images/", "Bild.jpg", 1, 3, false},
      {"size differs", "Shop.Example.com", "shop/images/", "Bild.jpg", -899311408, 4, false},
      {"other folder", "Shop.Example.com", "shop/", "Bild.jpg", -899311408, 3, false},
      {"other file", "Shop.Example.com", "shop/images/", "Bild2.jpg", -899311408, 3, false},
      {"other site", "other.example.com", "shop/images/", "Bild.jpg", -899311408, 3, false},
  };
  // Unchanged only when the key matches ignoring case and both checksum and size are equal.
  for (const auto& c : cases)
    EXPECT_EQ(log->IsUnchanged(c.site, c.path, c.file, c.crc, c.size), c.unchanged) << c.name;
}

TEST_F(UploadLogTest, RecordUpdatesTheEntryOfItsKeyAndPersists) {
  log->Record("host", "/", "index.html", 1, 10);
  // Differs only in case, so it updates the first entry instead of adding one.
  log->Record("HOST", "/", "INDEX.HTML", 2, 20);  // the same entry
  log->Record("host", "/files/", "index.html", 3, 30);
  EXPECT_EQ(rows(), 2);
  // Reopens the data module to show the entries come from disk. The log must be rebuilt because
  // its old table went with the old tdm.
  tdm.reset();
  tdm = std::make_unique<Tdm>(dataFolder());
  log = std::make_unique<UploadLog>(tdm->FTPLog);
  EXPECT_TRUE(log->IsUnchanged("host", "/", "index.html", 2, 20));
  EXPECT_FALSE(log->IsUnchanged("host", "/", "index.html", 1, 10));
  EXPECT_TRUE(log->IsUnchanged("host", "/files/", "index.html", 3, 30));
  // The first spelling of the key stays.
  tdm->FTPLog.first();
  EXPECT_EQ(tdm->FTPLog["Site"].asString(), "host");
  // The answers follow this object's own removals and writes.
  EXPECT_TRUE(log->Remove("Host", "/", "Index.html"));
  EXPECT_FALSE(log->Knows("host", "/", "index.html"));
  EXPECT_FALSE(log->IsUnchanged("host", "/", "index.html", 2, 20));
  // A second removal finds nothing and answers false.
  EXPECT_FALSE(log->Remove("host", "/", "index.html"));
  log->Record("host", "/", "index.html", 4, 40);
  EXPECT_TRUE(log->IsUnchanged("host", "/", "index.html", 4, 40));
  // Recording the removed key again brings the count back to 2.
  EXPECT_EQ(rows(), 2);
}

TEST_F(UploadLogTest, EmptyFileIsSkippedAfterItsUploadUntilInvalidated) {
  TempDir files;
  writeFile(files.file("leer.txt"), "");
  const auto stamp = FileChecksumAndSize(files.file("leer.txt"));
  ASSERT_TRUE(stamp);
  EXPECT_FALSE(log->IsUnchanged("host", "/", "leer.txt", stamp->crc, stamp->size));
  log->Record("host", "/", "leer.txt", stamp->crc, stamp->size);
  EXPECT_TRUE(log->IsUnchanged("host", "/", "leer.txt", stamp->crc, stamp->size));
  // A broken upload: even the empty file must count as changed now.
  log->Invalidate("host", "/", "LEER.TXT");
  // Invalidation leaves a CRC of 0, the same as the empty file's checksum, yet 0/0 no longer
  // counts as unchanged. The check therefore cannot rest on the CRC alone.
  EXPECT_FALSE(log->IsUnchanged("host", "/", "leer.txt", 0, 0));
  tdm->FTPLog.first();
  EXPECT_EQ(tdm->FTPLog["CRC"].asInteger(), 0);
  // Invalidating what has no entry writes nothing.
  log->Invalidate("host", "/", "nie.txt");
  EXPECT_EQ(rows(), 1);
}

TEST_F(UploadLogTest, SiteRuleEmptiesTheLogForAnotherHost) {
  // BeginRun answers whether it cleared the log.
  EXPECT_TRUE(log->BeginRun("first.example.com"));  // an empty log is cleared each time
  log->Record("first.example.com", "/", "a.html", 1, 1);
  log->Record("first.example.com", "/", "b.html", 2, 2);
  // The same host in other case keeps the log.
  EXPECT_FALSE(log->BeginRun("FIRST.example.com"));
  EXPECT_EQ(rows(), 2);
  // A different host empties the log: 2 rows become 0.
  EXPECT_TRUE(log->BeginRun("second.example.com"));
  EXPECT_EQ(rows(), 0);
  log->Record("second.example.com", "/", "a.html", 1, 1);
  // Going back to the first host clears the second host's entry too.
  EXPECT_TRUE(log->BeginRun("first.example.com"));
  EXPECT_FALSE(log->IsUnchanged("first.example.com", "/", "a.html", 1, 1));
  // The table works normally afterwards, in its index order.
  log->Record("first.example.com", "/", "z.html", 1, 1);
  log->Record("first.example.com", "/", "c.html", 1, 1);
  tdm->FTPLog.first();
  // c.html comes first although z.html was recorded before it, following the table's index order.
  EXPECT_EQ(tdm->FTPLog["Filename"].asString(), "c.html");
  EXPECT_FALSE(tdm->FTPLog.isExclusive());
}

TEST_F(UploadLogTest, ClearRefusedWhileAnotherHandleHoldsTheTableKeepsRows) {
  log->Record("host", "/", "a.html", 1, 1);
  // A second handle on the same table file.
  Table other(dataFolder(), "ftplog.db");
  other.open();
  // The throw must leave the table open and its rows and answers intact.
  EXPECT_THROW(log->Clear(), TableError);
  EXPECT_TRUE(tdm->FTPLog.isOpen());
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(log->IsUnchanged("host", "/", "a.html", 1, 1));
  other.close();
  log->Clear();
  EXPECT_EQ(rows(), 0);
}

TEST_F(UploadLogTest, KeysLongerThanTheirFieldsGetNoEntry) {
  // The path is 5 + 60 + 1 = 66 characters and the site 61. The size 2^31 is one past the int32
  // maximum.
  const std::string longPath = "shop/" + std::string(60, 'p') + "/";
  log->Record("host", longPath, "a.html", 1, 1);
  log->Record(std::string(61, 'h'), "/", "a.html", 1, 1);
  log->Record("host", "/", "big.bin", 1, std::int64_t{1} << 31);
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(log->IsUnchanged("host", longPath, "a.html", 1, 1));
}

TEST_F(UploadLogTest, ResetCommandAsksFirst) {
  log->Record("host", "/", "a.html", 1, 1);
  answers.answers = {Answer::No};
  // The scripted No refuses the reset: false, and the row stays.
  EXPECT_FALSE(log->ResetWithConfirmation());
  EXPECT_EQ(rows(), 1);
  answers.answers = {Answer::Yes};
  EXPECT_TRUE(log->ResetWithConfirmation());
  EXPECT_EQ(rows(), 0);
  // Both calls asked, so two messages were logged.
  ASSERT_EQ(answers.log.size(), 2u);
  EXPECT_TRUE(answers.log[0].isQuestion);
  EXPECT_EQ(answers.log[0].text,
            "Soll die FTP-Logdatei wirklich gelöscht werden? Damit wird erzwungen, dass alle Dateien bei der "
            "nächsten Veröffentlichung übertragen werden.");
  EXPECT_EQ(std::string(kUploadLogClearedStatus), "LOG-Datei wird gelöscht");
}

}  // namespace
}  // namespace quarvel::test
