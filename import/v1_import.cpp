/*
 * Imports the articles of a version 1 catalogue table into the Catalogue table, creating product
 * groups on the way. It copies each article's picture from the old shop folder and, for the
 * Professional edition, the old attribute files. run checks the path, reads records through
 * ParadoxTable and maps each to a new article inside a BulkScope that checkpoints every 500
 * records. A record that fails is logged and skipped, and the group link setting is restored at
 * the end. v1ImportTexts gives the window texts per edition.
 */
#include "import/v1_import.h"

#include <filesystem>

#include "core/build_log.h"
#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"
#include "import/import_error.h"
#include "import/paradox_table.h"

namespace quarvel {

namespace fs = std::filesystem;

const V1ImportTexts& v1ImportTexts(V1Edition edition) {
  static const V1ImportTexts professional{
      de("Import aus Trelmo Quarvel Professional 1.x"),
      de("Datei mit der Katalog-Datenbank Ihres Quarvel Professional Version 1.x\n"
         "z.B. C:\\Programme\\QVLPro\\Data\\katalog.db"),
      de("C:\\Programme\\QVLPro\\Data\\katalog.db"),
      de("Katalog-Datei suchen"),
      de("Paradox-Dateien (*.db)|*.db|Katalyx 1 Katalog|katalog.db"),
  };
  static const V1ImportTexts standard{
      de("Import aus Trelmo Quarvel 1.x"),
      de("Datei mit der Katalog-Datenbank Ihres Quarvel Version 1.x\n"
         "z.B. C:\\Programme\\Trelmo\\Quarvel Builder"),
      de("C:\\Programme\\Trelmo\\Quarvel Builder"),
      de("Katalyx 1 Daten suchen"),
      de("Paradox-Dateien (*.db)|*.db|Katalog Datenbank (katalog.db)|katalog.db"),
  };
  // Both sets are function-local statics, built on first use and returned by reference.
  return edition == V1Edition::Professional ? professional : standard;
}

std::string findIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code ec;
  const fs::path exact = fs::path(folder) / name;
  // The exact name is tried first; otherwise each entry is compared with sameText after both are
  // converted to Windows-1252, and an unreadable folder ends the scan with an empty result.
  if (fs::exists(exact, ec)) return exact.string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (sameText(utf8ToCp1252(it->path().filename().string()), utf8ToCp1252(name))) return it->path().string();
  return {};
}

namespace {

// The old file name of a picture, relative to the old shop folder; empty when it would
// lead outside it.
std::string safeRelativeName(std::string name) {
  for (auto& c : name)
    if (c == '\\') c = '/';
  // Rejects absolute and drive paths such as "/x" or "C:x"; "..\\bilder\\a.jpg" becomes
  // "../bilder/a.jpg" and is rejected by the loop below.
  if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) return {};
  for (const auto& part : fs::path(name))
    if (part == "..") return {};
  return name;
}

// Follows the parts of a relative path without regard to case.
std::string findPathIgnoringCase(const std::string& folder, const std::string& relative) {
  std::string current = folder;
  for (const auto& part : fs::path(relative)) {
    // Skips the empty part a trailing separator yields and "." parts.
    if (part.empty() || part == ".") continue;
    current = findIgnoringCase(current, part.string());
    if (current.empty()) return {};
  }
  return current;
}

bool copyReplacing(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// Lower case of a UTF-8 file name, letters of Windows-1252 included.
std::string lowerCaseName(const std::string& utf8) {
  const std::string narrow = utf8ToCp1252(utf8);
  // The round trip fails when the name holds characters Windows-1252 cannot hold; then only ASCII
  // letters are lowered and the other bytes stay as they are.
  if (cp1252ToUtf8(narrow) != utf8) {
    std::string ascii = utf8;
    for (auto& c : ascii)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ascii;
  }
  return cp1252ToUtf8(lowerCase(narrow));
}

}  // namespace

bool V1Import::canStart(const std::string& path) { return fileExists(path); }

