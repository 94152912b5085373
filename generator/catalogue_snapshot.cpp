/*
 * Copies the group and article tables into memory and walks them with cursors that follow the
 * tables' own moves. loadCatalogue saves each table's open state, bookmark and flags, reads the
 * needed fields through SnapshotRows::read, and indexes both cursors. It then points each group
 * row at its articles' row list by Count and restores the saved positions with start. Every move
 * of the group cursor runs afterMove, which reselects the article view (with the link on, the
 * current group's articles) and goes to its first row. A view is a vector of row numbers, and
 * positionOf maps a row back to its place in whichever view is current.
 */
#include "generator/catalogue_snapshot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/text.h"

namespace quarvel {

namespace {

// kNone marks a row that is in no group list or start page list. kNoGroup is the key for values
// that cannot equal an integer, so such rows join no group.
constexpr uint32_t kNone = UINT32_MAX;
constexpr long long kNoGroup = LLONG_MIN;

// The value as the link compares it with a group's Count (SQL equality with an integer).
long long linkKey(const Value& v) {
  // A float counts only when it is whole and in range: 12.0 gives 12, while 12.5, NaN or infinity
  // give kNoGroup. The 9e18 bound keeps the cast inside long long.
  if (v.kind == Value::Kind::Integer) return v.integer;
  if (v.kind == Value::Kind::Float && std::isfinite(v.real) && v.real == std::floor(v.real) &&
      std::fabs(v.real) < 9e18)
    return static_cast<long long>(v.real);
  return kNoGroup;
}

// A boolean stored as the filter "Field='True'" matches it (SQL "= 1").
bool isTrue(const Value& v) {
  // Integer 1 and float 1.0 both match; any other value, null included, is false.
  return (v.kind == Value::Kind::Integer && v.integer == 1) || (v.kind == Value::Kind::Float && v.real == 1);
}

}  // namespace

// ---- rows -----------------------------------------------------------------------------------

void SnapshotRows::read(Table& table, const std::vector<std::string>& fieldNames) {
  // Clearing first lets read run again on the same object without keeping old rows.
  defs_.clear();
  rowids_.clear();
  values_.clear();
  byRowid_.clear();
  std::vector<int> fields;
  for (const auto& name : fieldNames) {
    const int f = table.fieldIndex(name);
    // Names the table lacks are skipped, so columns are numbered by the fields found and column()
    // returns -1 for the rest.
    if (f < 0) continue;
    fields.push_back(f);
    defs_.push_back(table.fieldDefs()[static_cast<size_t>(f)]);
  }
  // Sized once: growing by doubling would leave up to half of a large catalogue's copy unused.
  const auto rows = static_cast<size_t>(std::max(0, table.recordCount()));
  rowids_.reserve(rows);
  values_.reserve(rows * fields.size());
  table.scanView(fields, false, [&](Table::Bookmark rowid, const std::vector<Value>& values) {
    // A row's number is its place in scan order; emplace keeps the first entry if a rowid repeats.
    byRowid_.emplace(rowid, rowids_.size());
    rowids_.push_back(rowid);
    values_.insert(values_.end(), values.begin(), values.end());
  });
}

// Linear search over the few columns read, using sameText for the comparison; with duplicate names
// the first column wins.
int SnapshotRows::column(std::string_view fieldName) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (sameText(defs_[i].name, fieldName)) return static_cast<int>(i);
  return -1;
}

long long SnapshotRows::rowOf(Table::Bookmark rowid) const {
  const auto it = byRowid_.find(rowid);
  return it == byRowid_.end() ? -1 : static_cast<long long>(it->second);
}

std::vector<std::string> SnapshotField::lines() const { return splitLines(asString()); }

// ---- cursor ---------------------------------------------------------------------------------

const std::vector<uint32_t> SnapshotCursor::kNoRows;

// Reached through requireOpen on any move of a cursor whose table was closed at load time.
void SnapshotCursor::failClosed() const {
  throw TableError("Die Tabelle \"" + tableName_ + "\" ist nicht geöffnet.");
}

// With the link on, the articles go to the new group's first row, as the table's master link does.
// Without it, the view is reselected but the article position is kept.
void SnapshotCursor::followMaster() {
  ArticleCursor& a = *follower_;
  if (!a.isOpen()) return;
  a.selectView();
  if (a.link_) a.first();
}

// pos_ stays -1 when the rowid is 0, unknown, or outside the current view. The flags are copied
// from the table as given, not recomputed.
void SnapshotCursor::start(bool open, Table::Bookmark rowid, bool bof, bool eof) {
  open_ = open;
  pos_ = -1;
  if (rowid) {
    const long long row = rows_.rowOf(rowid);
    if (row >= 0) pos_ = positionOf(static_cast<size_t>(row));
  }
  bof_ = bof;
  eof_ = eof;
}

