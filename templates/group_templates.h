// Per-group style templates: a product group may name its own HTML template file for its
// catalogue page (ProductGroups.TemplateFile, a full path or empty). The overview lists
// every group with its file; the editor stores one group's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

class Tdm;

struct GroupTemplateRow {
  long long count = 0;       // the group's Count
  std::string path;          // group names from the top-level group down, joined by "/"
  std::string templateFile;  // as stored
};

// Every group in the order of the group tree (parents before their children, siblings in
// Sequence order, collapsed or not). Read on a cursor of its own, so the group table and
// the articles that follow it stay where they are. Groups whose parent chain does not
// reach the top level are not part of the tree and not listed.
std::vector<GroupTemplateRow> groupTemplateRows(Tdm& tdm);

// The stored file of the group with this Count; nullopt when there is no such group.
std::optional<std::string> groupTemplateFile(Tdm& tdm, long long count);

// Stores `file` (as typed; "" removes the group's own template) in the group's row,
// through the data module's group table, which returns to its position afterwards.
// False when there is no such group. Table errors propagate.
bool storeGroupTemplateFile(Tdm& tdm, long long count, const std::string& file);

}  // namespace quarvel
