/*
 * Drives the modal VAT rate editor. Each test queues an action on a polling timer and then calls
 * edit(). edit() fills the memo with the rates one per line and blocks until the window closes. It
 * returns whether OK closed the window with every line valid, and writes the converted list back
 * only in that case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "attributes/vat_rate_edit_form.h"
#include "core/messages.h"
#include "support/gui_support.h"

using namespace quarvel;

namespace {

// Runs `action` on the editor once it is up modally.
void whenShown(TVatRateEditForm& editor, std::function<void()> action) {
  // Parented to the editor so it is destroyed with it; polling is needed because edit() does not
  // return until the dialog closes.
  auto* timer = new QTimer(&editor);
  QObject::connect(timer, &QTimer::timeout, [&editor, timer, action] {
    // The first ticks can come before the modal loop has shown the window.
    if (!editor.isVisible()) return;
    timer->stop();
    action();
  });
  timer->start(10);
}

}  // namespace

TEST(VatRateEditForm, OkTakesTheCheckedLinesAndABadLineKeepsTheWindowOpen) {
  test::ensureGuiApplication();
  ScriptedMessages messages;
  ScopedMessageSink sink(&messages);
  TVatRateEditForm editor;
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Umsatzstersätze"));
  QStringList texts;
  for (QLabel* l : editor.findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Eine Änderung wirkt sich unmittelbar auf alle Artikel aus!")));
  EXPECT_TRUE(editor.okButton()->isDefault());

  std::vector<std::string> rates{"16", "7"};
  whenShown(editor, [&] {
    EXPECT_EQ(editor.memo()->toPlainText(), "16\n7");
    editor.memo()->setPlainText("16\n1.5\nsieben\n7.5");
    editor.okButton()->click();
    // Still open: the message names the line, the lines above it are converted.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.memo()->toPlainText(), "16\n1,5\nsieben\n7.5");
    editor.memo()->setPlainText("16\n\n7.5\n");
    editor.okButton()->click();
  });
  EXPECT_TRUE(editor.edit(rates));
  EXPECT_EQ(rates, (std::vector<std::string>{"16", "7,5"}));
  ASSERT_EQ(messages.log.size(), 1u);
  // Only the first OK raised a message; the second text passed without one once its empty lines
  // were dropped.
  EXPECT_EQ(messages.log[0].text, "Bitte korrigieren Sie den Wert in der 3. Zeile!");

  whenShown(editor, [&] {
    editor.memo()->setPlainText("99");
    editor.cancelButton()->click();
  });
  EXPECT_FALSE(editor.edit(rates));
  EXPECT_EQ(rates, (std::vector<std::string>{"16", "7,5"}));

  whenShown(editor, [&] {
    editor.memo()->clear();
    editor.okButton()->click();
  });
  EXPECT_TRUE(editor.edit(rates));
  EXPECT_TRUE(rates.empty());
}
