// The table store on SQLite. One connection per file and process, shared by every Table
// on that file, so that they see each other's writes and share transactions. A cursor
// keeps a small page of the view around the current record and seeks by index key
// (row values) for the next page, so scans are cheap and every move is an index seek.
#include "catalogue/table_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Upper bound on rows per page fetch. fillPageAfter multiplies pageGrowth_ by 4 on every refill.
// Starting from setCurrent's 1, the fetches take 4, 16, 64 and then 256 rows, and stay at 256.
// Starting from first()'s 16, the next refill takes 64.
constexpr int kMaxPage = 256;

// Quotes an identifier for SQL text by wrapping it in double quotes and doubling any inner quote,
// so a"b becomes "a""b". Every table, column and index name built into a statement goes through
// it.
std::string quoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Declared SQL type for each field type. readSchema maps these back by substring: "VARCHAR(n)"
// gives Text with width n, and an INTEGER primary key gives AutoInc. BOOLEAN, INTEGER and REAL
// give their own types, and TEXT falls through to Memo, so created files read back with the same
// field types.
std::string sqlTypeOf(const FieldDef& f) {
  switch (f.type) {
    case FieldType::AutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case FieldType::Integer: return "INTEGER";
    case FieldType::Text: return "VARCHAR(" + std::to_string(f.width) + ")";
    case FieldType::Memo: return "TEXT";
    case FieldType::Float: return "REAL";
    case FieldType::Boolean: return "BOOLEAN";
  }
  // Reached only for a value outside the listed enumerators.
  return "TEXT";
}

bool isTextType(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }

// SQLite's memory statistics take a global lock for every allocation; nothing reads them.
// Possible only before SQLite's first use, so called before every open of a file.
void configureSqlite() {
  // A function-local static is initialised once, on the first call, so the setting is applied
  // before the first open and later calls do nothing.
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

// Bytes below 0x80 mean the same in Windows-1252 and UTF-8, so such text is bound and compared
// without conversion.
bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only the primary result code (the low byte) chooses the German message. SQLite's detail text is
// added only for key violations and unknown errors.
std::string errorText(const std::string& path, int code, const char* detail) {
  const std::string name = "\"" + path + "\"";
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "Die Tabelle " + name + " ist gesperrt: ein anderes Programm oder Fenster benutzt sie.";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return "Die Datei " + name + " ist beschädigt oder keine Tabelle dieses Programms.";
    case SQLITE_READONLY:
      return "Die Tabelle " + name + " ist schreibgeschützt; die Änderung wurde nicht gespeichert.";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "Auf die Tabelle " + name + " kann nicht zugegriffen werden (fehlende Rechte oder schreibgeschützter Ordner).";
    case SQLITE_FULL:
      return "Der Datenträger ist voll; die Tabelle " + name + " konnte nicht geschrieben werden.";
    case SQLITE_CONSTRAINT:
      return "Schlüsselverletzung in der Tabelle " + name + ": " + (detail ? detail : "");
    default:
      return "Fehler in der Tabelle " + name + ": " + (detail ? detail : "unbekannt");
  }
}

// Text form of a boolean in filters and conversions.
std::optional<bool> parseBool(std::string_view text) {
  // Trims the text and compares it case-insensitively, so " t " gives true and "FALSE" gives
  // false. Anything else, such as "yes" or "1", gives no value, and callers turn that into no
  // rows, a failed locate, an error or false.
  const std::string t = trim(text);
  if (sameText(t, "True") || sameText(t, "T")) return true;
  if (sameText(t, "False") || sameText(t, "F")) return false;
  return std::nullopt;
}

// Formats with up to 15 significant digits and swaps '.' for the regional decimal separator. With
// a comma separator, 2.5 becomes "2,5" and 0.1 + 0.2 becomes "0,3". Large values use exponent
// form, e.g. "1e+20".
std::string floatText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = regionalSettings().decimalSeparator;
  return s;
}

}  // namespace

// ---- connections -----------------------------------------------------------------

struct Table::Connection {
  // Shared by every open Table on the same resolved path. generation counts writes made through
  // any of them, and each Table compares it with the generation of its page and count cache to
  // notice foreign writes. bulkDepth counts nested BulkScopes holding a transaction open. users
  // counts open Tables, and at zero close() drops the registry entry.
  sqlite3* db = nullptr;
  std::string path;
  std::string key;
  long long generation = 0;
  int bulkDepth = 0;
  int users = 0;
  bool exclusive = false;
  // Prepared statements keyed by their exact SQL text, finalised when the connection goes.
  std::unordered_map<std::string, sqlite3_stmt*> statements;

  // Commits a still-open bulk transaction so its work is kept. Statements are finalised before the
  // handle is closed.
  ~Connection() {
    if (bulkDepth > 0) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    if (db) sqlite3_close_v2(db);
  }

  [[noreturn]] void fail(int code) const { throw TableError(errorText(path, code, sqlite3_errmsg(db))); }

  // Returns the cached statement for this SQL text, reset and with no bindings, or prepares and
  // caches a new one. Every user of the same text gets the same statement object, so one use must
  // be finished stepping before the same text is prepared again, which resets it.
  sqlite3_stmt* prepare(const std::string& sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    statements.emplace(sql, stmt);
    return stmt;
  }

  // Runs one or more statements. SQLite's message is copied before it is freed, then turned into a
  // TableError.
  void exec(const char* sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      std::string detail = msg ? msg : "";
      sqlite3_free(msg);
      throw TableError(errorText(path, rc, detail.c_str()));
    }
  }
};

namespace {

// Maps the resolved file path to its connection. The weak_ptr does not keep a connection alive:
// the Tables and BulkScopes holding shared_ptrs do, and an expired entry is replaced on the next
// open.
std::map<std::string, std::weak_ptr<Table::Connection>>& connectionRegistry() {
  static std::map<std::string, std::weak_ptr<Table::Connection>> registry;
  return registry;
}

// Texts are held as Windows-1252 and stored as UTF-8, and readColumnInto converts them back. With
// SQLITE_TRANSIENT, SQLite copies the bound bytes at once, so the thread-local buffer can be
// overwritten by the next binding.
void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Value::Kind::Integer: sqlite3_bind_int64(stmt, index, v.integer); break;
    case Value::Kind::Float: sqlite3_bind_double(stmt, index, v.real); break;
    case Value::Kind::Text: {
      // ASCII is the same in both: no converted copy.
      if (isAscii(v.text)) {
        sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        break;
      }
      // SQLite copies the text, so one buffer serves every binding.
      thread_local std::string utf8;
      cp1252ToUtf8(v.text, utf8);
      sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// As bindValue, for values that stay in place until the statement has run: SQLite reads
// them where they are instead of copying each. `converted` holds a non-ASCII text's UTF-8.
void bindInPlace(sqlite3_stmt* stmt, int index, const Value& v, std::string& converted) {
  // SQLITE_STATIC makes SQLite read the bytes where they are when the statement runs. v.text and
  // `converted` must therefore stay unchanged until the step, which is why post gives each field
  // its own buffer in insertText_.
  if (v.kind != Value::Kind::Text) return bindValue(stmt, index, v);
  const std::string* text = &v.text;
  if (!isAscii(v.text)) {
    cp1252ToUtf8(v.text, converted);
    text = &converted;
  }
  sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
}

void bindAll(sqlite3_stmt* stmt, const std::vector<Value>& params) {
  // SQL parameters are numbered from 1, so params[0] binds to the first '?'.
  for (size_t i = 0; i < params.size(); ++i) bindValue(stmt, static_cast<int>(i) + 1, params[i]);
}

}  // namespace

// ---- creating tables --------------------------------------------------------------

namespace {

// True for a primary index whose only key is the auto-increment field, i.e. an index on the rowid
// itself. readSchema recognises the same case when it sets IndexDef::primary.
bool isRowidIndex(const TableDef& def, const IndexDef& index) {
  if (!index.primary || index.fields.size() != 1) return false;
  return std::any_of(def.fields.begin(), def.fields.end(), [&](const FieldDef& f) {
    return f.type == FieldType::AutoInc && sameText(f.name, index.fields[0]);
  });
}

}  // namespace

// Refuses an existing file. The whole schema is built in one transaction after switching the file
// to WAL journaling. Any failure closes the handle and deletes the half-made file, so a later
// attempt does not find it existing.
void createTableFile(const std::string& folder, const TableDef& def) {
  const std::string path = withTrailingSeparator(folder) + def.fileName;
  if (fileExists(path)) throw TableError("Die Tabelle \"" + path + "\" existiert bereits.");
  sqlite3* db = nullptr;
  configureSqlite();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Takes SQLite's message before closing, because the text belongs to the handle.
  auto failCreate = [&](int code) {
    const std::string msg = errorText(path, code, db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    ::unlink(path.c_str());
    throw TableError(msg);
  };
  if (rc != SQLITE_OK) failCreate(rc);
  // Index keys are never NULL, so that cursor seeks by key compare every row.
  std::vector<std::string> keyFields;
  for (const auto& index : def.indexes)
    for (const auto& f : index.fields) keyFields.push_back(f);
  std::string sql = "PRAGMA journal_mode=WAL; BEGIN; CREATE TABLE " + quoteName(def.name) + " (";
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const auto& f = def.fields[i];
    if (i) sql += ", ";
    sql += quoteName(f.name) + " " + sqlTypeOf(f);
    const bool isKey = std::find(keyFields.begin(), keyFields.end(), f.name) != keyFields.end();
    if (isKey && f.type != FieldType::AutoInc)
      sql += isTextType(f.type) ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
  }
  sql += ");";
  for (const auto& index : def.indexes) {
    // A primary index is created UNIQUE as well, so readSchema reads both flags back as unique.
    sql += std::string("CREATE ") + (index.unique || index.primary ? "UNIQUE " : "") + "INDEX " +
           quoteName(index.name) + " ON " + quoteName(def.name) + " (";
    for (size_t i = 0; i < index.fields.size(); ++i) {
      if (i) sql += ", ";
      sql += quoteName(index.fields[i]);
      const auto it = std::find_if(def.fields.begin(), def.fields.end(),
                                   [&](const FieldDef& f) { return f.name == index.fields[i]; });
      // NOCASE applies only to text fields of an index marked case-insensitive. readSchema sets
      // caseInsensitive again from this collation, and keyTuple and orderBy repeat it so that
      // seeks and ORDER BY follow the index.
      if (index.caseInsensitive && it != def.fields.end() && isTextType(it->type)) sql += " COLLATE NOCASE";
    }
    sql += ")";
    // The key of an auto-increment primary index is the rowid itself, unique and in order
    // already. Its index keeps the definition but holds no rows, so no insert pays for a
    // second copy of the key and its uniqueness check.
    if (isRowidIndex(def, index)) sql += " WHERE 0";
    sql += ";";
  }
  sql += "COMMIT;";
  char* msg = nullptr;
  rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  // The message is freed either way; the error text is rebuilt from the handle in failCreate.
  sqlite3_free(msg);
  if (rc != SQLITE_OK) failCreate(rc);
  sqlite3_close(db);
}

// ---- Field ------------------------------------------------------------------------

const FieldDef& Field::def() const { return table_->fields_[static_cast<size_t>(index_)]; }

// While editing or inserting, fields read the edit buffer; otherwise they read the current record,
// or an empty Value when there is none.
const Value& Field::value() const { return table_->currentValue(index_); }

bool Field::isNull() const { return value().isNull(); }

// Only the rowid field is read-only; setCurrentValue refuses to write it.
bool Field::isReadOnly() const { return def().type == FieldType::AutoInc; }

// Null gives "". Boolean fields give "True" or "False". Numbers in Float fields go through
// floatText, so an integer 3 stored in a Float field reads "3", and 2.5 reads "2,5" with a comma
// separator.
std::string valueAsString(const Value& v, const FieldDef& def) {
  switch (v.kind) {
    case Value::Kind::Null: return "";
    case Value::Kind::Text: return v.text;
    case Value::Kind::Integer:
      if (def.type == FieldType::Boolean) return v.integer ? "True" : "False";
      if (def.type == FieldType::Float) return floatText(static_cast<double>(v.integer));
      return std::to_string(v.integer);
    case Value::Kind::Float:
      if (def.type == FieldType::Boolean) return v.real != 0 ? "True" : "False";
      return floatText(v.real);
  }
  return "";
}

// Floats are rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. Empty text gives 0,
// and text that parseInt rejects throws with the field's name.
long long valueAsInteger(const Value& v, const FieldDef& def) {
  switch (v.kind) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer: return v.integer;
    case Value::Kind::Float: return std::llround(v.real);
    case Value::Kind::Text: {
      if (v.text.empty()) return 0;
      if (auto n = parseInt(v.text)) return *n;
      throw TableError("'" + v.text + "' ist kein gültiger Integerwert (Feld " + def.name + ").");
    }
  }
  return 0;
}

