// TProdGrp: turns a group path such as Computer|Drucker|Laser into the Count of the group
// at its end in ProductGroups, creating every missing level. Levels are not trimmed and
// compare exactly (with case); an empty level is a group with an empty name. The last
// path resolved is remembered, so consecutive lines with the same path cost nothing.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/table_store.h"

struct sqlite3_stmt;

namespace quarvel {

class TProdGrp {
 public:
  // Opens its own handle on ProductGroups.DB in `dataFolder` (TableError when it cannot).
  explicit TProdGrp(const std::string& dataFolder);
  ~TProdGrp();
  TProdGrp(const TProdGrp&) = delete;
  TProdGrp& operator=(const TProdGrp&) = delete;

  // The Count of the group at the end of the path; new groups are posted at once.
  long long ResolveGroupPath(std::string_view path);
  // Sequence for a new child of `parent`: the Sequence of the child created most recently
  // (the last in Count order) plus 1, or 1 when the parent has no child.
  long long NextGroupSequence(long long parent);

  Table& table() { return groups_; }

 private:
  long long findOrCreate(const std::string& name, long long parent);

  Table groups_;
  sqlite3_stmt* lastChild_ = nullptr;  // NextGroupSequence's query, prepared once
  std::string lastPath_;
  long long lastGroup_ = 0;
  bool hasLast_ = false;
};

// The separator of the levels of a group path.
inline constexpr char GroupPathSeparator = '|';

}  // namespace quarvel
