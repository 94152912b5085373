// Binds controls to the fields of a table's current record: they show the record and
// follow the table; typing into one puts the table in edit state and writes the field.
// Text fields are written at every key; number fields when the control is left or the
// record is posted (a half-typed number is not an error yet). The table posts when it
// leaves the record or when a command posts it; bound values that are still pending are
// written first.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace quarvel {

class Table;

class RecordBinding : public QObject {
  Q_OBJECT

 public:
  enum class Display { Plain, TwoDecimals };

  explicit RecordBinding(Table& table, QObject* parent = nullptr);
  ~RecordBinding() override;

  Table& table() const { return table_; }

  void bind(QLineEdit* edit, const std::string& field, Display display = Display::Plain);
  void bind(QPlainTextEdit* memo, const std::string& field);
  void bind(QCheckBox* box, const std::string& field);
  // An editable chooser whose text is the field's text.
  void bindText(QComboBox* box, const std::string& field);
  // A chooser whose position (0, 1, ...) is the field's integer.
  void bindIndex(QComboBox* box, const std::string& field);
  void unbind(QWidget* widget);
  bool isBound(const QWidget* widget) const;

  // Controls show the current record (nothing to edit: empty and disabled).
  void refresh();
  // Writes pending typed values into the record; TableError for a value the field refuses.
  void flush();

  // Errors of typed values that are written when the control is left.
  std::function<void(const std::string& message)> onError;

 signals:
  void edited();

 private:
  struct Binding {
    QWidget* widget;
    std::string field;
    enum Kind { Line, Memo, Check, ComboText, ComboIndex } kind;
    Display display;
    bool pending = false;
  };
  void add(QWidget* widget, const std::string& field, Binding::Kind kind, Display display);
  Binding* find(const QWidget* widget);
  void userChanged(QWidget* widget);
  void writeValue(Binding& b);
  void show(Binding& b);
  std::string controlText(const Binding& b) const;

  Table& table_;
  std::vector<Binding> bindings_;
  int observer_ = 0;
  bool updating_ = false;
  QWidget* typing_ = nullptr;
  std::function<void(Table&)> previousBeforePost_;
};

}  // namespace quarvel
