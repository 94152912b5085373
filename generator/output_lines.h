// The lines of one page being written. Shared by every interpreter instance that works
// on the page; the last line is the one currently being written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel {

class OutputLines {
 public:
  const std::vector<std::string>& lines() const {
    dropSpare();
    return lines_;
  }
  // For changes from outside the interpreter (DecorateHead, tests): `change` gets the
  // lines as a vector.
  template <typename Change>
  void edit(Change&& change) {
    dropSpare();
    change(lines_);
    count_ = lines_.size();
    trimmed_ = 0;
  }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  // The lines' buffers stay for the next page: a build writes thousands of pages of
  // similar lines.
  void clear() {
    for (size_t i = 0; i < count_; ++i) lines_[i].clear();
    count_ = 0;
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
    if (count_ == 0) addLine();
    if (trimmed_ >= count_) trimmed_ = count_ - 1;
    return lines_[count_ - 1];
  }
  void addLine() {
    if (count_ == lines_.size()) lines_.emplace_back();
    ++count_;
  }
  void removeLast() {
    lines_[--count_].clear();
    if (trimmed_ > count_) trimmed_ = count_;
  }
  // Trims every line; lines trimmed before and unchanged since are passed over, so that
  // trimming at the end of every nested instance stays linear in the page.
  void trimAll();
  // The emptied lines behind the page are let go, for a caller that sees the vector.
  void dropSpare() const { lines_.resize(count_); }

  // lines_[0, count_) is the page; the lines behind it are empty, kept for their buffers.
  mutable std::vector<std::string> lines_;
  size_t count_ = 0;
  size_t trimmed_ = 0;  // lines_[0, trimmed_) are trimmed and unchanged since
};

}  // namespace quarvel
