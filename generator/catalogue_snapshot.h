// The group and article tables as one build run reads them. Nothing edits them while a
// run works, so they are read once when the run's context is made and then walked in
// memory with the cursor moves of the tables themselves: first, next, bookmarks, and the
// article table following the current group while its link is on. A page thus costs no
// database query, however often its loops move the group table.
//
// The cursors keep the tables' rules exactly (next on the last row stays there and sets
// atEnd; going to the current row's bookmark moves the articles back to the group's first
// one; ...), since templates can see every one of them. The tables themselves are only
// read; GeneratorContext puts them on the cursors' rows when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/table_store.h"

namespace quarvel {

// Rows of a table in its view order, holding only the fields asked for.
class SnapshotRows {
 public:
  // Reads the table's view without its master link, first row to last; the table's cursor
  // does not move.
  void read(Table& table, const std::vector<std::string>& fieldNames);

  size_t size() const { return rowids_.size(); }
  size_t columns() const { return defs_.size(); }
  // Column of a field read, -1 when it was not read.
  int column(std::string_view fieldName) const;
  const FieldDef& def(int column) const { return defs_[static_cast<size_t>(column)]; }
  Table::Bookmark rowid(size_t row) const { return rowids_[row]; }
  const Value& value(size_t row, int column) const { return values_[row * defs_.size() + static_cast<size_t>(column)]; }
  // -1 when no row has this rowid.
  long long rowOf(Table::Bookmark rowid) const;

 private:
  std::vector<FieldDef> defs_;
  std::vector<Table::Bookmark> rowids_;
  std::vector<Value> values_;  // row by row
  std::unordered_map<Table::Bookmark, size_t> byRowid_;
};

// One field of a cursor's current row, read as Field reads it.
class SnapshotField {
 public:
  SnapshotField(const Value& value, const FieldDef& def) : value_(value), def_(def) {}
  const Value& value() const { return value_; }
  bool isNull() const { return value_.isNull(); }
  std::string asString() const { return valueAsString(value_, def_); }
  long long asInteger() const { return valueAsInteger(value_, def_); }
  double asFloat() const { return valueAsFloat(value_, def_); }
  bool asBoolean() const { return valueAsBoolean(value_); }
  std::vector<std::string> lines() const;

 private:
  const Value& value_;
  const FieldDef& def_;
};

class ArticleCursor;

// A cursor over a list of rows (the view).
class SnapshotCursor {
 public:
  virtual ~SnapshotCursor() = default;
  bool isOpen() const { return open_; }
  void first() {
    requireOpen();
    pos_ = view_->empty() ? -1 : 0;
    bof_ = true;
    eof_ = pos_ < 0;
    afterMove();
  }
  void next() {
    requireOpen();
    if (pos_ < 0 || static_cast<size_t>(pos_) + 1 >= view_->size()) {
      // The table stays on its last row.
      eof_ = true;
      return;
    }
    ++pos_;
    bof_ = eof_ = false;
    afterMove();
  }
  bool atEnd() const { return eof_; }
  Table::Bookmark bookmark() const { return pos_ < 0 ? 0 : rows_.rowid(rowAt(static_cast<size_t>(pos_))); }
  // False, position unchanged, when the row is not in view.
  bool gotoBookmark(Table::Bookmark bookmark);
  int recordCount() const { return static_cast<int>(view_->size()); }
  bool isEmpty() const { return view_->empty(); }
  // Field `column` of the current row (empty without one).
  SnapshotField field(int column) const {
    static const Value empty;
    const FieldDef& def = rows_.def(column);
    if (pos_ < 0) return {empty, def};
    return {rows_.value(rowAt(static_cast<size_t>(pos_)), column), def};
  }
  const SnapshotRows& rows() const { return rows_; }
  // Row number (in rows()) of the current row, -1 without one.
  long long currentRow() const { return pos_ < 0 ? -1 : static_cast<long long>(rowAt(static_cast<size_t>(pos_))); }

 protected:
  // Starts on the row with this rowid (none: 0 or not in view) with the table's flags.
  void start(bool open, Table::Bookmark rowid, bool bof, bool eof);
  size_t rowAt(size_t position) const { return (*view_)[position]; }
  // Position of a row in the view, -1 when it is not in view.
  virtual long long positionOf(size_t row) const = 0;
  void afterMove() {
    if (follower_) followMaster();
  }
  void followMaster();
  void requireOpen() const {
    if (!open_) failClosed();
  }
  [[noreturn]] void failClosed() const;

  static const std::vector<uint32_t> kNoRows;
  SnapshotRows rows_;
  std::string tableName_;
  bool open_ = false;
  long long pos_ = -1;
  bool bof_ = true, eof_ = true;
  const std::vector<uint32_t>* view_ = &kNoRows;  // rows in view order
  ArticleCursor* follower_ = nullptr;             // the group table's detail
};

class ArticleCursor;
class GroupCursor;

// Reads both tables (the article table without its link, in one pass) and starts the
// cursors on the tables' rows, link and flags.
void loadCatalogue(Table& groups, Table& articles, const std::vector<std::string>& articleFields,
                   GroupCursor& groupCursor, ArticleCursor& articleCursor);

class GroupCursor : public SnapshotCursor {
 public:
  // Moves to the group with this Count; false when there is none in view.
  bool gotoCount(long long count);
  // Count of the current group (field Count as an integer); 0 without one.
  long long currentCount() const;
  // Steps on like next() until a top-level group (field `parent` 0) is current; false, with
  // the table on its last row, when none follows.
  bool nextTopLevel(int parent);

 protected:
  long long positionOf(size_t row) const override { return static_cast<long long>(row); }

 private:
  friend class ArticleCursor;
  friend class SnapshotCursor;
  friend void loadCatalogue(Table&, Table&, const std::vector<std::string>&, GroupCursor&, ArticleCursor&);
  void index();
  int countColumn_ = -1;
  std::vector<uint32_t> all_;
  std::vector<const std::vector<uint32_t>*> articleRows_;  // per group row: its articles' rows
  std::vector<long long> counts_;                          // per group row, when plainCounts_
  bool plainCounts_ = false;                               // every Count is a stored integer
  std::vector<uint32_t> nextTop_;  // per row: the next top-level row behind it; size() for none
  bool topKnown_ = false;          // every Parent is a stored integer
  std::unordered_map<long long, size_t> byCount_;
};

// The articles: with the link on, those of the current group; with the start page view
// on, only those marked for the start page.
class ArticleCursor : public SnapshotCursor {
 public:
  bool linkActive() const { return link_; }
  // Both go to the first row of the new view, as the table does.
  void setLinkActive(bool on);
  void setStartPageView(bool on);
  bool startPageView() const { return startPage_; }

 protected:
  long long positionOf(size_t row) const override;

 private:
  friend class GroupCursor;
  friend class SnapshotCursor;
  friend void loadCatalogue(Table&, Table&, const std::vector<std::string>&, GroupCursor&, ArticleCursor&);
  void index();
  void selectView();

  GroupCursor* groups_ = nullptr;
  bool link_ = false;
  bool startPage_ = false;
  std::unordered_map<long long, std::vector<uint32_t>> byGroup_;  // group Count -> rows
  std::vector<uint32_t> startRows_;                              // rows marked for the start page
  std::vector<uint32_t> all_;
  std::vector<uint32_t> positionInGroup_, positionInStart_;
  std::vector<uint32_t> mixed_;     // link and start page view at once (never used by the templates)
};

}  // namespace quarvel
