/*
 * Builds the fixed list of import targets once, in table order, numbering its entries from 1. It
 * converts each German label through de() and pairs it with its Catalogue field name. Labels are
 * then looked up by exact text.
 */
#include "import/import_targets.h"

#include "import/import_error.h"

namespace quarvel {

const std::vector<ImportTargetField>& ImportTargetFields() {
  // The lambda runs once, on the first call; C++ guarantees the static is initialised only once,
  // even across threads.
  static const std::vector<ImportTargetField> fields = [] {
    const struct {
      const char* label;
      const char* field;
    } table[] = {
        {"Warengruppe", "ProductGroup"},
        {"Reihenfolge", "Sequence"},
        {"Artikelnummer", "ItemNumber"},
        {"Artikelbezeichnung", "ItemDescription"},
        {"Link zur Artikelbezeichnung", "ItemLink"},
        {"Artikelbeschreibung", "ItemText"},
        {"Detailtext 1", "DetailText1"},
        {"Detailtext 2", "DetailText2"},
        {"Dateiname mittleres Bildes", "MediumImageFile"},
        {"Link mittleres Bild", "MediumImageLink"},
        {"Dateiname großes Bildes", "BigImageFile"},
        {"Link großes Bild", "BigImageLink"},
        {"Attribut1", "Attribute1"},
        {"Attribut2", "Attribute2"},
        {"Attribut3", "Attribute3"},
        {"Preis", "Price"},
        {"Staffelpreis 1", "GraduatePriceScale1"},
        {"Staffelpreis 2", "GraduatePriceScale2"},
        {"Staffelmenge 1", "GraduateQty1"},
        {"Staffelmenge 2", "GraduateQty2"},
        {"Aktiv", "IsActive"},
        {"Texteingabe", "IsTextInput"},
        {"Detail", "HasDetail"},
    };
    std::vector<ImportTargetField> list;
    int number = 0;
    // Numbers follow table position, so the ImportTarget constants depend on this order, e.g.
    // "Preis" is the 16th entry and gets 16; inserting a row shifts every later number.
    for (const auto& entry : table) list.push_back({++number, de(entry.label), entry.field});
    return list;
  }();
  return fields;
}

// Compares bytes exactly, case included, against the converted label, so the caller must pass
// Windows-1252 text; the first match wins.
const ImportTargetField* findImportTarget(std::string_view label) {
  for (const auto& target : ImportTargetFields())
    if (target.label == label) return &target;
  return nullptr;
}

}  // namespace quarvel
