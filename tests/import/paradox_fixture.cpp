/*
 * Writes a Paradox table with pxlib so that tests can read data in that format: columns give each
 * field's name, type and length, and records give one variant value per column. Memo columns get a
 * blob file with the extension ".mb" beside the table.
 */
#include "paradox_fixture.h"

extern "C" {
#include <paradox.h>
}

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace quarvel::test {

void writeParadoxTable(const std::string& path, const std::vector<PxColumn>& columns,
                       const std::vector<std::vector<PxValue>>& records, int codePage) {
  // The static initializer runs PX_boot only once per process, however often tables are written.
  static const bool booted = (PX_boot(), true);
  (void)booted;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  pxdoc_t* doc = PX_new();
  const int count = static_cast<int>(columns.size());
  // The field array is allocated through the document's own allocator, sized for all columns.
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, count * sizeof(pxfield_t), const_cast<char*>("fields")));
  bool hasMemo = false;
  for (int i = 0; i < count; ++i) {
    fields[i].px_fname = PX_strdup(doc, columns[i].name.c_str());
    fields[i].px_ftype = columns[i].type;
    fields[i].px_flen = columns[i].length;
    fields[i].px_fdc = 0;
    hasMemo = hasMemo || columns[i].type == pxfMemoBLOb || columns[i].type == pxfFmtMemoBLOb;
  }
  if (PX_create_file(doc, fields, count, path.c_str(), pxfFileTypNonIndexDB) < 0)
    throw std::runtime_error("PX_create_file failed");
  PX_set_value(doc, "codepage", static_cast<float>(codePage));
  PX_set_parameter(doc, "tablename", std::filesystem::path(path).stem().c_str());
  if (hasMemo) {
    const std::string mb = std::filesystem::path(path).replace_extension(".mb").string();
    doc->px_blob = PX_new_blob(doc);
    if (PX_create_blob_file(doc->px_blob, mb.c_str()) < 0) throw std::runtime_error("PX_create_blob_file failed");
  }
  // The strings are copied here so the pointers given to pxlib stay valid until PX_insert_record
  // has run.
  std::vector<std::string> texts;  // alive until the record is inserted
  for (const auto& record : records) {
    auto** values = static_cast<pxval_t**>(doc->malloc(doc, count * sizeof(pxval_t*), const_cast<char*>("values")));
    texts.assign(record.size(), {});
    for (int i = 0; i < count; ++i) {
      MAKE_PXVAL(doc, values[i]);
      values[i]->type = columns[i].type;
      // A record shorter than the column list gets null values for the missing columns.
      const PxValue& v = i < static_cast<int>(record.size()) ? record[i] : PxValue{};
      if (std::holds_alternative<std::monostate>(v)) {
        values[i]->isnull = 1;
      } else if (auto* s = std::get_if<std::string>(&v)) {
        texts[i] = *s;
        values[i]->value.str.val = texts[i].data();
        values[i]->value.str.len = static_cast<int>(texts[i].size());
      } else if (auto* d = std::get_if<double>(&v)) {
        values[i]->value.dval = *d;
      } else if (auto* l = std::get_if<long>(&v)) {
        values[i]->value.lval = *l;
      } else if (auto* b = std::get_if<bool>(&v)) {
        // A bool is stored as the integer 1 or 0.
        values[i]->value.lval = *b ? 1 : 0;
      }
    }
    const int inserted = PX_insert_record(doc, values);
    // The values are freed before a failed insert throws, so every record is freed whether or not
    // the insert works.
    for (int i = 0; i < count; ++i) FREE_PXVAL(doc, values[i]);
    doc->free(doc, values);
    if (inserted < 0) throw std::runtime_error("PX_insert_record failed");
  }
  PX_close(doc);
  PX_delete(doc);
}

}  // namespace quarvel::test
