/*
 * Reopens the table exclusively, rebuilds its indexes and optionally packs it, then reopens it
 * normally; on an error the table is closed and the error is passed on.
 */
#include "catalogue/table_rebuild.h"

namespace quarvel {

void RebuildTable(Table& table, PackOption pack) {
  table.close();
  table.openExclusive();
  try {
    table.rebuildIndexes();
    if (pack == PackOption::Pack) table.pack();
  } catch (...) {
    table.close();
    throw;
  }
  table.close();
  table.open();
}

}  // namespace quarvel