// Empty text gives 0. Other text is read with the regional decimal separator, and text that does
// not parse throws.
double valueAsFloat(const Value& v, const FieldDef& def) {
  switch (v.kind) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer: return static_cast<double>(v.integer);
    case Value::Kind::Float: return v.real;
    case Value::Kind::Text: {
      if (v.text.empty()) return 0;
      if (auto n = parseRegionalFloat(v.text)) return *n;
      throw TableError("'" + v.text + "' ist kein gültiger Gleitkommawert (Feld " + def.name + ").");
    }
  }
  return 0;
}

// Text goes through parseBool, and unrecognised text counts as false instead of throwing.
bool valueAsBoolean(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return false;
    case Value::Kind::Integer: return v.integer != 0;
    case Value::Kind::Float: return v.real != 0;
    case Value::Kind::Text: return parseBool(v.text).value_or(false);
  }
  return false;
}

std::string Field::asString() const { return valueAsString(value(), def()); }
long long Field::asInteger() const { return valueAsInteger(value(), def()); }
double Field::asFloat() const { return valueAsFloat(value(), def()); }
bool Field::asBoolean() const { return valueAsBoolean(value()); }

// Splits the field's string form into lines; joinLines in setLines is the counterpart.
std::vector<std::string> Field::lines() const { return splitLines(asString()); }

void Field::setValue(Value v) { table_->setCurrentValue(index_, std::move(v)); }

// Empty text stores NULL for Text and Memo. Blank text stores NULL for numeric and boolean fields.
// Text fields are cut to their width, so width 10 turns "Hello World!" into "Hello Worl". Integers
// outside the 32-bit range throw even though values are stored as 64-bit.
void Field::setString(std::string_view text) {
  const FieldDef& d = def();
  switch (d.type) {
    case FieldType::Text: {
      // A width of 0 or less means no cut; readSchema gives declared Text fields at least 255.
      std::string cut(text.substr(0, d.width > 0 ? static_cast<size_t>(d.width) : text.size()));
      setValue(cut.empty() ? Value::null() : Value::fromText(std::move(cut)));
      return;
    }
    case FieldType::Memo:
      setValue(text.empty() ? Value::null() : Value::fromText(std::string(text)));
      return;
    case FieldType::AutoInc:
    case FieldType::Integer: {
      if (trim(text).empty()) return setValue(Value::null());
      const auto n = parseInt(text);
      if (!n || *n < INT32_MIN || *n > INT32_MAX)
        throw TableError("'" + std::string(text) + "' ist kein gültiger Integerwert (Feld " + d.name + ").");
      return setValue(Value::fromInt(*n));
    }
    case FieldType::Float: {
      if (trim(text).empty()) return setValue(Value::null());
      const auto n = parseRegionalFloat(text);
      if (!n) throw TableError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert (Feld " + d.name + ").");
      return setValue(Value::fromFloat(*n));
    }
    case FieldType::Boolean: {
      if (trim(text).empty()) return setValue(Value::null());
      const auto b = parseBool(text);
      if (!b) throw TableError("'" + std::string(text) + "' ist kein gültiger Wahrheitswert (Feld " + d.name + ").");
      return setValue(Value::fromInt(*b ? 1 : 0));
    }
  }
}

// An integer written to a Boolean field is stored as 1 when nonzero and 0 otherwise. Text fields
// get the decimal digits through setString, so the width cut applies.
void Field::setInteger(long long v) {
  switch (def().type) {
    case FieldType::Float: return setValue(Value::fromFloat(static_cast<double>(v)));
    case FieldType::Text:
    case FieldType::Memo: return setString(std::to_string(v));
    case FieldType::Boolean: return setValue(Value::fromInt(v != 0));
    default: return setValue(Value::fromInt(v));
  }
}

// Integer-like fields get the rounded value (2.5 gives 3). Text fields get floatText's regional
// form.
void Field::setFloat(double v) {
  switch (def().type) {
    case FieldType::Float: return setValue(Value::fromFloat(v));
    case FieldType::Text:
    case FieldType::Memo: return setString(floatText(v));
    case FieldType::Boolean: return setValue(Value::fromInt(v != 0));
    default: return setValue(Value::fromInt(std::llround(v)));
  }
}

// Text fields get "True" or "False", which parseBool and valueAsBoolean read back.
void Field::setBoolean(bool v) {
  if (isTextType(def().type)) return setString(v ? "True" : "False");
  if (def().type == FieldType::Float) return setValue(Value::fromFloat(v ? 1 : 0));
  setValue(Value::fromInt(v ? 1 : 0));
}

void Field::setLines(const std::vector<std::string>& lines) { setString(joinLines(lines)); }

void Field::clear() { setValue(Value::null()); }

// ---- Table: opening ------------------------------------------------------------------

Table::Table() = default;

Table::Table(std::string folder, std::string fileName) { setLocation(std::move(folder), std::move(fileName)); }

