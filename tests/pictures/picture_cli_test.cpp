// quarvel-cli picture attach and check-pictures on a program folder: what they write,
// print and leave alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "pictures/jpeg_codec.h"
#include "picture_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel::pictures::test {
namespace {

using quarvel::test::readFile;
using quarvel::test::writeFile;

// No file in the folder (a missing folder has none either).
bool noFiles(const std::string& folder) {
  // std::filesystem::is_empty throws on a path that does not exist, so existence is tested first
  // and a folder never created counts as empty.
  return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
}

// Result of one run of the command-line program; exitCode stays -1 when the process did not end
// through a normal exit.
struct CliRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr, UTF-8
};

// Every test gets a fresh temporary program folder; SetUp creates the catalogue tables under data/
// and then opens a Tdm on that same folder.
class PictureCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingCatalogueTables(data());
    tdm = std::make_unique<Tdm>(data());
    tdm->setGroupLinkActive(false);
  }

  // Each folder path ends in a slash, so a file name can be appended directly, as in medium() +
  // "rote_lampe.jpg".
  std::string data() const { return dir.file("data/"); }
  std::string medium() const { return dir.file("onlineshop/images/medium/"); }
  std::string big() const { return dir.file("onlineshop/images/big/"); }
  std::string small() const { return dir.file("onlineshop/images/small/"); }

  // Appends and posts one catalogue row in product group 1 with the given picture names (empty by
  // default) and returns its Count field, which the tests pass as --article and to names().
  long long addArticle(const std::string& number, const std::string& mediumName = "",
                       const std::string& bigName = "", const std::string& smallName = "") {
    Table& c = tdm->Catalogue;
    c.append();
    c["ItemNumber"].setString(number);
    c["ProductGroup"].setInteger(1);
    c["MediumImageFile"].setString(mediumName);
    c["BigImageFile"].setString(bigName);
    c["SmallImageFile"].setString(smallName);
    c.post();
    return c["Count"].asInteger();
  }
  // "medium|big" of an article, read afresh from the table file.
  std::string names(long long article) {
    // A separate Tdm reads what the child process wrote to disk instead of the fixture's own open
    // table.
    Tdm fresh(data());
    fresh.setGroupLinkActive(false);
    // "?" marks a row that can no longer be found, so the comparison fails with a visible value.
    if (!fresh.Catalogue.locate("Count", std::to_string(article), false)) return "?";
    return fresh.Catalogue["MediumImageFile"].asString() + "|" + fresh.Catalogue["BigImageFile"].asString();
  }

  CliRun cli(const std::string& arguments) {
    // Edits still pending in the fixture are posted first so that the child process sees the
    // articles added by the test.
    tdm->PostPendingEdits();
    // Only the program folder is quoted here; arguments go in as given, so callers quote paths
    // containing spaces themselves, and 2>&1 makes the captured output hold stderr as well.
    const std::string command = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" +
                                dir.path() + "' " + arguments + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[1024];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // A process ended by a signal reports -1, the same as the default.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // dir is declared before tdm, so tdm is destroyed first, while the folder it uses still exists.
  quarvel::test::TempDir dir;
  std::unique_ptr<Tdm> tdm;
};

// A 1000 x 500 source gives a 180 x 90 medium and a 400 x 200 big picture, both keeping the 2:1
// ratio, and "Rote Lampe.jpg" is stored as "rote_lampe.jpg" in both folders.
TEST_F(PictureCliTest, AttachWritesBothPicturesAndNamesTheArticle) {
  const long long lamp = addArticle("L-1", "alt.jpg", "alt.jpg");
  const std::string source = dir.file("quelle/Rote Lampe.jpg");
  writeFile(source, jpegFile(photoLike(1000, 500)));

  // The source path is wrapped in single quotes because it contains a space.
  const CliRun run = cli("picture attach --article " + std::to_string(lamp) + " '" + source + "' --quality-medium 60");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // the medium line.
  EXPECT_EQ(run.output.rfind("Artikel " + std::to_string(lamp) + ": mittel rote_lampe.jpg 180 x 90 (", 0), 0u)
      << run.output;
  EXPECT_NE(run.output.find(", gro\xC3\x9F rote_lampe.jpg 400 x 200 ("), std::string::npos) << run.output;
  // Both previous names, alt.jpg, are replaced by the new file name.
  EXPECT_EQ(names(lamp), "rote_lampe.jpg|rote_lampe.jpg");
  const RgbImage m = decodeJpeg(readFile(medium() + "rote_lampe.jpg"));
  const RgbImage b = decodeJpeg(readFile(big() + "rote_lampe.jpg"));
  EXPECT_EQ(m.width(), 180);
  EXPECT_EQ(m.height(), 90);
  EXPECT_EQ(b.width(), 400);
  EXPECT_EQ(b.height(), 200);

  // The quality given on the command line is the one written.
  const auto size60 = readFile(medium() + "rote_lampe.jpg").size();
  // The same source is attached again under the same name; the noisy picture makes the file size
  // grow with the quality, so a larger file shows that 95 was used.
  ASSERT_EQ(cli("picture attach --article " + std::to_string(lamp) + " '" + source + "' --quality-medium 95").exitCode, 0);
  EXPECT_GT(readFile(medium() + "rote_lampe.jpg").size(), size60);
}