bool SnapshotCursor::gotoBookmark(Table::Bookmark bookmark) {
  requireOpen();
  if (bookmark == 0) return false;
  // Going to the current row still runs afterMove, so on the group cursor the articles return to
  // the group's first row.
  if (pos_ >= 0 && this->bookmark() == bookmark) {
    afterMove();
    return true;
  }
  const long long row = rows_.rowOf(bookmark);
  if (row < 0) return false;
  const long long position = positionOf(static_cast<size_t>(row));
  // A row that was read but is outside the view, such as another group's article, fails without
  // moving.
  if (position < 0) return false;
  pos_ = position;
  bof_ = eof_ = false;
  afterMove();
  return true;
}

// ---- loading --------------------------------------------------------------------------------

void loadCatalogue(Table& groups, Table& articles, const std::vector<std::string>& articleFields,
                   GroupCursor& groupCursor, ArticleCursor& articleCursor) {
  // The defaults describe a closed table: no row, with both flags set.
  struct Position {
    bool open = false;
    Table::Bookmark row = 0;
    bool bof = true, eof = true;
  };
  auto positionOf = [](Table& t) {
    Position p;
    p.open = t.isOpen();
    if (p.open) {
      p.row = t.bookmark();
      p.bof = t.atStart();
      p.eof = t.atEnd();
    }
    return p;
  };
  const Position g = positionOf(groups), a = positionOf(articles);
  const bool link = a.open && articles.linkActive();
  groupCursor.tableName_ = groups.filePath();
  articleCursor.tableName_ = articles.filePath();
  groupCursor.rows_ = SnapshotRows();
  articleCursor.rows_ = SnapshotRows();
  std::vector<std::string> names = articleFields;
  // index() keys groups and the start page list on these two fields, so they are always read. If
  // articleFields already holds one of them, column() finds the first copy.
  names.push_back("ProductGroup");
  names.push_back("IsOnIndexPage");

  if (g.open) groupCursor.rows_.read(groups, {"Count", "ProductGroup", "TemplateFile", "Parent"});
  if (a.open) articleCursor.rows_.read(articles, names);

  groupCursor.follower_ = &articleCursor;
  // The group index and start run before any article pointer is taken; start does not call
  // afterMove, so no article view is needed yet.
  groupCursor.index();
  groupCursor.start(g.open, g.row, g.bof, g.eof);
  articleCursor.groups_ = &groupCursor;
  articleCursor.link_ = link;
  articleCursor.startPage_ = false;
  articleCursor.index();
  // Runs after articleCursor.index() because the pointers aim into byGroup_, which index() clears.
  // A group whose Count matches no article keeps nullptr, and selectView treats that as an empty
  // view.
  groupCursor.articleRows_.assign(groupCursor.rows_.size(), nullptr);
  if (groupCursor.countColumn_ >= 0)
    for (size_t i = 0; i < groupCursor.rows_.size(); ++i) {
      const auto it = articleCursor.byGroup_.find(linkKey(groupCursor.rows_.value(i, groupCursor.countColumn_)));
      if (it != articleCursor.byGroup_.end()) groupCursor.articleRows_[i] = &it->second;
    }
  articleCursor.open_ = a.open;
  articleCursor.selectView();
  // With the link on, the saved article is found only if it belongs to the current group.
  articleCursor.start(a.open, a.row, a.bof, a.eof);
}

// ---- groups ---------------------------------------------------------------------------------

void GroupCursor::index() {
  const size_t n = rows_.size();
  all_.resize(n);
  for (size_t i = 0; i < n; ++i) all_[i] = static_cast<uint32_t>(i);
  view_ = &all_;
  byCount_.clear();
  counts_.assign(n, 0);
  countColumn_ = rows_.column("Count");
  plainCounts_ = countColumn_ >= 0;
  if (countColumn_ >= 0)
    for (size_t i = n; i-- > 0;) {
      const Value& v = rows_.value(i, countColumn_);
      byCount_[linkKey(v)] = i;
      if (v.kind == Value::Kind::Integer) counts_[i] = v.integer;
      else if (v.kind == Value::Kind::Null) counts_[i] = 0;
      else plainCounts_ = false;
    }
  // Where the top-level group loop steps to, row by row.
  const int parent = rows_.column("Parent");
  topKnown_ = parent >= 0;
  // Walking back from the end, row i steps to i+1 when that row's Parent is null or 0, else to
  // wherever i+1 steps. For example, Parents [0,5,5,0,7] give [3,3,3,5,5], where 5 means none.
  nextTop_.assign(n, static_cast<uint32_t>(n));
  for (size_t i = n; topKnown_ && i-- > 0;) {
    const Value& v = rows_.value(i, parent);
    if (v.kind != Value::Kind::Integer && v.kind != Value::Kind::Null) topKnown_ = false;
    if (i + 1 < n) {
      const Value& behind = rows_.value(i + 1, parent);
      const bool top = behind.kind == Value::Kind::Null || (behind.kind == Value::Kind::Integer && behind.integer == 0);
      nextTop_[i] = top ? static_cast<uint32_t>(i + 1) : nextTop_[i + 1];
    }
  }
}

