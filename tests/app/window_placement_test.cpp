/*
 * Checks how window placements turn into ini text and back. Rectangles parse part by part, with
 * the current window's values filling any gap. Writes store each position under a plain key and
 * under a key tagged with the screen size. Reads prefer the tagged key, drop the position when the
 * saved pixel density differs or the rectangle is empty, and map stored show commands onto three
 * states.
 */
#include <gtest/gtest.h>

#include "app/window_placement.h"
#include "core/ini_file.h"
#include "support/temp_dir.h"

using namespace quarvel;

TEST(WindowPlacement, RectanglesWithMissingOrBadParts) {
  const PlacementRect current{10, 20, 110, 220};
  const struct {
    const char* text;
    PlacementRect expected;
  } cases[] = {
      {"1,2,3,4", {1, 2, 3, 4}},         {"-5,7", {-5, 7, 110, 220}}, {"", current},
      {"1,x,3,4", {1, 20, 110, 220}},    {"8,9,10,11,12", {8, 9, 10, 11}},
  };
  // Parts are read left to right and the first bad part ends parsing: in "1,x,3,4" only the 1 is
  // used and top, right and bottom come from current, while a fifth part is ignored.
  for (const auto& c : cases) EXPECT_EQ(parsePlacementRect(c.text, current), c.expected) << c.text;
  EXPECT_EQ(formatPlacementRect({1, -2, 3, 4}), "1,-2,3,4");
  EXPECT_EQ(screenSizeKey("NormPos", 1024, 768), "NormPos(1024x768)");
}

TEST(WindowPlacement, EveryKeyIsWrittenInBothForms) {
  test::TempDir dir;
  IniFile ini(dir.file("q.ini"));
  WindowPlacement p;
  p.showCmd = ShowCmd::Maximized;
  p.pixelsPerInch = 120;
  p.normalPos = {40, 30, 1040, 730};
  // The final true becomes Visible=True; fields never set are written as 0, and the unset
  // minimized/maximized position is written as -1 in each part.
  writeWindowPlacement(ini, "TCatalogueForm", p, 1280, 800, true);
  EXPECT_EQ(test::readFile(dir.file("q.ini")),
            "[TCatalogueForm]\r\nFormVersion=0\r\nFlags=0\r\nShowCmd=3\r\nPixelsPerInch=120\r\n"
            "MinMaxPos=-1,-1,-1,-1\r\nNormPos=40,30,1040,730\r\nMinMaxPos(1280x800)=-1,-1,-1,-1\r\n"
            "NormPos(1280x800)=40,30,1040,730\r\nVisible=True\r\n");
}

TEST(WindowPlacement, ReadingRules) {
  test::TempDir dir;
  IniFile ini(dir.file("q.ini"));
  const PlacementRect current{0, 0, 500, 400};
  // Nothing stored: nothing to apply.
  auto r = readWindowPlacement(ini, "W", current, 96, 1280, 800);
  // A missing FormVersion still counts as accepted, so an empty section is not refused.
  EXPECT_TRUE(r.versionAccepted);
  EXPECT_FALSE(r.normalPos);
  EXPECT_EQ(r.showCmd, ShowCmd::Normal);

  ini.writeString("W", "NormPos", "1,1,101,101");
  ini.writeString("W", "NormPos(1280x800)", "5,5,205,205");
  ini.writeInteger("W", "ShowCmd", 6);
  r = readWindowPlacement(ini, "W", current, 96, 1280, 800);
  ASSERT_TRUE(r.normalPos);
  EXPECT_EQ(*r.normalPos, (PlacementRect{5, 5, 205, 205}));  // the screen's own key first
  EXPECT_EQ(r.showCmd, ShowCmd::Minimized);
  r = readWindowPlacement(ini, "W", current, 96, 1024, 768);
  EXPECT_EQ(*r.normalPos, (PlacementRect{1, 1, 101, 101}));  // another screen: the plain key

  ini.writeInteger("W", "PixelsPerInch", 144);  // saved at another density: no position
  r = readWindowPlacement(ini, "W", current, 96, 1280, 800);
  EXPECT_FALSE(r.normalPos);
  // The show command is still read when the position is thrown away.
  EXPECT_EQ(r.showCmd, ShowCmd::Minimized);

  ini.writeInteger("W", "PixelsPerInch", 96);
  ini.writeString("W", "NormPos(1280x800)", "300,5,300,205");  // left not below right
  EXPECT_FALSE(readWindowPlacement(ini, "W", current, 96, 1280, 800).normalPos);
  ini.writeString("W", "NormPos(1280x800)", "garbage");  // every part missing: current rectangle
  EXPECT_EQ(*readWindowPlacement(ini, "W", current, 96, 1280, 800).normalPos, current);

  ini.writeInteger("W", "FormVersion", -1);
  EXPECT_FALSE(readWindowPlacement(ini, "W", current, 96, 1280, 800).versionAccepted);
  // Stored 2 and 7 (and 6 above) mean minimized and 3 means maximized; anything else, 0 included,
  // means normal.
  for (const auto& [stored, cmd] : std::vector<std::pair<int, ShowCmd>>{
           {1, ShowCmd::Normal}, {5, ShowCmd::Normal}, {9, ShowCmd::Normal}, {2, ShowCmd::Minimized},
           {7, ShowCmd::Minimized}, {3, ShowCmd::Maximized}, {0, ShowCmd::Normal}})
    EXPECT_EQ(showCmdFromStored(stored), cmd) << stored;
}
