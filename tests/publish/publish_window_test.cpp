// The publishing windows offscreen against real servers on 127.0.0.1: the FTP window
// driving a run, the password window, the protocol window and its file, cancel, no
// server, and the main window's commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/catalogue_form.h"
#include "app/gui_fixture.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "ftp_test_servers.h"
#include "publish/forms/ftp_form.h"
#include "publish/forms/password_form.h"
#include "publish/forms/preview_form.h"
#include "publish/forms/proto_form.h"
#include "publish/forms/publish_commands.h"
#include "publish/publish_setup.h"
#include "publish_fixture.h"

namespace quarvel::test {
namespace {

using Outcome = PublishRun::Outcome;

// Runs `action` once `window` is visible (polling), for windows opened by exec().
void whenVisible(QWidget* window, std::function<void()> action, int timeoutMs = 10000) {
  // The timer has no parent and frees itself with deleteLater once it either acts or gives up. It
  // polls from the event loop, so the action still runs while execute() below blocks in the
  // window's own loop. That is why every test arms its watcher before calling execute.
  auto* timer = new QTimer;
  // A shared pointer because the lambda copies its captures. Every copy then reads the one clock
  // started here.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    // Visibility is polled instead of waiting for a signal, because the window only shows from
    // inside exec().
    if (window->isVisible()) {
      // Stopping before the action matters. If the action starts a nested modal loop, as a click
      // on start can, the timer would otherwise keep firing inside that loop and run the action
      // again.
      timer->stop();
      timer->deleteLater();
      action();
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "window " << window->objectName().toStdString() << " did not appear";
    }
  });
  // At the default 10000 ms timeout, polling every 10 ms gives about a thousand checks before the
  // failure is added.
  timer->start(10);
}

// Runs `action` once a modal window of this object name is up.
// Without `mustAppear` it just stops watching after the timeout.
void whenModalNamed(const QString& name, std::function<void(QWidget*)> action, int timeoutMs = 20000,
                    bool mustAppear = true) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    // Only the active modal widget is examined. A window of this name that is not modal, or that
    // sits behind another modal, is never matched.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && modal->objectName() == name) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      // With mustAppear false, a test can wait for a box that should not come: the watcher just
      // stops quietly, as in the certificate rerun with 3000 ms.
      if (mustAppear) ADD_FAILURE() << name.toStdString() << " did not appear";
    }
  });
  timer->start(10);
}

// Compares the whole caption exactly and clicks only the first match. Returning the void
// mouseClick ends the search before the failure line.
void clickButton(QWidget* window, const QString& caption) {
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text() == caption) return QTest::mouseClick(b, Qt::LeftButton);
  ADD_FAILURE() << "no button " << caption.toStdString();
}

