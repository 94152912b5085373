// A reader for the Paradox tables of version 1 catalogues: the .DB file with its records and
// the .MB file beside it with the memo texts. Reads records in table order (the chain of
// data blocks) and gives each field's value as text in Windows-1252, converted from the
// table's code page. Every length and position read from the files is checked before it
// is used: a damaged or cut file gives an ImportError with a German message, never a
// read outside the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

enum class ParadoxType : std::uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Currency = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Blob = 0x0D,
  FormattedMemo = 0x0E,
  Ole = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoInc = 0x16,
  Bcd = 0x17,
  Bytes = 0x18,
};

struct ParadoxField {
  std::string name;
  ParadoxType type;
  size_t size;    // bytes in the record
  size_t offset;  // position in the record
};

class ParadoxTable {
 public:
  ParadoxTable() = default;
  ~ParadoxTable();
  ParadoxTable(const ParadoxTable&) = delete;
  ParadoxTable& operator=(const ParadoxTable&) = delete;

  // Opens the table and checks its header; a table with memo fields also needs its .MB
  // file (found beside it whatever the case of its name). Throws ImportError.
  void open(const std::string& path);
  void close();

  const std::vector<ParadoxField>& fields() const { return fields_; }
  // The number of records the header states.
  std::uint32_t recordCount() const { return recordCount_; }
  int codePage() const { return codePage_; }

  // Moves to the next record in table order; false after the last. Throws ImportError
  // when the chain of data blocks is damaged.
  bool next();

  // The current record's value of the named field (case is ignored), as text: numbers in
  // the regional notation (decimal comma), dates as dd.mm.yyyy, logical values as True or
  // False, memos whole from the .MB file. An empty field, or a field the table lacks,
  // gives the empty text. Throws ImportError when a memo cannot be read.
  std::string text(std::string_view field) const;
  // A logical field's value; nullopt when it is empty or the table lacks it.
  std::optional<bool> logical(std::string_view field) const;
  bool hasField(std::string_view field) const { return findField(field) != nullptr; }

 private:
  const ParadoxField* findField(std::string_view name) const;
  std::string memo(const ParadoxField& field, const char* data) const;
  void readMb(std::uint64_t offset, size_t length, char* out) const;
  void loadBlock(unsigned number);
  [[noreturn]] void damaged(const std::string& what) const;

  std::string path_;
  std::string mbPath_;
  std::FILE* db_ = nullptr;
  mutable std::FILE* mb_ = nullptr;
  std::uint64_t dbSize_ = 0;
  std::uint64_t mbSize_ = 0;
  std::vector<ParadoxField> fields_;
  size_t recordSize_ = 0;
  size_t headerSize_ = 0;
  size_t blockSize_ = 0;
  unsigned fileBlocks_ = 0;
  unsigned firstBlock_ = 0;
  std::uint32_t recordCount_ = 0;
  int codePage_ = 1252;

  std::vector<char> block_;
  size_t recordsInBlock_ = 0;
  size_t recordIndex_ = 0;  // of the current record in the block
  unsigned nextBlock_ = 0;
  bool started_ = false;
  bool onRecord_ = false;
  std::set<unsigned> visited_;
};

}  // namespace quarvel
