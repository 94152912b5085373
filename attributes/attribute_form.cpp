/*
 * Builds the attribute-list dialog and the attribute boxes that open it, with every change going
 * through AttributeListEditor. Each command slot calls one editor method, then rebuilds the list
 * box and value list from the editor's state through showLists and showValues, so the widgets keep
 * no state of their own. While a rebuild runs, filling_ stops the selection signals it raises from
 * writing back into the editor. AttributeValueList turns a drag of one value into a deferred
 * onDropped call, which the dialog passes to the editor's drag. AttributeBoxes owns one dialog,
 * gives each registered combo box a popup that opens it on the box's list, and refills every box
 * afterwards.
 */
#include "attributes/attribute_form.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "attributes/text_edit_form.h"
#include "core/qt_text.h"

namespace quarvel {

// ---- AttributeValueList ---------------------------------------------------------------

AttributeValueList::AttributeValueList(QWidget* parent) : QListWidget(parent) {
  // Several rows may be selected for removing and changing, but startDrag lets a drag begin only
  // when exactly one row is selected.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
}

void AttributeValueList::startDrag(Qt::DropActions actions) {
  if (selectedItems().size() == 1) QListWidget::startDrag(actions);
}

// Only drags that started in this list are accepted, so nothing can be dropped in from other
// widgets.
void AttributeValueList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == this)
    event->acceptProposedAction();
  else
    event->ignore();
}

void AttributeValueList::dropEvent(QDropEvent* event) {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (event->source() != this || selected.size() != 1) {
    event->ignore();
    return;
  }
  // The dragged row is the single selected one. indexAt gives -1 when the drop lands below the
  // last row, and the editor's drag turns that into the last position.
  const int from = row(selected.front());
  const int target = indexAt(event->position().toPoint()).row();
  // The list is rebuilt from the editor; the view must not move or remove rows itself.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The callback waits for the event loop, so the list is cleared and rebuilt only after the drag
  // operation has returned, not while the view is still handling it.
  QTimer::singleShot(0, this, [this, from, target] {
    if (onDropped) onDropped(from, target);
  });
}

// ---- TAttributForm --------------------------------------------------------------------

