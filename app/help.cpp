/*
 * Keeps one help file path for the whole program and opens topics as anchors of that local file
 * through the desktop's URL handler.
 */
#include "app/help.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace quarvel {

namespace {
std::string& currentHelpFile() {
  // A function-local static, so the path exists and is empty before any caller assigns it.
  static std::string path;
  return path;
}
}  // namespace

void setHelpFile(const std::string& path) { currentHelpFile() = path; }
const std::string& helpFile() { return currentHelpFile(); }

std::string helpTopicUrl(const std::string& topic) {
  QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(helpFile())));
  url.setFragment(QString::fromStdString(topic));
  return url.toString(QUrl::FullyEncoded).toStdString();
}

bool showHelpTopic(const std::string& topic) {
  // With no path assigned, nothing is opened and the caller gets false.
  if (helpFile().empty()) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(helpTopicUrl(topic))));
}

bool showHelpIndex() { return showHelpTopic("Index"); }

}  // namespace quarvel
