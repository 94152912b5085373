// The lines of one page being written. Shared by every interpreter instance that works
// on the page; the last line is the one currently being written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel {

class OutputLines {
 public:
  const std::vector<std::string>& lines() const { return lines_; }
  // For changes from outside the interpreter (DecorateHead, tests).
  std::vector<std::string>& editLines() {
    trimmed_ = 0;
    return lines_;
  }
  bool empty() const { return lines_.empty(); }
  size_t size() const { return lines_.size(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  // The lines' buffers are kept for the next page: a build writes thousands of pages of
  // similar lines.
  void clear() {
    for (auto& line : lines_) {
      line.clear();
      spare_.push_back(std::move(line));
    }
    lines_.clear();
    trimmed_ = 0;
  }

  // The page as it is saved: Windows-1252 bytes, every line followed by CR LF.
  std::string text() const;
  // Length of text().
  size_t byteSize() const;
  bool saveToFile(const std::string& path) const;

 private:
  friend class TemplateInterpreter;

  std::string& last() {
    if (lines_.empty()) lines_.emplace_back();
    if (trimmed_ >= lines_.size()) trimmed_ = lines_.size() - 1;
    return lines_.back();
  }
  void addLine() {
    if (spare_.empty()) {
      lines_.emplace_back();
      return;
    }
    lines_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  void removeLast() {
    lines_.back().clear();
    spare_.push_back(std::move(lines_.back()));
    lines_.pop_back();
    if (trimmed_ > lines_.size()) trimmed_ = lines_.size();
  }
  // Trims every line; lines trimmed before and unchanged since are passed over, so that
  // trimming at the end of every nested instance stays linear in the page.
  void trimAll();

  std::vector<std::string> lines_;
  std::vector<std::string> spare_;  // emptied lines whose buffers are used again
  size_t trimmed_ = 0;  // lines_[0, trimmed_) are trimmed and unchanged since
};

}  // namespace quarvel