long long V1Import::findOrCreateGroup(const std::string& name, long long parent) {
  Table& groups = tdm_.ProductGroups;
  if (groups.locateFields({"ProductGroup", "Parent"}, {name, std::to_string(parent)}, false))
    return groups["Count"].asInteger();
  // The highest Sequence among the parent's children plus 1, or 1 when it has none.
  const long long sequence = groups.maxValue("Sequence", "Parent", Value::fromInt(parent)).value_or(0) + 1;
  groups.append();
  try {
    groups["ProductGroup"].setString(name);
    groups["Parent"].setInteger(parent);
    groups["Sequence"].setInteger(sequence);
    groups.post();
  } catch (...) {
    // Drops the appended row so the table does not stay in insert state.
    groups.cancel();
    throw;
  }
  return groups["Count"].asInteger();
}

V1ImportResult V1Import::run(const std::string& path, const std::function<void(const std::string&)>& setStatus) {
  V1ImportResult result;
  const bool professional = edition_ == V1Edition::Professional;
  auto status = [&](const std::string& text) {
    if (setStatus) setStatus(text);
  };
  auto message = [&](MessageKind kind, const std::string& text) {
    result.message = text;
    messages().show(kind, text);
  };
  const std::string shownPath = utf8ToCp1252(path);

  // Steps 1 and 2: the path.
  if (!fileExists(path)) {
    message(MessageKind::Information, de("Datei ") + shownPath + de(" nicht vorhanden!\n") +
                                          de(" Bitte geben Sie einen gültigen Dateinamen und Pfad an!"));
    return result;
  }
  // The extension is compared in lower case, so ".DB" is accepted too.
  if (lowerCase(fs::path(path).extension().string()) != ".db") {
    message(MessageKind::Information, shownPath + (professional ? de(" ist keine Katalyx-Datendatei;")
                                                                : de(" ist keine Datendatei;")) +
                                          de("\nbitte wählen Sie eine Datei mit der Endung .db!"));
    return result;
  }
  // started is set only once the path passed both checks.
  result.started = true;

  // Step 3: the old installation is the folder above the table's folder.
  const fs::path installation = fs::absolute(fs::path(path)).parent_path().parent_path();
  const std::string oldShop = findIgnoringCase(installation.string(), "onlineshop");
  const std::string oldAttributes = findIgnoringCase(installation.string(), "attributes");

  // Step 4: appended articles get their group only from the import.
  const bool linked = tdm_.groupLinkActive();
  // Restored once the table has been handled, also when a TableError or ImportError was caught
  // below.
  tdm_.setGroupLinkActive(false);
  Table& articles = tdm_.Catalogue;

  ParadoxTable old;
  try {
    old.open(path);
    // The field count is the only format check: 22 for Professional, 11 for the standard edition.
    const size_t expected = professional ? 22 : 11;
    if (old.fields().size() != expected) {
      message(MessageKind::Error, de("Dies ist keine Artikel-Datendatei!"));
    } else {
      result.tableRead = true;
      const std::string total = std::to_string(old.recordCount());
      auto showCount = [&] {
        // Professional shows records read, the standard edition records imported.
        const long long n = professional ? result.read : result.imported;
        status(std::to_string(n) + de(" Datensätze von ") + total + de(" gelesen..."));
      };
      if (professional) status(de("Daten werden importiert..."));
      showCount();
      BulkScope bulk({&articles, &tdm_.ProductGroups});
      articles.disableControls();
      try {
        while (old.next()) {
          ++result.read;
          try {
            // The groups first: creating one moves the group table, which the new article
            // must not see half written.
            const long long group =
                professional ? findOrCreateGroup(old.text("WARENGR"), findOrCreateGroup(old.text("KATEGORIE"), 0))
                             : findOrCreateGroup(old.text("WARENGR"), 0);
            articles.append();
            articles["ItemText"].setString(old.text("ARTMEMO"));
            articles["ProductGroup"].setInteger(group);
            articles["Sequence"].setString(old.text("REIHENFOLGE"));
            articles["ItemNumber"].setString(old.text("ARTNR"));
            articles["ItemDescription"].setString(old.text("ARTBESCHR"));
            articles["ItemLink"].setString(old.text("ARTBESLNK"));
            const std::string picture = old.text("BILDFNM");
            articles["MediumImageFile"].setString(picture);
            articles["MediumImageLink"].setString(old.text("BILDLINK"));
            articles["Price"].setString(old.text("PREIS"));
            if (professional) {
              articles["Attribute1"].setString(old.text("Attribut1"));
              articles["Attribute2"].setString(old.text("Attribut2"));
              articles["Attribute3"].setString(old.text("Attribut3"));
              articles["GraduatePriceScale1"].setString(old.text("Staffelpreis1"));
              articles["GraduatePriceScale2"].setString(old.text("Staffelpreis2"));
              articles["GraduateQty1"].setString(old.text("Menge1"));
              articles["GraduateQty2"].setString(old.text("Menge2"));
              // NICHTAKTIV is inverted, so an empty value leaves the article active.
              articles["IsActive"].setBoolean(!old.logical("NICHTAKTIV").value_or(false));
              articles["IsMarked"].setBoolean(old.logical("MARKIERT").value_or(false));
              articles["IsTextInput"].setBoolean(old.logical("TEXTEINGABE").value_or(false));
            }
            for (const char* field : {"SmallImageFile", "SmallImageLink", "BigImageFile", "BigImageLink"})
              articles[field].clear();
            for (const char* flag : {"IsOnIndexPage", "IsVariant", "IsLink", "HasDetail"})
              articles[flag].setBoolean(false);
            if (!professional) {
              for (const char* field : {"Attribute1", "Attribute2", "Attribute3", "GraduatePriceScale1",
                                        "GraduatePriceScale2", "GraduateQty1", "GraduateQty2"})
                articles[field].clear();
              articles["IsActive"].setBoolean(true);
              articles["IsMarked"].setBoolean(false);
              articles["IsTextInput"].setBoolean(false);
            }
            articles.post();
            ++result.imported;
            // The picture, if the old shop folder has it; a missing one is no failure.
            const std::string relative = safeRelativeName(cp1252ToUtf8(picture));
            if (!oldShop.empty() && !relative.empty()) {
              const std::string source = findPathIgnoringCase(oldShop, relative);
              if (!source.empty() && fileExists(source) && makeFolders(folders_.MediumImagesFolder) &&
                  copyReplacing(source, withTrailingSeparator(folders_.MediumImagesFolder) + fileNameOf(relative)))
                ++result.picturesCopied;
            }
          } catch (const std::exception& e) {
            // A record that fails is skipped without a message.
            ++result.skipped;
            // result.read already counts the failing record, so the number is its position in
            // table order.
            BuildLog::instance().add(de("Import Version 1: Datensatz ") + std::to_string(result.read) +
                                     de(" übersprungen: ") + e.what());
            // Discards the half-filled article; a failure of cancel itself is ignored so the loop
            // goes on.
            try {
              if (articles.state() == Table::State::Insert || articles.state() == Table::State::Edit)
                articles.cancel();
            } catch (...) {
            }
          }
          showCount();
          if (result.read % 500 == 0) bulk.checkpoint();
          // Lets pending events run between records of the Professional import.
          if (professional) pumpEvents();
        }
      } catch (...) {
        // Controls are enabled again before the error reaches the handlers below.
        articles.enableControls();
        throw;
      }
      articles.enableControls();
      status(std::to_string(professional ? result.read : result.imported) +
             (professional ? de(" Datensätze importiert.") : de(" Datensätze importiert!")));
    }
  } catch (const TableError& e) {
    // The store's own message, as the standard error box shows it.
    message(MessageKind::Error, e.what());
  } catch (const ImportError& e) {
    // The technical text goes to detail and the build log; the user sees only the short message.
    result.detail = e.what();
    BuildLog::instance().add(result.detail);
    message(MessageKind::Error, (professional ? de("Das ist keine Daten-Datei!") : de("Das ist keine Katalyx Daten-Datei!")) +
                                    de("\nBitte wählen Sie eine andere Datei!"));
  }

  // Step 9: the old table closed, the articles follow the groups again.
  old.close();
  tdm_.setGroupLinkActive(linked);

  // Step 10: the attribute lists arrive with names in lower case.
  if (professional && !oldAttributes.empty()) {
    std::error_code ec;
    makeFolders(folders_.AttributesFolder);
    for (fs::directory_iterator it(oldAttributes, ec), end; !ec && it != end; it.increment(ec)) {
      // Only regular files are copied; subfolders are not entered.
      if (!it->is_regular_file(ec)) continue;
      const std::string target =
          withTrailingSeparator(folders_.AttributesFolder) + lowerCaseName(it->path().filename().string());
      if (copyReplacing(it->path().string(), target)) ++result.attributeFilesCopied;
    }
  }
  return result;
}

}  // namespace quarvel