// Substring match over whole protocol lines, so "> STOR" also matches "> STOR index.htm".
bool anyLineHas(const std::vector<std::string>& lines, const std::string& what) {
  for (const auto& l : lines)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

// Members are built in declaration order. The form takes pointers to passwordForm and proto, so
// those come first and are destroyed after it.
class PublishWindowTest : public ::testing::Test {
 protected:
  // This body runs after the members exist. Per the comment on program, the application comes from
  // that member, declared first, so the windows are created after it.
  PublishWindowTest() { ensureCoreApplication(); }
  ProgramFolderFixture program;  // the application, AppFolders and the scripted messages
  ShopFixture shop;
  TPasswordForm passwordForm;
  TProto proto;
  TFTPForm form{&passwordForm, &proto};
};

// The first showing checks the untouched state, then ticks "alle Dateien" and clicks start from
// inside the watcher. execute() returns only after the run has closed the window.
TEST_F(PublishWindowTest, SendsTheShopFromTheStartButtonAndKeepsOnlyTheAllFilesBox) {
  PyFtpServer server;
  // A leftover line from an earlier run, which must be gone by the time the window shows.
  proto.addLine("from the last run");
  whenVisible(&form, [&] {
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("FTP Übertragung"));
    EXPECT_EQ(form.statusLabel()->text(), "nicht verbunden");
    EXPECT_EQ(form.processedLabel()->text(), "0");
    for (QLabel* l : {form.directoryLabel(), form.fileLabel(), form.kiloBytesLabel(), form.totalLabel()})
      EXPECT_TRUE(l->text().isEmpty());
    EXPECT_EQ(form.progressBar()->value(), 0);
    EXPECT_TRUE(form.startButton()->isEnabled());
    EXPECT_TRUE(form.startButton()->isDefault());
    EXPECT_TRUE(form.killAllBox()->isEnabled());
    EXPECT_FALSE(form.killAllBox()->isChecked());
    EXPECT_TRUE(form.cleanUpBox()->isEnabled());
    EXPECT_FALSE(form.cleanUpBox()->isChecked());
    EXPECT_TRUE(proto.lines().empty());
    saveScreenshot(&form, "ftp_form_before_start");
    form.allFilesBox()->setChecked(true);
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
  });
  // Blocks in the window's loop until it closes. The watcher armed above does the clicking
  // meanwhile.
  form.execute(*shop.log, shop.target(server.port(), "/shop", true), publishFoldersOf(shop.folders));

  EXPECT_EQ(form.lastOutcome(), Outcome::Published);
  EXPECT_FALSE(form.isVisible());
  // f.folder is a pointer to a member of the folders struct. Applying .* gives the local folder,
  // and below() gives the matching subpath under the server's shop/.
  for (const auto& f : ShopFixture::shopFiles())
    EXPECT_EQ(readFile(server.home() + "shop/" + ShopFixture::below(f.folder) + f.name),
              readFile(shop.folders.*f.folder + f.name));
  EXPECT_EQ(form.statusLabel()->text(), "Verbindung beendet");
  EXPECT_EQ(form.progressBar()->value(), form.progressBar()->maximum());
  EXPECT_EQ(form.processedLabel()->text(), form.totalLabel()->text());
  // Kilobytes with a decimal comma: 61700 / 1024 = 60.2539…, shown as "60,25".
  EXPECT_EQ(form.totalLabel()->text(), "60,25");  // 61,700 bytes
  EXPECT_TRUE(anyLineHas(proto.lines(), "> STOR index.htm"));
  EXPECT_FALSE(anyLineHas(proto.lines(), "secret"));
  ASSERT_FALSE(program.messages.log.empty());
  // The literal is split after \xF6 because a hex escape keeps consuming hex digits. Unsplit, the
  // following "ff" would become part of the escape.
  EXPECT_EQ(program.messages.log.back().text,
            "Onlineshop auf dem Server 127.0.0.1 im Verzeichnis /shop/ ver\xF6" "ffentlicht!");
  saveScreenshot(&form, "ftp_form_after_run");

  // The next showing: "alle Dateien" kept, kill-all unticked and, for the login
  // directory, not offered; "Abbrechen" before a start just closes.
  whenVisible(&form, [&] {
    // The tick set before the first start survives into this second showing.
    EXPECT_TRUE(form.allFilesBox()->isChecked());
    EXPECT_FALSE(form.killAllBox()->isChecked());
    // The empty directory passed to execute below means the login directory. That is the case the
    // tooltip names for disabling kill-all.
    EXPECT_FALSE(form.killAllBox()->isEnabled());
    EXPECT_FALSE(form.cleanUpBox()->isEnabled());
    EXPECT_EQ(form.killAllBox()->toolTip(),
              QString::fromUtf8("Nur wählbar, wenn in ein Unterverzeichnis veröffentlicht wird"));
    EXPECT_EQ(form.statusLabel()->text(), "nicht verbunden");
    EXPECT_EQ(form.processedLabel()->text(), "0");
    // Escape before any start closes the window, giving NotStarted below.
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  form.execute(*shop.log, shop.target(server.port(), "", true), publishFoldersOf(shop.folders));
  EXPECT_EQ(form.lastOutcome(), Outcome::NotStarted);
  // The protocol from the first run is emptied when the window shows again.
  EXPECT_TRUE(proto.lines().empty());
}

// Clicking start opens the password window in a nested modal loop. Each click therefore returns
// only after that window has closed, so the checks below see the state after it.
TEST_F(PublishWindowTest, PasswordWindowServesOneRunAndTheSavedProtocolHoldsNoPassword) {
  PyFtpServer server;
  whenVisible(&form, [&] {
    // Cancelled password window: nothing starts, the window stays for another try.
    whenVisible(&passwordForm, [&] {
      EXPECT_EQ(passwordForm.windowTitle(), "FTP Passwort");
      EXPECT_TRUE(passwordForm.field()->text().isEmpty());
      EXPECT_EQ(passwordForm.field()->echoMode(), QLineEdit::Password);
      passwordForm.field()->setText("secret");
      saveScreenshot(&passwordForm, "password_form");
      QTest::keyClick(&passwordForm, Qt::Key_Escape);
    });
    // Escape on the password window cancels it. The click then returns with the FTP window still
    // open and its controls enabled.
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.startButton()->isEnabled());
    EXPECT_TRUE(form.allFilesBox()->isEnabled());
    // The "secret" typed before the cancel is not kept.
    EXPECT_TRUE(passwordForm.field()->text().isEmpty());

    whenVisible(&passwordForm, [&] {
      EXPECT_TRUE(passwordForm.field()->text().isEmpty());  // emptied on showing
      QTest::keyClicks(passwordForm.field(), "secret");
      QTest::keyClick(passwordForm.field(), Qt::Key_Return);
    });
    // This time Return confirms the password and the run starts within this click.
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
  });
  // The target carries user "alice" and an empty password, which is the case where the password
  // window appears.
  form.execute(*shop.log, shop.target(server.port(), "shop", false, "alice", ""), publishFoldersOf(shop.folders));
  EXPECT_EQ(form.lastOutcome(), Outcome::Published);
  // The field is emptied after the run as well as on showing.
  EXPECT_TRUE(passwordForm.field()->text().isEmpty());
  EXPECT_TRUE(fileExists(server.home() + "shop/index.htm"));

  // "&Speichern...": all lines as a text file, ".txt" added, PASS with nothing after it.
  ASSERT_TRUE(anyLineHas(proto.lines(), "> PASS"));
  proto.resize(560, 300);
  saveScreenshot(&proto, "proto_form");
  // Scripted answer for the save dialog, given without an extension.
  program.messages.fileAnswers = {program.dir.path() + "protokoll"};
  QTest::mouseClick(proto.saveButton(), Qt::LeftButton);
  std::vector<std::string> saved;
  ASSERT_TRUE(readTextLines(program.dir.path() + "protokoll.txt", saved));
  // The saved file holds exactly the protocol's lines, in the same order.
  EXPECT_EQ(saved, proto.lines());
  EXPECT_FALSE(anyLineHas(saved, "secret"));
  EXPECT_TRUE(std::find(saved.begin(), saved.end(), "> PASS") != saved.end());

  // The protocol window keeps its place in the settings file's section "TProto".
  proto.show();
  // Showing then closing is what triggers the write. The section is checked through a fresh
  // IniFile on the settings file.
  proto.close();
  EXPECT_TRUE(IniFile(program.settingsFile()).hasSection("TProto"));
}

// "Vorschau...": every file with its reason and the bytes to send; nothing reaches the
// server and the log stays empty, so the start after it still sends everything.
TEST_F(PublishWindowTest, PreviewShowsWhatAStartWouldSendAndSendsNothing) {
  PyFtpServer server;
  whenVisible(&form, [&] {
    // Nested watcher: the preview opens modally from the click below, so the click returns only
    // after accept().
    whenVisible(form.previewForm(), [&] {
      QTreeWidget* list = form.previewForm()->list();
      // With an empty upload log, all 9 shop files count as new.
      EXPECT_EQ(list->topLevelItemCount(), 9);
      for (int i = 0; i < list->topLevelItemCount(); ++i) EXPECT_EQ(list->topLevelItem(i)->text(3), "neu");
      // The same 60,25 KBytes that the start in the first test sends.
      EXPECT_EQ(form.previewForm()->totalLabel()->text(), "Zu senden: 9 Dateien, 60,25 KBytes");
      saveScreenshot(form.previewForm(), "preview_form");
      form.previewForm()->accept();
    });
    QTest::mouseClick(form.previewButton(), Qt::LeftButton);
    // After the preview the window is still open and ready to start.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.startButton()->isEnabled());
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
  });
  form.execute(*shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders));
  EXPECT_FALSE(fileExists(server.home() + "shop/index.htm"));
  // The preview sent nothing and recorded nothing in the upload log.
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 0);
}

