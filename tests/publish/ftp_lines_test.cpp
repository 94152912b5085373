// The line layer on its own: any split of the bytes gives the same lines, and multi-line
// replies end only on their own code.
#include <gtest/gtest.h>

#include "publish/ftp_lines.h"

namespace quarvel {
namespace {

// Feeds the bytes to one splitter in chunks of `piece` bytes, so a line cut across chunks must be
// kept by the splitter between append calls. The last chunk may be shorter; for example "220
// a\r\n" with piece 2 arrives as "22", "0 ", "a\r", "\n".
std::vector<std::string> splitInPieces(const std::string& bytes, std::size_t piece, bool bareLineFeed) {
  FtpLineSplitter splitter(bareLineFeed);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < bytes.size(); i += piece) splitter.append(std::string_view(bytes).substr(i, piece), lines);
  return lines;
}

TEST(FtpLineSplitter, SameLinesWhateverThePieces) {
  struct Case {
    const char* name;
    std::string bytes;
    bool bareLineFeed;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"crlf", "220 a\r\n331 b\r\n", true, {"220 a", "331 b"}},
      {"lf only", "220 a\n331 b\n", true, {"220 a", "331 b"}},
      {"lf only refused", "220 a\n331 b\r\n", false, {"220 a\n331 b"}},
      {"incomplete tail waits", "220 a\r\n230 b", true, {"220 a"}},
      {"extra carriage returns", "220 a\r\r\n\r\n", true, {"220 a", ""}},
      {"empty line", "\r\n", true, {""}},
  };
  // Pieces of 1 to 3 bytes split "\r\n" and the codes at every position; 1000 delivers each case
  // in one call. In "lf only refused" a lone "\n" does not end a line and stays in the text. An
  // unterminated tail is held back rather than emitted.
  for (const auto& c : cases)
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}})
      EXPECT_EQ(splitInPieces(c.bytes, piece, c.bareLineFeed), c.lines) << c.name << ", pieces of " << piece;
}

// A 10,004-byte line comes out cut to kBufferSize, and the line after it is still read whole.
TEST(FtpLineSplitter, OverlongLineIsCutNotGrown) {
  FtpLineSplitter splitter;
  std::vector<std::string> lines;
  splitter.append("220 " + std::string(10000, 'x') + "\r\n221 next\r\n", lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), FtpLineSplitter::kBufferSize);
  EXPECT_EQ(lines[1], "221 next");
}

// A line ends a reply only when it starts with exactly three digits followed by a space or
// nothing. Inside a multi-line reply, that code must also equal the opening one, so "226 inside
// the text" within "211-" does not count.
TEST(FtpReplyTracker, FinalLineOfEachReply) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> codes;  // 0 for lines that do not end a reply
  };
  const std::vector<Case> cases = {
      {"single", {"200 ok"}, {200}},
      {"code alone", {"230"}, {230}},
      {"multi-line", {"220-hello", "220-more", "220 ready"}, {0, 0, 220}},
      {"text inside", {"220-hello", "  free text", "220 ready"}, {0, 0, 220}},
      {"other code inside does not end it", {"211-status", "226 inside the text", "211 end"}, {0, 0, 211}},
      {"no code", {"hello", "200 ok"}, {0, 200}},
      {"four digits are no code", {"2000 x", "200 ok"}, {0, 200}},
      {"two replies", {"150 go", "226 done"}, {150, 226}},
  };
  for (const auto& c : cases) {
    FtpReplyTracker tracker;
    std::vector<int> codes;
    for (const auto& line : c.lines) {
      // Set to -1 because the code is read only when the kind is Final.
      int code = -1;
      const FtpLineKind kind = tracker.classify(line, code);
      codes.push_back(kind == FtpLineKind::Final ? code : 0);
    }
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

}  // namespace
}  // namespace quarvel
