/*
 * Tests the text import helpers with table-driven cases and small files in a TempDir. Line
 * splitting and header-name detection are checked, and they differ in how quotes are treated.
 * Encoding detection is checked on its own and through TextImportSettings. ImportTextReader is
 * tested on line ends, lines longer than its buffer, UTF-8 to Windows-1252 conversion and its
 * German error messages. TextImportSettings opens a file and keeps up to 100 preview lines, from
 * which it derives encoding, delimiter code and column names. Changing the header flag or
 * delimiter afterwards must recompute the names. Bad setter input must come back as a message and
 * leave the old value.
 */
#include <gtest/gtest.h>

#include "import/import_error.h"
#include "import/text_format.h"
#include "import/text_import_settings.h"
#include "support/temp_dir.h"

using namespace quarvel;
using Values = std::vector<std::string>;

TEST(SplitImportLine, Cases) {
  struct Case {
    const char* line;
    const char* delimiter;
    // The exact number of values SplitImportLine must leave in values: short lines are padded and
    // extra values dropped.
    size_t columns;
    Values values;
  };
  // A quote of either kind groups a value only when the value starts with it. Text after the
  // closing quote starts a new value, so "ab"cd gives ab and cd. With no escaping, """x" gives an
  // empty value, then x. An unclosed quote gives an empty value, and the rest splits normally.
  const Case cases[] = {
      {"a;'b;c';d", ";", 3, {"a", "b;c", "d"}},
      {"a;\"b;c\";d", ";", 3, {"a", "b;c", "d"}},
      {"a,,c", ",", 3, {"a", "", "c"}},
      {"a,b,", ",", 2, {"a", "b"}},
      {"x , y", ",", 2, {"x ", " y"}},                      // blanks belong to the values
      {"\"a'b\";'c\"d'", ";", 2, {"a'b", "c\"d"}},          // the other quote is ordinary
      {"\"ab\"cd;e", ";", 3, {"ab", "cd", "e"}},             // text after the closing quote
      {"\"\"\"x\";y", ";", 3, {"", "x", "y"}},                 // no escaping of quotes
      {"a;\"bc;d", ";", 4, {"a", "", "bc", "d"}},            // missing closing quote
      {"a", ";", 4, {"a", "", "", ""}},                      // short line
      {"", ";", 2, {"", ""}},
      {"a\tb", "\t", 2, {"a", "b"}},
      {"a;b", "", 2, {"a;b", ""}},                           // no delimiter: one value
  };
  for (const auto& c : cases) {
    Values values;
    // Streaming c.line names the failing case.
    SplitImportLine(c.line, c.delimiter, c.columns, values);
    EXPECT_EQ(values, c.values) << c.line;
  }
}

TEST(SplitImportLine, ShortLineClearsValuesOfThePreviousLine) {
  Values values;
  SplitImportLine("1;2;3", ";", 3, values);
  // values is reused between calls. The shorter second line must reset all three slots, so "2" and
  // "3" from the first call are gone.
  SplitImportLine("4", ";", 3, values);
  EXPECT_EQ(values, (Values{"4", "", ""}));
}

TEST(SplitImportLine, ValuesBeyondOneHundredAreDropped) {
  std::string line;
  for (int i = 1; i <= 105; ++i) line += std::to_string(i) + ";";
  Values values;
  // The return value counts every value on the line (105; the trailing delimiter adds none), while
  // values keeps at most the column count. A caller can compare them to see that values were
  // dropped.
  EXPECT_EQ(SplitImportLine(line, ";", 100, values), 105u);
  ASSERT_EQ(values.size(), 100u);
  EXPECT_EQ(values.back(), "100");
}

