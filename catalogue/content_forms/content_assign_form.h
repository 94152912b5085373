// Binds the main window's page "&Content zuordnen": the keyword list (two columns,
// "Keyword" and "Content") of the group selected in the tree, and the content list
// beside it. A content dragged onto a keyword line is assigned to it for that group;
// Del or the popup entry "Zuordnung entfernen" removes the assignment.
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>
#include <string>

class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarvel {

class ContentListBinding;
class Tdm;

class ContentAssignBinding : public QObject {
  Q_OBJECT

 public:
  ContentAssignBinding(Tdm& tdm, QTreeWidget* keywords, QListWidget* contents, QPlainTextEdit* contentText,
                       QObject* parent = nullptr);

  // The tree's selection changed: the Count of the selected group, nullopt for none or
  // the root "Alle Warengruppen". Refills the keyword list.
  void setGroup(std::optional<long long> group);
  std::optional<long long> group() const { return group_; }

  ContentListBinding* contentList() const { return contentList_; }
  QMenu* keywordPopup() const { return keywordPopup_; }

  // A drop is allowed over a keyword line while a group is selected.
  bool canDropAt(const QPoint& viewportPosition) const;
  // Assigns the content `name` to the keyword of `line`.
  void assign(QTreeWidgetItem* line, const std::string& name);
  // A drop of the content `name` at a point of the keyword list's viewport; false when
  // no drop is allowed there.
  bool dropContent(const QPoint& viewportPosition, const std::string& name);

 public slots:
  void refill();
  void removeAssignment();  // "Zuordnung entfernen" on the selected keyword line

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startDrag();

  Tdm& tdm_;
  QTreeWidget* keywords_;
  QListWidget* contents_;
  ContentListBinding* contentList_;
  QMenu* keywordPopup_;
  std::optional<long long> group_;
  QPoint pressPosition_;
  bool pressed_ = false;
  std::string draggedName_;
};

}  // namespace quarvel
