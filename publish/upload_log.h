// The upload version log: for every file the publishing run has sent, the checksum and
// size it had then, in the FTPLog table, so that later runs send only what changed.
// Entries are keyed by site, remote folder path and file name, compared without regard
// to case. All rows belong to one site; a run for another host empties the log first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quarvel {

class Table;

// CRC-32 over the reflected polynomial 0xEDB88320, started at 0 and without the final
// inversion: "" gives 0, "abc" gives 0xCA6598D0 (-899311408). nullopt when the file
// cannot be read.
std::optional<std::int32_t> FileChecksum(const std::string& path);

// Checksum and size of a file in one pass.
struct FileStamp {
  std::int32_t crc = 0;
  std::int64_t size = 0;
};
std::optional<FileStamp> FileChecksumAndSize(const std::string& path);

// "LOG-Datei wird gelöscht" (Windows-1252), the status line when BeginRun empties the log.
extern const char* const kUploadLogClearedStatus;
// The confirmation of the reset command "FTP-Versionskontrolle zurücksetzen...".
extern const char* const kUploadLogResetQuestion;

class UploadLog {
 public:
  // `table` is the open FTPLog table of the data module; the log reads it in idxFilename order.
  // The object answers from a copy of the table taken at its first question, so it lives for
  // one run or command, and nothing else writes the table meanwhile.
  explicit UploadLog(Table& table);

  // True when an entry with this key exists with exactly this checksum and size.
  bool IsUnchanged(const std::string& site, const std::string& path, const std::string& fileName, std::int32_t crc,
                   std::int64_t size);
  // Updates the entry's CRC and Filesize or inserts a new one; posted at once. A key longer
  // than its fields, or a file of 2 GiB or more, gets no entry (it could never be matched),
  // so such a file is sent on every run.
  void Record(const std::string& site, const std::string& path, const std::string& fileName, std::int32_t crc,
              std::int64_t size);
  // At the start of a run, after the login: empties the log when its first row belongs to
  // another host (an empty log too). Returns true when it emptied the log, so the caller
  // shows kUploadLogClearedStatus.
  bool BeginRun(const std::string& hostName);
  // Empties the table through an exclusive open. TableError when another handle holds the
  // table; the rows are kept and the table is open again for normal use.
  void Clear();
  // True when an entry with this key exists.
  bool Knows(const std::string& site, const std::string& path, const std::string& fileName) {
    return findEntry(site, path, fileName) != nullptr;
  }
  // True when BeginRun would empty the log for this host (it changes nothing itself).
  bool IsOtherSite(const std::string& hostName);
  // Removes the entry of a file deleted from the server; false when there was none.
  bool Remove(const std::string& site, const std::string& path, const std::string& fileName);
  // Marks an entry as not on the server any more, so the file counts as changed.
  void Invalidate(const std::string& site, const std::string& path, const std::string& fileName);

  // The reset command: asks kUploadLogResetQuestion and empties the log on Yes. Returns
  // true when it emptied it.
  bool ResetWithConfirmation();

 private:
  struct Entry {
    long long crc = 0;
    long long size = 0;
  };
  static std::string foldedKey(const std::string& site, const std::string& path, const std::string& fileName);
  // The entry of a key, from a copy of the table read at the first question and kept up to
  // date by this object's writes; nullptr when there is none.
  Entry* findEntry(const std::string& site, const std::string& path, const std::string& fileName);
  bool locate(const std::string& site, const std::string& path, const std::string& fileName);
  bool fitsFields(const std::string& site, const std::string& path, const std::string& fileName) const;

  Table& table_;
  std::optional<std::unordered_map<std::string, Entry>> entries_;
};

}  // namespace quarvel
