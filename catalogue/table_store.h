// The table store: the catalogue's tables as single-user files with indexes, cursors,
// ranges, filters and master/detail links, on SQLite (one database file per table).
//
// A Table is a cursor over the records "in view": those that pass the master link, the
// range and the filter, in the order of the chosen index (ties broken by rowid). Text is
// Windows-1252 in memory and UTF-8 in the file, so any SQLite tool can read the tables.
//
// States of a Table (member state()):
//   Inactive  closed; open()/openExclusive() -> Browse
//   Browse    positioned on a record, or on none when the view is empty
//             edit() -> Edit, insert()/append() -> Insert, close() -> Inactive
//   Edit      the current record's buffer is being changed; post() writes it, cancel()
//             drops the changes; both -> Browse
//   Insert    a new record's buffer; post() inserts it, cancel() returns to the record
//             that was current; both -> Browse
// Moving the cursor (first/next/...) while in Edit or Insert posts first, as the data
// module's record rules expect.
//
// Every post outside a BulkScope is its own committed transaction. Errors are thrown as
// TableError carrying a German message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quarvel {

class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FieldType { AutoInc, Integer, Text, Memo, Float, Boolean };

struct FieldDef {
  std::string name;
  FieldType type = FieldType::Text;
  int width = 0;  // characters, for Text
};

struct IndexDef {
  std::string name;
  std::vector<std::string> fields;
  bool primary = false;
  bool unique = false;
  bool caseInsensitive = false;
};

struct TableDef {
  std::string name;      // table name inside the file, e.g. "Catalogue"
  std::string fileName;  // e.g. "Catalogue.DB"
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

// Creates an empty table file in `folder`. Refuses (TableError) when the file exists.
void createTableFile(const std::string& folder, const TableDef& def);

// One field value: empty (never written), whole number, float or Windows-1252 text.
struct Value {
  enum class Kind { Null, Integer, Float, Text };
  Kind kind = Kind::Null;
  long long integer = 0;
  double real = 0;
  std::string text;

  static Value null() { return {}; }
  static Value fromInt(long long v) { Value x; x.kind = Kind::Integer; x.integer = v; return x; }
  static Value fromFloat(double v) { Value x; x.kind = Kind::Float; x.real = v; return x; }
  static Value fromText(std::string v) { Value x; x.kind = Kind::Text; x.text = std::move(v); return x; }
  bool isNull() const { return kind == Kind::Null || (kind == Kind::Text && text.empty()); }
  bool operator==(const Value&) const = default;
};

class Table;

// The conversions of Field (below), for a value held apart from its table.
std::string valueAsString(const Value& v, const FieldDef& def);
long long valueAsInteger(const Value& v, const FieldDef& def);
double valueAsFloat(const Value& v, const FieldDef& def);
bool valueAsBoolean(const Value& v);

// A field of the current record, by name or position (cheap to copy).
class Field {
 public:
  Field(Table& table, int index) : table_(&table), index_(index) {}

  const FieldDef& def() const;
  const std::string& name() const { return def().name; }
  int index() const { return index_; }

  // Text form: whole numbers in decimal, floats with the regional decimal comma,
  // booleans "True"/"False", empty fields "".
  std::string asString() const;
  long long asInteger() const;  // empty -> 0; text that is no number -> TableError
  int asInt() const { return static_cast<int>(asInteger()); }
  double asFloat() const;       // empty -> 0
  bool asBoolean() const;       // empty -> false
  bool isNull() const;
  bool isReadOnly() const;
  // Memo (or text) as lines; assigning joins them with CR LF.
  std::vector<std::string> lines() const;

  // Writing needs Edit or Insert state. Text is converted to the field's type (regional
  // notation for floats, "True"/"False" for booleans; TableError when it cannot be);
  // text fields are cut to their width.
  void setString(std::string_view value);
  void setInteger(long long value);
  void setFloat(double value);
  void setBoolean(bool value);
  void setLines(const std::vector<std::string>& lines);
  void clear();
  const Value& value() const;
  void setValue(Value value);

 private:
  Table* table_;
  int index_;
};

enum class TableChange {
  Scrolled,       // another record became current
  RecordChanged,  // the current record's values changed (edit, post, cancel)
  DataChanged,    // the view may have changed as a whole (insert, delete, range, link ...)
};

class Table {
 public:
  enum class State { Inactive, Browse, Edit, Insert };
  using Bookmark = long long;  // rowid of a record; 0 is none

