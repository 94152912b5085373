// The six catalogue tables: fields in stored order, indexes, file names.
#pragma once

#include <string>
#include <vector>

#include "catalogue/table_store.h"

namespace quarvel {

const TableDef& catalogueTableDef();      // "Catalogue.DB"
const TableDef& productGroupsTableDef();  // "ProductGroups.DB"
const TableDef& contentPoolTableDef();    // "contentpool.DB"
const TableDef& contentTagsTableDef();    // "ContentTags.DB"
const TableDef& katTagsTableDef();        // "KatTags.DB"
const TableDef& ftpLogTableDef();         // "ftplog.db"
// In the order the data module opens them.
std::vector<const TableDef*> catalogueTableDefs();

// Creates the tables that are missing in `dataFolder`; existing files stay untouched.
// Returns the file names that were created.
std::vector<std::string> createMissingCatalogueTables(const std::string& dataFolder);

}  // namespace quarvel
