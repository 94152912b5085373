// Commands of the article pictures: picture-scale makes the medium and big JPEGs of
// picture files as the article picture browser would (settings and qualities from the
// program folder's settings file); check-pictures runs the picture folder check on the
// program folder's tables and can delete the superfluous files; picture attach gives one
// article its medium and big picture as the attach command does after OK.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "cli/commands.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/numbers.h"
#include "core/text.h"
#include "pictures/article_pictures.h"
#include "pictures/picture_folder_check.h"
#include "pictures/picture_scaler.h"
#include "pictures/picture_settings.h"
#include "pictures/picture_slot.h"

namespace quarvel::cli {

namespace {

using namespace quarvel::pictures;

// These usage texts serve both the command registration and each usage error.
constexpr const char* kScaleUsage =
    "picture-scale DATEI... [--medium-folder ORDNER] [--big-folder ORDNER] [--quality-medium Q] "
    "[--quality-big Q] [--full-decode]";
constexpr const char* kCheckUsage = "check-pictures [--delete]";
constexpr const char* kAttachUsage = "picture attach --article NUMMER DATEI [--quality-medium Q] [--quality-big Q]";

// Prints the usage line to stderr and returns 2, the exit code of every argument error in these
// commands.
int usage(const char* text) {
  std::fprintf(stderr, "Aufruf: quarvel-cli %s\n", text);
  return 2;
}

std::string utf8(const std::string& cp1252) { return cp1252ToUtf8(cp1252); }

// Accepts only whole numbers from 0 to 100. "85" gives 85, while "101", "-1" or a word give
// nothing, which the callers turn into a usage error.
std::optional<int> quality(const std::string& text) {
  const auto value = parseInt(text);
  if (!value || *value < 0 || *value > 100) return std::nullopt;
  return static_cast<int>(*value);
}

// Shows a picture as its size and byte count. For example, width 800 and height 600 give "800 x
// 600 (" followed by the formatted byte size, plus a note when a GIF was kept unchanged.
std::string describe(const ScaledPicture& p) {
  return formatInt(p.width) + " x " + formatInt(p.height) + " (" +
         utf8(formatByteSize(static_cast<long long>(p.bytes.size()))) + (p.keptGif ? ", GIF unverändert" : "") + ")";
}

// Scales each named file into a medium and a big picture and writes both. Folders, qualities and
// scaling settings come from the settings file unless an option overrides them.
int scalePictures(const std::vector<std::string>& args) {
  const AppFolders& folders = appFolders();
  const IniFile ini(folders.SettingsFile);
  const PictureSettings settings = readPictureSettings(ini);
  JpegQualities qualities = readJpegQualities(ini);
  // The default folders are used as they are; a folder given by option gets a trailing separator
  // first.
  std::string mediumFolder = folders.MediumImagesFolder, bigFolder = folders.BigImagesFolder;
  DecodeMode mode = DecodeMode::Reduced;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option whose value is missing, like a final "--big-folder", falls to the last branch and
    // gives the usage error.
    const bool hasValue = i + 1 < args.size();
    if (a == "--medium-folder" && hasValue) {
      mediumFolder = withTrailingSeparator(args[++i]);
    } else if (a == "--big-folder" && hasValue) {
      bigFolder = withTrailingSeparator(args[++i]);
    } else if ((a == "--quality-medium" || a == "--quality-big") && hasValue) {
      const auto q = quality(args[++i]);
      if (!q) return usage(kScaleUsage);
      (a == "--quality-medium" ? qualities.medium : qualities.big) = *q;
    } else if (a == "--full-decode") {
      mode = DecodeMode::Full;
    } else if (!a.empty() && a[0] != '-') {
      files.push_back(a);
    } else {
      return usage(kScaleUsage);
    }
  }
  // At least one file is required.
  if (files.empty()) return usage(kScaleUsage);
  // As the attach command: create the folders, a failure shows at the first write.
  makeFolders(mediumFolder);
  makeFolders(bigFolder);

