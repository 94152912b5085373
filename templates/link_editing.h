// Links of an article's name (ItemLink) and of its picture (MediumImageLink): either a
// document copied into the shop's files folder and linked as "files/" + its name in
// lower case, or an Internet address as typed ("http://" put before "www...").
//
// Link texts are Windows-1252; local paths are file-system bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

struct AppFolders;
class Table;

enum class LinkKind { LocalFile, InternetAddress };

// What the window "Link anlegen" starts with for a link: a link with a backslash is a
// local path, anything else an address.
struct LinkWindowStart {
  LinkKind kind = LinkKind::InternetAddress;
  std::string localText;
  std::string addressText;
};
LinkWindowStart linkWindowStart(std::string_view link);

// "OK" with the local kind: copies the file at `localPath` into FilesFolder under its
// name in lower case (creating the folder; a file already there stays) and returns
// FilesUrl + that name. A missing file gets the message "Die angegebene Datei wurde
// nicht gefunden. ..." and the link all the same, so the file can be put there later.
std::string takeLocalFileLink(const std::string& localPath, const AppFolders& folders);

// "OK" with the Internet kind: the address, with "http://" before one that starts
// with "www" in any letter case.
std::string internetLink(std::string_view address);

// "&Durchsuchen...": the file dialog; the chosen path (file-system bytes) or nullopt.
std::optional<std::string> chooseLinkFile(const std::string& currentPath);

enum class LinkField { ItemLink, MediumImageLink };
const char* linkFieldName(LinkField field);

// The current article's link, "" when there is no current article.
std::string articleLink(Table& catalogue, LinkField field);
// Stores a link in the current article (edit, set, post). False when there is no
// current article, or after a table error was shown (the article then stays as posted).
bool storeArticleLink(Table& catalogue, LinkField field, std::string_view link);
// "Link entfernen": clears only the picture link, without asking.
bool removePictureLink(Table& catalogue);

}  // namespace quarvel
