/*
 * Turns the page's lines into bytes and trims them in place. text, byteSize and saveToFile read
 * only lines_[0, count_) and add CR LF after each line, so byteSize equals the length the other
 * two produce.
 */
#include "generator/output_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarvel {

namespace {
// Every byte up to and including space counts as blank, control characters too. The unsigned cast
// keeps bytes above 127 from counting.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string OutputLines::text() const {
  std::string out;
  out.reserve(byteSize());
  for (size_t i = 0; i < count_; ++i) {
    out += lines_[i];
    out += "\r\n";
  }
  return out;
}

size_t OutputLines::byteSize() const {
  size_t n = 0;
  for (size_t i = 0; i < count_; ++i) n += lines_[i].size() + 2;
  return n;
}

bool OutputLines::saveToFile(const std::string& path) const {
  // One buffer for all pages, one write per page.
  static std::string buffer;
  buffer.resize(byteSize());
  char* at = buffer.data();
  for (size_t i = 0; i < count_; ++i) {
    const std::string& line = lines_[i];
    std::memcpy(at, line.data(), line.size());
    at += line.size();
    *at++ = '\r';
    *at++ = '\n';
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done and retries on EINTR. Any
  // other error, or a zero-length write, closes the file and reports failure.
  while (done < buffer.size()) {
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

void OutputLines::trimAll() {
  for (size_t i = trimmed_; i < count_; ++i) {
    std::string& line = lines_[i];
    size_t e = line.size();
    while (e > 0 && isBlank(line[e - 1])) --e;
    size_t b = 0;
    while (b < e && isBlank(line[b])) ++b;
    // The tail is erased before the head so that e, counted from the line's original start, still
    // points at the right place.
    if (e < line.size()) line.erase(e);
    if (b > 0) line.erase(0, b);
  }
  trimmed_ = count_;
}

}  // namespace quarvel
