/*
 * Reads a Paradox table file record by record, with its memo file when blob fields exist. open()
 * checks the header, builds the field list with each field's offset and width in the record, and
 * finds and opens the memo file. next() follows the chain of data blocks, loading one block at a
 * time into block_. text() and logical() then decode a named field of the current record from that
 * buffer. Every problem is thrown as an ImportError carrying a German message.
 */
#include "import/paradox_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/file_util.h"
#include "core/text.h"
#include "import/code_pages.h"
#include "import/import_error.h"

namespace quarvel {

namespace {

// Fixed part of the table header; the data header of version 4 tables and later follows.
constexpr size_t kBaseHeaderSize = 0x58;
constexpr size_t kDataHeaderEnd = 0x78;
constexpr size_t kBlockHeaderSize = 6;
// Memo files are addressed in 4096-byte units; the file must hold at least one unit, and no text
// block may start inside the first.
constexpr size_t kMbChunk = 4096;
// The 10 bytes at the end of a memo field: position in the .MB file, length, change count.
constexpr size_t kBlobInfoSize = 10;

std::uint16_t le16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
// Big-endian over n bytes, at most 8; e.g. bytes 01 02 give 0x0102.
std::uint64_t be(const char* p, size_t n) {
  std::uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Numbers are stored big-endian with the sign bit flipped, so that they sort as bytes;
// all zero bytes mean an empty field.
std::optional<long long> integerValue(const char* p, size_t n) {
  const std::uint64_t raw = be(p, n);
  if (raw == 0) return std::nullopt;
  // Worked example with n = 2: bytes 80 05 give raw 0x8005, the flip leaves 0x0005, which is 5.
  const std::uint64_t sign = std::uint64_t{1} << (n * 8 - 1);
  const std::uint64_t v = raw ^ sign;
  // Bytes 7F FB give 0xFFFB after the flip, and 0xFFFB - 0x10000 = -5.
  if (v & sign) return static_cast<long long>(v) - static_cast<long long>(sign << 1);  // negative
  return static_cast<long long>(v);
}

std::optional<double> doubleValue(const char* p) {
  std::uint64_t raw = be(p, 8);
  if (raw == 0) return std::nullopt;
  const std::uint64_t sign = std::uint64_t{1} << 63;
  // A value whose top bit is set only needs that bit cleared; any other value is inverted in full
  // before its bits are read as a double.
  raw = (raw & sign) ? raw ^ sign : ~raw;
  double d;
  std::memcpy(&d, &raw, sizeof d);
  return d;
}

// Like the store's own text of a float: up to 15 significant digits, decimal comma.
std::string floatText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  for (auto& c : text)
    if (c == '.') c = ',';
  // 1.5E+020 style exponents become 1,5E20.
  const size_t e = text.find('E');
  // Example: 0.00001 prints as "1E-05" and becomes "1E-5".
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.erase(0, 1);
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return text;
}

std::string twoDigits(long long v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Day 1 is 1 January of the year 1.
std::string dateText(long long day) {
  // Worked example: day 1 gives z = 306, era 0, yoe 0, doy 306, mp 10, d 1 and m 1, and y is
  // raised to 1, giving "01.01.0001".
  long long z = day - 1 - 719162 + 719468;  // days since 0000-03-01
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  std::string year = std::to_string(y);
  while (year.size() < 4) year = "0" + year;
  return twoDigits(d) + "." + twoDigits(m) + "." + year;
}

std::string timeText(long long milliseconds) {
  // Example: 3723000 ms is 3723 s, shown as "01:02:03"; hours wrap at 24.
  const long long seconds = milliseconds / 1000;
  return twoDigits(seconds / 3600 % 24) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

bool isBlobType(ParadoxType type) {
  return type == ParadoxType::Memo || type == ParadoxType::Blob || type == ParadoxType::FormattedMemo ||
         type == ParadoxType::Ole || type == ParadoxType::Graphic;
}

// Size in the record; nullopt for a type this reader does not know.
std::optional<size_t> fieldSize(std::uint8_t type, std::uint8_t stored) {
  // Alpha and Bytes take their stored width. A blob field's stored width includes the 10 info
  // bytes, so anything shorter is rejected as an unknown type.
  switch (static_cast<ParadoxType>(type)) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes: return stored;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoInc: return 4;
    case ParadoxType::Short: return 2;
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Timestamp: return 8;
    case ParadoxType::Logical: return 1;
    case ParadoxType::Bcd: return 17;  // the stored byte is the number of decimals
    case ParadoxType::Memo:
    case ParadoxType::Blob:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
      if (stored < kBlobInfoSize) return std::nullopt;
      return stored;
  }
  return std::nullopt;
}

std::string findBesideIgnoringCase(const std::string& path, const std::string& wantedName) {
  namespace fs = std::filesystem;
  // The exact name is tried first, then the folder is scanned ignoring case; a directory error
  // ends the scan, and the empty result means not found.
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  const fs::path exact = folder / wantedName;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && sameText(it->path().filename().string(), wantedName)) return it->path().string();
  return {};
}

std::uint64_t sizeOf(std::FILE* file) {
  struct stat info {};
  // A failed fstat yields 0, which makes open() report the file as no table.
  if (::fstat(::fileno(file), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool readAt(std::FILE* file, std::uint64_t offset, size_t length, char* out) {
  // fseeko with off_t allows offsets beyond long; a short read counts as failure.
  if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, length, file) == length;
}

}  // namespace

ParadoxTable::~ParadoxTable() { close(); }

// Resets everything that reading depends on, so open() can start afresh on another file; open()
// and the destructor both call it.
void ParadoxTable::close() {
  if (db_) std::fclose(db_);
  if (mb_) std::fclose(mb_);
  db_ = nullptr;
  mb_ = nullptr;
  fields_.clear();
  block_.clear();
  visited_.clear();
  started_ = onRecord_ = false;
}

// Never returns; callers rely on it throwing.
void ParadoxTable::damaged(const std::string& what) const {
  throw ImportError(de("Die Tabelle ") + utf8ToCp1252(path_) + de(" ist beschädigt: ") + de(what));
}

void ParadoxTable::open(const std::string& path) {
  close();
  path_ = path;
  // Checked before fopen, since opening a folder for reading may succeed on some systems.
  if (folderExists(path)) throw ImportError(fileErrorMessage(path, EISDIR));
  db_ = std::fopen(path.c_str(), "rb");
  if (!db_) throw ImportError(fileErrorMessage(path, errno));
  dbSize_ = sizeOf(db_);

  auto notATable = [&]() {
    throw ImportError(de("Die Datei ") + utf8ToCp1252(path) + de(" ist keine Paradox-Tabelle."));
  };
  char head[kDataHeaderEnd] = {};
  // Only the base header is read here; a file shorter than 0x58 bytes is reported as no table.
  if (dbSize_ < kBaseHeaderSize || !readAt(db_, 0, kBaseHeaderSize, head)) notATable();
  recordSize_ = le16(head + 0x00);
  headerSize_ = le16(head + 0x02);
  const unsigned fileType = static_cast<unsigned char>(head[0x04]);
  const unsigned blockCode = static_cast<unsigned char>(head[0x05]);
  recordCount_ = le32(head + 0x06);
  fileBlocks_ = le16(head + 0x0C);
  firstBlock_ = le16(head + 0x0E);
  const unsigned fieldCount = le16(head + 0x21);
  std::uint32_t encryption = le32(head + 0x25);
  const unsigned version = static_cast<unsigned char>(head[0x39]);
  // Tables (keyed or not); indexes and other Paradox files are no tables.
  if ((fileType != 0 && fileType != 2) || blockCode < 1 || blockCode > 32 || version < 3 || version > 15 ||
      recordSize_ == 0 || fieldCount == 0 || fieldCount > 255 || headerSize_ < kBaseHeaderSize)
    notATable();
  // Codes 1 to 32 give blocks of 1 KiB to 32 KiB; e.g. code 2 gives 2048 bytes.
  blockSize_ = blockCode * 0x400;
  if (headerSize_ > dbSize_) damaged("die Datei ist kürzer als ihr Kopf.");

  std::vector<char> header(headerSize_);
  if (!readAt(db_, 0, headerSize_, header.data())) damaged("der Kopf kann nicht gelesen werden.");
  // Version 4 tables and later have a data header with the code page.
  const bool hasDataHeader = version >= 5;
  size_t at = hasDataHeader ? kDataHeaderEnd : kBaseHeaderSize;
  if (hasDataHeader) {
    if (headerSize_ < kDataHeaderEnd) notATable();
    codePage_ = le16(header.data() + 0x6A);
    if (encryption == 0xFF00FF00) encryption = le32(header.data() + 0x5C);
  } else {
    codePage_ = 0;  // older tables do not say; their bytes are taken as they are
  }
  if (encryption == 0xFF00FF00) encryption = 0;
  if (encryption != 0)
    throw ImportError(de("Die Tabelle ") + utf8ToCp1252(path) + de(" ist verschlüsselt und kann nicht gelesen werden."));

  const size_t tableNameLength = version == 12 ? 261 : 79;
  // Example for a version 5 table with 3 fields: 0x78 + 6 + 4 + 12 + 79 = 221, where the names
  // begin.
  const size_t namesStart = at + fieldCount * 2 + 4 + fieldCount * 4 + tableNameLength;
  if (namesStart > headerSize_) damaged("die Feldliste passt nicht in den Kopf.");
  size_t offset = 0;
  for (unsigned i = 0; i < fieldCount; ++i) {
    const std::uint8_t type = static_cast<std::uint8_t>(header[at + i * 2]);
    const std::uint8_t stored = static_cast<std::uint8_t>(header[at + i * 2 + 1]);
    const auto size = fieldSize(type, stored);
    if (!size) damaged("Feld " + std::to_string(i + 1) + " hat einen unbekannten Typ.");
    // Offsets accumulate in field order; e.g. an Alpha of 20 then a Long gives offsets 0 and 20
    // and a record size of 24.
    fields_.push_back({{}, static_cast<ParadoxType>(type), *size, offset});
    offset += *size;
  }
  if (offset != recordSize_) damaged("die Felder ergeben nicht die Satzlänge.");
  size_t name = namesStart;
  for (auto& field : fields_) {
    // The search is bounded by the header end; each name must end with a NUL, and only the last
    // may end exactly at the header's end.
    const void* end = std::memchr(header.data() + name, '\0', headerSize_ - name);
    if (!end) damaged("die Feldnamen sind abgeschnitten.");
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - (header.data() + name));
    field.name = codePageToCp1252(std::string_view(header.data() + name, length), codePage_);
    name += length + 1;
    if (name >= headerSize_ && &field != &fields_.back()) damaged("die Feldnamen sind abgeschnitten.");
  }
  // A block holds the 6-byte block header plus whole records, so at least one record must fit.
  if (recordSize_ + kBlockHeaderSize > blockSize_) damaged("ein Satz ist größer als ein Block.");

  bool hasBlobs = false;
  for (const auto& field : fields_) hasBlobs = hasBlobs || isBlobType(field.type);
  if (hasBlobs) {
    // For "ARTIKEL.db" the stem is "ARTIKEL", and "ARTIKEL.MB" is searched ignoring case.
    const std::string base = std::filesystem::path(path).stem().string();
    mbPath_ = findBesideIgnoringCase(path, base + ".MB");
    if (mbPath_.empty())
      throw ImportError(de("Zur Tabelle ") + utf8ToCp1252(path) + de(" fehlt die Memodatei ") +
                        utf8ToCp1252(base) + de(".MB."));
    mb_ = std::fopen(mbPath_.c_str(), "rb");
    if (!mb_) throw ImportError(fileErrorMessage(mbPath_, errno));
    mbSize_ = sizeOf(mb_);
    char mbHead[3];
    if (mbSize_ < kMbChunk || !readAt(mb_, 0, sizeof mbHead, mbHead) || mbHead[0] != 0)
      throw ImportError(de("Die Memodatei ") + utf8ToCp1252(mbPath_) + de(" ist beschädigt."));
  }
}

void ParadoxTable::loadBlock(unsigned number) {
  // Rejects block 0 and any block already visited, so a chain that loops ends in an error instead
  // of repeating records; close() clears the set.
  if (number == 0 || number > 0xFFFF || !visited_.insert(number).second)
    damaged("die Kette der Datenblöcke ist unterbrochen.");
  // Blocks are numbered from 1 after the header; e.g. header 2048, block size 2048 and block 3
  // start at 6144.
  const std::uint64_t start = headerSize_ + static_cast<std::uint64_t>(number - 1) * blockSize_;
  block_.resize(blockSize_);
  if (start + kBlockHeaderSize > dbSize_) damaged("die Datei ist abgeschnitten.");
  // The last block may end early when the file was cut; only what its records need counts.
  const size_t available = static_cast<size_t>(std::min<std::uint64_t>(blockSize_, dbSize_ - start));
  if (!readAt(db_, start, available, block_.data())) damaged("ein Datenblock kann nicht gelesen werden.");
  nextBlock_ = le16(block_.data());
  // This holds the offset of the last record; a negative value marks an empty block. E.g. record
  // size 100 and offset 200 give 3 records.
  const auto lastOffset = static_cast<std::int16_t>(le16(block_.data() + 4));
  if (lastOffset < 0) {
    recordsInBlock_ = 0;
  } else {
    if (static_cast<size_t>(lastOffset) % recordSize_ != 0) damaged("ein Datenblock hat eine falsche Satzanzahl.");
    recordsInBlock_ = static_cast<size_t>(lastOffset) / recordSize_ + 1;
  }
  // A shortfall in a block the file cuts off is reported as truncation, any other shortfall as a
  // wrong record count.
  if (kBlockHeaderSize + recordsInBlock_ * recordSize_ > available) {
    if (available < blockSize_) damaged("die Datei ist abgeschnitten.");
    damaged("ein Datenblock hat eine falsche Satzanzahl.");
  }
  recordIndex_ = 0;
}

// The first call loads the first block; later calls advance only while on a record, so once false,
// further calls stay false.
bool ParadoxTable::next() {
  if (!db_) return false;
  if (!started_) {
    started_ = true;
    // An empty table yields no record without any block being read.
    if (firstBlock_ == 0 || (recordCount_ == 0 && fileBlocks_ == 0)) return onRecord_ = false;
    loadBlock(firstBlock_);
  } else if (onRecord_) {
    ++recordIndex_;
  }
  // A loop rather than one step, so empty blocks in the chain are skipped.
  while (recordIndex_ >= recordsInBlock_) {
    if (nextBlock_ == 0) return onRecord_ = false;
    loadBlock(nextBlock_);
  }
  return onRecord_ = true;
}

// Names compare ignoring case; with duplicates the first field wins.
const ParadoxField* ParadoxTable::findField(std::string_view name) const {
  for (const auto& field : fields_)
    if (sameText(field.name, name)) return &field;
  return nullptr;
}

void ParadoxTable::readMb(std::uint64_t offset, size_t length, char* out) const {
  // The bounds check runs before the read, so a cut file throws instead of returning partial text.
  if (offset + length > mbSize_ || !readAt(mb_, offset, length, out))
    throw ImportError(de("Die Memodatei ") + utf8ToCp1252(mbPath_) + de(" ist abgeschnitten."));
}

std::string ParadoxTable::memo(const ParadoxField& field, const char* data) const {
  // E.g. a memo stored with width 30 has a 20-byte leader before the info bytes.
  const size_t leader = field.size - kBlobInfoSize;
  const char* info = data + leader;
  const std::uint32_t position = le32(info);
  const std::uint32_t length = le32(info + 4);
  if (length == 0) return {};
  if (position == 0) {
    // The whole text fits in the leader and is not in the .MB file.
    if (length > leader) damaged("ein Memofeld hat eine falsche Länge.");
    return std::string(data, length);
  }
  if (!mb_) damaged("die Memodatei fehlt.");
  // The low byte selects the entry; the remaining bits give the block's start offset.
  const unsigned index = position & 0xFF;
  const std::uint64_t blockStart = position & 0xFFFFFF00u;
  auto broken = [&]() {
    throw ImportError(de("Die Memodatei ") + utf8ToCp1252(mbPath_) + de(" ist beschädigt."));
  };
  if (blockStart < kMbChunk || blockStart + 3 > mbSize_ || length > mbSize_) broken();
  std::string text(length, '\0');
  if (index == 0xFF) {
    // A block of its own: type 2, chunk count, length, change count, then the text.
    char head[9];
    readMb(blockStart, sizeof head, head);
    // The chunk count is in 4096-byte units; e.g. a 5000-byte text needs 2, because 9 + 5000 >
    // 4096.
    const size_t chunks = le16(head + 1);
    if (head[0] != 2 || le32(head + 3) != length || 9 + static_cast<std::uint64_t>(length) > chunks * kMbChunk)
      broken();
    readMb(blockStart + 9, length, text.data());
  } else {
    // Up to 64 small texts share a 4k block: 12 header bytes, then 5 bytes per entry:
    // offset / 16, chunks of 16 bytes, change count, bytes used in the last chunk.
    if (index >= 64) broken();
    char head[12 + 64 * 5];
    readMb(blockStart, sizeof head, head);
    if (head[0] != 3) broken();
    const char* entry = head + 12 + index * 5;
    // Example: entry offset 3, 3 chunks and 5 bytes in the last chunk give start 48 and length 2 ×
    // 16 + 5 = 37, which must match the field's length.
    const size_t start = static_cast<unsigned char>(entry[0]) * 16u;
    const size_t chunks = static_cast<unsigned char>(entry[1]);
    const size_t lastChunk = static_cast<unsigned char>(entry[4]);
    if (start == 0 || chunks == 0 || lastChunk == 0 || lastChunk > 16 || (chunks - 1) * 16 + lastChunk != length ||
        start + length > kMbChunk)
      broken();
    readMb(blockStart + start, length, text.data());
  }
  return text;
}

std::string ParadoxTable::text(std::string_view name) const {
  const ParadoxField* field = findField(name);
  // An unknown name and the absence of a current record both give empty text, the same result as
  // an empty field.
  if (!field || !onRecord_) return {};
  const char* data = block_.data() + kBlockHeaderSize + recordIndex_ * recordSize_ + field->offset;
  switch (field->type) {
    case ParadoxType::Alpha: {
      const void* end = std::memchr(data, '\0', field->size);
      // Without a NUL the text fills the whole width.
      const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - data) : field->size;
      return codePageToCp1252(std::string_view(data, length), codePage_);
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoInc: {
      const auto v = integerValue(data, field->size);
      return v ? std::to_string(*v) : std::string();
    }
    case ParadoxType::Number:
    case ParadoxType::Currency: {
      const auto v = doubleValue(data);
      // Infinite and NaN values are treated as empty.
      return v && std::isfinite(*v) ? floatText(*v) : std::string();
    }
    case ParadoxType::Logical: {
      const auto v = logical(name);
      return v ? (*v ? "True" : "False") : "";
    }
    case ParadoxType::Date: {
      const auto v = integerValue(data, 4);
      return v && *v > 0 ? dateText(*v) : std::string();
    }
    case ParadoxType::Time: {
      const auto v = integerValue(data, 4);
      return v && *v >= 0 ? timeText(*v) : std::string();
    }
    case ParadoxType::Timestamp: {
      const auto v = doubleValue(data);
      // The value counts milliseconds; below one day it is empty. E.g. 86400000 + 3723000 gives
      // "01.01.0001 01:02:03".
      if (!v || !std::isfinite(*v) || *v < 86400000.0 || *v > 1e15) return {};
      const auto ms = static_cast<long long>(*v);
      return dateText(ms / 86400000) + " " + timeText(ms % 86400000);
    }
    case ParadoxType::Memo:
    // Memo text is converted from the table's code page; the binary blob types return their bytes
    // unchanged.
    case ParadoxType::FormattedMemo: return codePageToCp1252(memo(*field, data), codePage_);
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic: return memo(*field, data);
    case ParadoxType::Bytes: return std::string(data, field->size);
    // BCD values are not decoded and always read as empty.
    case ParadoxType::Bcd: return {};
  }
  return {};
}

std::optional<bool> ParadoxTable::logical(std::string_view name) const {
  const ParadoxField* field = findField(name);
  if (!field || !onRecord_ || field->type != ParadoxType::Logical) return std::nullopt;
  const unsigned char b = static_cast<unsigned char>(block_[kBlockHeaderSize + recordIndex_ * recordSize_ + field->offset]);
  if (b == 0) return std::nullopt;
  // Only the low seven bits count; e.g. 0x81 is true and 0x80 is false, while 0 is empty.
  return (b & 0x7F) != 0;
}

}  // namespace quarvel