// Observers are dropped first so that close()'s notify reaches no view during destruction, and
// close errors are swallowed. The table then removes itself from its master's detail list and
// unlinks its details, so no table keeps a pointer to this one.
Table::~Table() {
  observers_.clear();  // views die before or with their table; never call them from here
  try {
    close();
  } catch (...) {
  }
  if (master_) {
    auto& d = master_->details_;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  for (Table* detail : details_) detail->master_ = nullptr;
}

// Refused while open, because the connection and schema belong to the old path. The folder always
// gets a trailing separator before the file name is appended.
void Table::setLocation(std::string folder, std::string fileName) {
  if (isOpen()) throw TableError("Die Tabelle ist geöffnet; ihr Ort kann nicht geändert werden.");
  folder_ = withTrailingSeparator(folder);
  fileName_ = std::move(fileName);
  path_ = folder_ + fileName_;
}

void Table::open() { openWith(false); }

void Table::openExclusive() { openWith(true); }

// Reopening closes first, which cancels any pending edit. The registry key is the resolved real
// path, so different spellings of one file share one connection; the plain path is used when
// resolving fails.
void Table::openWith(bool exclusive) {
  if (isOpen()) close();
  configureSqlite();
  if (path_.empty()) throw TableError("Für die Tabelle ist keine Datei angegeben.");
  if (!fileExists(path_)) throw TableError("Die Tabelle \"" + path_ + "\" wurde nicht gefunden.");
  char resolved[PATH_MAX];
  const std::string key = ::realpath(path_.c_str(), resolved) ? std::string(resolved) : path_;

  auto& registry = connectionRegistry();
  std::shared_ptr<Connection> conn;
  if (auto it = registry.find(key); it != registry.end()) conn = it->second.lock();
  // An exclusive open needs a connection with no open users, and an exclusively opened connection
  // admits no second Table. Both cases report the locked-table message.
  if (conn && (conn->exclusive || exclusive) && conn->users > 0)
    throw TableError(errorText(path_, SQLITE_BUSY, nullptr));

  if (!conn) {
    conn = std::make_shared<Connection>();
    conn->path = path_;
    conn->key = key;
    // Tables are used from the main thread only: SQLite's per-call locking is not needed.
    int rc = sqlite3_open_v2(path_.c_str(), &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) throw TableError(errorText(path_, rc, conn->db ? sqlite3_errmsg(conn->db) : ""));
    // Extended result codes are off, so codes reaching errorText are primary ones.
    sqlite3_extended_result_codes(conn->db, 0);
    // Another program holding the file exclusively makes a normal open fail quickly.
    sqlite3_busy_timeout(conn->db, exclusive ? 0 : 1500);
    if (exclusive) {
      // In EXCLUSIVE locking mode SQLite keeps the locks it takes. The BEGIN EXCLUSIVE/COMMIT pair
      // below takes the lock during the open, so the open itself fails while another process uses
      // the file.
      conn->exec("PRAGMA locking_mode=EXCLUSIVE");
      // Reading first surfaces a foreign or corrupt file before any lock games.
      sqlite3_stmt* probe = nullptr;
      rc = sqlite3_prepare_v2(conn->db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(conn->db);
      sqlite3_finalize(probe);
      if (rc != SQLITE_OK) conn->fail(rc);
      conn->exec("BEGIN EXCLUSIVE");
      conn->exec("COMMIT");
      conn->exclusive = true;
    }
    // NORMAL sync with the WAL journal set at creation.
    conn->exec("PRAGMA synchronous=NORMAL");
    // A negative cache_size is a size in KiB.
    conn->exec("PRAGMA cache_size=-8192");  // 8 MiB: bulk inserts keep their index pages
    registry[key] = conn;
  }
  std::shared_ptr<Connection> previous = conn_;
  conn_ = conn;
  // If the schema cannot be read, this Table drops the connection. The registry entry then expires
  // once the local reference goes, and the next open builds a fresh connection.
  try {
    readSchema();
  } catch (...) {
    conn_.reset();
    throw;
  }
  // The user count rises only after the schema is read, so a failed open does not block exclusive
  // opens. first() loads the first page and informs details and observers.
  conn_->users++;
  exclusive_ = exclusive;
  state_ = State::Browse;
  countCache_.reset();
  page_.clear();
  current_.reset();
  first();
}

// Pending edits are cancelled, not posted. The last user removes the registry entry, but the
// connection lives on while a BulkScope still holds it. Details re-filter: with the master closed,
// linkValue is NULL, so their views become empty.
void Table::close() {
  if (!isOpen()) return;
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  state_ = State::Inactive;
  current_.reset();
  page_.clear();
  pagePos_ = -1;
  bof_ = eof_ = true;
  if (conn_) {
    conn_->users--;
    if (conn_->users == 0) connectionRegistry().erase(conn_->key);
    conn_.reset();
  }
  exclusive_ = false;
  notify(TableChange::DataChanged);
  for (Table* detail : details_)
    if (detail->isOpen() && detail->linkActive_) detail->masterMoved();
}

sqlite3* Table::connection() const { return conn_ ? conn_->db : nullptr; }

// The file's table is its first user table by creation order. A database without one is reported
// as not ours through SQLITE_NOTADB.
void Table::readSchema() {
  sqlite3* db = conn_->db;
  // The table of the file: the one user table in it.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid", -1, &stmt, nullptr);
  std::string name, createSql;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const unsigned char* s = sqlite3_column_text(stmt, 1);
      createSql = s ? reinterpret_cast<const char*>(s) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_NOTADB;  // a database, but none of ours
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) conn_->fail(rc);
  tableName_ = name;

  fields_.clear();
  keyNotNull_.clear();
  autoIncField_ = -1;
  // table_info gives name in column 1, declared type in 2, NOT NULL in 3 and primary-key flag in
  // 5. The checks run in order: CHAR before BOOL before INT. Other types, such as TEXT, become
  // Memo.
  sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoteName(name) + ")").c_str(), -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    FieldDef f;
    f.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const unsigned char* t = sqlite3_column_text(stmt, 2);
    const std::string type = upperCase(t ? reinterpret_cast<const char*>(t) : "");
    const bool pk = sqlite3_column_int(stmt, 5) != 0;
    const bool notNull = sqlite3_column_int(stmt, 3) != 0;
    // An INTEGER PRIMARY KEY is the rowid: numbered by the store, read-only.
    if (pk && startsWith(type, "INTEGER")) {
      f.type = FieldType::AutoInc;
      autoIncField_ = static_cast<int>(fields_.size());
    } else if (type.find("CHAR") != std::string::npos) {
      f.type = FieldType::Text;
      const size_t open = type.find('(');
      // "VARCHAR(40)" gives width 40. A type without a parenthesis, or with a width that does not
      // parse to a positive number, gives 255.
      f.width = open == std::string::npos ? 255 : std::atoi(type.c_str() + open + 1);
      if (f.width <= 0) f.width = 255;
    } else if (type.find("BOOL") != std::string::npos) {
      f.type = FieldType::Boolean;
    } else if (type.find("INT") != std::string::npos) {
      f.type = FieldType::Integer;
    } else if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
               type.find("DOUB") != std::string::npos) {
      f.type = FieldType::Float;
    } else {
      f.type = FieldType::Memo;
    }
    fields_.push_back(f);
    // The NOT NULL flag marks the key fields that createTableFile declared NOT NULL; toStored and
    // post use it to store '' or 0 for empty values.
    keyNotNull_.push_back(notNull);
  }
  sqlite3_finalize(stmt);
  if (fields_.empty()) conn_->fail(SQLITE_NOTADB);
  fieldByUpperName_.clear();
  // Upper-cased names make fieldIndex case-insensitive, so "name" and "NAME" find the same field.
  for (size_t i = 0; i < fields_.size(); ++i) fieldByUpperName_.emplace(upperCase(fields_[i].name), static_cast<int>(i));

  indexes_.clear();
  // Indexes SQLite creates on its own have no sql text and are left out; only indexes created by
  // statement become IndexDefs.
  sqlite3_prepare_v2(db, ("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=" + quoteName(name) +
                          " AND sql IS NOT NULL ORDER BY rowid").c_str(),
                     -1, &stmt, nullptr);
  std::vector<std::string> indexNames;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    indexNames.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  for (const auto& indexName : indexNames) {
    IndexDef index;
    index.name = indexName;
    sqlite3_prepare_v2(db, ("PRAGMA index_xinfo(" + quoteName(indexName) + ")").c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // index_xinfo: column 1 is the table column number (negative for the rowid), 2 the name, 4
      // the collation, and 5 is nonzero for key columns. Only named key columns become index
      // fields.
      if (sqlite3_column_int(stmt, 5) == 0 || sqlite3_column_int(stmt, 1) < 0) continue;  // not a key column
      index.fields.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
      const unsigned char* coll = sqlite3_column_text(stmt, 4);
      if (coll && sameText(reinterpret_cast<const char*>(coll), "NOCASE")) index.caseInsensitive = true;
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, ("SELECT \"unique\" FROM pragma_index_list(" + quoteName(name) + ") WHERE name=?").c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, indexName.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) index.unique = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    // Matches isRowidIndex at creation: a single-field index on the rowid field is primary and
    // orders by rowid.
    index.primary = autoIncField_ >= 0 && index.fields.size() == 1 &&
                    sameText(index.fields[0], fields_[static_cast<size_t>(autoIncField_)].name);
    // Integer-only indexes are "case-insensitive" by definition: nothing to fold.
    indexes_.push_back(index);
  }
  // The dirty flags and cached insert statements depend on the field list, so they are rebuilt for
  // this schema.
  dirty_.assign(fields_.size(), false);
  insertStmts_.clear();
  int wanted = -1;
  // An index chosen by setIndexName while closed must exist now, or the open fails with this
  // error.
  for (size_t i = 0; i < indexes_.size(); ++i)
    if (!wantedIndex_.empty() && sameText(indexes_[i].name, wantedIndex_)) wanted = static_cast<int>(i);
  if (wanted < 0 && !wantedIndex_.empty())
    throw TableError("Index '" + wantedIndex_ + "' nicht gefunden (Tabelle " + fileName_ + ").");
  chooseIndex(wanted);
  // Link fields are resolved again by name, because field numbers come from the schema just read.
  if (master_) masterField_ = master_->fieldIndex(masterFieldName_);
  detailField_ = fieldIndex(detailFieldName_);
}

void Table::requireOpen() const {
  if (!isOpen()) throw TableError("Die Tabelle \"" + path_ + "\" ist nicht geöffnet.");
}

void Table::requireEditing() const {
  if (state_ != State::Edit && state_ != State::Insert)
    throw TableError("Die Tabelle \"" + fileName_ + "\" ist nicht im Bearbeitungs- oder Einfügemodus.");
}

// 0 while closed. The page and count caches compare against it.
long long Table::generation() const { return conn_ ? conn_->generation : 0; }

// ---- fields -----------------------------------------------------------------------------

int Table::fieldIndex(std::string_view name) const {
  const auto it = fieldByUpperName_.find(upperCase(name));
  return it == fieldByUpperName_.end() ? -1 : it->second;
}

Field Table::field(std::string_view name) {
  const int i = fieldIndex(name);
  if (i < 0) throw TableError("Feld '" + std::string(name) + "' nicht gefunden (Tabelle " + fileName_ + ").");
  return Field(*this, i);
}

