// Binds a list of content names (and, when given, a read-only text box for the current
// content's text) to the content pool: the settings window's page "Texte" and the main
// window's pages "Content &Pool" and "&Content zuordnen" use it.
//
// The list follows the pool in name order; choosing a line makes that content current.
// A double click (or Enter) on the list, a double click on the text and the popup entry
// "&Ändern..." open the content editor; the popup also offers "&Neu...", "&Löschen" and
// "Liste der Content Tags...". The list is filled again whenever it is shown and after
// every command.
#pragma once

#include <QObject>
#include <functional>

class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace quarvel {

class Tdm;

class ContentListBinding : public QObject {
  Q_OBJECT

 public:
  ContentListBinding(Tdm& tdm, QListWidget* names, QPlainTextEdit* text, QObject* parent = nullptr);

  QListWidget* names() const { return names_; }
  QMenu* popup() const { return popup_; }

  // Called after a command changed the pool (the keyword page shows new names).
  std::function<void()> onPoolChanged;

 public slots:
  void refresh();
  void newContent();        // "&Neu..."
  void changeContent();     // "&Ändern..."
  void deleteContent();     // "&Löschen"
  void showKeywordList();   // "Liste der Content Tags..."

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rowChosen(int row);
  void showText();
  void changed();

  Tdm& tdm_;
  QListWidget* names_;
  QPlainTextEdit* text_;
  QMenu* popup_;
  bool filling_ = false;
};

}  // namespace quarvel
