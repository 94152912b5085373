/*
 * Keeps one picture slot's state across the browser's steps. openSlot loads what the slot already
 * names, and takeOver replaces it with a fitted, compressed source or with a kept GIF. recompress
 * and correctSlot rework the uncompressed buffer, and writeSlot puts the result on disk. jpegBytes
 * and shown are both derived from buffer at the slot's quality, so a change to either one is
 * followed by recompression to keep them in step. A slot with keptGifPath set bypasses this path:
 * its bytes come from the source file at write time.
 */
#include "pictures/picture_slot.h"

#include <sys/stat.h>

#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/valid_name.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_loader.h"
#include "pictures/resample.h"

namespace quarvel::pictures {

namespace {

// Only the last dot counts: "a.b.png" gives "a.b.jpg", and a name without a dot simply gets ".jpg"
// appended.
std::string withJpegExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".jpg";
}

// Takes the extension from the file name alone, so a dot in a folder name is never mistaken for
// one; lowercasing lets "X.GIF" match ".gif".
std::string lowerExtension(const std::string& path) {
  const std::string name = fileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : lowerCase(name.substr(dot));
}

}  // namespace

std::string pictureFilePath(const std::string& folder, const std::string& name) {
  return folder + cp1252ToUtf8(name);
}

std::string pictureNameFromFileName(const std::string& fileName) { return utf8ToCp1252(fileName); }

std::string targetPictureName(const std::string& sourcePath, bool asJpeg) {
  const std::string name = MakeValidName(pictureNameFromFileName(fileNameOf(sourcePath)));
  return asJpeg ? withJpegExtension(name) : name;
}

bool keepsGifUnchanged(const std::string& sourcePath, const PictureSettings& settings) {
  return settings.keepGif && lowerExtension(sourcePath) == ".gif";
}

// The thresholds are 1024 and 1024 x 1024. For example, 12595 bytes gives 12595 / 1024 = 12.29...,
// which is shown as "12,3 KB" with a comma separator.
std::string formatByteSize(long long bytes) {
  const char separator = regionalSettings().decimalSeparator;
  if (bytes < 1024) return formatInt(bytes) + " Bytes";
  if (bytes < 1024 * 1024) return formatFloat(bytes / 1024.0, "0.0", separator) + " KB";
  return formatFloat(bytes / (1024.0 * 1024.0), "0.0", separator) + " MB";
}

long long pictureFileSize(const std::string& path) {
  struct stat st;
  // A folder or any other non-regular entry gives -1, just like a missing file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

// Resets every field except box and quality, which the caller sets per slot and which survive
// reopening.
void openSlot(PictureSlot& slot, const std::string& folder, const std::string& name) {
  slot.folder = folder;
  slot.name = name;
  slot.buffer = {};
  slot.shown = {};
  slot.jpegBytes.clear();
  slot.keptGifPath.clear();
  slot.changed = false;
  slot.byteCount = -1;
  if (name.empty()) return;
  const std::string path = pictureFilePath(folder, name);
  // The size is taken before loading, so it is still shown when decoding fails below.
  slot.byteCount = pictureFileSize(path);
  try {
    slot.buffer = loadPictureFile(path);
    slot.shown = slot.buffer;
  } catch (const PictureError&) {
    // A missing or broken picture just leaves the slot empty.
  }
}

void takeOver(PictureSlot& slot, const RgbImage& source, const std::string& sourcePath,
              const PictureSettings& settings) {
  if (source.isEmpty()) throw PictureError("Es ist kein Bild geladen.");
  // The decoded GIF is what the slot shows, but writeSlot copies the source file's bytes, so the
  // stored picture is the unmodified file and byteCount is that file's size.
  if (keepsGifUnchanged(sourcePath, settings)) {
    slot.buffer = source;
    slot.shown = source;
    slot.jpegBytes.clear();
    slot.keptGifPath = sourcePath;
    slot.name = targetPictureName(sourcePath, false);
    slot.byteCount = pictureFileSize(sourcePath);
    slot.changed = true;
    return;
  }
  // Scaling and compression run before any slot field is assigned, so if either one throws, the
  // slot keeps its previous state.
  RgbImage scaled = fitPicture(source, slot.box.width, slot.box.height, settings.fitOptions());
  CompressedPicture compressed = compressAndDecode(scaled, slot.quality);
  slot.buffer = std::move(scaled);
  slot.jpegBytes = std::move(compressed.bytes);
  slot.shown = std::move(compressed.decoded);
  slot.byteCount = static_cast<long long>(slot.jpegBytes.size());
  slot.keptGifPath.clear();
  slot.name = targetPictureName(sourcePath, true);
  slot.changed = true;
}

// Leaves `changed` as it is; correctSlot sets it after calling this.
void recompress(PictureSlot& slot) {
  if (slot.holdsKeptGif() || slot.buffer.isEmpty()) return;
  CompressedPicture compressed = compressAndDecode(slot.buffer, slot.quality);
  slot.jpegBytes = std::move(compressed.bytes);
  slot.shown = std::move(compressed.decoded);
  slot.byteCount = static_cast<long long>(slot.jpegBytes.size());
  // The slot is now a JPEG, whatever it held when the browser opened.
  slot.name = withJpegExtension(slot.name);
}

bool correctSlot(PictureSlot& slot, Correction correction, int sharpenFactor) {
  if (slot.holdsKeptGif() || slot.buffer.isEmpty()) return false;
  applyCorrection(slot.buffer, correction, sharpenFactor);
  recompress(slot);
  slot.changed = true;
  return true;
}

// Nothing here checks `changed`; the caller decides which slots to write.
void writeSlot(const PictureSlot& slot) {
  const std::string target = pictureFilePath(slot.folder, slot.name);
  std::string bytes;
  if (slot.holdsKeptGif()) {
    // Read whole before writing, so a GIF copied onto itself stays intact.
    if (!readFileBytes(slot.keptGifPath, bytes))
      throw PictureError("Die Bilddatei " + pictureNameFromFileName(slot.keptGifPath) +
                         " kann nicht gelesen werden.");
  } else {
    if (slot.jpegBytes.empty()) throw PictureError("Das Bild " + slot.name + " ist nicht komprimiert.");
    bytes = slot.jpegBytes;
  }
  if (!folderExists(slot.folder))
    throw PictureError("Der Ordner " + pictureNameFromFileName(slot.folder) + " existiert nicht.");
  if (!writeFileAtomically(target, bytes))
    throw PictureError("Die Bilddatei " + pictureNameFromFileName(target) + " kann nicht geschrieben werden.");
}

}  // namespace quarvel::pictures
