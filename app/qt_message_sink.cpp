/*
 * Puts the program's messages, questions and file choices on screen through QMessageBox and
 * QFileDialog, as the Qt implementation of MessageSink. Every dialog gets its parent from
 * dialogParent, so it opens above whichever modal dialog or window is active. Pipe-separated
 * filter strings are turned into Qt's own filter syntax before a file dialog opens, and paths
 * cross between std::string and QString as local 8-bit bytes in both directions. A free function
 * also loads Qt's German texts for the standard dialog buttons.
 */
#include "app/qt_message_sink.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "core/qt_text.h"

namespace quarvel {

namespace {

// The final return only matters for a value the switch does not cover.
QMessageBox::StandardButton toButton(Answer a) {
  switch (a) {
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::All: return QMessageBox::YesToAll;
    case Answer::NoToAll: return QMessageBox::NoToAll;
    case Answer::YesToAll: return QMessageBox::YesToAll;
  }
  return QMessageBox::Ok;
}

// A modal dialog wins over the active window, so a message raised while one is open stays above
// it; with neither, the box gets a null parent.
QWidget* dialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// File system paths are local 8-bit bytes, not Windows-1252 text.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Only errors and warnings have icons of their own; every other kind shows as information, and the
// title is always the application's display name.
void QtMessageSink::show(MessageKind kind, const std::string& text) {
  const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                 : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                : QMessageBox::Information;
  QMessageBox box(icon, QApplication::applicationDisplayName(), toQString(text), QMessageBox::Ok, dialogParent());
  box.setObjectName("messageBox");
  box.exec();
}

// Buttons appear in the given order and the first one is the default; with no buttons at all the
// box offers Ok alone and always answers Ok. The clicked standard button is mapped back to the
// first Answer that produces it. Example: with {Yes, Retry} and the box closed without a click,
// neither answer cancels, so Retry, the last, comes back.
Answer QtMessageSink::ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title) {
  QMessageBox box(QMessageBox::Question, title.empty() ? QApplication::applicationDisplayName() : toQString(title),
                  toQString(text), QMessageBox::NoButton, dialogParent());
  box.setObjectName("questionBox");
  for (const Answer a : buttons) box.addButton(toButton(a));
  if (buttons.empty()) box.addButton(QMessageBox::Ok);
  if (!buttons.empty()) box.setDefaultButton(toButton(buttons.front()));
  const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Answer a : buttons)
    if (toButton(a) == clicked) return a;
  // Closed without a button: the cancelling answer when offered, else the last one.
  for (const Answer a : buttons)
    if (a == Answer::Cancel || a == Answer::No) return a;
  return buttons.empty() ? Answer::Ok : buttons.back();
}

// Parts are read in description/pattern pairs, and a trailing unpaired part is dropped. Example:
// "Bilder (*.png)|*.png; *.jpg" becomes "Bilder (*.png *.jpg)", because the old parentheses are
// cut and the trimmed patterns are rebuilt.
QString toQtFileFilter(const std::string& filter) {
  const QStringList parts = toQString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The description may already name its patterns; Qt reads the last parentheses.
    if (description.endsWith(')')) {
      const qsizetype open = description.lastIndexOf('(');
      if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      // "*.*" would only match names that contain a dot, so it is widened to "*".
      if (p == "*.*") p = "*";
    }
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

std::optional<std::string> QtMessageSink::chooseOpenFile(const std::string& title, const std::string& folder,
                                                         const std::string& filter) {
  return chooseOpenFileWithFilter(title, folder, filter, 0);
}

std::optional<std::string> QtMessageSink::chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                                   const std::string& filter, int selectedFilter) {
  const QString filters = toQtFileFilter(filter);
  // value() yields an empty string for an index outside the list instead of failing.
  QString selected = filters.split(QStringLiteral(";;")).value(selectedFilter);
  const QString file = QFileDialog::getOpenFileName(dialogParent(), toQString(title), fromPath(folder), filters,
                                                    &selected, QFileDialog::DontUseNativeDialog);
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

std::optional<std::string> QtMessageSink::chooseSaveFile(const std::string& title, const std::string& folder,
                                                         const std::string& filter) {
  const QString file = QFileDialog::getSaveFileName(dialogParent(), toQString(title), fromPath(folder),
                                                    toQtFileFilter(filter), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

std::optional<std::string> QtMessageSink::chooseFolder(const std::string& title, const std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(
      dialogParent(), toQString(title), fromPath(folder),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (chosen.isEmpty()) return std::nullopt;
  std::string path = toPath(chosen);
  // A trailing slash is added so a file name can be appended directly; a path that already ends in
  // one stays as it is.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

void installGermanQtTranslations() {
  // Static, because installTranslator keeps only a pointer, so the translator must outlive the
  // application; if loading fails, nothing is installed.
  static QTranslator translator;
  if (translator.load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
}

}  // namespace quarvel
