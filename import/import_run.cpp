/*
 * Imports a text file into the articles table. Each source line is split into values, the rows'
 * expressions are evaluated against it, and the results go into a new or a located existing
 * article. Key rows for group, item number and description are evaluated first, the group path
 * becomes a group number, and the matching option decides whether an article is located through
 * GroupArticleMatch, the table's own locate, or not at all. GroupSequences supplies new articles'
 * Sequence without a query per line. Progress and messages go through ImportProgress callbacks and
 * the shared ImportMessageLog.
 */
#include "import/import_run.h"

#include <sqlite3.h>

#include <climits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "catalogue/catalogue_schema.h"
#include "core/event_pump.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/import_error.h"
#include "import/import_targets.h"
#include "import/product_group_path.h"

namespace quarvel {

void ImportMessageLog::add(const std::string& line) {
  // Each line is kept and then passed to onAdded, if set, so a listener sees it once, as it
  // arrives.
  lines_.push_back(line);
  if (onAdded) onAdded(line);
}

ImportMessageLog& importMessageLog() {
  // One function-static log, shared by every run.
  static ImportMessageLog log;
  return log;
}

namespace {

const std::string& importFailedText() {
  static const std::string text = de("Fehler beim Import der Daten.");
  return text;
}

// A leading part of "Wahr" or "Falsch", without regard to case.
std::optional<bool> parseYesNo(std::string_view text) {
  auto isPrefixOf = [&](std::string_view word) {
    // The text must be non-empty and no longer than the word: "fa" gives false, "WAHR" true,
    // "Wahrheit" nothing.
    return !text.empty() && text.size() <= word.size() && sameText(text, word.substr(0, text.size()));
  };
  if (isPrefixOf("Wahr")) return true;
  if (isPrefixOf("Falsch")) return false;
  return std::nullopt;
}

[[noreturn]] void conversionError(const char* kind, const std::string& value, const std::string& field) {
  // Thrown as ImportConversionError, so ImportRun ends with ConversionFailed and shows the message
  // after cleanup.
  throw ImportConversionError("'" + value + de("' ist kein gültiger ") + de(kind) + de(" für Feld '") + field + "'");
}

struct Row {
  std::string source;
  const ImportTargetField* target;  // nullptr: the row writes nothing
};

// The last row with the label, or nullptr.
const Row* lastRowFor(const std::vector<Row>& rows, int target) {
  const Row* found = nullptr;
  // The last matching row wins, as in the row loop, where later rows overwrite earlier ones for
  // the same field.
  for (const auto& row : rows)
    if (row.target && row.target->number == target) found = &row;
  return found;
}

// Only blanks and control characters, as trimming sees them.
bool isBlankText(std::string_view text) {
  // Empty text counts as blank.
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// The matching of "WG, Artikelnummer " and "WG, Bezeichnung ": the first article of the
// group whose text field equals the value exactly, in the order of the articles' group
// index (Sequence, then record number). One statement prepared for the whole run instead
// of the general locate, which builds its query anew for every line.
class GroupArticleMatch {
 public:
  GroupArticleMatch(Table& articles, bool byItemNumber) : articles_(articles) {
    // The table name is quoted as an identifier.
    const std::string table = "\"" + articles.tableName() + "\"";
    // The item number has an index of its own (without regard to case; the exact test
    // follows); the group must then stay out of the plan, or the whole group is walked.
    const std::string sql =
        byItemNumber ? "SELECT rowid, \"Sequence\" FROM " + table +
                           " WHERE +\"ProductGroup\" = ?1 AND \"ItemNumber\" = ?2 COLLATE NOCASE AND \"ItemNumber\" = ?2"
                     : "SELECT rowid, \"Sequence\" FROM " + table +
                           " WHERE \"ProductGroup\" = ?1 AND \"ItemDescription\" = ?2";
    if (sqlite3_prepare_v2(articles.connection(), sql.c_str(), -1, &query_, nullptr) != SQLITE_OK)
      throw TableError(sqlite3_errmsg(articles.connection()));
  }
  ~GroupArticleMatch() { sqlite3_finalize(query_); }
  GroupArticleMatch(const GroupArticleMatch&) = delete;
  GroupArticleMatch& operator=(const GroupArticleMatch&) = delete;

  // Makes the article current; false (position unchanged) when there is none.
  bool locate(long long group, const std::string& value) {
    sqlite3_reset(query_);
    sqlite3_bind_int64(query_, 1, group);
    // The text outlives the query's steps below: bound without a copy.
    if (isAsciiText(value)) {
      sqlite3_bind_text(query_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    } else {
      utf8_ = cp1252ToUtf8(value);
      sqlite3_bind_text(query_, 2, utf8_.data(), static_cast<int>(utf8_.size()), SQLITE_STATIC);
    }
    // A rowid of 0 stands for no match; of all matches the lowest Sequence wins, and on equal
    // Sequence the lower rowid, so (rowid 9, Sequence 2) beats (rowid 4, Sequence 3).
    long long bestRow = 0, bestSequence = 0;
    int rc;
    while ((rc = sqlite3_step(query_)) == SQLITE_ROW) {
      const long long row = sqlite3_column_int64(query_, 0);
      const long long sequence = sqlite3_column_int64(query_, 1);
      if (bestRow == 0 || sequence < bestSequence || (sequence == bestSequence && row < bestRow)) {
        bestRow = row;
        bestSequence = sequence;
      }
    }
    // Reset before the error test, so the statement is left reset whatever the outcome.
    sqlite3_reset(query_);
    if (rc != SQLITE_DONE) throw TableError(sqlite3_errmsg(articles_.connection()));
    // gotoBookmark moves the table's current record; a failure there counts as not found.
    return bestRow != 0 && articles_.gotoBookmark(bestRow);
  }

 private:
  static bool isAsciiText(const std::string& text) {
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  Table& articles_;
  sqlite3_stmt* query_ = nullptr;
  std::string utf8_;
};

// The highest Sequence between 1 and 10000 of each group's articles, asked of the table
// once per group and then kept up to date with the run's own posts.
class GroupSequences {
 public:
  explicit GroupSequences(Table& articles) : articles_(articles) {}
  ~GroupSequences() {
    if (query_) sqlite3_finalize(query_);
  }
  GroupSequences(const GroupSequences&) = delete;
  GroupSequences& operator=(const GroupSequences&) = delete;

  // 0 when the group has no such article.
  long long highest(long long group) {
    // A cached value, 0 included, is returned without asking the table.
    const auto known = highest_.find(group);
    if (known != highest_.end()) return known->second;
    // Prepared on first use only.
    if (!query_) {
      const std::string sql = "SELECT MAX(\"Sequence\") FROM \"" + articles_.tableName() +
                              "\" WHERE \"ProductGroup\" = ?1 AND \"Sequence\" BETWEEN 1 AND 10000";
      if (sqlite3_prepare_v2(articles_.connection(), sql.c_str(), -1, &query_, nullptr) != SQLITE_OK)
        throw TableError(sqlite3_errmsg(articles_.connection()));
    }
    sqlite3_reset(query_);
    sqlite3_bind_int64(query_, 1, group);
    long long value = 0;
    const int rc = sqlite3_step(query_);
    // MAX over no rows yields NULL, which sqlite3_column_int64 reads as 0.
    if (rc == SQLITE_ROW) value = sqlite3_column_int64(query_, 0);
    else if (rc != SQLITE_DONE) throw TableError(sqlite3_errmsg(articles_.connection()));
    sqlite3_reset(query_);
    // Cached once per group; forget drops the entry to force a fresh query.
    highest_[group] = value;
    return value;
  }
  void posted(long long group, long long sequence) {
    const auto known = highest_.find(group);
    // Only cached groups are updated, and only by a Sequence within 1 to 10000 that raises the
    // maximum; an uncached group is read from the table on its next query anyway.
    if (known != highest_.end() && sequence >= 1 && sequence <= 10000 && sequence > known->second)
      known->second = sequence;
  }
  void forget(long long group) { highest_.erase(group); }

 private:
  Table& articles_;
  sqlite3_stmt* query_ = nullptr;
  std::unordered_map<long long, long long> highest_;
};

void closeQuietly(Table& table) {
  try {
    // An open edit or insert is cancelled before closing; exceptions are swallowed so the end of
    // the run always proceeds.
    if (table.state() == Table::State::Edit || table.state() == Table::State::Insert) table.cancel();
    table.close();
  } catch (...) {
  }
}

}  // namespace

void storeImportText(Field field, const std::string& value) {
  const FieldDef& def = field.def();
  switch (def.type) {
    // Text values are stored as they are, an empty one included.
    case FieldType::Text:
    case FieldType::Memo:
      field.setString(value);
      return;
    case FieldType::AutoInc:
    case FieldType::Integer: {
      // An empty value clears number and yes/no fields instead of counting as a conversion error.
      if (value.empty()) return field.clear();
      const auto n = parseInt(value);
      // Values outside the 32-bit range are conversion errors, 3000000000 for instance.
      if (!n || *n < INT32_MIN || *n > INT32_MAX) conversionError("Integerwert", value, def.name);
      return field.setInteger(*n);
    }
    case FieldType::Float: {
      if (value.empty()) return field.clear();
      const auto x = parseRegionalFloat(value);
      if (!x) conversionError("Fließkommawert", value, def.name);
      return field.setFloat(*x);
    }
    case FieldType::Boolean: {
      if (value.empty()) return field.clear();
      // Any leading part of "Wahr" or "Falsch" is accepted, see parseYesNo.
      const auto b = parseYesNo(value);
      if (!b) conversionError("boolescher Wert", value, def.name);
      return field.setBoolean(*b);
    }
  }
}

ImportRunResult ImportRun(const std::string& dataFolder, const ImportSetup& setup, const ImportRunOptions& options,
                          ImportProgress& progress) {
  ImportRunResult result;
  ImportMessageLog& log = importMessageLog();
  // Each progress callback may be unset; then it is not called.
  auto status = [&](const std::string& text) {
    if (progress.setStatus) progress.setStatus(text);
  };
  auto progressText = [&](const std::string& text) {
    if (progress.setProgressText) progress.setProgressText(text);
  };
  auto showProgress = [&] {
    status(de("Import läuft, ") + std::to_string(result.written) + de(" Datensätze..."));
    progressText(std::to_string(result.written) + de(" Datensätze von unbekannter Anzahl importiert."));
  };

  const TextImportSettings& settings = setup.settings();
  const auto& columnNames = settings.columnNames();
  std::vector<std::string> values;
  // line refers to values, so each split refills the context that every expression sees.
  const ImportLine line{columnNames, values};

  std::vector<Row> rows;
  const auto& sources = setup.assignments.lbImportZuord;
  const auto& targets = setup.assignments.lbKatalogZuord;
  // A row whose label names no target, or that has no label, gets no target and is skipped when
  // writing.
  for (size_t i = 0; i < sources.size(); ++i)
    rows.push_back({sources[i], i < targets.size() ? findImportTarget(targets[i]) : nullptr});

  Table articles;
  std::unique_ptr<TProdGrp> groups;
  ImportTextReader reader;
  std::string errorAfterEnd;

  showProgress();
  try {
    articles.setLocation(dataFolder, catalogueTableDef().fileName);
    articles.setIndexName("ProductsToGroups");
    articles.open();
    // Field positions once, not by name for every line.
    struct Default {
      int field;
      long long value;
    };
    std::vector<Default> defaults;
    // These defaults are set by onNewRecord; assigned rows may overwrite them afterwards.
    for (const auto& [name, value] :
         {std::pair{"IsActive", 1}, {"IsOnIndexPage", 0}, {"IsMarked", 1}, {"IsVariant", 0}, {"IsTextInput", 0},
          {"IsLink", 0}, {"HasDetail", 0}, {"VATRate", 0}})
      defaults.push_back({articles.fieldIndex(name), value});
    // The field numbers are captured by value, so the handler needs nothing from this scope.
    articles.onNewRecord = [defaults](Table& t) {
      for (const auto& d : defaults) {
        Field f = t.field(d.field);
        if (f.def().type == FieldType::Boolean)
          f.setBoolean(d.value != 0);
        else
          f.setInteger(d.value);
      }
    };
    std::vector<int> rowFields;
    // -1 marks rows without a target; they are skipped before rowFields is read.
    for (const auto& row : rows) rowFields.push_back(row.target ? articles.fieldIndex(row.target->field) : -1);
    const int markedField = articles.fieldIndex("IsMarked");
    const int sequenceField = articles.fieldIndex("Sequence");
    groups = std::make_unique<TProdGrp>(dataFolder);
    log.add("Import beginnt");
    status(de("Import läuft..."));
    GroupSequences lastSequences(articles);

    // Only the last row per key label is used for matching, consistent with lastRowFor.
    const Row* groupRow = lastRowFor(rows, TargetProductGroup);
    const Row* numberRow = lastRowFor(rows, TargetItemNumber);
    const Row* descriptionRow = lastRowFor(rows, TargetItemDescription);
    const bool hasSequenceRow = lastRowFor(rows, TargetSequence) != nullptr;
    const int productGroupField = articles.fieldIndex("ProductGroup");
    std::optional<GroupArticleMatch> groupMatch;
    // Only the two group modes need the prepared statement.
    if (options.matching == ArticleMatching::GroupAndItemNumber ||
        options.matching == ArticleMatching::GroupAndDescription)
      groupMatch.emplace(articles, options.matching == ArticleMatching::GroupAndItemNumber);

    reader.open(setup.sourceFile(), settings.encoding());
    // BulkScope covers the article and the group table for the whole loop; checkpoint below is
    // called every commitEvery written records.
    BulkScope bulk({&articles, &groups->table()});
    std::string text;
    auto split = [&] {
      // A line with more than MaxImportColumns values is counted once in cutLines; its further
      // values are dropped.
      if (SplitImportLine(text, settings.delimiter(), columnNames.size(), values) > MaxImportColumns)
        ++result.cutLines;
    };
    bool haveLine = reader.readLine(text);
    // With a column header the first line is read and thrown away.
    if (haveLine && settings.columnHeader()) haveLine = reader.readLine(text);
    if (haveLine) split();
    bool failed = false;
    std::string value;
    // Per-line buffers, kept across lines so that their memory is reused.
    std::string numberValue, descriptionValue, groupValue, itemNumber, description, groupPath;
    long long sinceCommit = 0;
    while (haveLine && !progress.stopRequested && !failed) {
      // Handles pending events, so a stop request can set stopRequested during the run.
      pumpEvents();

      // Key values: a blank stands for an empty one; trimming only decides emptiness. The
      // evaluated value is kept for the row's own store below.
      auto key = [&](const Row* row, const char* absent, std::string& evaluated, std::string& out) {
        // Without a row the absent value is used: " " for item number and description, "Import"
        // for the group path.
        if (!row) {
          out = absent;
          return;
        }
        if (!EvaluateImportExpression(row->source, line, evaluated)) failed = true;
        // A blank result also takes the absent value; evaluated keeps the untrimmed result for
        // storing.
        out = isBlankText(evaluated) ? std::string_view(absent) : std::string_view(evaluated);
      };
      key(numberRow, " ", numberValue, itemNumber);
      key(descriptionRow, " ", descriptionValue, description);
      key(groupRow, "Import", groupValue, groupPath);
      // A faulty key expression ends the run before any record is touched for this line.
      if (failed) break;
      // The group number used for matching and stored in the written records.
      const long long group = groups->ResolveGroupPath(groupPath);

      bool found = false;
      bool skip = false;
      switch (options.matching) {
        case ArticleMatching::ImportAll: break;
        case ArticleMatching::GroupAndItemNumber:
          found = groupMatch->locate(group, itemNumber);
          // In the group modes a blank source line is still located but then not written.
          skip = isBlankText(text);
          break;
        case ArticleMatching::GroupAndDescription:
          found = groupMatch->locate(group, description);
          skip = isBlankText(text);
          break;
        case ArticleMatching::ItemNumberOnly:
          // The item number alone is looked up through the table's general locate; blank lines are
          // not skipped here.
          found = articles.locate("ItemNumber", itemNumber, false);
          break;
      }
      // With Ignore, a found article is left as it is.
      if (found && options.existing == ExistingArticles::Ignore) skip = true;

      if (!skip) {
        long long originalGroup = 0;
        if (found) {
          // The group before the edit is kept so its cached Sequence can be dropped after the
          // update.
          originalGroup = articles.field(productGroupField).asInteger();
          articles.edit();
        } else {
          articles.append();
        }
        for (size_t r = 0; r < rows.size(); ++r) {
          const Row& row = rows[r];
          if (!row.target) continue;
          // The group's value is its number; key rows were evaluated above already.
          if (&row == groupRow) {
            articles.field(rowFields[r]).setInteger(group);
            continue;
          }
          if (&row == numberRow) {
            // Key rows reuse the value computed for matching, untrimmed, instead of evaluating
            // again.
            value = numberValue;
          } else if (&row == descriptionRow) {
            value = descriptionValue;
          } else if (!EvaluateImportExpression(row.source, line, value)) {
            failed = true;
            break;
          }
          Field field = articles.field(rowFields[r]);
          switch (row.target->number) {
            // Reached only by an earlier row with the group label, which stores the number too.
            case TargetProductGroup: field.setInteger(group); break;
            case TargetPrice:
            case TargetGraduatePrice1:
            case TargetGraduatePrice2: {
              if (value.empty()) {
                field.clear();
                break;
              }
              // A point becomes a comma before parsing, so "12.5" is read as "12,5".
              for (auto& c : value)
                if (c == '.') c = ',';
              // A value that is no number leaves the field as it was.
              if (const auto x = parseRegionalFloat(value))
                field.setFloat(roundDecimal(*x, regionalSettings().currencyDecimals));
              break;
            }
            default: storeImportText(field, value); break;
          }
        }
        if (failed) {
          // A failing expression cancels this record's edit or append and ends the loop.
          articles.cancel();
          break;
        }
        // An article found by item number alone keeps its group unless a group row changed it;
        // every other written record takes the resolved group.
        if (!(options.matching == ArticleMatching::ItemNumberOnly && found))
          articles.field(productGroupField).setInteger(group);
        articles.field(markedField).setBoolean(true);
        // Read back from the record, so this is the group actually stored.
        const long long articleGroup = articles.field(productGroupField).asInteger();
        if (found) {
          // An update may move an article between groups: both must be asked again.
          lastSequences.forget(originalGroup);
          lastSequences.forget(articleGroup);
        }
        // A new article without a Sequence row goes after its group's highest: highest 7 gives 8,
        // a group without one gives 1.
        if (!hasSequenceRow && !found)
          articles.field(sequenceField).setInteger(lastSequences.highest(articleGroup) + 1);
        articles.post();
        // The posted Sequence keeps the cache current without a new query.
        lastSequences.posted(articleGroup, articles.field(sequenceField).asInteger());
        ++result.written;
        // Progress is shown every tenth record only.
        if (result.written % 10 == 0) showProgress();
        // A commitEvery of 1 or less checkpoints after every record.
        if (++sinceCommit >= options.commitEvery) {
          bulk.checkpoint();
          sinceCommit = 0;
        }
      }

      haveLine = reader.readLine(text);
      if (haveLine) split();
    }
    // An expression failure is reported at once, to the log only or as an error depending on
    // failuresToLogOnly, and takes precedence over a stop request.
    if (failed) {
      result.outcome = ImportRunResult::Outcome::ExpressionFailed;
      result.message = importFailedText();
      if (options.failuresToLogOnly)
        log.add(result.message);
      else
        showError(result.message);
    } else if (progress.stopRequested) {
      result.outcome = ImportRunResult::Outcome::Stopped;
    }
  } catch (const ImportConversionError& e) {
    result.outcome = ImportRunResult::Outcome::ConversionFailed;
    errorAfterEnd = e.what();
  } catch (const ImportError& e) {
    result.outcome = ImportRunResult::Outcome::Failed;
    errorAfterEnd = e.what();
  } catch (const TableError& e) {
    result.outcome = ImportRunResult::Outcome::Failed;
    errorAfterEnd = e.what();
  }

  // End of run, reached in every case.
  closeQuietly(articles);
  // The group table is released after the article table is closed.
  groups.reset();
  reader.close();
  status({});
  if (result.cutLines > 0)
    log.add(std::to_string(result.cutLines) +
            de(" Zeilen hatten mehr als 100 Werte; die weiteren Werte wurden nicht importiert."));
  // The count is logged and shown in every outcome, after a failure too.
  const std::string count = std::to_string(result.written) + de(" Datensätze importiert.");
  log.add(count);
  progressText(count);
  if (progress.finished) progress.finished();
  // Errors caught above are shown last, after the finished callback, and returned in the result.
  if (!errorAfterEnd.empty()) {
    result.message = errorAfterEnd;
    showError(errorAfterEnd);
  }
  return result;
}

}  // namespace quarvel
