// A picture slot of the picture browsers (medium, big, or the single slot): taking a
// source picture over by the fit rule, recompressing at a quality, quick corrections
// and writing the slot's file on OK. Nothing is written before writeSlot.
//
// Paths (folders, source files) are file-system paths as the system gives them (UTF-8);
// picture names, as stored in the catalogue, are Windows-1252 text.
#pragma once

#include <string>

#include "pictures/corrections.h"
#include "pictures/picture_settings.h"
#include "pictures/rgb_image.h"

namespace quarvel::pictures {

inline constexpr char kLoadErrorPrefix[] = "Fehler beim Laden der Bilddatei: ";

struct PictureSlot {
  std::string folder;   // with trailing separator
  PictureBox box;       // maximum size
  int quality = 70;
  std::string name;     // the slot's file name: the one it was given, or the target name
  RgbImage buffer;      // scaled, uncompressed: what corrections change and compression reads
  std::string jpegBytes;  // the buffer compressed at `quality`
  RgbImage shown;       // what the slot's view shows
  long long byteCount = -1;  // the size shown: compressed bytes, or the file's size
  bool changed = false;
  std::string keptGifPath;  // source file of a GIF taken over unchanged

  bool holdsKeptGif() const { return !keptGifPath.empty(); }
  bool holdsPicture() const { return !shown.isEmpty(); }
};

// Folder + name as a file-system path (the name converted from Windows-1252).
std::string pictureFilePath(const std::string& folder, const std::string& name);
// A file-system file name as Windows-1252 text (characters 1252 cannot hold become "?").
std::string pictureNameFromFileName(const std::string& fileName);

// The source file's name without its folder, through MakeValidName; for a JPEG slot
// with its extension replaced by ".jpg": "Rote Lampe.TIF" gives "rote_lampe.jpg".
std::string targetPictureName(const std::string& sourcePath, bool asJpeg);

// True when a source file is taken over unchanged: ".gif" in any case and cbGIF3 on.
bool keepsGifUnchanged(const std::string& sourcePath, const PictureSettings& settings);

// "812 Bytes", "12,3 KB", "1,5 MB" (the user's decimal separator); -1 gives "-1 Bytes".
std::string formatByteSize(long long bytes);

// Size of a file in bytes, -1 when it cannot be read.
long long pictureFileSize(const std::string& path);

// Showing the window: the slot's existing picture folder + name, if any. A file that
// cannot be loaded leaves the slot empty; its size is still shown (-1 when missing).
void openSlot(PictureSlot& slot, const std::string& folder, const std::string& name);

// Take over: a kept GIF as it is, otherwise the fit rule, then compression at the
// slot's quality. Marks the slot changed. Throws PictureError (slot unchanged then).
void takeOver(PictureSlot& slot, const RgbImage& source, const std::string& sourcePath,
              const PictureSettings& settings);

// Compresses the buffer again at the slot's quality and shows the result; a kept GIF
// or an empty slot is left alone.
void recompress(PictureSlot& slot);

// A quick correction on the buffer, then recompression; the slot is marked changed.
// False (nothing done) for a kept GIF or an empty slot.
bool correctSlot(PictureSlot& slot, Correction correction, int sharpenFactor);

// Writes a changed slot into its folder under its name, replacing a file of that name:
// a kept GIF byte for byte, otherwise the JPEG bytes. Throws PictureError.
void writeSlot(const PictureSlot& slot);

}  // namespace quarvel::pictures
