/*
 * Byte-level file helpers built on POSIX calls and std::filesystem. Text lines are read through
 * readFileBytes and splitLines and written with CR LF by writeFileBytes. writeFileAtomically
 * writes a temporary file beside the target, syncs it and renames it into place. The path helpers
 * split on '/' only.
 */
#include "core/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/text.h"

namespace quarvel {

bool readFileBytes(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  // Opening a folder as a stream can succeed, so folders are refused here explicitly.
  if (std::filesystem::is_directory(path, ec)) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading up to the end of the file sets eof and fail as a matter of course, so only bad()
  // counts as an error.
  return !in.bad();
}

static bool writeAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      // An interrupted call is retried, and a short write continues from the bytes already done.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content, unsigned mode) {
  // The process id keeps temporary files of different processes apart: "x.ini" written by process
  // 4321 goes through "x.ini.tmp4321".
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode & 0600));
  if (fd < 0) return false;
  // Opened owner-only so that a secret is never readable by others, even for a moment.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  // Every step runs even after a failure, so the descriptor is always closed; ok only collects the
  // results.
  ok = writeAll(fd, content) && ok;
  ok = (::fsync(fd) == 0) && ok;
  ok = (::close(fd) == 0) && ok;
  // The rename happens only when every earlier step succeeded; otherwise the temporary file is
  // removed and the target is left as it was.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool writeFileBytes(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return !out.fail();
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string content;
  if (!readFileBytes(path, content)) return false;
  lines = splitLines(content);
  return true;
}

bool writeTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return writeFileBytes(path, content);
}

bool fileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links; only a regular file counts here, and only a folder in
  // folderExists.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The error code is ignored; the result comes from folderExists, so a folder that already exists
  // gives true.
  return folderExists(path);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The separator stays on the result: "a/b/c" gives "a/b/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withTrailingSeparator(const std::string& folder) {
  // An empty text gives "/".
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

}  // namespace quarvel
