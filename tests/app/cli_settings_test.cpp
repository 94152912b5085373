/*
 * Drives the settings subcommand of the command-line program in a temp folder and checks its
 * effect by loading the written file through IniFile and ShopSettings. cli() puts "settings"
 * before the arguments and joins standard output and standard error, the way a shell user sees
 * them. Values go in through set and come back through get or list. Exit code 1 marks a refused
 * value or an absent raw key, and 2 an unknown setting name.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/shop_settings.h"
#include "core/ini_file.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

using namespace quarvel;

namespace {

// The settings command; messages and output together, as a shell user sees them.
struct SettingsRun {
  int exitCode;
  std::string output;
};

SettingsRun cli(const std::string& folder, const std::string& arguments) {
  const test::CliRun run = test::runCli(folder, "settings " + arguments);
  return {run.exitCode, run.out + run.err};
}

}  // namespace

TEST(SettingsCommand, GetAndSetShopSettingsAndRawKeys) {
  test::TempDir dir;
  EXPECT_EQ(cli(dir.path(), "get edCurrency1").output, "1,95583\n");  // the default without a file
  // The shell passes the name as UTF-8, the loaded setting holds one byte per letter, and get
  // prints UTF-8 again with the inner quotes kept.
  EXPECT_EQ(cli(dir.path(), "set edShopName 'G\xC3\xA4rtnerei \"Gr\xC3\xBCn\"'").exitCode, 0);
  EXPECT_EQ(cli(dir.path(), "set edVKost1 3").exitCode, 0);
  EXPECT_EQ(cli(dir.path(), "set edFTPPasswd geheim").exitCode, 0);
  EXPECT_EQ(cli(dir.path(), "set cbShowVAT true").exitCode, 0);
  // An empty argument becomes an empty line of the list, and get prints the list one line per
  // line.
  EXPECT_EQ(cli(dir.path(), "set memoPayments Vorkasse '' Rechnung").exitCode, 0);
  // A key of the form Section:Key reads and writes any raw ini key, here one outside
  // TSettingsForm.
  EXPECT_EQ(cli(dir.path(), "set TCatalogueForm:TemplatePath /vorlagen/sommer/").exitCode, 0);

  const IniFile ini(dir.path() + "quarvel.ini");
  ShopSettings s;
  s.load(ini);
  EXPECT_EQ(s.edShopName, "G\xE4rtnerei \"Gr\xFCn\"");
  EXPECT_EQ(s.edVKost1, "3,00");
  EXPECT_EQ(s.edFTPPasswd, "geheim");
  // The password is stored scrambled, yet get prints it as typed.
  EXPECT_EQ(ini.readString("TSettingsForm", "edFTPPasswd_Text", ""), "5A" + scramblePassword("geheim"));
  EXPECT_TRUE(s.cbShowVAT);
  EXPECT_TRUE(s.cbUseTLS);  // settings set into a new file keeps the new file's FTPS default
  EXPECT_EQ(s.memoPayments, (std::vector<std::string>{"Vorkasse", "", "Rechnung"}));
  EXPECT_EQ(cli(dir.path(), "get edShopName").output, "G\xC3\xA4rtnerei \"Gr\xC3\xBCn\"\n");
  EXPECT_EQ(cli(dir.path(), "get edFTPPasswd").output, "geheim\n");
  EXPECT_EQ(cli(dir.path(), "get memoPayments").output, "Vorkasse\n\nRechnung\n");
  EXPECT_EQ(cli(dir.path(), "get TCatalogueForm:TemplatePath").output, "/vorlagen/sommer/\n");

  // Refused values leave the file as it was.
  const SettingsRun bad = cli(dir.path(), "set edWidth1 breit");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("ung\xC3\xBCltig"), std::string::npos);
  EXPECT_EQ(cli(dir.path(), "set edPayboxID http://x/").exitCode, 1);
  EXPECT_EQ(cli(dir.path(), "set cbShowVAT vielleicht").exitCode, 1);
  EXPECT_EQ(cli(dir.path(), "set edWidth1 700").exitCode, 0);  // put into range, as the window does
  EXPECT_EQ(cli(dir.path(), "get edWidth1").output, "640\n");
  EXPECT_EQ(cli(dir.path(), "get gibtsnicht").exitCode, 2);
  EXPECT_EQ(cli(dir.path(), "get TCatalogueForm:NormPos").exitCode, 1);
  const SettingsRun list = cli(dir.path(), "list");
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.output.find("edVKost1_Text=3,00\n"), std::string::npos);
  EXPECT_NE(list.output.find("OrderScriptUrl="), std::string::npos);
}