TEST(DetectColumnNames, Cases) {
  struct Case {
    const char* line;
    const char* delimiter;
    bool header;
    Values names;
  };
  // Unlike splitting, quotes group nothing here, so a delimiter inside quotes still splits. Names
  // are trimmed of blanks and lose at most one pair of each quote kind from their ends. Without a
  // header, names run Field[1] upward, one per value. A trailing delimiter adds no name, and an
  // empty line gives none.
  const Case cases[] = {
      {"Nr;Name;Preis", ";", true, {"Nr", "Name", "Preis"}},
      {"'Nr';'Name'", ";", true, {"Nr", "Name"}},
      {"\"Preis; brutto\";x", ";", true, {"Preis", "brutto", "x"}},  // quotes protect nothing
      {" Nr , Name ", ",", true, {"Nr", "Name"}},
      {"\"'x'\"", ",", true, {"x"}},                                  // one of each removed
      {"''x''", ",", true, {"'x'"}},
      {"a;b;c;d;e", ";", false, {"Field[1]", "Field[2]", "Field[3]", "Field[4]", "Field[5]"}},
      {"a;b;", ";", true, {"a", "b"}},                                // trailing delimiter
      {"a;;b", ";", true, {"a", "", "b"}},
      {"", ";", true, {}},
      {"a;b", "", true, {"a;b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectColumnNames(c.line, c.delimiter, c.header), c.names) << c.line;
}

TEST(TextEncoding, Detection) {
  // UTF-8 is chosen for a byte order mark or well-formed multibyte sequences. Plain ASCII and
  // ill-formed bytes, the overlong C0 AF included, fall back to Windows-1252.
  EXPECT_EQ(DetectTextEncoding("Nr;Name\nK\xC3\xA4se"), TextEncoding::Utf8);
  EXPECT_EQ(DetectTextEncoding("Nr;Name\nK\xE4se"), TextEncoding::Windows1252);
  EXPECT_EQ(DetectTextEncoding("plain ascii"), TextEncoding::Windows1252);
  EXPECT_EQ(DetectTextEncoding("\xEF\xBB\xBFplain"), TextEncoding::Utf8);
  EXPECT_EQ(DetectTextEncoding("\xC0\xAF"), TextEncoding::Windows1252);  // overlong form
}

TEST(ImportTextReader, EveryLineEndAndNoEmptyLastLine) {
  test::TempDir dir;
  // Mixes CRLF, LF and a lone CR, with an empty line between two CRLFs. Each ends a line, the
  // empty line survives as "", and the final CRLF yields no empty last line.
  test::writeFile(dir.file("a.txt"), "a\r\nb\nc\rd\r\n\r\ne\r\n");
  ImportTextReader reader;
  reader.open(dir.file("a.txt"), TextEncoding::Windows1252);
  Values lines;
  std::string line;
  while (reader.readLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (Values{"a", "b", "c", "d", "", "e"}));
  EXPECT_TRUE(reader.atEnd());
}

TEST(ImportTextReader, LongLinesAcrossTheReadBuffer) {
  test::TempDir dir;
  // Lines this long span several fills of the read buffer and must be joined. The second ends in a
  // lone CR at end of file.
  const std::string longLine(200000, 'x');
  test::writeFile(dir.file("a.txt"), longLine + "\r\n" + longLine + "\r");
  ImportTextReader reader;
  reader.open(dir.file("a.txt"), TextEncoding::Windows1252);
  std::string line;
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, longLine);
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, longLine);
  EXPECT_FALSE(reader.readLine(line));
}

TEST(ImportTextReader, Utf8WithByteOrderMarkBecomesWindows1252) {
  test::TempDir dir;
  // The BOM is stripped from the first line and remembered. ä and the euro sign map to
  // Windows-1252 bytes, and the last three-byte character has none, so it becomes '?'.
  test::writeFile(dir.file("a.csv"), "\xEF\xBB\xBFNr;Name\r\n1;K\xC3\xA4se \xE2\x82\xAC \xE4\xB8\xAD\r\n");
  ImportTextReader reader;
  reader.open(dir.file("a.csv"), TextEncoding::Utf8);
  std::string line;
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, "Nr;Name");
  EXPECT_TRUE(reader.hasByteOrderMark());
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, "1;K\xE4se \x80 ?");
}

