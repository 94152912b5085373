/*
 * Exercises the settings store. IniFile keeps sections of key=value lines with CR LF ends. It
 * writes every change to disk at once, matches names without regard to case, and leaves the file
 * readable by its owner only. The stored-value helpers built on it quote texts, put lists and
 * column sets into sections of their own, and read booleans. AppFolders derives the program's
 * folders and settings file from the executable's path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/app_folders.h"
#include "core/ini_file.h"
#include "core/stored_values.h"
#include "support/temp_dir.h"

using namespace quarvel;

// A file that does not exist is no error: every read returns the caller's default.
TEST(SettingsFile, MissingFileAndKeysGiveDefaults) {
  test::TempDir dir;
  IniFile ini(dir.file("none.ini"));
  EXPECT_EQ(ini.readString("A", "b", "dflt"), "dflt");
  EXPECT_EQ(ini.readInteger("A", "b", 7), 7);
}

TEST(SettingsFile, WritesReachTheFileAtOnce) {
  test::TempDir dir;
  IniFile writer(dir.file("q.ini"));
  writer.writeString("TSettingsForm", "edShopName_Text", "Mein Laden");
  writer.writeInteger("TCatalogueForm", "Panel2_Width", 240);
  // The later write replaces the value but keeps the section and key spelling first written, as
  // the file text below shows.
  writer.writeString("tsettingsform", "EDSHOPNAME_TEXT", "Neu");  // same key, other case
  // The reader is opened separately and sees the writer's changes, including those made after it
  // was opened, as the erased section below shows.
  IniFile reader(dir.file("q.ini"));
  EXPECT_EQ(reader.readString("TSettingsForm", "edShopName_Text", ""), "Neu");
  EXPECT_EQ(reader.readInteger("TCatalogueForm", "Panel2_Width", 0), 240);
  // Sections are separated by one empty line, and no empty line follows the last one.
  EXPECT_EQ(test::readFile(dir.file("q.ini")),
            "[TSettingsForm]\r\nedShopName_Text=Neu\r\n\r\n[TCatalogueForm]\r\nPanel2_Width=240\r\n");
  writer.writeString("TCatalogueForm", "x", "abc");
  EXPECT_EQ(reader.readInteger("TCatalogueForm", "x", -1), -1);  // not a number
  writer.eraseSection("TSettingsForm");
  EXPECT_FALSE(reader.hasSection("TSettingsForm"));
  // Erasing one section leaves the others in place.
  EXPECT_EQ(reader.readInteger("TCatalogueForm", "Panel2_Width", 0), 240);
}

TEST(SettingsFile, OnlyTheOwnerMayReadIt) {
  // The file holds the FTP password: owner-only, also when it was readable by all before.
  test::TempDir dir;
  const std::string path = dir.file("q.ini");
  test::writeFile(path, "[X]\r\na=1\r\n");
  // Starting at 0644 checks that a write narrows the mode rather than only setting it on new
  // files.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  IniFile(path).writeString("TSettingsForm", "edFtpPassword_Text", "5A00");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The permission bits must be exactly owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Existing entries survive the rewrite.
  EXPECT_EQ(IniFile(path).readString("X", "a", ""), "1");
}

TEST(SettingsFile, StoredTextsReadBackAsSaved) {
  test::TempDir dir;
  IniFile ini(dir.file("q.ini"));
  // Quotes inside or around a text come back as saved, but blanks at either end are lost.
  const struct { const char* saved; const char* readBack; } cases[] = {
      {"\"quoted\"", "\"quoted\""}, {"'single'", "'single'"}, {"  leading", "leading"},
      {"trailing  ", "trailing"},   {"a \"mid\" b", "a \"mid\" b"}, {"\"", "\""}, {"", ""}};
  for (const auto& c : cases) {
    ini.writeString("S", "k", encodeStoredText(c.saved));
    EXPECT_EQ(decodeStoredText(ini.readString("S", "k", "x")), c.readBack) << c.saved;
  }
}

TEST(SettingsFile, StoredListsAndColumns) {
  test::TempDir dir;
  IniFile ini(dir.file("q.ini"));
  const std::string section = storedListSection("TSettingsForm", "memoPayments", "Lines");
  EXPECT_EQ(section, "TSettingsForm.memoPayments_Lines");
  // Empty items are stored and counted like any other.
  writeStoredList(ini, section, {"Vorkasse", "", "Rechnung"});
  EXPECT_EQ(ini.readInteger(section, "Count", 0), 3);
  EXPECT_EQ(readStoredList(ini, section), (std::vector<std::string>{"Vorkasse", "", "Rechnung"}));
  writeStoredList(ini, section, {});  // empty: section gone, control keeps its list
  EXPECT_FALSE(ini.hasSection(section));
  EXPECT_EQ(readStoredList(ini, section), std::nullopt);

  // The column count goes into the form's own section under "control_property.Count", and each
  // column's properties go into the "form.control_property" section as ItemN_Property.
  writeStoredColumns(ini, "TCatalogueForm", "TagListe", "Columns",
                     {{{{"Caption", "Keyword"}, {"Width", "120"}}}, {{{"Caption", "Content"}}}});
  EXPECT_EQ(ini.readInteger("TCatalogueForm", "TagListe_Columns.Count", 0), 2);
  EXPECT_EQ(ini.readString("TCatalogueForm.TagListe_Columns", "Item0_Width", ""), "120");
  auto columns = readStoredColumns(ini, "TCatalogueForm", "TagListe", "Columns", {"Caption", "Width"});
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->size(), 2u);
  // The second column stored only Caption, so it reads back with one property, not two.
  EXPECT_EQ((*columns)[1].properties.size(), 1u);
}

TEST(SettingsFile, EnumsMatchWithoutRegardToCase) {
  EXPECT_EQ(decodeStoredBool("true"), true);
  EXPECT_EQ(decodeStoredBool("FALSE"), false);
  // Words other than true or false, in any case, give nullopt, not false.
  EXPECT_EQ(decodeStoredBool("ja"), std::nullopt);
}

TEST(AppFolders, DerivedFromTheExecutable) {
  // Every folder derives from the executable's directory, kept with its trailing slash. The
  // settings file takes the executable's name with its extension replaced by, or extended with,
  // ".ini".
  const AppFolders f = AppFolders::fromExecutable("/opt/quarvel/quarvel");
  EXPECT_EQ(f.ProgramFolder, "/opt/quarvel/");
  EXPECT_EQ(f.DataFolder, "/opt/quarvel/data/");
  EXPECT_EQ(f.MediumImagesFolder, "/opt/quarvel/onlineshop/images/medium/");
  EXPECT_EQ(f.XmlFolder, "/opt/quarvel/onlineshop/xml/");
  EXPECT_EQ(f.SettingsFile, "/opt/quarvel/quarvel.ini");
  EXPECT_EQ(AppFolders::fromExecutable("/opt/q/prog.exe").SettingsFile, "/opt/q/prog.ini");
  // The path is not normalised, so a doubled slash stays.
  EXPECT_EQ(AppFolders::fromExecutable("/opt/q//x").ProgramFolder, "/opt/q//");
  // Nothing fills TemplatePath; the generator fixture sets it itself.
  EXPECT_TRUE(f.TemplatePath.empty());
}
