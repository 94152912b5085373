/*
 * Turns control-connection bytes into reply lines and finds the line that ends each reply.
 * append() collects bytes and hands each finished line to endLine(); classify() reads the code
 * with replyCodeOf() and keeps the code of an open multi-line reply between calls.
 */
#include "publish/ftp_lines.h"

namespace quarvel {

void FtpLineSplitter::append(std::string_view bytes, std::vector<std::string>& lines) {
  for (char c : bytes) {
    // When bare line feeds are refused, an LF that follows anything but CR is kept as an ordinary
    // byte, and endLine() later strips the trailing CR and LF.
    if (c == '\n' && (acceptBareLineFeed_ || previous_ == '\r')) {
      endLine(lines);
    } else if (buffer_.size() < kBufferSize) {
      buffer_.push_back(c);
    }
    previous_ = c;
  }
}

void FtpLineSplitter::endLine(std::vector<std::string>& lines) {
  while (!buffer_.empty() && (buffer_.back() == '\r' || buffer_.back() == '\n')) buffer_.pop_back();
  lines.push_back(std::move(buffer_));
  buffer_.clear();
}

void FtpLineSplitter::clear() {
  buffer_.clear();
  previous_ = 0;
}

int replyCodeOf(std::string_view line) {
  if (line.size() < 3) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  // "226" and "226 done" give 226; "2265" and "22a" give 0.
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return 0;
  return code;
}

FtpLineKind FtpReplyTracker::classify(std::string_view line, int& code) {
  code = 0;
  const int lineCode = replyCodeOf(line);
  if (lineCode == 0) return FtpLineKind::Text;
  const bool opensMore = line.size() > 3 && line[3] == '-';
  if (openCode_ != 0) {
    // Inside a "123-" reply, a "456 x" line or another "123-" line stays part of that reply.
    if (lineCode != openCode_ || opensMore) return FtpLineKind::Continuation;
    openCode_ = 0;
    code = lineCode;
    return FtpLineKind::Final;
  }
  if (opensMore) {
    openCode_ = lineCode;
    return FtpLineKind::Continuation;
  }
  code = lineCode;
  return FtpLineKind::Final;
}

}  // namespace quarvel
