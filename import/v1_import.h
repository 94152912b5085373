// The import from version 1 catalogues (TImportV1Form for the Professional edition,
// TImportV1StdForm for the Standard edition) without the windows: every old article is
// appended to the shared catalogue tables of the data module, the groups named in the old
// records are found or created, the article pictures are copied from the old shop folder
// and (Professional) the attribute lists from the old attribute folder.
//
// The run, V1Import::run:
//   check the path (exists, ends with .db) -> detach the articles from the group table ->
//   open the old table -> check its field count -> per record: append, groups, fields,
//   post, copy the picture (a failing record is skipped silently) -> close the old table,
//   attach the articles again -> (Professional) copy the attribute lists.
#pragma once

#include <functional>
#include <string>

#include "catalogue/tdm.h"
#include "core/app_folders.h"

namespace quarvel {

enum class V1Edition { Professional, Standard };

// The texts of the two windows.
struct V1ImportTexts {
  std::string title;
  std::string pathLabel;       // two lines
  std::string pathPreset;
  std::string browseTitle;
  std::string browseFilter;    // two entries; the second is preselected
};
const V1ImportTexts& v1ImportTexts(V1Edition edition);

struct V1ImportResult {
  bool started = false;          // the path passed the checks of steps 1 and 2
  bool tableRead = false;        // the old table was opened and had the right field count
  long long read = 0;            // records read
  long long imported = 0;        // records imported
  long long skipped = 0;         // records that failed and were skipped
  long long picturesCopied = 0;
  long long attributeFilesCopied = 0;
  std::string message;           // the message shown, if any
  std::string detail;            // why the old table could not be read (for the log)
};

class V1Import {
 public:
  V1Import(Tdm& tdm, const AppFolders& folders, V1Edition edition) : tdm_(tdm), folders_(folders), edition_(edition) {}

  // "Import starten" is enabled exactly when the path names an existing file.
  static bool canStart(const std::string& path);

  // Runs steps 1 to 11 with the path from the box. Messages go through messages(); the
  // status line through `setStatus`; between records (Professional) events are pumped.
  V1ImportResult run(const std::string& path, const std::function<void(const std::string&)>& setStatus = {});

 private:
  long long findOrCreateGroup(const std::string& name, long long parent);

  Tdm& tdm_;
  const AppFolders& folders_;
  V1Edition edition_;
};

// A file or folder inside `folder` whose name matches `name` without regard to case (the old
// installation comes from a system where case did not matter); empty when there is none.
std::string findIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace quarvel
