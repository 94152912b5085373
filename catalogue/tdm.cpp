#include "catalogue/tdm.h"

#include "catalogue/catalogue_schema.h"
#include "core/messages.h"

namespace quarvel {

Tdm::Tdm(std::string dataFolder, OpenMode mode) : dataFolder_(std::move(dataFolder)) {
  Catalogue.setMasterLink(&ProductGroups, "Count", "ProductGroup");
  Catalogue.setLinkActive(true);
  ProductGroups.setIndexName("idxSequence");
  Catalogue.setIndexName("ProductsToGroups");
  ContentPool.setIndexName("idxContentName");
  FTPLog.setIndexName("idxFilename");
  installArticleRules();
  if (mode == OpenMode::OpenNow) {
    try {
      OpenAllTables();
    } catch (const TableError& e) {
      showError(e.what());
    }
  }
}

Tdm::~Tdm() {
  PostPendingEdits();
  try {
    CloseAllTables();
  } catch (...) {
  }
}

void Tdm::OpenAllTables() {
  const std::pair<Table*, const TableDef*> tables[] = {
      {&ProductGroups, &productGroupsTableDef()}, {&Catalogue, &catalogueTableDef()},
      {&ContentPool, &contentPoolTableDef()},     {&KatTags, &katTagsTableDef()},
      {&ContentTags, &contentTagsTableDef()},     {&FTPLog, &ftpLogTableDef()}};
  for (auto [table, def] : tables) {
    if (table->isOpen()) continue;
    table->setLocation(dataFolder_, def->fileName);
    table->open();
  }
}

void Tdm::CloseAllTables() {
  for (Table* t : {&ProductGroups, &Catalogue, &ContentPool, &KatTags, &ContentTags, &FTPLog}) t->close();
}

void Tdm::PostPendingEdits() {
  for (Table* t : {&Catalogue, &ProductGroups}) {
    if (t->state() != Table::State::Edit && t->state() != Table::State::Insert) continue;
    try {
      t->post();
    } catch (...) {
      // Closing must never stop on an invalid record; such an edit is lost.
      try {
        t->cancel();
      } catch (...) {
      }
    }
  }
}

void Tdm::setGroupLinkActive(bool on) { Catalogue.setLinkActive(on); }

void Tdm::installArticleRules() {
  Catalogue.onNewRecord = [](Table& t) {
    t["IsActive"].setBoolean(true);
    for (const char* flag : {"IsOnIndexPage", "IsMarked", "IsVariant", "IsTextInput", "IsLink", "HasDetail"})
      t[flag].setBoolean(false);
    t["VATRate"].setInteger(0);
  };
  Catalogue.afterPost = [this](Table& t) { articleAfterPost(t); };
  Catalogue.beforeDelete = [this](Table&) {
    return !ConfirmArticleDelete || askYesNo("Datensatz wirklich löschen?");
  };
  Catalogue.afterDelete = [this](Table& t) { articleAfterDelete(t); };
  Catalogue.afterScroll = [this](Table& t) {
    if (onArticleScrolled && !t.controlsDisabled()) onArticleScrolled();
  };
}

// An article posted without a position goes to the end of its own group. The number is
// taken from the group itself, not from whatever the view shows, so that an article
// posted while the whole catalogue is in view still lands at the end of its group.
void Tdm::articleAfterPost(Table& t) {
  if (inAfterPost_ || t["Sequence"].asInteger() > 0) return;
  inAfterPost_ = true;
  t.disableControls();
  try {
    const long long last =
        t.maxValue("Sequence", "ProductGroup", Value::fromInt(t["ProductGroup"].asInteger())).value_or(0);
    t.edit();
    t["Sequence"].setInteger(last > 0 ? last + 1 : 1);
    t.post();
  } catch (...) {
    t.enableControls();
    inAfterPost_ = false;
    throw;
  }
  t.enableControls();
  inAfterPost_ = false;
}

void Tdm::articleAfterDelete(Table& t) {
  if (!RenumberAfterDelete) return;
  t.disableControls();
  const Table::Bookmark current = t.bookmark();
  try {
    t.renumber("Sequence");
    if (current) t.gotoBookmark(current);
  } catch (...) {
    t.enableControls();
    throw;
  }
  t.enableControls();
}

}  // namespace quarvel
