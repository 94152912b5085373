/*
 * Holds the logic behind the link dialog apart from its widgets: it picks the starting kind from a
 * stored link, turns a local file into a copy in the files folder plus a link to it, and prefixes
 * Internet addresses. It also reads and writes the ItemLink or MediumImageLink field of the
 * current catalogue record. Link text is turned into Windows-1252 with utf8ToCp1252, while the
 * copy's name on disk goes back through cp1252ToUtf8.
 */
#include "templates/link_editing.h"

#include <filesystem>

#include "catalogue/table_store.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Links from catalogues made on Windows separate folders with backslashes.
std::string fileNamePart(std::string_view path) {
  // "C:\docs\Sheet.PDF" gives "Sheet.PDF"; text without a separator is returned whole.
  const size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

bool isEditing(const Table& t) { return t.state() == Table::State::Edit || t.state() == Table::State::Insert; }

}  // namespace

LinkWindowStart linkWindowStart(std::string_view link) {
  LinkWindowStart start;
  if (link.find('\\') != std::string_view::npos) {
    start.kind = LinkKind::LocalFile;
    start.localText = std::string(link);
  } else {
    start.addressText = std::string(link);
  }
  return start;
}

std::string takeLocalFileLink(const std::string& localPath, const AppFolders& folders) {
  // The link and the copy's name are in lower case; the file is read as entered.
  const std::string name = lowerCase(utf8ToCp1252(fileNamePart(localPath)));
  const std::string target = folders.FilesFolder + cp1252ToUtf8(name);
  if (fileExists(localPath)) {
    namespace fs = std::filesystem;
    makeFolders(folders.FilesFolder);
    std::error_code ec;
    // With an error code, equivalent returns false when the target does not exist yet, so the copy
    // goes ahead; clearing ec stops that error from being taken for a copy failure. A source that
    // already is the target is not copied.
    if (!fs::equivalent(localPath, target, ec)) {
      ec.clear();
      fs::copy_file(localPath, target, fs::copy_options::overwrite_existing, ec);
      // The link would point to nothing: say so instead of failing silently.
      if (ec)
        showError("Die Datei " + utf8ToCp1252(localPath) + " konnte nicht in das Verzeichnis " +
                  utf8ToCp1252(folders.FilesFolder) + " kopiert werden.");
    }
  } else {
    showInformation("Die angegebene Datei wurde nicht gefunden. Bitte legen Sie die Datei im Verzeichnis " +
                    utf8ToCp1252(folders.FilesFolder) + " ab!");
  }
  // Returned even when the file was missing or the copy failed.
  return folders.FilesUrl + name;
}

std::string internetLink(std::string_view address) {
  if (lowerCase(address.substr(0, 3)) == "www") return "http://" + std::string(address);
  return std::string(address);
}

std::optional<std::string> chooseLinkFile(const std::string& currentPath) {
  return messages().chooseOpenFile("", folderOf(currentPath),
                                   "HTML - Dateien (*.htm; *.html)|*.htm;*.html|Alle Dateien|*.*");
}

const char* linkFieldName(LinkField field) {
  return field == LinkField::ItemLink ? "ItemLink" : "MediumImageLink";
}

std::string articleLink(Table& catalogue, LinkField field) {
  // In edit or insert state the field is read even from an empty table, so a record being inserted
  // shows its link.
  if (!catalogue.isOpen() || (!isEditing(catalogue) && catalogue.isEmpty())) return {};
  return catalogue[linkFieldName(field)].asString();
}

bool storeArticleLink(Table& catalogue, LinkField field, std::string_view link) {
  if (!catalogue.isOpen()) return false;
  try {
    // A record already in edit or insert state is posted together with its other pending changes.
    if (!isEditing(catalogue)) {
      if (catalogue.isEmpty()) return false;
      catalogue.edit();
    }
    catalogue[linkFieldName(field)].setString(link);
    catalogue.post();
    return true;
  } catch (const TableError& e) {
    try {
      if (isEditing(catalogue)) catalogue.cancel();
    } catch (...) {
    }
    showError(e.what());
    return false;
  }
}

bool removePictureLink(Table& catalogue) { return storeArticleLink(catalogue, LinkField::MediumImageLink, ""); }

}  // namespace quarvel