Field Table::field(int index) {
  if (index < 0 || index >= fieldCount())
    throw TableError("Feldnummer " + std::to_string(index) + " gibt es nicht (Tabelle " + fileName_ + ").");
  return Field(*this, index);
}

// Returns a reference, so the static empty Value serves when the table has no current record.
const Value& Table::currentValue(int index) const {
  static const Value empty;
  if (state_ == State::Edit || state_ == State::Insert) return editBuffer_.values[static_cast<size_t>(index)];
  if (!current_) return empty;
  return current_->values[static_cast<size_t>(index)];
}

// NULL in a NOT NULL key becomes '' or 0, as the row is stored. Key seeks and maxValue then
// compare with the stored value.
Value Table::toStored(int field, const Value& v) const {
  const FieldDef& d = fields_[static_cast<size_t>(field)];
  if (v.isNull()) {
    if (keyNotNull_[static_cast<size_t>(field)]) return isTextType(d.type) ? Value::fromText("") : Value::fromInt(0);
    return Value::null();
  }
  return v;
}

// Text is cut to the field's width. An unchanged value returns without marking the field dirty or
// notifying, so post's UPDATE names only fields that really changed.
void Table::setCurrentValue(int index, Value v) {
  requireEditing();
  const FieldDef& d = fields_[static_cast<size_t>(index)];
  if (d.type == FieldType::AutoInc)
    throw TableError("Das Feld '" + d.name + "' wird automatisch vergeben und kann nicht geändert werden.");
  if (d.type == FieldType::Text && v.kind == Value::Kind::Text && d.width > 0 && v.text.size() > static_cast<size_t>(d.width))
    v.text.resize(static_cast<size_t>(d.width));
  Value& slot = editBuffer_.values[static_cast<size_t>(index)];
  if (slot == v) return;
  slot = std::move(v);
  dirty_[static_cast<size_t>(index)] = true;
  modified_ = true;
  if (!observers_.empty()) notify(TableChange::RecordChanged);
}

// ---- order ------------------------------------------------------------------------------

void Table::chooseIndex(int index) {
  // No index or a primary one leaves orderFields_ empty, giving rowid order. Other indexes give
  // their fields with their case handling. orderBy and keyTuple always append rowid, making the
  // order total, which the key seeks need.
  indexNo_ = index;
  orderFields_.clear();
  orderNoCase_.clear();
  if (index < 0) return;
  const IndexDef& def = indexes_[static_cast<size_t>(index)];
  if (def.primary) return;  // rowid order
  for (const auto& name : def.fields) {
    const int f = fieldIndex(name);
    if (f < 0) continue;
    orderFields_.push_back(f);
    orderNoCase_.push_back(def.caseInsensitive && isTextType(fields_[static_cast<size_t>(f)].type));
  }
}

// Posts a pending edit, clears the range (its values belong to the old index's fields) and keeps
// the current record by rowid when it is still in view; otherwise moves to the first record. While
// closed, only the name is kept, and readSchema checks it at open.
void Table::setIndexName(std::string_view name) {
  int found = -1;
  if (!name.empty()) {
    for (size_t i = 0; i < indexes_.size(); ++i)
      if (sameText(indexes_[i].name, name)) found = static_cast<int>(i);
    if (found < 0 && isOpen())
      throw TableError("Index '" + std::string(name) + "' nicht gefunden (Tabelle " + fileName_ + ").");
  }
  wantedIndex_ = std::string(name);
  if (!isOpen()) return;
  checkBrowseMode();
  const std::optional<Bookmark> keep = current_ ? std::optional<Bookmark>(current_->rowid) : std::nullopt;
  chooseIndex(found);
  rangeStart_.reset();
  rangeEnd_.reset();
  countCache_.reset();
  page_.clear();
  if (keep && gotoBookmark(*keep)) return;
  first();
}

void Table::setIndexFields(const std::vector<std::string>& fields) {
  for (const auto& index : indexes_) {
    if (index.fields.size() != fields.size()) continue;
    bool same = true;
    for (size_t i = 0; i < fields.size(); ++i) same = same && sameText(index.fields[i], fields[i]);
    if (same) return setIndexName(index.name);
  }
  throw TableError("Kein Index für diese Felder (Tabelle " + fileName_ + ").");
}

const std::string& Table::indexName() const {
  static const std::string none;
  return indexNo_ >= 0 ? indexes_[static_cast<size_t>(indexNo_)].name : none;
}

// For an index on Name with NOCASE, gives ("Name" COLLATE NOCASE, rowid). Compared with a tuple of
// '?' marks, this continues the scan in exactly the order given by orderBy.
std::string Table::keyTuple() const {
  std::string t = "(";
  for (size_t i = 0; i < orderFields_.size(); ++i) {
    t += quoteName(fields_[static_cast<size_t>(orderFields_[i])].name);
    if (orderNoCase_[i]) t += " COLLATE NOCASE";
    t += ", ";
  }
  return t + "rowid)";
}

// The same column list as keyTuple, each part followed by DESC for backward fetches.
std::string Table::orderBy(bool descending) const {
  const char* dir = descending ? " DESC" : "";
  std::string o;
  for (size_t i = 0; i < orderFields_.size(); ++i) {
    o += quoteName(fields_[static_cast<size_t>(orderFields_[i])].name);
    if (orderNoCase_[i]) o += " COLLATE NOCASE";
    o += dir;
    o += ", ";
  }
  return o + "rowid" + dir;
}

// Values pass through toStored so an empty key in the buffer compares as the stored '' or 0. The
// rowid comes last, matching keyTuple.
std::vector<Value> Table::keyOf(const Row& row) const {
  std::vector<Value> key;
  for (int f : orderFields_) key.push_back(toStored(f, row.values[static_cast<size_t>(f)]));
  key.push_back(Value::fromInt(row.rowid));
  return key;
}

// ---- view -------------------------------------------------------------------------------

Value Table::linkValue() const {
  // NULL when there is no master, it is closed, the master field is unknown, or the master browses
  // without a record; viewCondition then adds AND 0 and the detail is empty. While the master
  // edits or inserts, the value comes from its edit buffer.
  if (!master_ || !master_->isOpen() || masterField_ < 0) return Value::null();
  const Value& v = master_->currentValue(masterField_);
  if (master_->state_ == State::Browse && !master_->current_) return Value::null();
  return v;
}

// Builds the WHERE text and appends parameters in the order of their '?' marks. Link, range and
// filter are ANDed. "1" means no restriction, and rowInView uses that as a shortcut.
std::string Table::viewCondition(std::vector<Value>& params) const {
  std::string where = "1";
  if (linkActive_ && master_ && detailField_ >= 0) {
    const Value v = linkValue();
    if (v.isNull()) {
      where += " AND 0";
    } else {
      where += " AND " + quoteName(fields_[static_cast<size_t>(detailField_)].name) + " = ?";
      params.push_back(v);
    }
  }
  // Uses as many leading order fields as there are start values. Missing end values are filled
  // from start. For index (Group, Name): start {5}, end {7} gives (Group) >= (5) AND (Group) <=
  // (7). Start {5,"A"} with end {5} gives (5,"A") up to (5,"A").
  if (rangeStart_ && rangeEnd_) {
    const size_t n = std::min(rangeStart_->size(), orderFields_.size());
    if (n > 0) {
      std::string tuple = "(";
      std::string marks = "(";
      for (size_t i = 0; i < n; ++i) {
        tuple += (i ? ", " : "") + quoteName(fields_[static_cast<size_t>(orderFields_[i])].name) +
                 (orderNoCase_[i] ? " COLLATE NOCASE" : "");
        marks += i ? ", ?" : "?";
      }
      tuple += ")";
      marks += ")";
      where += " AND " + tuple + " >= " + marks + " AND " + tuple + " <= " + marks;
      for (size_t i = 0; i < n; ++i) params.push_back((*rangeStart_)[i]);
      for (size_t i = 0; i < n && i < rangeEnd_->size(); ++i) params.push_back((*rangeEnd_)[i]);
      for (size_t i = rangeEnd_->size(); i < n; ++i) params.push_back((*rangeStart_)[i]);
    }
  }
  if (filtered_) {
    for (const auto& term : filterTerms_) {
      const FieldDef& d = fields_[static_cast<size_t>(term.field)];
      const std::string col = quoteName(d.name);
      switch (d.type) {
        // True matches 1. False also matches NULL. Text parseBool rejects yields no rows.
        case FieldType::Boolean: {
          const auto b = parseBool(term.value);
          if (!b) where += " AND 0";
          else where += *b ? " AND " + col + " = 1" : " AND IFNULL(" + col + ", 0) = 0";
          break;
        }
        case FieldType::AutoInc:
        case FieldType::Integer: {
          const auto n = parseInt(term.value);
          if (!n) {
            where += " AND 0";
          } else {
            where += *n == 0 && !keyNotNull_[static_cast<size_t>(term.field)] ? " AND IFNULL(" + col + ", 0) = ?"
                                                                              : " AND " + col + " = ?";
            params.push_back(Value::fromInt(*n));
          }
          break;
        }
        case FieldType::Float: {
          const auto n = parseRegionalFloat(term.value);
          if (!n) {
            where += " AND 0";
          } else {
            where += " AND " + col + " = ?";
            params.push_back(Value::fromFloat(*n));
          }
          break;
        }
        default:
          // An empty filter value matches both NULL and ''. Other text must match exactly, with
          // the column's own collation.
          if (term.value.empty()) {
            where += " AND IFNULL(" + col + ", '') = ''";
          } else {
            where += " AND " + col + " = ?";
            params.push_back(Value::fromText(term.value));
          }
      }
    }
  }
  return where;
}

