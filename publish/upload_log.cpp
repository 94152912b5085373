#include "publish/upload_log.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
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

constexpr std::size_t kReadBlock = 16384;
constexpr std::size_t kSiteWidth = 60;
constexpr std::size_t kPathWidth = 60;
constexpr std::size_t kFileNameWidth = 255;
// An entry no file can match: a size no file has.
constexpr std::int32_t kInvalidSize = -1;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<FileStamp> FileChecksumAndSize(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  // zlib's CRC-32 inverts before and after; feeding it the inverted start value 0 and
  // inverting its result gives the plain table CRC, at zlib's speed.
  uLong z = 0xFFFFFFFFUL;
  FileStamp stamp;
  auto buffer = std::make_unique<unsigned char[]>(kReadBlock);
  for (;;) {
    const std::size_t n = std::fread(buffer.get(), 1, kReadBlock, file.get());
    if (n > 0) {
      z = crc32(z, buffer.get(), static_cast<uInt>(n));
      stamp.size += static_cast<std::int64_t>(n);
    }
    if (n < kReadBlock) {
      if (std::ferror(file.get())) return std::nullopt;
      break;
    }
  }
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

bool UploadLog::locate(const std::string& site, const std::string& path, const std::string& fileName) {
  if (!fitsFields(site, path, fileName)) return false;
  return table_.locateFields({"Site", "Path", "Filename"}, {site, path, fileName}, true);
}

bool UploadLog::IsUnchanged(const std::string& site, const std::string& path, const std::string& fileName,
                            std::int32_t crc, std::int64_t size) {
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return false;
  if (!locate(site, path, fileName)) return false;
  return table_["CRC"].asInteger() == crc && table_["Filesize"].asInteger() == size;
}

void UploadLog::Record(const std::string& site, const std::string& path, const std::string& fileName,
                       std::int32_t crc, std::int64_t size) {
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return;
  if (!fitsFields(site, path, fileName)) return;
  if (locate(site, path, fileName)) {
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
  if (!locate(site, path, fileName)) return false;
  return table_.deleteRecord();
}

void UploadLog::Clear() {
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
  if (!locate(site, path, fileName)) return;
  table_.edit();
  table_["CRC"].setInteger(0);
  // Size 0 would let an empty file pass as unchanged although its upload broke off.
  table_["Filesize"].setInteger(kInvalidSize);
  table_.post();
}

bool UploadLog::ResetWithConfirmation() {
  if (!askYesNo(kUploadLogResetQuestion)) return false;
  Clear();
  return true;
}

}  // namespace quarvel
