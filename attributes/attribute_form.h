// The window "Attributliste bearbeiten" (TAttributForm), in which attribute lists are
// chosen, created, edited and deleted, and AttributeBoxes, the main window's six
// attribute boxes that offer the list names and open the window from their popup.
// The window only shows AttributeListEditor's state and forwards the commands to it.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "attributes/attribute_lists.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quarvel {

class TTextEdit;

// The value list: several lines can be selected, a single selected line dragged.
class AttributeValueList : public QListWidget {
  Q_OBJECT

 public:
  explicit AttributeValueList(QWidget* parent = nullptr);
  // Called with the dragged row and the row under the mouse (-1: below the last).
  std::function<void(int from, int target)> onDropped;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class TAttributForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAttributForm(std::string attributesFolder, QWidget* parent = nullptr);

  AttributeListEditor& editor() { return editor_; }
  // Opens the window modally on the preselected list (see AttributeListEditor::open).
  int openLists();

  QComboBox* listBox() const { return cbLists_; }
  QLineEdit* valueBox() const { return edValue_; }
  AttributeValueList* valueList() const { return lbValues_; }
  QPushButton* button(const char* objectName) const;
  TTextEdit* textEditor() const { return textEdit_; }

 public slots:
  void accept() override;  // "OK"
  void reject() override;  // "Abbrechen", Esc and closing the window
  void newList();          // "&Neu..."
  void deleteList();       // "&Löschen"
  void addValue();         // "Hin&zufügen"
  void removeValues();     // "&Entfernen"
  void moveUp();           // "nach Oben"
  void moveDown();         // "nach Unten"
  void changeValues();     // "&Ändern..." and double click
  void editAsText();       // "Als Text..."
  void dropValue(int from, int target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void listChosen(int index);
  void showLists();
  void showValues();
  void updateButtons();
  void selectionChanged();

  AttributeListEditor editor_;
  TTextEdit* textEdit_;
  QComboBox* cbLists_;
  QLineEdit* edValue_;
  AttributeValueList* lbValues_;
  QPushButton* btnNew_;
  QPushButton* btnDelete_;
  QPushButton* btnAdd_;
  QPushButton* btnChange_;
  QPushButton* btnRemove_;
  QPushButton* btnUp_;
  QPushButton* btnDown_;
  QPushButton* btnAsText_;
  bool filling_ = false;
};

// The article's attribute boxes (two sets of three). Each offers the list names and
// accepts a typed name; its popup entry "Attributlisten bearbeiten..." opens the window
// on the box's list. After the window closes, every box gets the names again.
class AttributeBoxes : public QObject {
  Q_OBJECT

 public:
  AttributeBoxes(std::string attributesFolder, QWidget* window);

  TAttributForm* form() const { return form_; }
  // Makes the box editable and gives it the popup; fills it with the names.
  void addBox(QComboBox* box);
  const std::vector<QComboBox*>& boxes() const { return boxes_; }

 public slots:
  // Fills every box with the current list names, keeping the text each box shows.
  void refill();
  // "A&ttributlisten bearbeiten...": shows the window, then refills the boxes.
  void editLists();

 private:
  void showPopup(QComboBox* box, const QPoint& globalPosition);

  TAttributForm* form_;
  std::vector<QComboBox*> boxes_;
};

}  // namespace quarvel
