/*
 * Keeps a list of bindings from widgets to field names of one Table and moves values both ways
 * between them. Table change notifications reach refresh, which enables each control and repaints
 * it through show, unless the user is typing in it or its value is pending. Widget signals reach
 * userChanged, which puts the table in edit state and either writes the value at once through
 * writeValue or marks it pending. A pending value is written by a line edit's editingFinished or
 * by flush, which the constructor hooks into the table's beforePost chain. The updating_ flag
 * keeps show's own setText calls from being read as typing.
 */
#include "catalogue/record_binding_form.h"

#include <QCheckBox>

#include <algorithm>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "catalogue/table_store.h"
#include "core/numbers.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

// The observer handle and the earlier beforePost are kept so the destructor can undo both. The new
// beforePost runs the earlier hook first, then flush, so values still pending in controls are
// written before the record is stored.
RecordBinding::RecordBinding(Table& table, QObject* parent) : QObject(parent), table_(table) {
  observer_ = table_.addObserver([this](Table&, TableChange) { refresh(); });
  previousBeforePost_ = table_.beforePost;
  table_.beforePost = [this](Table& t) {
    if (previousBeforePost_) previousBeforePost_(t);
    flush();
  };
}

// After this, neither table changes nor posts reach this object.
RecordBinding::~RecordBinding() {
  table_.removeObserver(observer_);
  table_.beforePost = previousBeforePost_;
}

void RecordBinding::add(QWidget* widget, const std::string& field, Binding::Kind kind, Display display) {
  // Rebinding must not leave the old signal connections behind: lambdas cannot be unique connections.
  unbind(widget);
  disconnect(widget, nullptr, this, nullptr);
  bindings_.push_back({widget, field, kind, display});
  // Drops the entry when the widget is deleted, so refresh and flush never reach a deleted
  // control.
  connect(widget, &QObject::destroyed, this, [this, widget] {
    bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [widget](const Binding& b) { return b.widget == widget; }),
                    bindings_.end());
  });
  // The control is filled from the current record at once, before any table change arrives.
  show(bindings_.back());
}

void RecordBinding::bind(QLineEdit* edit, const std::string& field, Display display) {
  add(edit, field, Binding::Line, display);
  // The length limit comes from the field definition, and only for text fields with a positive
  // width. Number fields and unknown names leave the edit's own limit.
  const int index = table_.fieldIndex(field);
  if (index >= 0) {
    const FieldDef& def = table_.fieldDefs()[static_cast<size_t>(index)];
    if (def.type == FieldType::Text && def.width > 0) edit->setMaxLength(def.width);
  }
  connect(edit, &QLineEdit::textEdited, this, [this, edit] { userChanged(edit); });
  // Writes a pending number value when the control is left. A value the field refuses goes to
  // onError instead of leaving the Qt signal handler as an exception. Its pending flag stays set,
  // so flush tries it again on post.
  connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
    Binding* b = find(edit);
    if (!b || !b->pending) return;
    try {
      writeValue(*b);
    } catch (const TableError& e) {
      if (onError) onError(e.what());
    }
  });
}

void RecordBinding::bind(QPlainTextEdit* memo, const std::string& field) {
  add(memo, field, Binding::Memo, Display::Plain);
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { userChanged(memo); });
}

void RecordBinding::bind(QCheckBox* box, const std::string& field) {
  add(box, field, Binding::Check, Display::Plain);
  // clicked comes only from the user, not from setChecked in show, so repainting never counts as
  // an edit.
  connect(box, &QCheckBox::clicked, this, [this, box] { userChanged(box); });
}

void RecordBinding::bindText(QComboBox* box, const std::string& field) {
  add(box, field, Binding::ComboText, Display::Plain);
  // editTextChanged also fires for setEditText in show; updating_ makes userChanged ignore that
  // case. activated covers picking an entry from the list.
  connect(box, &QComboBox::editTextChanged, this, [this, box] { userChanged(box); });
  connect(box, &QComboBox::activated, this, [this, box] { userChanged(box); });
}

void RecordBinding::bindIndex(QComboBox* box, const std::string& field) {
  add(box, field, Binding::ComboIndex, Display::Plain);
  // activated is emitted only for a user choice, so setCurrentIndex in show never reaches
  // userChanged.
  connect(box, &QComboBox::activated, this, [this, box] { userChanged(box); });
}

// An unbound widget is left alone, connections included. For a bound one, the entry and every
// connection from it to this object are removed.
void RecordBinding::unbind(QWidget* widget) {
  const auto it = std::find_if(bindings_.begin(), bindings_.end(), [widget](const Binding& b) { return b.widget == widget; });
  if (it == bindings_.end()) return;
  bindings_.erase(it);
  disconnect(widget, nullptr, this, nullptr);
}

bool RecordBinding::isBound(const QWidget* widget) const {
  return std::any_of(bindings_.begin(), bindings_.end(), [widget](const Binding& b) { return b.widget == widget; });
}

RecordBinding::Binding* RecordBinding::find(const QWidget* widget) {
  for (Binding& b : bindings_)
    if (b.widget == widget) return &b;
  return nullptr;
}