// Posts a pending edit first, then shows the range from its first record. Values are matched by
// position against the current index's fields.
void Table::setRange(const std::vector<Value>& start, const std::vector<Value>& end) {
  requireOpen();
  checkBrowseMode();
  rangeStart_ = start;
  rangeEnd_ = end;
  countCache_.reset();
  first();
  notify(TableChange::DataChanged);
}

void Table::cancelRange() {
  requireOpen();
  checkBrowseMode();
  rangeStart_.reset();
  rangeEnd_.reset();
  countCache_.reset();
  first();
  notify(TableChange::DataChanged);
}

// Example: Name='O''Brien' and Group=3 gives the terms (Name, O'Brien) and (Group, 3). An unquoted
// value ends at the next space. While closed, unknown field names are kept as field -1;
// setFiltered(true) on an open table rejects them.
void Table::setFilter(std::string_view filter) {
  // Terms "Field='value'" joined by "and"; the value may double its quotes.
  std::vector<FilterTerm> terms;
  size_t pos = 0;
  const std::string text(filter);
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    const size_t eq = text.find('=', pos);
    if (eq == std::string::npos) throw TableError("Ungültiger Filter: " + text);
    const std::string name = trim(std::string_view(text).substr(pos, eq - pos));
    const int f = fieldIndex(name);
    if (f < 0 && isOpen()) throw TableError("Feld '" + name + "' im Filter nicht gefunden.");
    size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::string value;
    if (v < text.size() && (text[v] == '\'' || text[v] == '"')) {
      const char q = text[v++];
      while (v < text.size()) {
        if (text[v] == q) {
          if (v + 1 < text.size() && text[v + 1] == q) {
            value += q;
            v += 2;
            continue;
          }
          ++v;
          break;
        }
        value += text[v++];
      }
    } else {
      const size_t end = text.find(' ', v);
      value = text.substr(v, end == std::string::npos ? std::string::npos : end - v);
      v = end == std::string::npos ? text.size() : end;
    }
    terms.push_back({f, value});
    while (v < text.size() && text[v] == ' ') ++v;
    if (v < text.size()) {
      // The joiner is compared case-insensitively, so "AND" is also accepted; anything else makes
      // the whole filter invalid and leaves the old one in place.
      if (!sameText(std::string_view(text).substr(v, 3), "and")) throw TableError("Ungültiger Filter: " + text);
      v += 3;
    }
    pos = v;
  }
  // The text is stored whether or not filtering is on; it takes effect at once only when the table
  // is open and filtered.
  filterText_ = text;
  filterTerms_ = std::move(terms);
  if (isOpen() && filtered_) {
    checkBrowseMode();
    countCache_.reset();
    first();
    notify(TableChange::DataChanged);
  }
}

// Turning filtering on checks that every term names a field. Any change posts a pending edit and
// reloads the view from its first record.
void Table::setFiltered(bool on) {
  if (filtered_ == on) return;
  filtered_ = on;
  if (!isOpen()) return;
  if (on) {
    for (auto& term : filterTerms_)
      if (term.field < 0) throw TableError("Ungültiger Filter: " + filterText_);
  }
  checkBrowseMode();
  countCache_.reset();
  first();
  notify(TableChange::DataChanged);
}

// Registers with the master so the master's moves, inserts, deletes and close call masterMoved.
// Indexes resolve to -1 while a table is closed, so readSchema and masterMoved resolve them again.
void Table::setMasterLink(Table* master, std::string masterField, std::string detailField) {
  if (master_) {
    auto& d = master_->details_;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  master_ = master;
  masterFieldName_ = std::move(masterField);
  detailFieldName_ = std::move(detailField);
  if (master_) master_->details_.push_back(this);
  masterField_ = master_ ? master_->fieldIndex(masterFieldName_) : -1;
  detailField_ = fieldIndex(detailFieldName_);
}

// Switching the link on or off reloads the view from its first record; LinkScope relies on this to
// restore the state.
void Table::setLinkActive(bool on) {
  if (linkActive_ == on) return;
  linkActive_ = on;
  if (!isOpen()) return;
  checkBrowseMode();
  countCache_.reset();
  first();
  notify(TableChange::DataChanged);
}

// A pending edit of the detail is posted. If posting fails, the edit is cancelled instead of the
// error reaching the master's move. Then the view reloads for the master's new record.
void Table::masterMoved() {
  if (master_) masterField_ = master_->fieldIndex(masterFieldName_);
  detailField_ = fieldIndex(detailFieldName_);
  if (state_ == State::Edit || state_ == State::Insert) {
    try {
      post();
    } catch (...) {
      cancel();
    }
  }
  countCache_.reset();
  first();
}

// ---- cursor -----------------------------------------------------------------------------

Value Table::readColumn(void* handle, int column, const FieldDef& def) const {
  Value v;
  readColumnInto(handle, column, def, v);
  return v;
}

// Fills `out` in place so its text buffer is reused. Integers read into a Float field become
// floats, and into a text field become digit text. Floats in text fields stay floats, and in
// integer fields are rounded. Text is converted from UTF-8 to Windows-1252, and empty text reads
// as Null, so a stored '' key reads as Null and toStored turns it back into ''.
void Table::readColumnInto(void* handle, int column, const FieldDef& def, Value& out) const {
  auto* stmt = static_cast<sqlite3_stmt*>(handle);
  out.integer = 0;
  out.real = 0;
  auto set = [&](Value::Kind kind) {
    out.kind = kind;
    out.text.clear();
  };
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return set(Value::Kind::Null);
    case SQLITE_INTEGER: {
      const long long n = sqlite3_column_int64(stmt, column);
      if (def.type == FieldType::Float) {
        set(Value::Kind::Float);
        out.real = static_cast<double>(n);
      } else if (isTextType(def.type)) {
        out.kind = Value::Kind::Text;
        out.text = std::to_string(n);
      } else {
        set(Value::Kind::Integer);
        out.integer = n;
      }
      return;
    }
    case SQLITE_FLOAT: {
      const double x = sqlite3_column_double(stmt, column);
      if (def.type == FieldType::Float || def.type == FieldType::Memo || def.type == FieldType::Text) {
        set(Value::Kind::Float);
        out.real = x;
      } else {
        set(Value::Kind::Integer);
        out.integer = std::llround(x);
      }
      return;
    }
    default: {
      // The text buffer of the previous row is used again.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int n = sqlite3_column_bytes(stmt, column);
      utf8ToCp1252Into(std::string_view(text ? text : "", static_cast<size_t>(n)), out.text);
      out.kind = out.text.empty() ? Value::Kind::Null : Value::Kind::Text;
      return;
    }
  }
}

// Column 0 is the rowid and the fields follow from column 1, matching "SELECT rowid, *".
Table::Row Table::readRow(void* handle) const {
  auto* stmt = static_cast<sqlite3_stmt*>(handle);
  Row row;
  row.rowid = sqlite3_column_int64(stmt, 0);
  row.values.resize(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i) row.values[i] = readColumn(stmt, static_cast<int>(i) + 1, fields_[i]);
  return row;
}

// Streams every row of the view in order without moving the cursor; a pending edit is posted
// first. withLink false leaves out the master condition, and linkActive_ is restored right after
// the condition is built. onRow gets the same values vector for every row, overwritten by the next
// row.
void Table::scanView(const std::vector<int>& fields, bool withLink,
                     const std::function<void(Bookmark, const std::vector<Value>&)>& onRow) {
  requireOpen();
  checkBrowseMode();
  std::vector<Value> params;
  const bool link = linkActive_;
  linkActive_ = link && withLink;
  const std::string where = viewCondition(params);
  linkActive_ = link;
  std::string columns = "rowid";
  for (int f : fields) columns += ", " + quoteName(fields_[static_cast<size_t>(f)].name);
  sqlite3_stmt* stmt = conn_->prepare("SELECT " + columns + " FROM " + quoteName(tableName_) + " WHERE " + where +
                                      " ORDER BY " + orderBy(false));
  bindAll(stmt, params);
  std::vector<Value> values(fields.size());
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (size_t i = 0; i < fields.size(); ++i)
      readColumnInto(stmt, static_cast<int>(i) + 1, fields_[static_cast<size_t>(fields[i])], values[i]);
    onRow(sqlite3_column_int64(stmt, 0), values);
  }
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) conn_->fail(rc);
}

// Reads up to `limit` rows in view order, or in reverse when `descending`. LIMIT is bound after
// the caller's parameters.
std::vector<Table::Row> Table::fetch(const std::string& where, const std::vector<Value>& params, bool descending,
                                     int limit) {
  const std::string sql = "SELECT rowid, * FROM " + quoteName(tableName_) + " WHERE " + where + " ORDER BY " +
                          orderBy(descending) + " LIMIT ?";
  sqlite3_stmt* stmt = conn_->prepare(sql);
  bindAll(stmt, params);
  sqlite3_bind_int(stmt, static_cast<int>(params.size()) + 1, limit);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) rows.push_back(readRow(stmt));
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) conn_->fail(rc);
  return rows;
}

// Empty when the rowid no longer exists; other errors throw.
std::optional<Table::Row> Table::readByRowid(Bookmark rowid) {
  sqlite3_stmt* stmt = conn_->prepare("SELECT rowid, * FROM " + quoteName(tableName_) + " WHERE rowid = ?");
  sqlite3_bind_int64(stmt, 1, rowid);
  std::optional<Row> row;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) row = readRow(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_->fail(rc);
  return row;
}

