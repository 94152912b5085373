/*
 * Google Test cases for the main catalogue window. Each test starts the window the way the program
 * does, inside a fresh program folder provided by the fixture. They check the start-up state and
 * the menus, toolbars and shortcuts. They also check how window placement and stored properties
 * are written to and read back from the settings INI file, including garbage values. The settings
 * window, the debug log window, the splash window, German message boxes and screenshots are
 * covered as well. Changes to the INI file are checked by reading it again after the window closes
 * or after WindowStore::saveUnsavedStores.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include "app/article_pages.h"
#include "app/build_log_form.h"
#include "app/catalogue_form.h"
#include "app/group_tree_panel.h"
#include "app/page_control.h"
#include "app/qt_message_sink.h"
#include "app/settings_form.h"
#include "app/splash_form.h"
#include "app/window_store.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/program_version.h"
#include "gui_fixture.h"

using namespace quarvel;

namespace {

// Turns a list of actions into the texts a user would see: each separator becomes "|" and
// invisible actions are left out. The resulting lists can be compared whole.
QStringList captions(const QList<QAction*>& actions) {
  QStringList list;
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      list << "|";
      continue;
    }
    // A separator is kept even when hidden, so separators still show the grouping.
    if (!a->isVisible()) continue;
    list << a->text();
  }
  return list;
}

class CatalogueFormTest : public ::testing::Test {
 protected:
  // Start-up as the program does it, from the window on.
  std::unique_ptr<TCatalogueForm> start() {
    auto form = std::make_unique<TCatalogueForm>();
    // The data module has to exist before the windows are created, and processEvents lets the
    // first show complete before anything is checked.
    form->createDataModule();
    form->createWindows();
    form->show();
    QApplication::processEvents();
    return form;
  }

  QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }
  // For example, "NormPos" on a 1920x1080 screen becomes "NormPos(1920x1080)": the placement
  // stored per screen resolution.
  std::string sizedKey(const char* key) const {
    return std::string(key) + "(" + std::to_string(screen().width()) + "x" + std::to_string(screen().height()) + ")";
  }

  // Each test gets its own program folder with a settings file path and a message log, so tests do
  // not share an INI file.
  test::ProgramFolderFixture folder;
};

TEST_F(CatalogueFormTest, StartWithoutSettingsFile) {
  auto form = start();
  // Google Test only evaluates the streamed message when the check fails, so front() is reached
  // only on a non-empty log.
  EXPECT_TRUE(folder.messages.log.empty()) << folder.messages.log.front().text;
  EXPECT_TRUE(form->firstShowDone());
  EXPECT_EQ(form->windowTitle(), "Trelmo Quarvel Professional");
  // This is the design position used when no settings file exists.
  EXPECT_EQ(form->geometry(), QRect(40, 40, 1000, 700));
  EXPECT_EQ(form->programVersion(), ProgramVersion);
  EXPECT_GT(form->scrollBarWidth(), 2);
  ASSERT_NE(form->dataModule(), nullptr);
  EXPECT_TRUE(form->dataModule()->Catalogue.isOpen());
  EXPECT_TRUE(form->dataModule()->FTPLog.isOpen());
  ASSERT_NE(form->groupTree()->view(), nullptr);
  EXPECT_EQ(form->groupTree()->view()->model()->index(0, 0).data().toString(), "Alle Warengruppen");
  EXPECT_EQ(form->articlePages()->currentIndex(), ArticlePages::StandardPage);
  EXPECT_TRUE(form->articlePages()->isPageShown(ArticlePages::DetailPage));
  EXPECT_FALSE(form->articlePages()->isPageShown(ArticlePages::ListPage));
  EXPECT_FALSE(form->articlePages()->isPageShown(ArticlePages::ContentAssignPage));
  EXPECT_FALSE(form->articlePages()->isPageShown(ArticlePages::ContentPoolPage));
  EXPECT_FALSE(form->articlePages()->findChild<QWidget*>("cbMainPageStandard")->isVisible());
  // The settings window holds the defaults, with this configuration's single VAT rate.
  EXPECT_EQ(form->settingsForm()->findChild<QLineEdit*>("edCurrency1")->text(), "1,95583");
  EXPECT_TRUE(form->settingsForm()->findChild<QWidget*>("lbVatRates")->isHidden());
  EXPECT_FALSE(form->settingsForm()->findChild<QWidget*>("edVatRate")->isHidden());
  // The chooser holds two entries for a single VAT rate.
  EXPECT_EQ(form->articlePages()->vatRateChooser()->count(), 2);
  EXPECT_EQ(derivedShopValues().OrderScriptUrl, MallOrderScriptUrl);

  // Closing through "&Beenden" saves the window, and that is what writes the TCatalogueForm
  // section checked below.
  form->commands().exit->trigger();
  EXPECT_FALSE(form->isVisible());
  const IniFile ini(folder.settingsFile());
  EXPECT_TRUE(ini.hasSection("TCatalogueForm"));
  EXPECT_FALSE(ini.hasSection("TSettingsForm"));
  // Among the keys written on close are the window placement, the panel sizes, the tag list
  // columns and TemplatePath. The settings window's section stays absent because it was never
  // confirmed.
  for (const std::string key : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos",
                                "Visible", "Panel2_Width", "Panel21_Height", "TagListe_Width",
                                "TagListe_Columns.Count", "TemplatePath"})
    EXPECT_TRUE(ini.hasKey("TCatalogueForm", key)) << key;
  EXPECT_TRUE(ini.hasKey("TCatalogueForm", sizedKey("NormPos")));
  EXPECT_TRUE(ini.hasKey("TCatalogueForm", sizedKey("MinMaxPos")));
  // NormPos stores left, top, right, bottom: 40+1000 gives 1040 and 40+700 gives 740.
  EXPECT_EQ(ini.readString("TCatalogueForm", "NormPos", ""), "40,40,1040,740");
  EXPECT_EQ(ini.readString("TCatalogueForm", "ShowCmd", ""), "1");
  // The window had closed when it was saved, so it is recorded as not visible.
  EXPECT_EQ(ini.readString("TCatalogueForm", "Visible", ""), "False");
  EXPECT_TRUE(ini.hasKey("TCatalogueForm.TagListe_Columns", "Item0_Width"));

  // At program end nothing more is written for a window saved on closing.
  WindowStore::saveUnsavedStores();
  // Visible is still "False", which shows the end-of-program save did not write the window again.
  EXPECT_EQ(IniFile(folder.settingsFile()).readString("TCatalogueForm", "Visible", ""), "False");
}

TEST_F(CatalogueFormTest, MenusToolBarsAndShortCuts) {
  auto form = start();
  // Captions keep their "&" accelerator markers, so each string must match the menu text exactly.
  EXPECT_EQ(captions(form->menuBar()->actions()),
            (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "&Bild", "&Links", "&Hilfe"}));
  EXPECT_EQ(captions(form->menu("&Datei")->actions()),
            (QStringList{"Katalogdaten &importieren...", "|", "D&rucken...", "|", "&Stilvorlage auswählen...",
                         "&Onlineshop erzeugen und anzeigen...", "&Veröffentlichen...", "|", "&Einstellungen...", "|",
                         "&Beenden"}));
  EXPECT_EQ(captions(form->findChild<QMenu*>("miImport")->actions()),
            (QStringList{"Aus Datenbank importieren...", "Import aus Trelmo Quarvel 1 Professional",
                         "Import aus Trelmo Quarvel 1"}));
  EXPECT_EQ(captions(form->menu("&Bearbeiten")->actions()),
            (QStringList{"Artikel &ausschneiden", "Artikel &kopieren", "Artikel &einfügen", "Artikel &löschen", "|",
                         "&Markierte Artikel", "|", "Neuen Artikel &hier einfügen", "&Neuen Artikel am Ende anfügen",
                         "|", "Artikel nach oben verschieben", "Artikel nach unten verschieben", "|",
                         "A&ttributlisten bearbeiten...", "Individuelle Stilvorlage pro Warengruppe...", "|",
                         "Artikel &suchen...", "|", "Systemdienste"}));
  EXPECT_EQ(captions(form->findChild<QMenu*>("miMarked")->actions()),
            (QStringList{"&Ausschneiden", "&Kopieren", "&Einfügen", "|", "Alle Markierungen &löschen",
                         "Alle Artikel in dieser Warengruppe &markieren"}));
  EXPECT_EQ(captions(form->findChild<QMenu*>("miServices")->actions()),
            (QStringList{"Datenbank prüfen und reindizieren...", "Bildverzeichnisse überprüfen und aufräumen...",
                         "FTP-Versionskontrolle zurücksetzen...", "|", "Shop vollständig leeren..."}));
  EXPECT_EQ(captions(form->menu("&Ansicht")->actions()),
            (QStringList{"Katalog &Standardansicht", "Katalog Artikel&details", "|", "Zusammenfassung anzeigen..."}));
  EXPECT_EQ(captions(form->menu("&Bild")->actions()), (QStringList{"&Bild einfügen...", "Bild &entfernen..."}));
  EXPECT_EQ(captions(form->menu("&Links")->actions()),
            (QStringList{"Link des Artikel&namens bearbeiten...", "Link des &Bildes bearbeiten..."}));
  EXPECT_EQ(captions(form->menu("&Hilfe")->actions()),
            (QStringList{"&Inhalt", "I&ndex", "|", "Trelmo im Internet", "|", "&Über..."}));

  const auto& c = form->commands();
  // The keys are compared as QKeySequence, which makes the check independent of how each shortcut
  // string was written.
  EXPECT_EQ(c.chooseTemplate->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_EQ(c.buildShop->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(c.publish->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_EQ(c.searchArticle->shortcut(), QKeySequence("F3"));
  EXPECT_EQ(c.summary->shortcut(), QKeySequence("Ctrl+I"));
  EXPECT_EQ(c.toggleBuildLog->shortcut(), QKeySequence("Ctrl+Shift+D"));

  QStringList hints;
  // A widget embedded in the toolbar, here the search line edit, shows its own tooltip in
  // brackets. Ordinary buttons contribute their action's tooltip.
  for (QAction* a : form->mainToolBar()->actions()) {
    if (a->isSeparator())
      hints << "|";
    else if (QWidget* w = form->mainToolBar()->widgetForAction(a); qobject_cast<QLineEdit*>(w))
      hints << "[" + w->toolTip() + "]";
    else
      hints << a->toolTip();
  }
  // The expected list mixes "|" for separators with bracketed entries for embedded widgets.
  EXPECT_EQ(hints, (QStringList{"Erster Artikel", "Vorheriger Artikel", "Nächster Artikel", "Letzter Artikel", "|",
                                "Änderungen speichern", "Artikel löschen", "|", "Neuen Artikel hier einfügen",
                                "Neuen Artikel am Ende einfügen", "Artikel nach oben verschieben",
                                "Artikel nach unten verschieben", "|", "Artikel ausschneiden",
                                "Artikel in Zwischenablage kopieren", "Artikel aus Zwischenablage einfügen", "|",
                                "[Volltextsuche in der Katalogdatenbank]", "Artikel suchen", "|",
                                "Onlineshop erzeugen und anzeigen", "Onlineshop veröffentlichen"}));
  EXPECT_EQ(captions(form->groupToolBar()->actions()),
            (QStringList{"Warengruppe nach oben verschieben", "Warengruppe nach unten verschieben"}));

  // What this build does is enabled; the rest is present and disabled.
  for (QAction* a : {c.settings, c.exit, c.helpContents, c.helpIndex, c.webSite, c.about, c.standardView,
                     c.detailView, c.postEdits, c.buildShop, c.print, c.emptyShop, c.firstArticle,
                     c.moveGroupUpButton, c.publish, c.publishButton, c.resetFtpLog})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

  // Triggering each view command switches the article pages to the matching page.
  c.detailView->trigger();
  EXPECT_EQ(form->articlePages()->currentIndex(), ArticlePages::DetailPage);
  c.standardView->trigger();
  EXPECT_EQ(form->articlePages()->currentIndex(), ArticlePages::StandardPage);
}

TEST_F(CatalogueFormTest, WindowStoreRestoresPlacementAndStoredProperties) {
  IniFile ini(folder.settingsFile());
  // Both a resolution-specific NormPos and a plain one are written. The expected geometry shows
  // the one for the current screen wins.
  ini.writeString("TCatalogueForm", sizedKey("NormPos"), "60,50,960,650");
  ini.writeString("TCatalogueForm", "NormPos", "1,1,2,2");
  ini.writeInteger("TCatalogueForm", "Panel2_Width", 333);
  ini.writeInteger("TCatalogueForm", "TagListe_Width", 210);
  ini.writeString("TCatalogueForm", "TemplatePath", folder.dir.path() + "templates/Sommer/");
  ini.writeInteger("TCatalogueForm", "TagListe_Columns.Count", 2);
  ini.writeString("TCatalogueForm.TagListe_Columns", "Item0_Caption", "Keyword");
  ini.writeString("TCatalogueForm.TagListe_Columns", "Item0_Width", "150");
  {
    auto form = start();
    // Right and bottom are converted back to a size: 960-60 gives 900, and 650-50 gives 600.
    EXPECT_EQ(form->geometry(), QRect(60, 50, 900, 600));
    EXPECT_EQ(form->groupPanelWidth(), 333);
    EXPECT_EQ(form->articlePages()->tagListWidth(), 210);
    EXPECT_EQ(form->articlePages()->tagList()->headerItem()->text(0), "Keyword");
    EXPECT_EQ(form->articlePages()->tagList()->columnWidth(0), 150);
    EXPECT_EQ(appFolders().TemplatePath, folder.dir.path() + "templates/Sommer/");
    form->close();
  }
  // Closing writes the same values back, so the stored placement and properties are unchanged.
  EXPECT_EQ(ini.readString("TCatalogueForm", sizedKey("NormPos"), ""), "60,50,960,650");
  EXPECT_EQ(ini.readInteger("TCatalogueForm", "Panel2_Width", 0), 333);
  EXPECT_EQ(ini.readString("TCatalogueForm", "TemplatePath", ""), folder.dir.path() + "templates/Sommer/");

  // Saved at another screen density: the window keeps its design position.
  const int ppi = ini.readInteger("TCatalogueForm", "PixelsPerInch", 0);
  // Raising PixelsPerInch by 48 makes the stored placement come from another screen density.
  ini.writeInteger("TCatalogueForm", "PixelsPerInch", ppi + 48);
  {
    auto form = start();
    // The placement falls back to the 40,40,1000,700 design position while the other stored
    // properties are still read.
    EXPECT_EQ(form->geometry(), QRect(40, 40, 1000, 700));
    EXPECT_EQ(form->groupPanelWidth(), 333);  // stored properties still apply
  }
  ini.writeInteger("TCatalogueForm", "PixelsPerInch", ppi);
  // PixelsPerInch is reset to the real density before ShowCmd is set to 3, so only the show
  // command changes.
  ini.writeInteger("TCatalogueForm", "ShowCmd", 3);
  {
    auto form = start();
    // ShowCmd 3 opens the window maximized.
    EXPECT_TRUE(form->isMaximized());
    WindowStore::saveUnsavedStores();  // the program ends with the window open
  }
  // Saving while the window is still open records it as visible and maximized. The normal position
  // stays what it was before maximizing.
  EXPECT_EQ(ini.readString("TCatalogueForm", "Visible", ""), "True");
  EXPECT_EQ(ini.readString("TCatalogueForm", "ShowCmd", ""), "3");
  EXPECT_EQ(ini.readString("TCatalogueForm", sizedKey("NormPos"), ""), "60,50,960,650");
}

TEST_F(CatalogueFormTest, GarbageInTheSettingsFileGivesDefaults) {
  // The file holds lines outside any section, values that are not numbers or booleans, a negative
  // line count, an empty key and a line of raw bytes. Every value below must fall back to its
  // default.
  test::writeFile(folder.settingsFile(),
                  "ohne Abschnitt\r\n[TCatalogueForm]\r\nNormPos=links,oben\r\nPanel2_Width=breit\r\nShowCmd=x\r\n"
                  "[TSettingsForm]\r\nedSwitchFilename_Text=lang\r\ncbShowVAT_Checked=vielleicht\r\n"
                  "edCurrency2_Text=zwei\r\nedFTPPasswd_Text=5AZZ\r\n[TSettingsForm.memoPayments_Lines]\r\n"
                  "Count=-3\r\n[Unbekannt]\r\n=\r\n\x01\x02\xFF\r\n[TSettingsForm.lbVatRates_Items]\r\nCount=2\r\n");
  auto form = start();
  // The unreadable NormPos is ignored in favour of the design position, and the unreadable
  // Panel2_Width in favour of the default 220.
  EXPECT_EQ(form->geometry(), QRect(40, 40, 1000, 700));
  EXPECT_EQ(form->groupPanelWidth(), 220);
  EXPECT_EQ(derivedShopValues().longNameLimit, 80);
  EXPECT_DOUBLE_EQ(derivedShopValues().currencyRates[1], 1.0);
  EXPECT_FALSE(shopSettings().cbShowVAT);
  // A count of -3 still yields one empty line.
  EXPECT_EQ(shopSettings().memoPayments, std::vector<std::string>{""});
  // A count of 2 with no item keys yields two empty strings.
  EXPECT_EQ(shopSettings().lbVatRates, (std::vector<std::string>{"", ""}));  // two missing lines read empty
  form->commands().exit->trigger();
  // Closing can still write the file after reading garbage.
  EXPECT_TRUE(IniFile(folder.settingsFile()).hasKey("TCatalogueForm", "Visible"));
}

TEST_F(CatalogueFormTest, SettingsConfirmedWithOkAreStoredInTheirSection) {
  auto form = start();
  // The callback has to be registered before the trigger, because the settings window runs modally
  // and blocks until the callback clicks "OK".
  test::whenModalShown([&](QWidget* modal) {
    ASSERT_EQ(modal, form->settingsForm());
    form->settingsForm()->findChild<QLineEdit*>("edShopName")->setText("Mein Laden");
    form->settingsForm()->okButton()->click();
  });
  // Confirming with OK stores the settings under TSettingsForm. Keys are the control name plus a
  // property suffix such as "_Text" or "_Checked".
  form->commands().settings->trigger();
  form->commands().exit->trigger();
  const IniFile ini(folder.settingsFile());
  EXPECT_TRUE(ini.hasSection("TCatalogueForm"));
  EXPECT_EQ(ini.readString("TSettingsForm", "edShopName_Text", ""), "Mein Laden");
  // An unchanged control is still written: the passive-mode box is stored with its value "True".
  EXPECT_EQ(ini.readString("TSettingsForm", "cbPassiveMode_Checked", ""), "True");
}

TEST_F(CatalogueFormTest, CtrlShiftDTogglesTheDebugWindow) {
  BuildLog::instance().clear();
  auto form = start();
  // The window must be active before the key click can reach it as a shortcut.
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  TBuildLogForm* log = form->buildLogForm();
  EXPECT_FALSE(log->isVisible());
  BuildLog::instance().add("Vorlage index.html: Endtag fehlt");
  // The key press goes to the search field, so Ctrl+Shift+D works even while the line edit has
  // focus.
  QTest::keyClick(form->searchField(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(log->isVisible());
  EXPECT_EQ(log->windowTitle(), "Debug");
  // Lines added before the window opens are shown, and so are lines added while it is open.
  EXPECT_EQ(log->text()->toPlainText(), "Vorlage index.html: Endtag fehlt");
  BuildLog::instance().add("zweite Zeile");
  EXPECT_EQ(log->text()->toPlainText(), "Vorlage index.html: Endtag fehlt\nzweite Zeile");
  EXPECT_EQ(log->clearButton()->text(), "Löschen");
  // "Löschen" empties both the shared BuildLog and the window's text.
  log->clearButton()->click();
  EXPECT_TRUE(BuildLog::instance().lines().empty());
  EXPECT_EQ(log->text()->toPlainText(), "");
  QApplication::setActiveWindow(form.get());
  // The same shortcut on the main window hides the debug window again.
  QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(log->isVisible());
  // The menu command shows the window again, and its OK button hides it.
  form->commands().toggleBuildLog->trigger();
  log->okButton()->click();
  EXPECT_FALSE(log->isVisible());
}

TEST_F(CatalogueFormTest, SplashShowsTheVersionAndClosesAsTold) {
  TSplashForm splash;
  EXPECT_EQ(splash.versionLabel()->text(), QStringLiteral("Version ") + ProgramVersion);
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  // With AfterTimeout a timer runs, and a click on the picture closes the splash before that.
  splash.showSplash(TSplashForm::Closing::AfterTimeout);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_TRUE(splash.timerActive());
  QTest::mouseClick(splash.picture(), Qt::LeftButton);
  EXPECT_FALSE(splash.isVisible());

  auto form = start();
  form->setSplash(&splash);
  // "&Über..." shows the splash without the timer, so it stays until something else closes it.
  form->commands().about->trigger();
  EXPECT_TRUE(splash.isVisible());
  EXPECT_FALSE(splash.timerActive());
  // Minimizing the main window also hides the splash.
  form->showMinimized();
  QApplication::processEvents();
  EXPECT_FALSE(splash.isVisible());
}

TEST_F(CatalogueFormTest, MessageBoxesSpeakGerman) {
  // Qt's standard buttons only get the German texts "Ja" and "Abbrechen" once these translations
  // are installed.
  installGermanQtTranslations();
  QtMessageSink sink;
  QStringList buttons;
  test::whenModalShown([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Diese Warengruppe mit allen Unterwarengruppen wirklich löschen?"));
    EXPECT_EQ(box->windowTitle(), "Quarvel Professional");
    // Accelerator "&" markers are removed so that plain button texts are compared.
    for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
    box->button(QMessageBox::Cancel)->click();
  });
  // The question is passed as narrow bytes and has to show up in the box as the QString checked in
  // the callback.
  const Answer answer =
      sink.ask("Diese Warengruppe mit allen Unterwarengruppen wirklich l\xF6schen?", {Answer::Yes, Answer::Cancel});
  EXPECT_EQ(answer, Answer::Cancel);
  // Sorting makes the check independent of the order in which the platform arranges the buttons.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Abbrechen", "Ja"}));
  // A question with a title of its own.
  test::whenModalShown([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Abbruch");
    test::saveScreenshot(modal, "question_with_title");
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
  });
  // The third argument replaces the default title "Quarvel Professional".
  EXPECT_EQ(sink.ask("Wollen Sie den Import wirklich abbrechen ?", {Answer::Yes, Answer::No}, "Abbruch"), Answer::No);
  // Pairs of "|" become ";;", and the catch-all "*.*" becomes "*": "Alle Dateien|*.*" turns into
  // "Alle Dateien (*)".
  EXPECT_EQ(toQtFileFilter("Text Dateien (*.txt)|*.txt|Alle Dateien|*.*"), "Text Dateien (*.txt);;Alle Dateien (*)");
  // A filter with several patterns separated by ";" becomes one Qt filter with the patterns
  // separated by spaces.
  EXPECT_EQ(toQtFileFilter("HTML-Dateien (*.htm;*.html)|*.htm;*.html"), "HTML-Dateien (*.htm *.html)");
}

TEST_F(CatalogueFormTest, Screenshot) {
  auto form = start();
  form->commands().detailView->trigger();
  QApplication::processEvents();
  // saveScreenshot returns the file it wrote, so fileExists confirms the image was saved.
  EXPECT_TRUE(fileExists(test::saveScreenshot(form.get(), "main_window_detail")));
  form->commands().standardView->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(fileExists(test::saveScreenshot(form.get(), "main_window")));
}

}  // namespace
