/*
 * Keeps one process-wide log; each add or clear notifies the observer, if one is set, after the
 * list has changed.
 */
#include "core/build_log.h"

namespace quarvel {

BuildLog& BuildLog::instance() {
  static BuildLog log;
  return log;
}

void BuildLog::add(const std::string& line) {
  lines_.push_back(line);
  if (observer_) observer_();
}

void BuildLog::clear() {
  lines_.clear();
  if (observer_) observer_();
}

}  // namespace quarvel
