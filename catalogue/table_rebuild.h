// Rebuilding one catalogue table: used by the database service and by emptying the shop.
#pragma once

#include "catalogue/table_store.h"

namespace quarvel {

enum class PackOption { KeepSpace, Pack };

// Opens `table` exclusively, rebuilds all its indexes and, with PackOption::Pack, gives
// back the space of deleted records; then opens it again normally. Table errors (for
// example an exclusive open refused because another program has the file open) are
// passed on; the table is then left closed.
void RebuildTable(Table& table, PackOption pack);

}  // namespace quarvel