TEST(ImportTextReader, FileErrorsAreGermanMessages) {
  test::TempDir dir;
  ImportTextReader reader;
  try {
    reader.open(dir.file("fehlt.csv"), TextEncoding::Windows1252);
    FAIL();
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("Datei nicht gefunden"), std::string::npos) << e.what();
  }
  // Opening a directory instead of a file also throws.
  EXPECT_THROW(reader.open(dir.path(), TextEncoding::Windows1252), ImportError);

  test::writeFile(dir.file("bin.csv"), std::string("a;b\r\nc\0d\r\n", 10));
  reader.open(dir.file("bin.csv"), TextEncoding::Windows1252);
  std::string line;
  ASSERT_TRUE(reader.readLine(line));
  try {
    reader.readLine(line);
    FAIL();
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("keine Textdatei: Zeile 2"), std::string::npos) << e.what();
  }
}

TEST(TextImportSettings, OpeningReadsTheFirstHundredLinesAndDetects) {
  test::TempDir dir;
  std::string content = "Nr;Name;Preis\r\n";
  // 150 data lines follow the header, so the preview must stop at 100. The UTF-8 ä makes detection
  // pick UTF-8, and the preview holds the converted Windows-1252 text.
  for (int i = 1; i <= 150; ++i) content += std::to_string(i) + ";K\xC3\xA4se;1,5\r\n";
  test::writeFile(dir.file("a.csv"), content);

  TextImportSettings settings;
  // Setters return an empty optional on success, hence ASSERT_FALSE.
  ASSERT_FALSE(settings.setDelimiter(";"));
  settings.open(dir.file("a.csv"));
  EXPECT_EQ(settings.previewLines().size(), 100u);
  EXPECT_EQ(settings.encoding(), TextEncoding::Utf8);
  EXPECT_EQ(settings.previewLines()[1], "1;K\xE4se;1,5");
  EXPECT_EQ(settings.columnNames(), (Values{"Nr", "Name", "Preis"}));
  // asciiCode is the delimiter's decimal character code, 59 for ';'.
  EXPECT_EQ(settings.asciiCode(), "59");

  settings.setColumnHeader(false);
  EXPECT_EQ(settings.columnNames(), (Values{"Field[1]", "Field[2]", "Field[3]"}));
  // Code 9 sets a tab delimiter. The header line has no tab, so it yields a single generated name.
  ASSERT_FALSE(settings.setAsciiCode("9"));
  EXPECT_EQ(settings.delimiter(), "\t");
  EXPECT_EQ(settings.columnNames(), (Values{"Field[1]"}));
}

TEST(TextImportSettings, BadInputLeavesTheSettings) {
  TextImportSettings settings;
  ASSERT_FALSE(settings.setDelimiter(";"));
  // A rejected code returns the German message. A two-character delimiter is rejected too, and ";"
  // stays.
  EXPECT_EQ(*settings.setAsciiCode("x1"), "'x1' ist kein g\xFCltiger Integerwert");
  EXPECT_TRUE(settings.setDelimiter(";;").has_value());
  EXPECT_EQ(settings.delimiter(), ";");
  // An empty code is accepted and leaves asciiCode empty.
  ASSERT_FALSE(settings.setAsciiCode(""));
  EXPECT_EQ(settings.asciiCode(), "");

  test::TempDir dir;
  // A failed open throws and leaves path() empty.
  EXPECT_THROW(settings.open(dir.file("fehlt.txt")), ImportError);
  EXPECT_EQ(settings.path(), "");
}

TEST(TextImportSettings, MoreThanHundredNamesAreCutWithANotice) {
  test::TempDir dir;
  std::string header;
  // 120 names with a trailing comma. Only 100 are kept, and columnNotice reports the real count of
  // 120. With no bytes above ASCII, the encoding stays Windows-1252.
  for (int i = 1; i <= 120; ++i) header += "S" + std::to_string(i) + ",";
  test::writeFile(dir.file("wide.txt"), header + "\r\n");
  TextImportSettings settings;
  settings.open(dir.file("wide.txt"));
  EXPECT_EQ(settings.columnNames().size(), 100u);
  EXPECT_NE(settings.columnNotice().find("120 Spalten"), std::string::npos);
  EXPECT_EQ(settings.encoding(), TextEncoding::Windows1252);
}
