/*
 * Builds the non-modal search dialog: a text field, a scope check box and a find-next button.
 * Their changes go out as the dialog's own signals to whatever runs the search. Find-next is the
 * default button and is enabled only while the text is non-empty. Each time the dialog is shown,
 * it centres itself on the primary screen and selects the old text, so typing replaces it.
 */
#include "catalogue/search_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quarvel {

TSearchForm::TSearchForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TSearchForm");
  setWindowTitle(QStringLiteral("Suchen"));
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 12, 14, 12);
  v->setSpacing(8);
  auto* label = new QLabel(QStringLiteral("Suchen nach"), this);
  edSearch_ = new QLineEdit(this);
  edSearch_->setObjectName("edSearchText");
  edSearch_->setMinimumWidth(300);
  label->setBuddy(edSearch_);
  cbAllGroups_ = new QCheckBox(QStringLiteral("In allen Warengruppen suchen"), this);
  cbAllGroups_->setObjectName("cbAllGroups");
  auto* buttons = new QDialogButtonBox(this);
  // An ActionRole button makes the box emit neither accepted nor rejected, so searching again
  // leaves the dialog open.
  btnFindNext_ = buttons->addButton(QStringLiteral("&Weitersuchen"), QDialogButtonBox::ActionRole);
  btnFindNext_->setObjectName("btnFindNext");
  btnFindNext_->setDefault(true);
  btnFindNext_->setEnabled(false);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("btnCancel");
  v->addWidget(label);
  v->addWidget(edSearch_);
  v->addWidget(cbAllGroups_);
  v->addSpacing(4);
  v->addWidget(buttons);
  connect(edSearch_, &QLineEdit::textChanged, this, [this](const QString& text) {
    btnFindNext_->setEnabled(!text.isEmpty());
    emit searchTextChanged(text);
  });
  connect(cbAllGroups_, &QCheckBox::toggled, this, &TSearchForm::allGroupsChanged);
  connect(btnFindNext_, &QPushButton::clicked, this, &TSearchForm::findNextRequested);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSearchForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // rect().center() is relative to the dialog, so subtracting it from the screen centre gives the
  // top-left corner. This runs after the base showEvent, when the dialog has its size. Without a
  // primary screen, the dialog keeps its position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  edSearch_->setFocus();
  edSearch_->selectAll();
}

}  // namespace quarvel
