#include "publish/upload_log.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>

#include "catalogue/table_store.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

const char* const kUploadLogClearedStatus = "LOG-Datei wird gelöscht";
const char* const kUploadLogResetQuestion =
    "Soll die FTP-Logdatei wirklich gelöscht werden? Damit wird erzwungen, dass alle Dateien bei der nächsten "
    "Veröffentlichung übertragen werden.";

namespace {

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kSiteWidth = 60;
constexpr std::size_t kPathWidth = 60;
constexpr std::size_t kFileNameWidth = 255;
// An entry no file can match: a size no file has.
constexpr std::int32_t kInvalidSize = -1;

}  // namespace

std::optional<FileStamp> FileChecksumAndSize(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One buffer for all files of a run: a shop has thousands of small files.
  thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
  // zlib's CRC-32 inverts before and after; feeding it the inverted start value 0 and
  // inverting its result gives the plain table CRC, at zlib's speed.
  uLong z = 0xFFFFFFFFUL;
  FileStamp stamp;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kReadBlock);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    z = crc32(z, buffer.get(), static_cast<uInt>(n));
    stamp.size += n;
  }
  ::close(fd);
  stamp.crc = static_cast<std::int32_t>(static_cast<std::uint32_t>(~z & 0xFFFFFFFFUL));
  return stamp;
}

std::optional<std::int32_t> FileChecksum(const std::string& path) {
  const auto stamp = FileChecksumAndSize(path);
  if (!stamp) return std::nullopt;
  return stamp->crc;
}

UploadLog::UploadLog(Table& table) : table_(table) {
  if (table_.isOpen()) table_.setIndexName("idxFilename");
}

bool UploadLog::fitsFields(const std::string& site, const std::string& path, const std::string& fileName) const {
  // A longer value would be cut when stored and then never match its file again.
  return site.size() <= kSiteWidth && path.size() <= kPathWidth && fileName.size() <= kFileNameWidth;
}

std::string UploadLog::foldedKey(const std::string& site, const std::string& path, const std::string& fileName) {
  std::string key = lowerCase(site);
  key += '\n';
  key += lowerCase(path);
  key += '\n';
  key += lowerCase(fileName);
  return key;
}

UploadLog::Entry* UploadLog::findEntry(const std::string& site, const std::string& path, const std::string& fileName) {
  if (!fitsFields(site, path, fileName)) return nullptr;
  if (!entries_) {
    // One pass over the table instead of a query per file: a run asks about every file.
    entries_.emplace();
    const std::vector<int> fields = {table_.fieldIndex("Site"), table_.fieldIndex("Path"),
                                     table_.fieldIndex("Filename"), table_.fieldIndex("CRC"),
                                     table_.fieldIndex("Filesize")};
    std::vector<const FieldDef*> defs;
    for (const int f : fields) defs.push_back(&table_.fieldDefs().at(static_cast<std::size_t>(f)));
    table_.scanView(fields, true, [&](Table::Bookmark, const std::vector<Value>& row) {
      // The first row in index order wins, as with a lookup.
      entries_->try_emplace(
          foldedKey(valueAsString(row[0], *defs[0]), valueAsString(row[1], *defs[1]), valueAsString(row[2], *defs[2])),
          Entry{valueAsInteger(row[3], *defs[3]), valueAsInteger(row[4], *defs[4])});
    });
  }
  const auto it = entries_->find(foldedKey(site, path, fileName));
  return it == entries_->end() ? nullptr : &it->second;
}

bool UploadLog::locate(const std::string& site, const std::string& path, const std::string& fileName) {
  if (!fitsFields(site, path, fileName)) return false;
  return table_.locateFields({"Site", "Path", "Filename"}, {site, path, fileName}, true);
}

bool UploadLog::IsUnchanged(const std::string& site, const std::string& path, const std::string& fileName,
                            std::int32_t crc, std::int64_t size) {
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return false;
  const Entry* entry = findEntry(site, path, fileName);
  return entry && entry->crc == crc && entry->size == size;
}

void UploadLog::Record(const std::string& site, const std::string& path, const std::string& fileName,
                       std::int32_t crc, std::int64_t size) {
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return;
  if (!fitsFields(site, path, fileName)) return;
  Entry* entry = findEntry(site, path, fileName);
  if (entry && locate(site, path, fileName)) {
    table_.edit();
  } else {
    table_.append();
    table_["Site"].setString(site);
    table_["Path"].setString(path);
    table_["Filename"].setString(fileName);
  }
  table_["CRC"].setInteger(crc);
  table_["Filesize"].setInteger(size);
  table_.post();
  if (entry) *entry = {crc, size};
  else entries_->try_emplace(foldedKey(site, path, fileName), Entry{crc, size});
}

bool UploadLog::IsOtherSite(const std::string& hostName) {
  table_.first();
  const std::string site = table_.isEmpty() ? std::string() : table_["Site"].asString();
  return lowerCase(site) != lowerCase(hostName);
}

bool UploadLog::BeginRun(const std::string& hostName) {
  if (!IsOtherSite(hostName)) return false;
  Clear();
  return true;
}

bool UploadLog::Remove(const std::string& site, const std::string& path, const std::string& fileName) {
  if (!findEntry(site, path, fileName) || !locate(site, path, fileName)) return false;
  if (!table_.deleteRecord()) return false;
  // Another row of the same key (case aside) may have been hidden behind this one.
  entries_.reset();
  return true;
}

void UploadLog::Clear() {
  entries_.reset();
  const std::string index = table_.indexName();
  table_.close();
  try {
    table_.openExclusive();
  } catch (const TableError&) {
    table_.open();
    table_.setIndexName(index);
    throw;
  }
  table_.emptyTable();
  table_.close();
  table_.open();
  table_.setIndexName(index);
}

void UploadLog::Invalidate(const std::string& site, const std::string& path, const std::string& fileName) {
  Entry* entry = findEntry(site, path, fileName);
  if (!entry || !locate(site, path, fileName)) return;
  table_.edit();
  table_["CRC"].setInteger(0);
  // Size 0 would let an empty file pass as unchanged although its upload broke off.
  table_["Filesize"].setInteger(kInvalidSize);
  table_.post();
  *entry = {0, kInvalidSize};
}

bool UploadLog::ResetWithConfirmation() {
  if (!askYesNo(kUploadLogResetQuestion)) return false;
  Clear();
  return true;
}

}  // namespace quarvel
