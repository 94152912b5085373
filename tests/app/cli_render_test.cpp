// quarvel-cli render, the template author's preview: the page on standard output as the
// build run would write it, the build log on standard error.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace quarvel::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts from a program folder set up by init and a shop name with an ampersand and a
// non-ASCII letter, so every render shows how its page kind escapes both.
class RenderCommand : public ::testing::Test {
 protected:
  RenderCommand() {
    EXPECT_EQ(runCli(program.path(), "init --quiet").exitCode, 0);
    EXPECT_EQ(runCli(program.path(), "settings set edShopName 'Tee & Gr\xC3\xBCn'").exitCode, 0);
  }
  // The template goes into its own temp folder, and its path is single-quoted so the shell passes
  // it as one argument; options are appended as given.
  CliRun render(const std::string& name, const std::string& text, const std::string& options = "") {
    writeFile(templates.file(name), text);
    return runCli(program.path(), "render '" + templates.file(name) + "' " + options);
  }
  TempDir program, templates;
};

// Only index.htm gains the GENERATOR meta line. HTML pages write the letter as an entity and leave
// the ampersand alone, while the XML file, upper-case name and all, escapes the ampersand and
// keeps the letter as one byte.
TEST_F(RenderCommand, PageKindFollowsTheBuildRun) {
  const std::string page = "<html><head>\r\n<title>{SHOPTITLE}</title>\r\n</head></html>\r\n";
  struct Case {
    const char* file;
    bool headLines;
    const char* name;  // the shop name as the page kind escapes it
  } cases[] = {
      {"index.htm", true, "Tee & Gr&uuml;n"},
      {"detailpage.htm", false, "Tee & Gr&uuml;n"},
      {"category.htm", false, "Tee & Gr&uuml;n"},
      {"Katalog.XML", false, "Tee &amp; Gr\xFCn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CliRun run = render(c.file, page);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(contains(run.out, "<meta NAME=\"GENERATOR\""), c.headLines);
    EXPECT_TRUE(contains(run.out, std::string("<title>") + c.name + "</title>\r\n")) << run.out;
  }
}

TEST_F(RenderCommand, MissingIncludeCancelsWithTheLogOnStandardError) {
  const CliRun run = render("index.htm", "a\r\n{INCLUDEFILE=weg.htm}\r\nb\r\n");
  // A cancelled run exits with 1 and prints no partial page on standard output.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(contains(run.err, "WEG.HTM nicht gefunden")) << run.err;
  EXPECT_TRUE(contains(run.err, "Erzeugung abgebrochen.")) << run.err;
}

TEST_F(RenderCommand, BadArgumentsAndMissingFiles) {
  // Exit code 2 marks a refused command line, such as no template or a non-numeric group; 1 marks
  // a run that started and then failed.
  EXPECT_EQ(runCli(program.path(), "render").exitCode, 2);
  EXPECT_EQ(runCli(program.path(), "render x.htm --group zwei").exitCode, 2);
  const CliRun missing = runCli(program.path(), "render '" + templates.file("fehlt.htm") + "'");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(contains(missing.err, "nicht gefunden")) << missing.err;
  EXPECT_EQ(render("index.htm", "x", "--group 999").exitCode, 1);
}

}  // namespace
}  // namespace quarvel::test