// Checks whether a fetched row still meets link, range and filter. The rowid takes parameter 1, so
// the view's parameters are numbered from 2.
bool Table::rowInView(const Row& row) {
  std::vector<Value> params;
  const std::string where = viewCondition(params);
  if (where == "1") return true;
  sqlite3_stmt* stmt = conn_->prepare("SELECT 1 FROM " + quoteName(tableName_) + " WHERE rowid = ? AND " + where);
  sqlite3_bind_int64(stmt, 1, row.rowid);
  for (size_t i = 0; i < params.size(); ++i) bindValue(stmt, static_cast<int>(i) + 2, params[i]);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_->fail(rc);
  return rc == SQLITE_ROW;
}

// True when any Table on the same connection has written since this page was loaded.
bool Table::bufferStale() const { return pageGeneration_ != generation(); }

void Table::invalidate() {
  page_.clear();
  pagePos_ = -1;
  countCache_.reset();
}

// The page is left empty with pageGrowth_ 1, so the next next() or prior() seeks from this record
// and fetches 4 rows.
void Table::setCurrent(std::optional<Row> row) {
  current_ = std::move(row);
  // No copy of the record into the page: a page of just the current record makes next()
  // and prior() load their neighbours, and so does an empty one.
  page_.clear();
  pagePos_ = current_ ? 0 : -1;
  pageGeneration_ = generation();
  pageGrowth_ = 1;
}

// Loads the page that follows (or precedes) the current record in view order.
void Table::fillPageAfter(bool forward) {
  // Seeks past the current record's key. For index Name and current ("Berg", rowid 12), going
  // forward adds ("Name" COLLATE NOCASE, rowid) > (?, ?). Going back adds < with DESC order, and
  // the rows are reversed so the page stays ascending with the nearest row last. Needs a current
  // record.
  std::vector<Value> params;
  std::string where = viewCondition(params);
  const std::vector<Value> key = keyOf(*current_);
  where += " AND " + keyTuple() + (forward ? " > (" : " < (");
  for (size_t i = 0; i < key.size(); ++i) where += i ? ", ?" : "?";
  where += ")";
  params.insert(params.end(), key.begin(), key.end());
  // Each refill takes four times the previous count, up to kMaxPage: 4, 16, 64, 256. Long scans
  // get large pages while single steps stay small.
  pageGrowth_ = std::min(pageGrowth_ * 4, kMaxPage);
  std::vector<Row> rows = fetch(where, params, !forward, pageGrowth_);
  if (!forward) std::reverse(rows.begin(), rows.end());
  page_ = std::move(rows);
  pageGeneration_ = generation();
}

// Details re-filter for the new record before observers hear of the move, and afterScroll comes
// last.
void Table::afterMove() {
  for (Table* detail : details_)
    if (detail->isOpen() && detail->linkActive_) detail->masterMoved();
  notify(TableChange::Scrolled);
  if (afterScroll) afterScroll(*this);
}

// Fetches 16 rows. bof is set, and eof only when the view is empty. pageGrowth_ 16 makes the next
// refill take 64 rows.
void Table::first() {
  requireOpen();
  checkBrowseMode();
  std::vector<Value> params;
  const std::string where = viewCondition(params);
  std::vector<Row> rows = fetch(where, params, false, 16);
  current_.reset();
  if (!rows.empty()) current_ = rows.front();
  page_ = std::move(rows);
  pagePos_ = current_ ? 0 : -1;
  pageGeneration_ = generation();
  pageGrowth_ = 16;
  bof_ = true;
  eof_ = !current_;
  afterMove();
}

// Fetches the single last row in reverse order; eof is set, and bof only when the view is empty.
// prior() then pages backward from it.
void Table::last() {
  requireOpen();
  checkBrowseMode();
  std::vector<Value> params;
  const std::string where = viewCondition(params);
  std::vector<Row> rows = fetch(where, params, true, 1);
  setCurrent(rows.empty() ? std::nullopt : std::optional<Row>(rows.front()));
  eof_ = true;
  bof_ = !current_;
  afterMove();
}

// Steps within the page while it is fresh and has rows left; otherwise seeks past the current key.
// With a stale page, the record is read again first, because its key may have changed. Past the
// last record, the cursor stays on it with eof set and afterMove is not called.
void Table::next() {
  requireOpen();
  checkBrowseMode();
  if (!current_) {
    eof_ = true;
    return;
  }
  if (!bufferStale() && pagePos_ >= 0 && pagePos_ + 1 < static_cast<int>(page_.size())) {
    current_ = page_[static_cast<size_t>(++pagePos_)];
  } else {
    if (bufferStale()) {
      // Others changed the file: continue from the current record's fresh key.
      if (auto fresh = readByRowid(current_->rowid)) current_ = fresh;
    }
    fillPageAfter(true);
    if (page_.empty()) {
      // Staying on the last record empties the page, so a later next() seeks again and sees rows
      // added since.
      setCurrent(current_);
      eof_ = true;
      return;
    }
    pagePos_ = 0;
    current_ = page_.front();
  }
  bof_ = false;
  eof_ = false;
  afterMove();
}

// Mirror of next(): steps back within the page, or seeks before the current key. Before the first
// record, the cursor stays put with bof set.
void Table::prior() {
  requireOpen();
  checkBrowseMode();
  if (!current_) {
    bof_ = true;
    return;
  }
  if (!bufferStale() && pagePos_ > 0) {
    current_ = page_[static_cast<size_t>(--pagePos_)];
  } else {
    if (bufferStale()) {
      if (auto fresh = readByRowid(current_->rowid)) current_ = fresh;
    }
    fillPageAfter(false);
    if (page_.empty()) {
      setCurrent(current_);
      bof_ = true;
      return;
    }
    pagePos_ = static_cast<int>(page_.size()) - 1;
    current_ = page_.back();
  }
  bof_ = false;
  eof_ = false;
  afterMove();
}

// Counts rows meeting link, range and filter. The cache holds until any write on the connection
// bumps the generation; view changes reset it explicitly.
int Table::recordCount() {
  requireOpen();
  if (countCache_ && countGeneration_ == generation()) return *countCache_;
  std::vector<Value> params;
  const std::string where = viewCondition(params);
  sqlite3_stmt* stmt = conn_->prepare("SELECT count(*) FROM " + quoteName(tableName_) + " WHERE " + where);
  bindAll(stmt, params);
  const int rc = sqlite3_step(stmt);
  const int count = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  sqlite3_reset(stmt);
  if (rc != SQLITE_ROW) conn_->fail(rc);
  countCache_ = count;
  countGeneration_ = generation();
  return count;
}

// A closed table counts as empty. A table inserting a record does not, even when the view holds no
// rows.
bool Table::isEmpty() {
  if (!isOpen()) return true;
  if (state_ == State::Insert) return false;
  return recordCount() == 0;
}

// Posts a pending edit. Keeps the current record, read again, when it still exists and is in view;
// otherwise moves to the first record.
void Table::refresh() {
  requireOpen();
  checkBrowseMode();
  countCache_.reset();
  if (current_) {
    if (auto fresh = readByRowid(current_->rowid); fresh && rowInView(*fresh)) {
      setCurrent(fresh);
      notify(TableChange::DataChanged);
      return;
    }
  }
  first();
  notify(TableChange::DataChanged);
}

// The bookmark is the rowid, and 0 stands for no record: bookmarkValid and gotoBookmark refuse it.
Table::Bookmark Table::bookmark() const { return current_ ? current_->rowid : 0; }

bool Table::bookmarkValid(Bookmark bookmark) {
  if (!isOpen() || bookmark == 0) return false;
  auto row = readByRowid(bookmark);
  return row && rowInView(*row);
}

// When already on this record with a fresh page, only afterMove runs again. A record that is gone
// or outside the view gives false and leaves the position unchanged.
bool Table::gotoBookmark(Bookmark bookmark) {
  requireOpen();
  checkBrowseMode();
  if (bookmark == 0) return false;
  if (current_ && current_->rowid == bookmark && !bufferStale()) {
    afterMove();
    return true;
  }
  auto row = readByRowid(bookmark);
  if (!row || !rowInView(*row)) return false;
  setCurrent(row);
  bof_ = eof_ = false;
  afterMove();
  return true;
}