  Table();
  explicit Table(std::string folder, std::string fileName);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- opening ------------------------------------------------------------------
  void setLocation(std::string folder, std::string fileName);
  const std::string& filePath() const { return path_; }
  // TableError: missing file, not a table of ours, locked by another program, no access.
  void open();
  // Fails while any other handle (this process or another) has the table open.
  void openExclusive();
  void close();
  bool isOpen() const { return state_ != State::Inactive; }
  bool isExclusive() const { return exclusive_; }
  State state() const { return state_; }
  const std::string& tableName() const { return tableName_; }

  // ---- fields -------------------------------------------------------------------
  const std::vector<FieldDef>& fieldDefs() const { return fields_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // -1 when there is no such field (names compare without regard to case).
  int fieldIndex(std::string_view name) const;
  Field field(std::string_view name);   // TableError when there is no such field
  Field field(int index);
  Field operator[](std::string_view name) { return field(name); }
  const std::vector<IndexDef>& indexDefs() const { return indexes_; }

  // ---- order --------------------------------------------------------------------
  // "" chooses the primary order. TableError for an unknown index.
  void setIndexName(std::string_view name);
  // The index whose fields are exactly these (names without regard to case).
  void setIndexFields(const std::vector<std::string>& fields);
  const std::string& indexName() const;

  // ---- cursor -------------------------------------------------------------------
  void first();
  void next();   // on the last record sets atEnd()
  void prior();  // on the first record sets atStart()
  void last();
  bool atStart() const { return bof_; }
  bool atEnd() const { return eof_; }
  bool isEmpty();
  int recordCount();  // records in view
  // Re-reads the current record and the view (after changes by other handles).
  void refresh();
  // The records in view (without the master link when `withLink` is off), in view order,
  // read with one statement and without moving the cursor: `onRow` gets each rowid and the
  // values of `fields`, in that order. `onRow` must not use this table.
  void scanView(const std::vector<int>& fields, bool withLink,
                const std::function<void(Bookmark, const std::vector<Value>&)>& onRow);

  Bookmark bookmark() const;
  // Returns to the remembered record; false (position unchanged) when it is gone.
  bool gotoBookmark(Bookmark bookmark);
  void freeBookmark(Bookmark) {}
  bool bookmarkValid(Bookmark bookmark);

  // First match in index order; false and position unchanged when none matches.
  bool locateFields(const std::vector<std::string>& fields, const std::vector<std::string>& values,
                    bool caseInsensitive);
  bool locate(std::string_view field, std::string_view value, bool caseInsensitive = true) {
    return locateFields({std::string(field)}, {std::string(value)}, caseInsensitive);
  }

  // ---- view ---------------------------------------------------------------------
  // Restricts the view to index keys between start and end (inclusive); the keys cover
  // the first fields of the current index. Moves to the first record.
  void setRange(const std::vector<Value>& start, const std::vector<Value>& end);
  void cancelRange();
  // Filter texts of the form  Field='value' [and Field='value' ...]; field names without
  // regard to case, numbers and booleans compared by their text form.
  void setFilter(std::string_view filter);
  void setFiltered(bool on);
  const std::string& filter() const { return filterText_; }
  bool filtered() const { return filtered_; }

  // The detail follows the master's current record: only records whose detailField equals
  // the master's masterField are in view, and inserts get that value. Off: all records.
  void setMasterLink(Table* master, std::string masterField, std::string detailField);
  void setLinkActive(bool on);
  bool linkActive() const { return linkActive_; }

  // ---- changes ------------------------------------------------------------------
  void insert();  // new record before the current one
  void append();  // new record after the last one
  void edit();
  void post();
  void cancel();
  // Deletes the current record; the following one becomes current. False when the
  // beforeDelete event refused.
  bool deleteRecord();
  // Posts when in Edit or Insert state.
  void checkBrowseMode();
  bool isModified() const { return modified_; }

  // Gives the records in view the numbers 1, 2, 3, ... in `field`, in view order, writing
  // only where the number differs (one statement, no record events). Returns the number of
  // records changed.
  int renumber(std::string_view field);
  // Largest value of a numeric field among the records whose `whereField` equals `equals`
  // (all records in the table, regardless of the view); nullopt when there are none.
  std::optional<long long> maxValue(std::string_view field, std::string_view whereField, const Value& equals);

  // Removes every record (needs exclusive open), packs, rebuilds indexes.
  void emptyTable();
  void pack();
  void rebuildIndexes();

  // ---- record events (the data module's rules hook in here) --------------------------
  std::function<void(Table&)> onNewRecord;
  std::function<void(Table&)> beforePost;
  std::function<void(Table&)> afterPost;
  std::function<bool(Table&)> beforeDelete;  // false cancels the deletion silently
  std::function<void(Table&)> afterDelete;
  std::function<void(Table&)> afterScroll;

  // ---- bound views ----------------------------------------------------------------
  // Observers hear about changes; while updates are stopped they hear nothing and get one
  // DataChanged when updating resumes.
  int addObserver(std::function<void(Table&, TableChange)> observer);
  void removeObserver(int id);
  void disableControls();  // nestable
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }

