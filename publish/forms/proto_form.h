// The protocol window "FTP-Protokoll": every command, reply and status line of a
// publishing run, saved as a text file on request. Not modal; keeps its place.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace quarvel {

class WindowStore;

class TProto : public QDialog {
  Q_OBJECT

 public:
  explicit TProto(QWidget* parent = nullptr);

  // A protocol line (Windows-1252); cut at "PASS" once more, then added at the end and
  // scrolled to.
  void addLine(const std::string& line);
  void clearLines();
  const std::vector<std::string>& lines() const { return lines_; }

  QListWidget* list() const { return list_; }
  QPushButton* saveButton() const { return save_; }
  WindowStore* store() const { return store_; }

 public slots:
  // "&Speichern...": asks for a file and writes all lines, CR LF after each.
  void saveProtocol();

 private:
  QListWidget* list_;
  QPushButton* save_;
  WindowStore* store_;
  std::vector<std::string> lines_;
};

}  // namespace quarvel
