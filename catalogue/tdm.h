// The data module: owns the six catalogue tables for the whole run and runs the article
// record rules (defaults of a new article, end-of-group Sequence after post, the delete
// question and the renumbering after delete).
#pragma once

#include <functional>
#include <string>

#include "catalogue/table_store.h"

namespace quarvel {

class Tdm {
 public:
  enum class OpenMode { OpenNow, Deferred };
  // Opens all tables from `dataFolder` (with OpenNow). A table that fails to open is
  // reported through messages() and the ones after it stay closed.
  explicit Tdm(std::string dataFolder, OpenMode mode = OpenMode::OpenNow);
  // Posts pending edits (ignoring errors) and closes all tables.
  ~Tdm();
  Tdm(const Tdm&) = delete;
  Tdm& operator=(const Tdm&) = delete;

  const std::string& dataFolder() const { return dataFolder_; }

  // In the order ProductGroups, Catalogue, ContentPool, KatTags, ContentTags, FTPLog.
  // Throws the TableError of the first table that fails; the later ones stay closed.
  void OpenAllTables();
  void CloseAllTables();
  // Posts the article table, then the group table, when they are being edited; errors
  // are swallowed (such an edit is lost).
  void PostPendingEdits();

  // The article table follows the group table (ProductGroup = Count of the current group)
  // while the link is on; off while the tree root "Alle Warengruppen" is selected.
  void setGroupLinkActive(bool on);
  bool groupLinkActive() const { return Catalogue.linkActive(); }

  Table ProductGroups;
  Table Catalogue;
  Table ContentPool;
  Table KatTags;
  Table ContentTags;
  Table FTPLog;

  bool ConfirmArticleDelete = true;
  bool RenumberAfterDelete = true;

  // After the article table moved to another record (the main window refreshes its
  // article display).
  std::function<void()> onArticleScrolled;

 private:
  void installArticleRules();
  void articleAfterPost(Table& t);
  void articleAfterDelete(Table& t);

  std::string dataFolder_;
  bool inAfterPost_ = false;
};

// Switches a data-module setting off for the lifetime of the scope (bulk deletes).
class ScopedSwitch {
 public:
  ScopedSwitch(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~ScopedSwitch() { flag_ = saved_; }
  ScopedSwitch(const ScopedSwitch&) = delete;
  ScopedSwitch& operator=(const ScopedSwitch&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace quarvel
