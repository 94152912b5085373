// The application-wide diagnostic log: an append-only list of lines that the build run
// and other long operations write to; the "Debug" window shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarvel {

class BuildLog {
 public:
  static BuildLog& instance();

  void add(const std::string& line);
  void clear();
  const std::vector<std::string>& lines() const { return lines_; }
  // Called after every added line and after clear (the window refreshes itself).
  void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  std::vector<std::string> lines_;
  std::function<void()> observer_;
};

}  // namespace quarvel
