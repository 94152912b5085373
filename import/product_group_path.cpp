#include "import/product_group_path.h"

#include "catalogue/catalogue_schema.h"

namespace quarvel {

TProdGrp::TProdGrp(const std::string& dataFolder) {
  groups_.setLocation(dataFolder, productGroupsTableDef().fileName);
  groups_.setIndexName("");  // primary order: Count
  groups_.open();
}

TProdGrp::~TProdGrp() {
  try {
    groups_.close();
  } catch (...) {
  }
}

long long TProdGrp::ResolveGroupPath(std::string_view path) {
  if (hasLast_ && path == lastPath_) return lastGroup_;
  lastPath_.assign(path);
  hasLast_ = true;
  lastGroup_ = 0;  // a failure below leaves no stale answer for this path
  long long parent = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = path.find(GroupPathSeparator, start);
    const std::string level(path.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    try {
      parent = findOrCreate(level, parent);
    } catch (...) {
      hasLast_ = false;
      throw;
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  lastGroup_ = parent;
  return parent;
}

long long TProdGrp::findOrCreate(const std::string& name, long long parent) {
  if (groups_.locateFields({"ProductGroup", "Parent"}, {name, std::to_string(parent)}, false))
    return groups_["Count"].asInteger();
  const long long sequence = NextGroupSequence(parent);
  groups_.append();
  groups_["ProductGroup"].setString(name);
  groups_["Parent"].setInteger(parent);
  groups_["Sequence"].setInteger(sequence);
  groups_.post();
  return groups_["Count"].asInteger();
}

long long TProdGrp::NextGroupSequence(long long parent) {
  groups_.setFilter("Parent='" + std::to_string(parent) + "'");
  groups_.setFiltered(true);
  long long result = 1;
  try {
    if (!groups_.isEmpty()) {
      groups_.last();
      result = groups_["Sequence"].asInteger() + 1;
    }
  } catch (...) {
    groups_.setFiltered(false);
    throw;
  }
  groups_.setFiltered(false);
  return result;
}

}  // namespace quarvel
