// quarvel-cli import / import-text on a program folder of its own: the message log on
// standard output, the exit status telling a finished run from a failed one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "catalogue/catalogue_schema.h"
#include "catalogue/table_store.h"
#include "support/temp_dir.h"

using namespace quarvel;

namespace {

struct CliRun {
  int exitCode;
  std::string out;  // UTF-8
  std::string err;
};

CliRun cli(const test::TempDir& dir, const std::string& arguments) {
  const std::string errFile = dir.file("stderr.txt");
  const std::string command = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" +
                              dir.path() + "' " + arguments + " 2>'" + errFile + "'";
  CliRun run{0, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = test::readFile(errFile);
  return run;
}

// A configuration in the file format: columns Nr, Name, Aktiv of a CSV file, with the
// given source text for the "Aktiv" row.
std::string configuration(const std::string& source, const std::string& activeSource) {
  return "Katalyx 2 Pro Import-Spezifikation\r\nCSV\r\n" + source + "\r\n" + source +
         "\r\n;\r\n0\r\n3\r\nNr\r\nName\r\n" + activeSource +
         "\r\n3\r\nArtikelnummer\r\nArtikelbezeichnung\r\nAktiv\r\n3\r\nNr ---> Artikelnummer\r\n"
         "Name ---> Artikelbezeichnung\r\n" + activeSource + " ---> Aktiv\r\n0\r\n";
}

long long articleCount(const test::TempDir& dir) {
  Table t(dir.file("data/"), catalogueTableDef().fileName);
  t.open();
  return t.recordCount();
}

}  // namespace

TEST(ImportCommand, LogOnStandardOutputAndFailuresInTheExitStatus) {
  struct Case {
    const char* command;
    const char* csv;
    const char* activeSource;
    int exitCode;
    const char* log;       // expected on standard output
    const char* error;     // expected on standard error ("" for none)
    long long articles;    // in the table afterwards
  };
  const Case cases[] = {
      {"import", "Nr;Name;Aktiv\r\n1;Kabel;Wahr\r\n2;Stecker;f\r\n", "Aktiv", 0,
       "Import beginnt\n2 Datens\xC3\xA4tze importiert.\n", "", 2},
      {"import-text", "Nr;Name;Aktiv\r\n1;Kabel;Wahr\r\n", "Aktiv", 0,
       "Import beginnt\n1 Datens\xC3\xA4tze importiert.\n", "", 1},
      // A value that is no yes/no: the run ends, the line before stays.
      {"import", "Nr;Name;Aktiv\r\n1;Kabel;Wahr\r\n2;Stecker;X\r\n", "Aktiv", 1,
       "Import beginnt\n1 Datens\xC3\xA4tze importiert.\n", "'X' ist kein g\xC3\xBCltiger boolescher Wert", 1},
      // A literal without its closing quote.
      {"import", "Nr;Name;Aktiv\r\n1;Kabel;Wahr\r\n", "'abc", 1, "Import beginnt\n0 Datens\xC3\xA4tze importiert.\n",
       "Fehler beim Import der Daten.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " / " + c.csv + " / " + c.activeSource);
    test::TempDir dir;
    ASSERT_EQ(cli(dir, "init --quiet").exitCode, 0);
    const std::string csv = dir.file("artikel.csv");
    test::writeFile(csv, c.csv);
    test::writeFile(dir.file("artikel.sbi"), configuration(csv, c.activeSource));
    // The older name of the command also goes with the older name of the option.
    const std::string option = std::string(c.command) == "import-text" ? " --spec '" : " --config '";
    const CliRun run = cli(dir, std::string(c.command) + " '" + csv + "'" + option + dir.file("artikel.sbi") +
                                    "' --match group-number");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.log);
    if (*c.error)
      EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    else
      EXPECT_EQ(run.err, "");
    EXPECT_EQ(articleCount(dir), c.articles);
  }
}
