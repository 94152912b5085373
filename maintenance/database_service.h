// The database service: rebuilding the indexes of all catalogue tables (optionally
// packing them) and the consistency check (order of subgroups, articles whose group is
// gone). Each step adds a line to a protocol, as the service window and the command-line
// tool show it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/command_hooks.h"
#include "catalogue/table_rebuild.h"

namespace quarvel {

class ProductGroupTree;
class Tdm;

class DatabaseService {
 public:
  DatabaseService(Tdm& tdm, const CommandHooks& hooks);

  // Called for every new protocol line, after it was added (the window scrolls it into
  // view and repaints).
  std::function<void(const std::string& line)> onLine;
  const std::vector<std::string>& protocol() const { return protocol_; }
  void clearProtocol() { protocol_.clear(); }
  // The table store's message of the last failed operation.
  const std::string& lastError() const { return lastError_; }

  // Closes all tables, rebuilds them one by one in the service's order and opens them
  // again in every case. False when a table failed; the tables after it are untouched.
  bool rebuildIndexes(PackOption pack);
  // Renumbers the subgroups of every group 1, 2, 3, ... and counts (with
  // deleteOrphans: deletes) the articles whose group does not exist. Works on the open
  // tables with the article link off. False when a table error ended the check.
  bool checkConsistency(bool deleteOrphans);

 private:
  void addLine(const std::string& line);
  void renumberSubgroups(std::vector<long long>& groupCounts);

  Tdm& tdm_;
  const CommandHooks& hooks_;
  std::vector<std::string> protocol_;
  std::string lastError_;
};

// The main-window command around the service window: the article table shows the whole
// catalogue and its views stop following it while `showWindow` runs; afterwards (also
// after an error) the link is on again, both tables are on their first record, the
// group tree is rebuilt and the views follow again.
void runWithDetachedArticles(Tdm& tdm, ProductGroupTree& tree, const std::function<void()>& showWindow);

}  // namespace quarvel