// Controls are editable only on a real record (bookmark non-zero) or while a new record is being
// inserted; a field name the table lacks disables its control. In Browse state there is nothing
// left to write, so pending flags are cleared. The control being typed in, and any with a pending
// value, keep their text, so the notification caused by a write never overwrites typing.
void RecordBinding::refresh() {
  if (updating_) return;
  updating_ = true;
  const bool editable = table_.isOpen() && (table_.bookmark() != 0 || table_.state() == Table::State::Insert);
  for (Binding& b : bindings_) {
    if (table_.state() == Table::State::Browse) b.pending = false;
    b.widget->setEnabled(editable && table_.fieldIndex(b.field) >= 0);
    if (b.widget != typing_ && !b.pending) show(b);
  }
  updating_ = false;
}

// Saves and restores updating_ instead of clearing it, because refresh calls this while already
// updating. A missing field gives index -1, which is clamped to 0; open is then false and the
// Field is not read. Each branch compares before setting, so an unchanged value keeps the cursor
// and selection. Example: TwoDecimals with a value of 12.5 and a comma separator shows "12,50".
void RecordBinding::show(Binding& b) {
  const bool wasUpdating = updating_;
  updating_ = true;
  const int index = table_.fieldIndex(b.field);
  const bool open = table_.isOpen() && index >= 0;
  Field field(table_, std::max(index, 0));
  switch (b.kind) {
    case Binding::Line: {
      auto* edit = static_cast<QLineEdit*>(b.widget);
      QString text;
      if (open && !field.isNull()) {
        text = b.display == Display::TwoDecimals ? toQString(formatFloat(field.asFloat(), "0.00", regionalSettings().decimalSeparator))
                                                  : toQString(field.asString());
      }
      if (edit->text() != text) edit->setText(text);
      break;
    }
    case Binding::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(b.widget);
      const QString text = open ? toQString(joinLines(field.lines(), "\n")) : QString();
      if (memo->toPlainText() != text) memo->setPlainText(text);
      break;
    }
    case Binding::Check:
      static_cast<QCheckBox*>(b.widget)->setChecked(open && field.asBoolean());
      break;
    case Binding::ComboText: {
      auto* box = static_cast<QComboBox*>(b.widget);
      const QString text = open ? toQString(field.asString()) : QString();
      if (box->currentText() != text) box->setEditText(text);
      break;
    }
    case Binding::ComboIndex: {
      auto* box = static_cast<QComboBox*>(b.widget);
      // An integer outside the list clears the selection; for example, 7 in a box with 3 entries
      // becomes -1.
      const int index = open ? static_cast<int>(field.asInteger()) : -1;
      box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
      break;
    }
  }
  updating_ = wasUpdating;
}

void RecordBinding::userChanged(QWidget* widget) {
  if (updating_ || !table_.isOpen()) return;
  Binding* b = find(widget);
  if (!b) return;
  typing_ = widget;
  try {
    if (table_.state() == Table::State::Browse) {
      if (table_.bookmark() == 0) {
        typing_ = nullptr;
        refresh();
        return;
      }
      table_.edit();
      b = find(widget);
    }
    const int index = table_.fieldIndex(b->field);
    if (index < 0) throw TableError("Feld '" + b->field + "' nicht gefunden (Tabelle " + table_.filePath() + ").");
    const FieldType type = table_.fieldDefs()[static_cast<size_t>(index)].type;
    const bool written = b->kind == Binding::Check || b->kind == Binding::ComboIndex || type == FieldType::Text ||
                         type == FieldType::Memo;
    if (written) writeValue(*b);
    else b->pending = true;
  } catch (const TableError& e) {
    typing_ = nullptr;
    if (onError) onError(e.what());
    refresh();
    return;
  }
  typing_ = nullptr;
  emit edited();
}

// Memo text is stored with "\r\n" line breaks, the reverse of show, which joins the field's lines
// with "\n". Check boxes and index choosers have no text and give an empty string.
std::string RecordBinding::controlText(const Binding& b) const {
  switch (b.kind) {
    case Binding::Line: return fromQString(static_cast<QLineEdit*>(b.widget)->text());
    case Binding::Memo: return replaceAll(fromQString(static_cast<QPlainTextEdit*>(b.widget)->toPlainText()), "\n", "\r\n");
    case Binding::ComboText: return fromQString(static_cast<QComboBox*>(b.widget)->currentText());
    default: return "";
  }
}

// Outside Edit or Insert state the value cannot be stored, so it is dropped rather than kept
// pending. A ComboIndex with no selection (-1) is written as 0.
void RecordBinding::writeValue(Binding& b) {
  if (table_.state() != Table::State::Edit && table_.state() != Table::State::Insert) {
    b.pending = false;
    return;
  }
  Field field = table_.field(b.field);  // TableError when there is no such field
  QWidget* const widget = b.widget;
  switch (b.kind) {
    case Binding::Check: field.setBoolean(static_cast<QCheckBox*>(widget)->isChecked()); break;
    case Binding::ComboIndex: field.setInteger(std::max(0, static_cast<QComboBox*>(widget)->currentIndex())); break;
    default: field.setString(controlText(b)); break;
  }
  // Writing notifies the views, which may rebind: look the binding up again.
  if (Binding* again = find(widget)) again->pending = false;
}

// Uses an index instead of iterators: size and element are read again on each pass, since a write
// can make views rebind. A TableError from one write stops the loop and leaves the later values
// pending.
void RecordBinding::flush() {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].pending) writeValue(bindings_[i]);
}

}  // namespace quarvel