  // A failing file is reported and counted but does not stop the rest. Any failure makes the exit
  // code 1.
  int failures = 0;
  for (const std::string& file : files) {
    try {
      // Scaling completes before anything is written, so a file that cannot be read or scaled
      // writes nothing.
      const ScaledPair pair = scalePictureFile(file, settings, qualities, mode);
      writeScaledPair(pair, mediumFolder, bigFolder);
      std::printf("%s: mittel %s, groß %s\n", utf8(pair.medium.name).c_str(), describe(pair.medium).c_str(),
                  describe(pair.big).c_str());
    } catch (const std::exception& e) {
      ++failures;
      std::fprintf(stderr, "%s: %s%s\n", file.c_str(), kLoadErrorPrefix, utf8(e.what()).c_str());
    }
  }
  return failures ? 1 : 0;
}

// Lists the picture files that no article or logo needs and the referenced ones that are missing.
// With --delete it also removes the unneeded ones.
int checkPictures(const std::vector<std::string>& args) {
  bool remove = false;
  for (const std::string& a : args) {
    // --delete is the only option. Any other argument, even a file name, is a usage error.
    if (a == "--delete") remove = true;
    else return usage(kCheckUsage);
  }
  const AppFolders& folders = appFolders();
  try {
    // The two logo names from the shop settings are passed to the check together with the tables.
    ShopSettings settings;
    settings.load(IniFile(folders.SettingsFile));
    Tdm tdm(folders.DataFolder);
    std::printf("%s\n", utf8(kFolderCheckRunningText).c_str());
    PictureFolderCheckResult result = checkPictureFolders(tdm, folders, settings.edLogo1, settings.edLogo2);
    std::printf("Liste der Bilddateien, die für den Onlineshop nicht benötigt werden:\n");
    for (const auto& path : result.superfluous) std::printf("  %s\n", path.c_str());
    std::printf("Die folgenden Bilddateien werden im Shop referenziert, sind aber nicht vorhanden:\n");
    for (const auto& path : result.missing) std::printf("  %s\n", path.c_str());
    std::printf("%s\n", utf8(result.statusText()).c_str());
    // Deletion runs only on request and only when something is superfluous.
    if (remove && !result.superfluous.empty()) {
      // An index list 0..n-1 selects every listed file; for 3 files it is {0, 1, 2}.
      std::vector<size_t> all(result.superfluous.size());
      for (size_t i = 0; i < all.size(); ++i) all[i] = i;
      const int deleted = deleteListedPictureFiles(result.superfluous, all);
      std::printf("%d Bilddateien gelöscht.\n", deleted);
      // Whatever is still in the list after the call is reported as not deleted and makes the exit
      // code 1.
      for (const auto& path : result.superfluous) std::fprintf(stderr, "Nicht gelöscht: %s\n", path.c_str());
      if (!result.superfluous.empty()) return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Fehler: %s\n", utf8(e.what()).c_str());
    return 1;
  }
}

// Handles "picture attach": checks that the article exists, scales the file, writes both pictures
// and only then stores their names on the article.
int attachPicture(const std::vector<std::string>& args) {
  // The first argument must be the subcommand "attach"; the options are read from index 1.
  if (args.empty() || args[0] != "attach") return usage(kAttachUsage);
  const AppFolders& folders = appFolders();
  const IniFile ini(folders.SettingsFile);
  JpegQualities qualities = readJpegQualities(ini);
  std::optional<long long> article;
  std::string file;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--article" && hasValue) {
      article = parseInt(args[++i]);
      if (!article) return usage(kAttachUsage);
    } else if ((a == "--quality-medium" || a == "--quality-big") && hasValue) {
      const auto q = quality(args[++i]);
      if (!q) return usage(kAttachUsage);
      (a == "--quality-medium" ? qualities.medium : qualities.big) = *q;
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      return usage(kAttachUsage);
    }
  }
  // Both --article and a file are required.
  if (!article || file.empty()) return usage(kAttachUsage);
  try {
    Tdm tdm(folders.DataFolder);
    tdm.setGroupLinkActive(false);
    // Finds the article by its Count field, compared with the number's decimal text.
    if (!tdm.Catalogue.locate("Count", formatInt(*article), false)) {
      std::fprintf(stderr, "Kein Artikel mit der Nummer %lld.\n", *article);
      return 1;
    }
    ScaledPair pair;
    // Picture load errors are reported with the load error prefix; any other exception reaches the
    // outer handler as "Fehler:".
    try {
      pair = scalePictureFile(file, readPictureSettings(ini), qualities);
    } catch (const PictureError& e) {
      std::fprintf(stderr, "%s: %s%s\n", file.c_str(), utf8(kLoadErrorPrefix).c_str(), utf8(e.what()).c_str());
      return 1;
    }
    // The files first, the article only once both are written.
    prepareArticlePictureFolders(folders);
    writeScaledPair(pair, folders.MediumImagesFolder, folders.BigImagesFolder);
    storeArticlePictureNames(tdm.Catalogue, pair.medium.name, pair.big.name);
    std::printf("Artikel %lld: mittel %s %s, groß %s %s\n", *article, utf8(pair.medium.name).c_str(),
                describe(pair.medium).c_str(), utf8(pair.big.name).c_str(), describe(pair.big).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Fehler: %s\n", utf8(e.what()).c_str());
    return 1;
  }
}

}  // namespace

// The attach command is registered under the name "picture"; attachPicture itself checks for the
// subcommand.
void registerCommands_pictures() {
  registerCommand({"picture", kAttachUsage,
                   "gibt einem Artikel (Count) das mittlere und große Bild aus einer Bilddatei, wie Bild einfügen mit Ok",
                   attachPicture});
  registerCommand({"picture-scale", kScaleUsage,
                   "macht aus Bilddateien das mittlere und große JPEG-Bild des Shops, wie beim Bild einfügen",
                   scalePictures});
  registerCommand({"check-pictures", kCheckUsage,
                   "vergleicht die Bildverzeichnisse mit den Bildern der Artikel und Logos (--delete löscht die "
                   "überflüssigen Dateien)",
                   checkPictures});
}

}  // namespace quarvel::cli