  sqlite3* connection() const;
  struct Connection;  // one per file and process, shared by its tables

 private:
  friend class Field;
  friend class BulkScope;
  struct Row {
    Bookmark rowid = 0;
    std::vector<Value> values;
  };
  struct FilterTerm {
    int field;
    std::string value;
  };

  void openWith(bool exclusive);
  void readSchema();
  void chooseIndex(int index);
  void requireOpen() const;
  void requireEditing() const;
  Value& bufferValue(int index);
  const Value& currentValue(int index) const;
  void setCurrentValue(int index, Value value);

  // SQL of the view's WHERE (without the keyword) and its parameters.
  std::string viewCondition(std::vector<Value>& params) const;
  std::string orderBy(bool descending) const;
  std::string keyTuple() const;
  std::vector<Value> keyOf(const Row& row) const;
  std::vector<Row> fetch(const std::string& where, const std::vector<Value>& params, bool descending, int limit);
  Row readRow(void* stmt) const;
  Value readColumn(void* stmt, int column, const FieldDef& def) const;
  // readColumn into `out`, keeping its text buffer for the next row.
  void readColumnInto(void* stmt, int column, const FieldDef& def, Value& out) const;
  std::optional<Row> readByRowid(Bookmark rowid);
  bool rowInView(const Row& row);
  void setCurrent(std::optional<Row> row);
  void fillPageAfter(bool forward);
  void invalidate();
  bool bufferStale() const;
  void afterMove();
  void notify(TableChange change);
  void masterMoved();
  Value linkValue() const;
  Value toStored(int field, const Value& value) const;
  void resetEditBuffer();
  long long generation() const;

  std::string folder_, fileName_, path_;
  std::shared_ptr<Connection> conn_;
  State state_ = State::Inactive;
  bool exclusive_ = false;
  std::string tableName_;
  std::vector<FieldDef> fields_;
  std::unordered_map<std::string, int> fieldByUpperName_;
  std::vector<bool> keyNotNull_;
  std::vector<IndexDef> indexes_;
  int autoIncField_ = -1;
  int indexNo_ = -1;                 // -1: primary (rowid) order
  std::string wantedIndex_;
  std::vector<int> orderFields_;     // fields of the current order (without rowid)
  std::vector<bool> orderNoCase_;

  // cursor
  std::optional<Row> current_;
  std::vector<Row> page_;  // contiguous part of the view, ascending, holding current_
  int pagePos_ = -1;
  long long pageGeneration_ = -1;
  int pageGrowth_ = 1;
  bool bof_ = true, eof_ = true;
  Row editBuffer_;
  bool modified_ = false;
  std::optional<Bookmark> insertReturn_;
  std::optional<int> countCache_;
  long long countGeneration_ = -1;

  // view
  std::optional<std::vector<Value>> rangeStart_, rangeEnd_;
  std::string filterText_;
  std::vector<FilterTerm> filterTerms_;
  bool filtered_ = false;
  Table* master_ = nullptr;
  std::vector<Table*> details_;
  int masterField_ = -1;
  std::string masterFieldName_, detailFieldName_;
  int detailField_ = -1;
  bool linkActive_ = false;

  // observers
  std::vector<std::pair<int, std::function<void(Table&, TableChange)>>> observers_;
  int nextObserver_ = 1;
  int disableCount_ = 0;
  bool pendingNotify_ = false;
  std::vector<bool> dirty_;  // fields changed in the edit buffer
  // Insert statements by the fields they name (a bit per field); owned by the connection.
  std::unordered_map<std::uint64_t, sqlite3_stmt*> insertStmts_;
  std::vector<std::string> insertText_;  // UTF-8 of non-ASCII texts while they are inserted
};

// Batches the posts of bulk work (import, renumbering, emptying) into few transactions.
// Nestable; commits when the outermost scope ends (also when it ends by an exception, so
// every record posted before an error is kept) and at every checkpoint().
class BulkScope {
 public:
  explicit BulkScope(std::vector<Table*> tables);
  ~BulkScope();
  BulkScope(const BulkScope&) = delete;
  BulkScope& operator=(const BulkScope&) = delete;
  void checkpoint();

 private:
  std::vector<std::shared_ptr<Table::Connection>> connections_;
};

}  // namespace quarvel