// Moves to the first matching record in view order and returns true; otherwise keeps the position.
// An empty value matches NULL, and '' too for text. A number or boolean value that does not parse
// gives false without a query. With caseInsensitive false, text is compared with NOCASE, so a
// NOCASE index can narrow, and then exactly.
bool Table::locateFields(const std::vector<std::string>& names, const std::vector<std::string>& values,
                   bool caseInsensitive) {
  requireOpen();
  checkBrowseMode();
  std::vector<Value> params;
  std::string where = viewCondition(params);
  // When a located field has an index of its own, that index is the narrow one: a field
  // that only leads the view's order index (a group number, say) would otherwise make the
  // planner walk the whole group in view order. "+col" keeps such a term out of the plan.
  std::vector<int> located;
  for (const std::string& name : names) {
    const int f = fieldIndex(name);
    if (f < 0) throw TableError("Feld '" + name + "' nicht gefunden (Tabelle " + fileName_ + ").");
    located.push_back(f);
  }
  const int orderLead = orderFields_.empty() ? -1 : orderFields_.front();
  auto leadsAnIndex = [&](int f) {
    return std::any_of(indexes_.begin(), indexes_.end(), [&](const IndexDef& index) {
      return !index.fields.empty() && fieldIndex(index.fields.front()) == f;
    });
  };
  // Example: with the view ordered by (Group, Name), locating Group and ArticleNo, which leads its
  // own index, writes Group as +"Group". SQLite then plans with the ArticleNo index instead of
  // walking the whole group.
  const bool narrowIndex =
      std::any_of(located.begin(), located.end(), [&](int f) { return f != orderLead && leadsAnIndex(f); });
  // Non-ASCII texts without regard to case: narrow by index, compare folded here.
  std::vector<std::pair<int, std::string>> foldedChecks;
  for (size_t i = 0; i < names.size(); ++i) {
    const int f = located[i];
    const std::string& value = i < values.size() ? values[i] : std::string();
    const FieldDef& d = fields_[static_cast<size_t>(f)];
    const bool keepOutOfPlan = narrowIndex && f == orderLead;
    const std::string col = (keepOutOfPlan ? "+" : "") + quoteName(d.name);
    if (isTextType(d.type)) {
      if (value.empty()) {
        where += " AND IFNULL(" + col + ", '') = ''";
      } else if (!caseInsensitive) {
        where += " AND " + col + " = ? COLLATE NOCASE AND " + col + " = ?";
        params.push_back(Value::fromText(value));
        params.push_back(Value::fromText(value));
      } else if (isAscii(value)) {
        where += " AND " + col + " = ? COLLATE NOCASE";
        params.push_back(Value::fromText(value));
      } else {
        // The ASCII prefix bounds an index range; NOCASE compares in lower case, so the
        // bound above is the lower-cased prefix with its last character raised by one.
        size_t asciiLen = 0;
        while (asciiLen < value.size() && static_cast<unsigned char>(value[asciiLen]) < 0x80) ++asciiLen;
        // The value's leading ASCII part bounds an index range. "Müller" gives prefix "m" and
        // upper bound "n", i.e. col >= 'm' AND col < 'n' under NOCASE. The full value is then
        // compared per row with sameText.
        std::string prefix = lowerCase(value.substr(0, asciiLen));
        // A value starting with a non-ASCII character gives an empty prefix and no range: every
        // row of the view is read and checked. A prefix ending in 0x7F is not raised.
        if (!prefix.empty() && prefix.back() < 0x7F) {
          std::string upper = prefix;
          ++upper.back();
          where += " AND " + col + " >= ? COLLATE NOCASE AND " + col + " < ? COLLATE NOCASE";
          params.push_back(Value::fromText(prefix));
          params.push_back(Value::fromText(upper));
        }
        foldedChecks.emplace_back(f, value);
      }
      continue;
    }
    // An empty value for a non-text field matches only NULL.
    Value v;
    if (value.empty()) {
      where += " AND " + col + " IS NULL";
      continue;
    }
    switch (d.type) {
      case FieldType::Boolean: {
        const auto b = parseBool(value);
        if (!b) return false;
        v = Value::fromInt(*b);
        break;
      }
      case FieldType::Float: {
        const auto n = parseRegionalFloat(value);
        if (!n) return false;
        v = Value::fromFloat(*n);
        break;
      }
      default: {
        const auto n = parseInt(value);
        if (!n) return false;
        v = Value::fromInt(*n);
      }
    }
    where += " AND " + col + " = ?";
    params.push_back(v);
  }
  const std::string sql = "SELECT rowid, * FROM " + quoteName(tableName_) + " WHERE " + where + " ORDER BY " + orderBy(false);
  sqlite3_stmt* stmt = conn_->prepare(sql);
  bindAll(stmt, params);
  std::optional<Row> found;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row = readRow(stmt);
    bool ok = true;
    // Rows with a folded check must also match it; a Null value has empty text here.
    for (const auto& [f, value] : foldedChecks) ok = ok && sameText(row.values[static_cast<size_t>(f)].text, value);
    if (ok) {
      found = std::move(row);
      break;
    }
  }
  sqlite3_reset(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_->fail(rc);
  if (!found) return false;
  setCurrent(found);
  bof_ = eof_ = false;
  afterMove();
  return true;
}

// ---- changes ----------------------------------------------------------------------------

void Table::resetEditBuffer() {
  // Each value is reset field by field instead of replaced, so text buffers keep their capacity
  // for the next record.
  editBuffer_.rowid = 0;
  // Emptied in place: the texts keep their memory for the next record.
  editBuffer_.values.resize(fields_.size());
  for (Value& v : editBuffer_.values) {
    v.kind = Value::Kind::Null;
    v.integer = 0;
    v.real = 0;
    v.text.clear();
  }
  dirty_.assign(fields_.size(), false);
  modified_ = false;
}

// Posts a pending edit and remembers the current record, so cancel() can return to it. The link
// field is filled with the master's value and marked dirty. modified_ is cleared after
// onNewRecord, so its defaults alone do not count as a change.
void Table::insert() {
  requireOpen();
  checkBrowseMode();
  insertReturn_ = current_ ? std::optional<Bookmark>(current_->rowid) : std::nullopt;
  resetEditBuffer();
  state_ = State::Insert;
  if (linkActive_ && master_ && detailField_ >= 0) {
    const Value v = linkValue();
    editBuffer_.values[static_cast<size_t>(detailField_)] = v;
    dirty_[static_cast<size_t>(detailField_)] = true;
  }
  if (onNewRecord) onNewRecord(*this);
  modified_ = false;
  notify(TableChange::RecordChanged);
}

void Table::append() { insert(); }

// Without a current record, editing starts an insert. A stale page makes the record be read again,
// and if it was deleted meanwhile the edit fails. The buffer is a copy of the current record, so
// cancel() needs no re-read.
void Table::edit() {
  requireOpen();
  if (state_ == State::Edit || state_ == State::Insert) return;
  if (!current_) return insert();
  if (bufferStale()) {
    auto fresh = readByRowid(current_->rowid);
    if (!fresh) throw TableError("Der Datensatz wurde inzwischen gelöscht (Tabelle " + fileName_ + ").");
    setCurrent(fresh);
  }
  editBuffer_ = *current_;
  dirty_.assign(fields_.size(), false);
  modified_ = false;
  state_ = State::Edit;
  notify(TableChange::RecordChanged);
}

// Any move or view change posts a pending edit first; a failed post stops that move with its
// error.
void Table::checkBrowseMode() {
  if (state_ == State::Edit || state_ == State::Insert) post();
}

// beforePost can stop the post by throwing. An insert uses a statement shaped by which fields it
// names. An edit updates only dirty fields. Either way the buffer becomes the current record.
void Table::post() {
  requireOpen();
  if (state_ != State::Edit && state_ != State::Insert) return;
  if (beforePost) beforePost(*this);
  Bookmark rowid = editBuffer_.rowid;
  if (state_ == State::Insert) {
    const bool numbered = autoIncField_ >= 0 && editBuffer_.values[static_cast<size_t>(autoIncField_)].isNull();
    // Only fields with a value, and keys (stored as '' or 0 when empty), are named: the rest
    // are NULL anyway, and a wide table's insert then does not carry every empty field.
    const bool narrow = fields_.size() <= 64;
    auto named = [&](size_t i) {
      if (numbered && static_cast<int>(i) == autoIncField_) return false;
      // NOT NULL keys are always named, so an empty one is stored as '' or 0.
      return !narrow || keyNotNull_[i] || !editBuffer_.values[i].isNull();
    };
    std::uint64_t shape = narrow ? 0 : (numbered ? ~std::uint64_t{0} : ~std::uint64_t{1});
    if (narrow)
      for (size_t i = 0; i < fields_.size(); ++i)
        if (named(i)) shape |= std::uint64_t{1} << i;
    // The statements stay prepared with the connection; looking one up by its text costs
    // more than the insert's own binding.
    auto [entry, added] = insertStmts_.try_emplace(shape, nullptr);
    if (added) {
      std::string cols, marks;
      for (size_t i = 0; i < fields_.size(); ++i) {
        if (!named(i)) continue;
        cols += (cols.empty() ? "" : ", ") + quoteName(fields_[i].name);
        marks += marks.empty() ? "?" : ", ?";
      }
      entry->second = conn_->prepare(cols.empty() ? "INSERT INTO " + quoteName(tableName_) + " DEFAULT VALUES"
                                                  : "INSERT INTO " + quoteName(tableName_) + " (" + cols +
                                                        ") VALUES (" + marks + ")");
    }
    sqlite3_stmt* stmt = entry->second;
    // One buffer per field: bindInPlace binds with SQLITE_STATIC, so every converted text must
    // live until the step.
    insertText_.resize(fields_.size());
    // The statement may still hold the previous insert's state, so it is reset before binding.
    sqlite3_reset(stmt);
    int param = 1;
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (!named(i)) continue;
      const Value& v = editBuffer_.values[i];
      if (!v.isNull()) bindInPlace(stmt, param, v, insertText_[i]);
      else if (keyNotNull_[i] && isTextType(fields_[i].type)) sqlite3_bind_text(stmt, param, "", 0, SQLITE_STATIC);
      else if (keyNotNull_[i]) sqlite3_bind_int64(stmt, param, 0);
      else sqlite3_bind_null(stmt, param);
      ++param;
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) conn_->fail(rc);
    // The new rowid; with an auto-increment field, it is also that field's value.
    rowid = sqlite3_last_insert_rowid(conn_->db);
  } else {
    std::string sets;
    std::vector<Value> params;
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (!dirty_[i]) continue;
      sets += (sets.empty() ? "" : ", ") + quoteName(fields_[i].name) + " = ?";
      params.push_back(toStored(static_cast<int>(i), editBuffer_.values[i]));
    }
    // With no dirty field nothing is written, yet the buffer still becomes the current record
    // below.
    if (!sets.empty()) {
      params.push_back(Value::fromInt(editBuffer_.rowid));
      sqlite3_stmt* stmt = conn_->prepare("UPDATE " + quoteName(tableName_) + " SET " + sets + " WHERE rowid = ?");
      bindAll(stmt, params);
      const int rc = sqlite3_step(stmt);
      sqlite3_reset(stmt);
      if (rc != SQLITE_DONE) conn_->fail(rc);
    }
  }
  // Written: the buffer becomes the current record (edit() and insert() refill it), and
  // the previous record's memory serves the next buffer.
  Row stored = std::move(editBuffer_);
  if (current_) editBuffer_.values = std::move(current_->values);
  stored.rowid = rowid;
  if (state_ == State::Insert && autoIncField_ >= 0)
    stored.values[static_cast<size_t>(autoIncField_)] = Value::fromInt(rowid);
  // Empty numeric keys are stored as 0; keep the record as it reads back.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (keyNotNull_[i] && !isTextType(fields_[i].type) && stored.values[i].isNull()) stored.values[i] = Value::fromInt(0);
  // Bumping the generation marks the pages and counts of every Table on this connection stale.
  conn_->generation++;
  const bool wasInsert = state_ == State::Insert;
  state_ = State::Browse;
  modified_ = false;
  insertReturn_.reset();
  dirty_.assign(fields_.size(), false);
  setCurrent(std::move(stored));
  bof_ = eof_ = false;
  // An insert changes the set of rows, so views hear DataChanged; an edit is RecordChanged.
  // Details re-filter only after an insert, because the master's new record has a new link value.
  notify(wasInsert ? TableChange::DataChanged : TableChange::RecordChanged);
  for (Table* detail : details_)
    if (detail->isOpen() && detail->linkActive_ && wasInsert) detail->masterMoved();
  if (afterPost) afterPost(*this);
}

