// The line layer of the FTP client: turns the bytes of the control connection into
// reply lines and tells which line ends a reply. It knows nothing about commands, so the
// same code serves the greeting, every command and (later) a TLS-wrapped connection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// Splits received bytes into lines. A line ends at a line feed, or only at carriage return
// plus line feed when bare line feeds are not accepted; trailing CR and LF are removed.
// Bytes may arrive in any pieces: an incomplete line waits for the next append().
class FtpLineSplitter {
 public:
  // Longest line kept; the rest of a longer line is dropped up to its line end, so a
  // hostile server cannot make the buffer grow without bound.
  static constexpr std::size_t kBufferSize = 4096;

  explicit FtpLineSplitter(bool acceptBareLineFeed = true) : acceptBareLineFeed_(acceptBareLineFeed) {}
  void setAcceptBareLineFeed(bool on) { acceptBareLineFeed_ = on; }
  bool acceptsBareLineFeed() const { return acceptBareLineFeed_; }

  // Appends the complete lines found so far to `lines`.
  void append(std::string_view bytes, std::vector<std::string>& lines);
  void clear();
  bool hasPartialLine() const { return !buffer_.empty(); }

 private:
  void endLine(std::vector<std::string>& lines);

  bool acceptBareLineFeed_;
  char previous_ = 0;  // last byte seen, kept or not (a CR may precede the LF of a cut line)
  std::string buffer_;
};

// What a reply line means for the reply it belongs to.
enum class FtpLineKind {
  Text,          // no reply code in front: free text inside a multi-line reply
  Continuation,  // "123-..." or any line inside a multi-line reply before its last line
  Final,         // the last line of a reply; its code is the reply code
};

// Follows multi-line replies: after "123-" every line up to the one that starts with
// "123 " (or is just "123") belongs to the same reply, as RFC 959 has it, so a line like
// " 226 files" inside the text cannot end the reply early.
class FtpReplyTracker {
 public:
  // Classifies the next line; for Final lines `code` receives the reply code.
  FtpLineKind classify(std::string_view line, int& code);
  void clear() { openCode_ = 0; }
  bool insideMultiLineReply() const { return openCode_ != 0; }

 private:
  int openCode_ = 0;  // code of the multi-line reply being read, 0 when none
};

// The three-digit code at the start of a line, or 0 when the line does not start with one.
int replyCodeOf(std::string_view line);

}  // namespace quarvel