TAttributForm::TAttributForm(std::string attributesFolder, QWidget* parent)
    : QDialog(parent), editor_(std::move(attributesFolder)) {
  setObjectName("TAttributForm");
  setWindowTitle(QStringLiteral("Attributliste bearbeiten"));
  // The text editor window is created once and kept as a child for every "Als Text..." call.
  textEdit_ = new TTextEdit(this);
  auto* layout = new QVBoxLayout(this);

  // No button is auto-default, so Enter in the dialog triggers only btnAdd, which is made the
  // default below.
  auto button = [this](const QString& caption, const char* name, void (TAttributForm::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };

  cbLists_ = new QComboBox(this);
  cbLists_->setObjectName("cbLists");
  cbLists_->setEditable(false);
  // The filter (see eventFilter) sends typed characters from the list box to the value box.
  cbLists_->installEventFilter(this);
  auto* listLabel = new QLabel(QStringLiteral("Attributliste auswählen:"), this);
  listLabel->setBuddy(cbLists_);
  btnNew_ = button(QStringLiteral("&Neu..."), "btnNew", &TAttributForm::newList);
  btnDelete_ = button(QStringLiteral("&Löschen"), "btnDelete", &TAttributForm::deleteList);
  layout->addWidget(listLabel);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(cbLists_, 1);
  listRow->addWidget(btnNew_);
  listRow->addWidget(btnDelete_);
  layout->addLayout(listRow);

  edValue_ = new QLineEdit(this);
  edValue_->setObjectName("edValue");
  auto* valueLabel = new QLabel(QStringLiteral("&Neuer Attributwert:"), this);
  valueLabel->setBuddy(edValue_);
  btnAdd_ = button(QStringLiteral("Hin&zufügen"), "btnAdd", &TAttributForm::addValue);
  btnAdd_->setDefault(true);
  layout->addWidget(valueLabel);
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(edValue_, 1);
  valueRow->addWidget(btnAdd_);
  layout->addLayout(valueRow);

  auto* values = new QGroupBox(QStringLiteral("Werte"), this);
  auto* valuesLayout = new QHBoxLayout(values);
  lbValues_ = new AttributeValueList(values);
  lbValues_->setObjectName("lbValues");
  // A drop reaches the editor through dropValue, which then rebuilds the list from the editor's
  // new order.
  lbValues_->onDropped = [this](int from, int target) { dropValue(from, target); };
  valuesLayout->addWidget(lbValues_, 1);
  auto* valueButtons = new QVBoxLayout;
  btnChange_ = button(QStringLiteral("&Ändern..."), "btnChange", &TAttributForm::changeValues);
  btnRemove_ = button(QStringLiteral("&Entfernen"), "btnRemove", &TAttributForm::removeValues);
  btnUp_ = button(QStringLiteral("nach Oben"), "btnUp", &TAttributForm::moveUp);
  btnDown_ = button(QStringLiteral("nach Unten"), "btnDown", &TAttributForm::moveDown);
  btnAsText_ = button(QStringLiteral("Als Text..."), "btnAsText", &TAttributForm::editAsText);
  for (QPushButton* b : {btnChange_, btnRemove_, btnUp_, btnDown_}) valueButtons->addWidget(b);
  valueButtons->addStretch(1);
  valueButtons->addWidget(btnAsText_);
  valuesLayout->addLayout(valueButtons);
  layout->addWidget(values, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(button(QStringLiteral("OK"), "btnOK", &TAttributForm::accept));
  bottom->addWidget(button(QStringLiteral("Abbrechen"), "btnCancel", &TAttributForm::reject));
  layout->addLayout(bottom);

  // activated fires only when the user chooses, not when showLists sets the index, so rebuilding
  // the box does not call listChosen.
  connect(cbLists_, &QComboBox::activated, this, &TAttributForm::listChosen);
  // Typing re-checks btnAdd, which needs non-empty text and a current list.
  connect(edValue_, &QLineEdit::textChanged, this, &TAttributForm::updateButtons);
  connect(lbValues_, &QListWidget::itemSelectionChanged, this, &TAttributForm::selectionChanged);
  connect(lbValues_, &QListWidget::itemDoubleClicked, this, [this] { changeValues(); });
  resize(420, 460);
}

QPushButton* TAttributForm::button(const char* objectName) const { return findChild<QPushButton*>(objectName); }

// editor_.open must come first: it reads the names and loads the preselected list that showLists
// and showValues then display. The return value is exec's dialog code.
int TAttributForm::openLists() {
  editor_.open();
  showLists();
  showValues();
  edValue_->clear();
  edValue_->setFocus();
  return exec();
}

void TAttributForm::showLists() {
  // The item data holds the name's own bytes, so listChosen gets back the exact std::string and
  // not a converted display text.
  filling_ = true;
  cbLists_->clear();
  for (const std::string& name : editor_.shownNames()) {
    cbLists_->addItem(toQString(name), QByteArray::fromStdString(name));
    if (name == editor_.currentName()) cbLists_->setCurrentIndex(cbLists_->count() - 1);
  }
  // shownNames includes the current list even before its file exists. With no current list, the
  // box shows nothing chosen.
  if (!editor_.hasCurrentList()) cbLists_->setCurrentIndex(-1);
  filling_ = false;
}

void TAttributForm::showValues() {
  // Without filling_, clear and each setSelected would emit itemSelectionChanged, and
  // selectionChanged would overwrite the editor's selection halfway through. For example, with
  // rows 0 and 2 selected, selecting row 0 would store {0} and reset row 2's flag before its item
  // exists.
  filling_ = true;
  lbValues_->clear();
  const auto& values = editor_.values();
  for (size_t i = 0; i < values.size(); ++i) {
    auto* item = new QListWidgetItem(toQString(values[i]), lbValues_);
    item->setSelected(editor_.isSelected(static_cast<int>(i)));
  }
  filling_ = false;
  updateButtons();
}

void TAttributForm::updateButtons() {
  // Change, remove, up and down depend on how many values are selected (see buttonStates); add
  // depends on the text in the value box.
  const auto states = editor_.buttonStates();
  btnChange_->setEnabled(states.change);
  btnRemove_->setEnabled(states.remove);
  btnUp_->setEnabled(states.up);
  btnDown_->setEnabled(states.down);
  btnAdd_->setEnabled(editor_.canAdd(fromQString(edValue_->text())));
}

void TAttributForm::selectionChanged() {
  if (filling_) return;
  // The editor keeps the selection by index, so the view's selected rows are collected in row
  // order.
  std::vector<int> rows;
  for (int i = 0; i < lbValues_->count(); ++i)
    if (lbValues_->item(i)->isSelected()) rows.push_back(i);
  editor_.setSelection(rows);
  updateButtons();
}

void TAttributForm::listChosen(int index) {
  if (filling_ || index < 0) return;
  const std::string name = cbLists_->itemData(index).toByteArray().toStdString();
  // Choosing the list already shown does nothing. choose returns false when saving the modified
  // list failed, and the old list then stays current.
  if (name != editor_.currentName() && editor_.choose(name)) {
    edValue_->clear();
    edValue_->setFocus();
  }
  showLists();  // also back to the current list when saving it failed
  showValues();
}

void TAttributForm::newList() {
  // Unsaved changes are saved before the name is asked for; if that fails, the box is reset to the
  // list that is still current.
  if (!editor_.saveIfModified()) {
    showLists();
    return;
  }
  showLists();
  bool ok = false;
  const QString name = QInputDialog::getText(this, QString(), QStringLiteral("Name der neuen Attributliste"),
                                             QLineEdit::Normal, QString(), &ok);
  // A cancelled prompt or a name that startNewList rejects leaves the current list as it was. A
  // new list is shown empty and counts as modified until it is saved.
  if (!ok || !editor_.startNewList(fromQString(name))) return;
  showLists();
  showValues();
  edValue_->clear();
  edValue_->setFocus();
}

void TAttributForm::deleteList() {
  // deleteCurrentList asks for confirmation and reports its own errors; the next list is shown
  // only after a successful delete.
  if (!editor_.deleteCurrentList()) return;
  showLists();
  showValues();
  edValue_->clear();
  edValue_->setFocus();
}

void TAttributForm::addValue() {
  if (!editor_.canAdd(fromQString(edValue_->text()))) return;
  editor_.add(fromQString(edValue_->text()));
  showValues();
  // The new value is appended at the end and selected, so the view scrolls there.
  lbValues_->scrollToBottom();
}

void TAttributForm::removeValues() {
  editor_.removeSelected();
  showValues();
}

void TAttributForm::moveUp() {
  editor_.moveUp();
  showValues();
}

void TAttributForm::moveDown() {
  editor_.moveDown();
  showValues();
}

void TAttributForm::changeValues() {
  // The editor calls this once for each selected value, in row order; cancelling a prompt keeps
  // that value as it was.
  editor_.changeSelected([this](const std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QString(), QStringLiteral("Wert des Attributes ändern"),
                                               QLineEdit::Normal, toQString(value), &ok);
    return ok ? fromQString(text) : value;
  });
  showValues();
}

void TAttributForm::dropValue(int from, int target) {
  editor_.drag(from, target);
  showValues();
}

void TAttributForm::editAsText() {
  // Any unsaved change is written first so the text editor opens the file as shown. showLists
  // follows at once because that save can fail or add the name to the list.
  const auto path = editor_.prepareTextEdit();
  showLists();
  if (!path) return;
  // When the text editor reports a change, the current list is read again from its file.
  if (textEdit_->editFile(*path)) editor_.load(editor_.currentName());
  showLists();
  showValues();
}

void TAttributForm::accept() {
  // OK closes the dialog only when the modified list could be saved.
  if (!editor_.confirm()) {
    showLists();
    return;
  }
  QDialog::accept();
}

void TAttributForm::reject() {
  // cancel asks whether to save; choosing Cancel, or a failed save, keeps the dialog open.
  if (!editor_.cancel()) {
    showLists();
    return;
  }
  QDialog::reject();
}

bool TAttributForm::eventFilter(QObject* watched, QEvent* event) {
  // The list box is for choosing only: typing goes to the value box instead.
  if (watched == cbLists_ && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only printable text moves the focus, and that key press is consumed. Arrow keys and other
    // keys without text still reach the list box.
    if (!text.isEmpty() && text.at(0).isPrint()) {
      edValue_->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- AttributeBoxes -------------------------------------------------------------------

AttributeBoxes::AttributeBoxes(std::string attributesFolder, QWidget* window)
    : QObject(window), form_(new TAttributForm(std::move(attributesFolder), window)) {}

void AttributeBoxes::addBox(QComboBox* box) {
  // NoInsert keeps typed names out of the item list, which only refill fills, from the folder.
  box->setEditable(true);  // a name may also be typed
  box->setInsertPolicy(QComboBox::NoInsert);
  boxes_.push_back(box);
  // Both the box and its line edit get the popup, because the line edit of an editable box covers
  // most of it.
  for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, box, w](const QPoint& at) { showPopup(box, w->mapToGlobal(at)); });
  }
  refill();
}

void AttributeBoxes::refill() {
  // The names are read from the folder on every call, so lists created or deleted in the dialog
  // show up.
  const std::vector<std::string> names = attributeListNames(form_->editor().folder());
  QStringList items;
  for (const auto& n : names) items << toQString(n);
  for (QComboBox* box : boxes_) {
    const QString text = box->currentText();
    // The article's value must not change because the choices did.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // If the shown text is not a list name, index -1 clears the choice and setEditText puts the
    // text back. For example, a typed "Muster" with no such file stays shown.
    const int at = box->findText(text, Qt::MatchExactly);
    box->setCurrentIndex(at);
    if (at < 0) box->setEditText(text);
  }
}

void AttributeBoxes::editLists() {
  // openLists is modal, so refill runs only after the dialog has closed.
  form_->openLists();
  refill();
}

void AttributeBoxes::showPopup(QComboBox* box, const QPoint& globalPosition) {
  // The window opens on the list the article uses.
  form_->editor().preselectedName = fromQString(box->currentText());
  // createStandardContextMenu returns a menu the caller owns, hence the delete after exec.
  QMenu* menu = box->lineEdit()->createStandardContextMenu();
  menu->setObjectName("pmAttributes");
  QAction* edit = new QAction(QStringLiteral("Attributlisten bearbeiten..."), menu);
  edit->setObjectName("miEditAttributeLists");
  // value(0) is the first standard action, or null for an empty menu, in which case the entry is
  // appended. The separator then goes before the entry that used to be first.
  menu->insertAction(menu->actions().value(0), edit);
  menu->insertSeparator(menu->actions().value(1));
  // The connection is queued, so the modal dialog opens only after exec has returned and the menu
  // has been deleted.
  connect(edit, &QAction::triggered, this, &AttributeBoxes::editLists, Qt::QueuedConnection);
  menu->exec(globalPosition);
  delete menu;
}

}  // namespace quarvel