// Ends editing without writing. After an insert, returns to the record remembered by insert() if
// it still exists; otherwise drops the current record if it was deleted meanwhile. After an edit,
// the unchanged current record stays.
void Table::cancel() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  const bool wasInsert = state_ == State::Insert;
  state_ = State::Browse;
  modified_ = false;
  dirty_.assign(fields_.size(), false);
  if (wasInsert) {
    const auto back = insertReturn_;
    insertReturn_.reset();
    std::optional<Row> row;
    if (back) row = readByRowid(*back);
    if (row) setCurrent(row);
    else if (current_ && !readByRowid(current_->rowid)) setCurrent(std::nullopt);
  }
  notify(TableChange::RecordChanged);
}

// Cancels a pending edit instead of posting it. Fails on an empty view. beforeDelete returning
// false stops the delete, and false is returned.
bool Table::deleteRecord() {
  requireOpen();
  if (state_ == State::Insert || state_ == State::Edit) cancel();
  if (!current_) throw TableError("Der Vorgang ist bei einer leeren Tabelle nicht möglich (" + fileName_ + ").");
  if (beforeDelete && !beforeDelete(*this)) return false;
  const Row deleted = *current_;
  sqlite3_stmt* stmt = conn_->prepare("DELETE FROM " + quoteName(tableName_) + " WHERE rowid = ?");
  sqlite3_bind_int64(stmt, 1, deleted.rowid);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) conn_->fail(rc);
  conn_->generation++;
  countCache_.reset();
  // The following record becomes current; after the last one, the new last.
  current_ = deleted;
  pageGrowth_ = 4;
  fillPageAfter(true);
  std::optional<Row> following;
  if (!page_.empty()) {
    following = page_.front();
  } else {
    pageGrowth_ = 1;
    fillPageAfter(false);
    if (!page_.empty()) following = page_.back();
  }
  setCurrent(following);
  bof_ = eof_ = !following;
  notify(TableChange::DataChanged);
  for (Table* detail : details_)
    if (detail->isOpen() && detail->linkActive_) detail->masterMoved();
  // afterScroll runs directly; views already heard DataChanged.
  if (afterScroll) afterScroll(*this);
  if (afterDelete) afterDelete(*this);
  return true;
}

// Sets the field to 1, 2, 3, ... in view order. IS NOT also catches NULL, so only rows with a
// different value are written. For values 1, 3, 4, the two later rows become 2 and 3, and 2 is
// returned. Nothing changes when no row differs.
int Table::renumber(std::string_view name) {
  requireOpen();
  checkBrowseMode();
  const int f = fieldIndex(name);
  if (f < 0) throw TableError("Feld '" + std::string(name) + "' nicht gefunden (Tabelle " + fileName_ + ").");
  std::vector<Value> params;
  const std::string where = viewCondition(params);
  const std::string table = quoteName(tableName_);
  const std::string col = quoteName(fields_[static_cast<size_t>(f)].name);
  const std::string sql = "WITH numbered AS (SELECT rowid AS id, ROW_NUMBER() OVER (ORDER BY " + orderBy(false) +
                          ") AS n FROM " + table + " WHERE " + where + ") UPDATE " + table + " SET " + col +
                          " = numbered.n FROM numbered WHERE " + table + ".rowid = numbered.id AND " + table + "." +
                          col + " IS NOT numbered.n";
  sqlite3_stmt* stmt = conn_->prepare(sql);
  bindAll(stmt, params);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) conn_->fail(rc);
  const int changed = sqlite3_changes(conn_->db);
  if (changed > 0) {
    conn_->generation++;
    countCache_.reset();
    if (current_) {
      if (auto fresh = readByRowid(current_->rowid)) setCurrent(fresh);
    }
    notify(TableChange::DataChanged);
  }
  return changed;
}

// The maximum over the whole table, ignoring link, range and filter. The compared value passes
// through toStored, so an empty key matches the stored '' or 0. No value when no row matches or
// every value is NULL.
std::optional<long long> Table::maxValue(std::string_view name, std::string_view whereName, const Value& equals) {
  requireOpen();
  const int f = fieldIndex(name);
  const int w = fieldIndex(whereName);
  if (f < 0 || w < 0) throw TableError("Feld nicht gefunden (Tabelle " + fileName_ + ").");
  sqlite3_stmt* stmt = conn_->prepare("SELECT max(" + quoteName(fields_[static_cast<size_t>(f)].name) + ") FROM " +
                                      quoteName(tableName_) + " WHERE " +
                                      quoteName(fields_[static_cast<size_t>(w)].name) + " = ?");
  bindValue(stmt, 1, toStored(w, equals));
  const int rc = sqlite3_step(stmt);
  std::optional<long long> result;
  if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) result = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  if (rc != SQLITE_ROW) conn_->fail(rc);
  return result;
}

// Deletes every row of the table, not only the view, and only with an exclusive open. A pending
// edit is cancelled.
void Table::emptyTable() {
  requireOpen();
  if (!exclusive_) throw TableError("Die Tabelle \"" + path_ + "\" muss zum Leeren exklusiv geöffnet sein.");
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  conn_->exec(("DELETE FROM " + quoteName(tableName_)).c_str());
  conn_->generation++;
  invalidate();
  first();
  notify(TableChange::DataChanged);
}

// SQLite cannot run VACUUM inside a transaction, so packing is refused during a BulkScope.
void Table::pack() {
  requireOpen();
  checkBrowseMode();
  if (conn_->bulkDepth > 0) throw TableError("Die Tabelle kann während einer Sammelbearbeitung nicht komprimiert werden.");
  conn_->exec("VACUUM");
  conn_->generation++;
  refresh();
}

// Rebuilds every index of the table, then marks caches stale and re-reads the current record.
void Table::rebuildIndexes() {
  requireOpen();
  checkBrowseMode();
  conn_->exec(("REINDEX " + quoteName(tableName_)).c_str());
  conn_->generation++;
  refresh();
}

// ---- observers --------------------------------------------------------------------------

int Table::addObserver(std::function<void(Table&, TableChange)> observer) {
  // Ids only grow, so a removed id is never reused.
  const int id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void Table::removeObserver(int id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](const auto& o) { return o.first == id; }),
                   observers_.end());
}

// While controls are disabled, only the fact of a change is kept, and enableControls sends one
// DataChanged. Observers are called on a copy, so one may add or remove observers during the call.
void Table::notify(TableChange change) {
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    pendingNotify_ = true;
    return;
  }
  const auto copy = observers_;
  for (const auto& [id, observer] : copy) observer(*this, change);
}

void Table::disableControls() { ++disableCount_; }

// Extra calls are ignored. Only the call that brings the count back to zero sends the held
// notification.
void Table::enableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingNotify_) {
    pendingNotify_ = false;
    notify(TableChange::DataChanged);
  }
}

// ---- bulk -------------------------------------------------------------------------------

BulkScope::BulkScope(std::vector<Table*> tables) {
  // One transaction per distinct connection, so tables on the same file share it. Nested scopes
  // only raise the depth, and closed tables are skipped. The held shared_ptr keeps a connection
  // alive until the scope ends, even if its tables close.
  for (Table* t : tables) {
    if (!t || !t->conn_) continue;
    auto conn = t->conn_;
    if (std::find(connections_.begin(), connections_.end(), conn) != connections_.end()) continue;
    if (conn->bulkDepth++ == 0) {
      // Bulk work copies the log into the table once at its end instead of every few
      // megabytes; the log keeps every commit safe meanwhile.
      conn->exec("PRAGMA wal_autocheckpoint=0");
      conn->exec("BEGIN");
    }
    connections_.push_back(conn);
  }
}

// The outermost scope commits. Errors are not checked, because a destructor must not throw.
// Afterwards automatic checkpoints return at 1000 pages, and one passive checkpoint moves the log
// into the file.
BulkScope::~BulkScope() {
  for (auto& conn : connections_) {
    if (--conn->bulkDepth != 0) continue;
    sqlite3_exec(conn->db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(conn->db, "PRAGMA wal_autocheckpoint=1000; PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
  }
}

// Commits the work so far and opens a new transaction on each connection still in bulk mode, so a
// long run keeps its earlier work if it later fails.
void BulkScope::checkpoint() {
  for (auto& conn : connections_) {
    if (conn->bulkDepth == 0) continue;
    conn->exec("COMMIT");
    conn->exec("BEGIN");
  }
}

}  // namespace quarvel