// FTPS with a certificate the system does not trust: the window asks, says when the
// certificate changed, and "Immer vertrauen" stores it, so the next publish asks nothing.
TEST_F(PublishWindowTest, UntrustedCertificateIsAskedAboutAndRememberedForGood) {
  TlsFtpServer server;
  IniFile settings(program.settingsFile());
  // A different fingerprint already stored for the host makes the question say the certificate
  // changed.
  storeFingerprint(settings, "127.0.0.1", "AA:BB");  // trusted before, now different
  PublishTarget target = shop.target(server.port(), "shop", true);
  target.useTls = true;
  QString question;
  whenVisible(&form, [&] {
    whenModalNamed("trustBox", [&](QWidget* box) {
      // The question text is copied out so it can be checked after execute() returns.
      question = static_cast<QMessageBox*>(box)->text();
      saveScreenshot(box, "trust_box");
      clickButton(box, "Immer vertrauen");
    });
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
  });
  // The same IniFile object is passed in, so the fingerprint the window stores is read back below
  // without reopening the file.
  form.execute(*shop.log, target, publishFoldersOf(shop.folders), &settings);
  EXPECT_EQ(form.lastOutcome(), Outcome::Published);
  EXPECT_TRUE(question.contains(QString::fromUtf8("hat sich geändert")));
  EXPECT_TRUE(question.contains(QString::fromStdString(server.fingerprint())));
  EXPECT_TRUE(question.endsWith("Diesem Zertifikat vertrauen?"));
  // "Immer vertrauen" replaced the old fingerprint with the server's.
  EXPECT_EQ(storedFingerprint(settings, "127.0.0.1"), server.fingerprint());
  EXPECT_EQ(readFile(server.home() + "shop/index.htm"), readFile(shop.folders.ShopFolder + "index.htm"));

  bool asked = false;
  whenVisible(&form, [&] {
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
  });
  // Armed outside the form watcher with 3000 ms and mustAppear off. If no box comes in 3 s it
  // stops silently, and if one does come, asked records it.
  whenModalNamed("trustBox", [&](QWidget* box) {
    asked = true;
    clickButton(box, "Abbrechen");
  }, 3000, false);
  form.execute(*shop.log, target, publishFoldersOf(shop.folders), &settings);
  EXPECT_EQ(form.lastOutcome(), Outcome::Published);
  EXPECT_FALSE(asked);
}

