#include "generator/output_lines.h"

#include "core/file_util.h"

namespace quarvel {

namespace {
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string OutputLines::text() const {
  std::string out;
  out.reserve(byteSize());
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

size_t OutputLines::byteSize() const {
  size_t n = 0;
  for (const auto& line : lines_) n += line.size() + 2;
  return n;
}

bool OutputLines::saveToFile(const std::string& path) const { return writeFileBytes(path, text()); }

void OutputLines::trimAll() {
  for (size_t i = trimmed_; i < lines_.size(); ++i) {
    std::string& line = lines_[i];
    size_t e = line.size();
    while (e > 0 && isBlank(line[e - 1])) --e;
    size_t b = 0;
    while (b < e && isBlank(line[b])) ++b;
    if (b > 0 || e < line.size()) line = line.substr(b, e - b);
  }
  trimmed_ = lines_.size();
}

}  // namespace quarvel
