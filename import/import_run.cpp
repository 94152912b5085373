#include "import/import_run.h"

#include <climits>
#include <memory>
#include <optional>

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
  lines_.push_back(line);
  if (onAdded) onAdded(line);
}

ImportMessageLog& importMessageLog() {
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
    return !text.empty() && text.size() <= word.size() && sameText(text, word.substr(0, text.size()));
  };
  if (isPrefixOf("Wahr")) return true;
  if (isPrefixOf("Falsch")) return false;
  return std::nullopt;
}

[[noreturn]] void conversionError(const char* kind, const std::string& value, const std::string& field) {
  throw ImportConversionError("'" + value + de("' ist kein gültiger ") + de(kind) + de(" für Feld '") + field + "'");
}

struct Row {
  std::string source;
  const ImportTargetField* target;  // nullptr: the row writes nothing
};

// The last row with the label, or nullptr.
const Row* lastRowFor(const std::vector<Row>& rows, int target) {
  const Row* found = nullptr;
  for (const auto& row : rows)
    if (row.target && row.target->number == target) found = &row;
  return found;
}

bool isBlankText(const std::string& text) { return trim(text).empty(); }

void closeQuietly(Table& table) {
  try {
    if (table.state() == Table::State::Edit || table.state() == Table::State::Insert) table.cancel();
    table.close();
  } catch (...) {
  }
}

}  // namespace

void storeImportText(Field field, const std::string& value) {
  const FieldDef& def = field.def();
  switch (def.type) {
    case FieldType::Text:
    case FieldType::Memo:
      field.setString(value);
      return;
    case FieldType::AutoInc:
    case FieldType::Integer: {
      if (value.empty()) return field.clear();
      const auto n = parseInt(value);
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
  const ImportLine line{columnNames, values};

  std::vector<Row> rows;
  const auto& sources = setup.assignments.lbImportZuord;
  const auto& targets = setup.assignments.lbKatalogZuord;
  for (size_t i = 0; i < sources.size(); ++i)
    rows.push_back({sources[i], i < targets.size() ? findImportTarget(targets[i]) : nullptr});

  Table articles;
  Table sequences;  // the second handle, in group and sequence order
  std::unique_ptr<TProdGrp> groups;
  ImportTextReader reader;
  std::string errorAfterEnd;

  showProgress();
  try {
    articles.setLocation(dataFolder, catalogueTableDef().fileName);
    articles.setIndexName("ProductsToGroups");
    articles.onNewRecord = [](Table& t) {
      t["IsActive"].setBoolean(true);
      t["IsOnIndexPage"].setBoolean(false);
      t["IsMarked"].setBoolean(true);
      t["IsVariant"].setBoolean(false);
      t["IsTextInput"].setBoolean(false);
      t["IsLink"].setBoolean(false);
      t["HasDetail"].setBoolean(false);
      t["VATRate"].setInteger(0);
    };
    articles.open();
    groups = std::make_unique<TProdGrp>(dataFolder);
    log.add("Import beginnt");
    status(de("Import läuft..."));
    sequences.setLocation(dataFolder, catalogueTableDef().fileName);
    sequences.setIndexName("ProductsToGroups");
    sequences.open();

    const Row* groupRow = lastRowFor(rows, TargetProductGroup);
    const Row* numberRow = lastRowFor(rows, TargetItemNumber);
    const Row* descriptionRow = lastRowFor(rows, TargetItemDescription);
    const bool hasSequenceRow = lastRowFor(rows, TargetSequence) != nullptr;
    const int productGroupField = articles.fieldIndex("ProductGroup");

    reader.open(setup.sourceFile(), settings.encoding());
    BulkScope bulk({&articles, &groups->table()});
    std::string text;
    auto split = [&] {
      if (SplitImportLine(text, settings.delimiter(), columnNames.size(), values) > MaxImportColumns)
        ++result.cutLines;
    };
    bool haveLine = reader.readLine(text);
    if (haveLine && settings.columnHeader()) haveLine = reader.readLine(text);
    if (haveLine) split();
    bool failed = false;
    std::string value;
    long long sinceCommit = 0;
    while (haveLine && !progress.stopRequested && !failed) {
      pumpEvents();

      // Key values: a blank stands for an empty one; trimming only decides emptiness.
      auto key = [&](const Row* row, const char* absent) -> std::string {
        if (!row) return absent;
        if (!EvaluateImportExpression(row->source, line, value)) failed = true;
        return isBlankText(value) ? std::string(absent) : value;
      };
      const std::string itemNumber = key(numberRow, " ");
      const std::string description = key(descriptionRow, " ");
      const std::string groupPath = key(groupRow, "Import");
      if (failed) break;
      const long long group = groups->ResolveGroupPath(groupPath);

      bool found = false;
      bool skip = false;
      switch (options.matching) {
        case ArticleMatching::ImportAll: break;
        case ArticleMatching::GroupAndItemNumber:
          found = articles.locateFields({"ProductGroup", "ItemNumber"}, {std::to_string(group), itemNumber}, false);
          skip = isBlankText(text);
          break;
        case ArticleMatching::GroupAndDescription:
          found =
              articles.locateFields({"ProductGroup", "ItemDescription"}, {std::to_string(group), description}, false);
          skip = isBlankText(text);
          break;
        case ArticleMatching::ItemNumberOnly:
          found = articles.locate("ItemNumber", itemNumber, false);
          break;
      }
      if (found && options.existing == ExistingArticles::Ignore) skip = true;

      if (!skip) {
        if (found)
          articles.edit();
        else
          articles.append();
        for (const auto& row : rows) {
          if (!row.target) continue;
          if (!EvaluateImportExpression(row.source, line, value)) {
            failed = true;
            break;
          }
          Field field = articles.field(row.target->field);
          switch (row.target->number) {
            case TargetProductGroup: field.setInteger(group); break;
            case TargetPrice:
            case TargetGraduatePrice1:
            case TargetGraduatePrice2: {
              if (value.empty()) {
                field.clear();
                break;
              }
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
          articles.cancel();
          break;
        }
        if (!(options.matching == ArticleMatching::ItemNumberOnly && found))
          articles.field(productGroupField).setInteger(group);
        articles["IsMarked"].setBoolean(true);
        if (!hasSequenceRow && !found) {
          const long long articleGroup = articles.field(productGroupField).asInteger();
          sequences.setRange({Value::fromInt(articleGroup), Value::fromInt(1)},
                             {Value::fromInt(articleGroup), Value::fromInt(10000)});
          long long next = 1;
          if (!sequences.isEmpty()) {
            sequences.last();
            next = sequences["Sequence"].asInteger() + 1;
          }
          articles["Sequence"].setInteger(next);
        }
        articles.post();
        ++result.written;
        if (result.written % 10 == 0) showProgress();
        if (++sinceCommit >= options.commitEvery) {
          bulk.checkpoint();
          sinceCommit = 0;
        }
      }

      haveLine = reader.readLine(text);
      if (haveLine) split();
    }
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
  closeQuietly(sequences);
  groups.reset();
  reader.close();
  status({});
  if (result.cutLines > 0)
    log.add(std::to_string(result.cutLines) +
            de(" Zeilen hatten mehr als 100 Werte; die weiteren Werte wurden nicht importiert."));
  const std::string count = std::to_string(result.written) + de(" Datensätze importiert.");
  log.add(count);
  progressText(count);
  if (progress.finished) progress.finished();
  if (!errorAfterEnd.empty()) {
    result.message = errorAfterEnd;
    showError(errorAfterEnd);
  }
  return result;
}

}  // namespace quarvel