TEST_F(PublishWindowTest, CancelDuringATransferClosesWithoutFinalMessage) {
  // The script stalls STOR for 20000. That is longer than the 15000 ms bound checked below, so
  // only the cancel can end the run in time.
  ScriptedFtpServer server(R"({"stor_stall": 20000})");
  // A long watchdog interval keeps the run's watchdog from ending the stalled transfer before the
  // cancel does.
  form.prepareRun = [](PublishRun& run) { run.setWatchdogInterval(60000); };
  whenVisible(&form, [&] {
    // Parented to the form, so it dies with it. It polls every 20 ms for the first "> STOR" line,
    // the sign that a transfer is under way.
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (!anyLineHas(proto.lines(), "> STOR")) return;
      poll->stop();
      EXPECT_FALSE(form.startButton()->isEnabled());
      EXPECT_FALSE(form.allFilesBox()->isEnabled());
      EXPECT_EQ(form.statusLabel()->text(), "Dateien werden gesendet...");
      saveScreenshot(&form, "ftp_form_during_transfer");
      QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    });
    poll->start(20);
    // Started after the poll timer, whose checks then run inside the transfer.
    QTest::mouseClick(form.startButton(), Qt::LeftButton);
  });
  QElapsedTimer clock;
  clock.start();
  form.execute(*shop.log, shop.target(server.port(), "shop", true), publishFoldersOf(shop.folders));
  // Under 15000 ms shows the cancel ended the run, not the stall.
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(form.lastOutcome(), Outcome::Cancelled);
  EXPECT_FALSE(form.isVisible());
  // No message may contain the closing "…veröffentlicht!" text.
  for (const auto& m : program.messages.log) EXPECT_EQ(m.text.find("ffentlicht!"), std::string::npos) << m.text;
  EXPECT_EQ(shop.tdm->FTPLog.recordCount(), 0);  // the stalled file was not recorded
}