long long GroupCursor::currentCount() const {
  if (pos_ < 0) return 0;
  const size_t row = rowAt(static_cast<size_t>(pos_));
  if (plainCounts_) return counts_[row];
  return valueAsInteger(rows_.value(row, countColumn_), rows_.def(countColumn_));
}

bool GroupCursor::nextTopLevel(int parent) {
  // Slow path: steps with next() and converts each Parent through asInteger.
  if (!topKnown_) {
    while (true) {
      next();
      if (eof_) return false;
      if (field(parent).asInteger() == 0) return true;
    }
  }
  requireOpen();
  if (pos_ < 0) {
    eof_ = true;
    return false;
  }
  const size_t n = view_->size();
  // view_ is all_, so a position equals a row number and can index nextTop_.
  const size_t target = nextTop_[static_cast<size_t>(pos_)];
  if (target < n) {
    pos_ = static_cast<long long>(target);
    bof_ = eof_ = false;
    afterMove();
    return true;
  }
  // Stepping to the end passes every row behind this one and stays on the last.
  if (static_cast<size_t>(pos_) + 1 < n) {
    pos_ = static_cast<long long>(n - 1);
    bof_ = false;
    afterMove();
  }
  eof_ = true;
  return false;
}

bool GroupCursor::gotoCount(long long count) {
  // byCount_ is keyed by linkKey, so 7 also finds a Count stored as 7.0.
  const auto it = byCount_.find(count);
  return it != byCount_.end() && gotoBookmark(rows_.rowid(it->second));
}

// ---- articles -------------------------------------------------------------------------------

void ArticleCursor::index() {
  // Each byGroup_ list holds rows in row order, and positionInGroup_ records each row's index in
  // its list. This gives positionOf a constant-time answer for the linked view.
  byGroup_.clear();
  startRows_.clear();
  mixed_.clear();
  const int group = rows_.column("ProductGroup");
  const int onIndex = rows_.column("IsOnIndexPage");
  const size_t n = rows_.size();
  all_.resize(n);
  positionInGroup_.assign(n, kNone);
  positionInStart_.assign(n, kNone);
  for (size_t i = 0; i < n; ++i) {
    all_[i] = static_cast<uint32_t>(i);
    if (group >= 0) {
      const long long key = linkKey(rows_.value(i, group));
      if (key != kNoGroup) {
        auto& list = byGroup_[key];
        positionInGroup_[i] = static_cast<uint32_t>(list.size());
        list.push_back(static_cast<uint32_t>(i));
      }
    }
    if (onIndex >= 0 && isTrue(rows_.value(i, onIndex))) {
      positionInStart_[i] = static_cast<uint32_t>(startRows_.size());
      startRows_.push_back(static_cast<uint32_t>(i));
    }
  }
}

void ArticleCursor::selectView() {
  static const std::vector<uint32_t> none;
  const std::vector<uint32_t>* linked = &all_;
  // With the link on but no current group, or a group without articles, the view is an empty
  // static vector.
  if (link_) {
    linked = &none;
    if (groups_ && groups_->isOpen() && groups_->currentRow() >= 0)
      if (const auto* rows = groups_->articleRows_[static_cast<size_t>(groups_->currentRow())]) linked = rows;
  }
  if (!startPage_) {
    view_ = linked;
  } else if (!link_) {
    view_ = &startRows_;
  } else {
    // mixed_ is rebuilt from the group's rows on each call.
    mixed_.clear();
    for (uint32_t r : *linked)
      if (positionInStart_[r] != kNone) mixed_.push_back(r);
    view_ = &mixed_;
  }
}

long long ArticleCursor::positionOf(size_t row) const {
  if (!view_ || row >= all_.size()) return -1;
  // The view is identified by pointer comparison; for mixed_ the search is linear.
  if (view_ == &all_) return static_cast<long long>(row);
  if (view_ == &startRows_) return positionInStart_[row] == kNone ? -1 : positionInStart_[row];
  if (view_ == &mixed_) {
    const auto it = std::find(mixed_.begin(), mixed_.end(), static_cast<uint32_t>(row));
    return it == mixed_.end() ? -1 : it - mixed_.begin();
  }
  // The linked view of the current group.
  const uint32_t p = positionInGroup_[row];
  // The view is some byGroup_ list. Checking its entry at the stored index rejects a row that
  // belongs to another group.
  if (p == kNone || p >= view_->size() || (*view_)[p] != row) return -1;
  return p;
}

void ArticleCursor::setLinkActive(bool on) {
  // An unchanged value does nothing, so the cursor does not move to first. A closed cursor only
  // records the flag.
  if (link_ == on) return;
  link_ = on;
  if (!open_) return;
  selectView();
  first();
}

void ArticleCursor::setStartPageView(bool on) {
  if (startPage_ == on) return;
  startPage_ = on;
  if (!open_) return;
  selectView();
  first();
}

}  // namespace quarvel
