// Small scopes over a Table that undo themselves, also when a command ends by an error:
// stopped screen updates, a switched master link, a temporary filter.
#pragma once

#include <string>

#include "catalogue/table_store.h"

namespace quarvel {

// Stops the table's bound views from updating; they repaint once when the scope ends.
class FrozenControls {
 public:
  explicit FrozenControls(Table& table) : table_(table) { table_.disableControls(); }
  ~FrozenControls() { table_.enableControls(); }
  FrozenControls(const FrozenControls&) = delete;
  FrozenControls& operator=(const FrozenControls&) = delete;

 private:
  Table& table_;
};

// Sets the master link for the scope and puts the previous state back afterwards.
class LinkScope {
 public:
  LinkScope(Table& table, bool on) : table_(table), saved_(table.linkActive()) { table_.setLinkActive(on); }
  ~LinkScope() {
    try {
      if (table_.isOpen()) table_.setLinkActive(saved_);
    } catch (...) {
    }
  }
  LinkScope(const LinkScope&) = delete;
  LinkScope& operator=(const LinkScope&) = delete;

 private:
  Table& table_;
  bool saved_;
};

// Filters the table for the scope; the previous filter text and state come back afterwards.
class FilterScope {
 public:
  FilterScope(Table& table, const std::string& filter)
      : table_(table), savedText_(table.filter()), savedOn_(table.filtered()) {
    table_.setFiltered(false);
    table_.setFilter(filter);
    table_.setFiltered(true);
  }
  ~FilterScope() {
    try {
      table_.setFiltered(false);
      table_.setFilter(savedText_);
      if (savedOn_) table_.setFiltered(true);
    } catch (...) {
    }
  }
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;

 private:
  Table& table_;
  std::string savedText_;
  bool savedOn_;
};

}  // namespace quarvel
