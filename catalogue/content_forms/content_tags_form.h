// The keyword list "Liste der Keywords": an editable grid of all keywords (table
// ContentTags, in table order) with a record navigator. Every finished cell edit is posted.
#pragma once

#include <QDialog>

class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace quarvel {

class Tdm;

class TContentTagsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TContentTagsForm(Tdm& tdm, QWidget* parent = nullptr);

  // Shows the window modally on the current keywords.
  void showList();
  static void exec(Tdm& tdm, QWidget* parent);

  QTableWidget* grid() const { return grid_; }
  // The navigator's buttons, by their hints ("Erster Datensatz" ...).
  QToolButton* navigatorButton(const QString& hint) const;

 public slots:
  void accept() override;  // "Ok": posts a pending edit, closes
  void reload();
  void insertKeyword();
  void deleteKeyword();
  void postEdit();
  void cancelEdit();

 private:
  void cellChanged(QTableWidgetItem* item);
  void moveTo(int row);

  Tdm& tdm_;
  QTableWidget* grid_;
  bool filling_ = false;
};

}  // namespace quarvel