// Whatever goes wrong, the article keeps its pictures and the folders get no new file.
TEST_F(PictureCliTest, FailuresChangeNothing) {
  const long long lamp = addArticle("L-1", "alt.jpg", "alt.jpg");
  const std::string whole = jpegFile(photoLike(600, 400));
  // The first half of a valid JPEG gives a file that is cut short.
  writeFile(dir.file("kaputt.jpg"), whole.substr(0, whole.size() / 2));
  writeFile(dir.file("kein_bild.png"), "dies ist kein Bild");
  writeFile(dir.file("gut.jpg"), whole);
  const std::string article = "--article " + std::to_string(lamp) + " ";
  const std::string loadError = "Fehler beim Laden der Bilddatei: ";
  // Exit code 1 covers unreadable or missing files and an unknown article; exit code 2 covers
  // usage errors: quality 101, no file given, and an article that is not a number.
  const struct {
    std::string arguments;
    int exitCode;
    std::string outputStart;
  } cases[] = {
      {article + dir.file("kaputt.jpg"), 1, dir.file("kaputt.jpg") + ": " + loadError},
      {article + dir.file("kein_bild.png"), 1, dir.file("kein_bild.png") + ": " + loadError},
      {article + dir.file("fehlt.jpg"), 1, dir.file("fehlt.jpg") + ": " + loadError},
      {"--article 999 " + dir.file("gut.jpg"), 1, "Kein Artikel mit der Nummer 999."},
      {article + dir.file("gut.jpg") + " --quality-big 101", 2, "Aufruf: quarvel-cli picture attach --article"},
      {article, 2, "Aufruf: quarvel-cli picture attach --article"},
      {"--article eins " + dir.file("gut.jpg"), 2, "Aufruf: quarvel-cli picture attach --article"},
  };
  // After every case the article must still hold alt.jpg and neither picture folder may have
  // gained a file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliRun run = cli("picture attach " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output.rfind(c.outputStart, 0), 0u) << run.output;
    EXPECT_EQ(names(lamp), "alt.jpg|alt.jpg");
    EXPECT_TRUE(noFiles(medium()));
    EXPECT_TRUE(noFiles(big()));
  }
  // The truncated file's message names what the library found.
  EXPECT_NE(cli("picture attach " + article + dir.file("kaputt.jpg")).output.find("unvollst\xC3\xA4ndig"),
            std::string::npos);
}

TEST_F(PictureCliTest, CheckPicturesListsAndDeletesOnlyTheSuperfluousFiles) {
  // The small picture fehlt.jpg is never written, so it is the only missing entry; a.jpg is
  // referenced as both medium and big.
  addArticle("A-1", "a.jpg", "a.jpg", "fehlt.jpg");
  // alt.jpg in both folders is referenced by no article and is therefore superfluous; logo.gif
  // sits in the images folder itself.
  for (const std::string& f : {medium() + "a.jpg", big() + "a.jpg", medium() + "alt.jpg", big() + "alt.jpg",
                               dir.file("onlineshop/images/logo.gif")})
    writeFile(f, "x");
  // Saving the logo name in quarvel.ini makes the check treat logo.gif as referenced, so it
  // appears in neither list.
  ShopSettings settings;
  settings.edLogo1 = "logo.gif";
  IniFile ini(dir.file("quarvel.ini"));
  settings.save(ini, PasswordForm::Scrambled);

  const std::string heading1 = "Liste der Bilddateien, die f\xC3\xBCr den Onlineshop nicht ben\xC3\xB6tigt werden:\n";
  const std::string heading2 = "Die folgenden Bilddateien werden im Shop referenziert, sind aber nicht vorhanden:\n";
  const std::string running = "Bildverzeichnisse werden \xC3\xBC" "berpr\xC3\xBC" "ft....\n";
  CliRun run = cli("check-pictures");
  EXPECT_EQ(run.exitCode, 0);
  // Both lists filled: the status line stays empty.
  EXPECT_EQ(run.output, running + heading1 + "  " + big() + "alt.jpg\n  " + medium() + "alt.jpg\n" + heading2 +
                            "  " + small() + "fehlt.jpg\n\n");
  EXPECT_TRUE(fileExists(medium() + "alt.jpg"));  // looking deletes nothing

  // With --delete exactly the two alt.jpg files go, and the referenced files and the logo stay.
  run = cli("check-pictures --delete");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("2 Bilddateien gel\xC3\xB6scht.\n"), std::string::npos) << run.output;
  EXPECT_FALSE(fileExists(medium() + "alt.jpg"));
  EXPECT_FALSE(fileExists(big() + "alt.jpg"));
  for (const std::string& kept : {medium() + "a.jpg", big() + "a.jpg", dir.file("onlineshop/images/logo.gif")})
    EXPECT_TRUE(fileExists(kept)) << kept;

  // With nothing superfluous left, the status line reports that, while the missing list still
  // names fehlt.jpg.
  run = cli("check-pictures");
  EXPECT_EQ(run.output, running + heading1 + heading2 + "  " + small() + "fehlt.jpg\n" +
                            "\xC3\xBC" "berfl\xC3\xBCssige Bilddateien: keine\n");
  // Creating the missing file empties both lists, which yields the combined status text.
  writeFile(small() + "fehlt.jpg", "x");
  EXPECT_NE(cli("check-pictures").output.find(
                "\xC3\xBC" "berfl\xC3\xBCssige Bilddateien: keine,  fehlenden Bilddateien: keine\n"),
            std::string::npos);
  // An unknown option is a usage error with exit code 2.
  EXPECT_EQ(cli("check-pictures --alle").exitCode, 2);
}

}  // namespace
}  // namespace quarvel::pictures::test