TEST_F(PublishWindowTest, NoServerShowsItAndCloses) {
  // Shortened pause. The elapsed-time check below proves the window waited for it before closing.
  form.noConnectionPauseMs = 300;
  whenVisible(&form, [&] { QTest::mouseClick(form.startButton(), Qt::LeftButton); });
  QElapsedTimer clock;
  clock.start();
  // Port 1 serves as a port with no server listening.
  form.execute(*shop.log, shop.target(1, "shop", true), publishFoldersOf(shop.folders));
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_EQ(form.lastOutcome(), Outcome::NoConnection);
  EXPECT_EQ(form.statusLabel()->text(), "Keine Verbindung zum Host");
  EXPECT_FALSE(form.isVisible());
}

// The main window: Ctrl+P's command checks the settings, builds, and opens the FTP window
// on the settings' server with the program's shop folder; the reset asks first.
TEST(PublishCommandsInMainWindow, PublishAndResetTheUploadLog) {
  ProgramFolderFixture program;
  ensureCoreApplication();
  PyFtpServer server;
  // One shop page and a 3000-byte small image written into the program's own folders.
  writeFile(appFolders().ShopFolder + "index.htm", "<html>Start</html>");
  writeFile(appFolders().SmallImagesFolder + "a1.jpg", std::string(3000, 'j'));
  TCatalogueForm window;
  window.createDataModule();
  window.createWindows();
  // Found by object name among the main window's children.
  auto* commands = window.findChild<PublishCommands*>("PublishCommands");
  ASSERT_NE(commands, nullptr);
  const auto& c = window.commands();
  for (QAction* a : {c.publish, c.publishButton, c.resetFtpLog}) EXPECT_TRUE(a->isEnabled());
  int builds = 0;
  // The comma operator counts the build and then returns true, so the build always succeeds.
  commands->build = [&] { return ++builds, true; };

  // With no host in the settings the command stops with kFtpAccessMissing before building.
  c.publish->trigger();  // no host in the settings
  EXPECT_EQ(builds, 0);
  ASSERT_FALSE(program.messages.log.empty());
  EXPECT_EQ(program.messages.log.back().text, kFtpAccessMissing);

  ShopSettings& s = shopSettings();
  // The settings are filled in directly on the shared shopSettings() object that the command
  // reads.
  s.edFTPHost = "127.0.0.1";
  s.edFTPPort = std::to_string(server.port());
  s.edFTPUser = "alice";
  s.edFTPPasswd = "secret";
  s.edFTPShopDir = "web";
  s.cbPassiveMode = true;
  s.cbUseTLS = false;
  TFTPForm* form = commands->ftpForm();
  // Armed before the trigger, so start is pressed as soon as the window appears.
  whenVisible(form, [&] { QTest::mouseClick(form->startButton(), Qt::LeftButton); });
  c.publishButton->trigger();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(form->lastOutcome(), Outcome::Published);
  EXPECT_EQ(readFile(server.home() + "web/index.htm"), "<html>Start</html>");
  // The small image keeps its relative place under the shop directory: web/images/small/.
  EXPECT_EQ(readFile(server.home() + "web/images/small/a1.jpg"), std::string(3000, 'j'));
  Tdm& tdm = *window.dataModule();
  // One log record per uploaded file: index.htm and a1.jpg.
  EXPECT_EQ(tdm.FTPLog.recordCount(), 2);

  // A failed build stops before the FTP window.
  commands->build = [] { return false; };
  c.publish->trigger();
  // With a failed build the FTP window is never run.
  EXPECT_FALSE(form->run());

  // The first reset is refused by the scripted No and keeps both records. The Yes that follows
  // clears them.
  program.messages.answers = {Answer::No};
  c.resetFtpLog->trigger();
  EXPECT_EQ(tdm.FTPLog.recordCount(), 2);
  program.messages.answers = {Answer::Yes};
  c.resetFtpLog->trigger();
  EXPECT_EQ(tdm.FTPLog.recordCount(), 0);
  EXPECT_EQ(program.messages.log.back().text, kUploadLogResetQuestion);
}

}  // namespace
}  // namespace quarvel::test
