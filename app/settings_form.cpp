/*
 * Builds the modal settings dialog: thirteen filled pages plus two empty ones in a PageControl,
 * each control named after a field in shopSettingFields. showSettings and takeSettings copy values
 * between ShopSettings and those controls by object name, and the WindowStore's restore and save
 * hooks call them around loading and writing the ini file. Edits enable "Übernehmen". Fields that
 * have a check are tested when focus leaves them and again before OK or Apply saves, and a failed
 * check pulls the focus back after a zero-delay timer. The two logo fields refresh image previews
 * taken from imagesFolder_, and their choose buttons depend on a LogoChooser being set.
 */
#include "app/settings_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/page_control.h"
#include "app/window_store.h"
#include "attributes/vat_rate_edit_form.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Memo lines as the memo shows them; a last empty line needs its own line end.
QString linesToText(const std::vector<std::string>& lines) {
  // Example: {"a", ""} joins to "a\n" and gets one more line end, "a\n\n", so the empty last line
  // is not lost.
  QStringList parts;
  for (const auto& line : lines) parts << toQString(line);
  QString text = parts.join('\n');
  if (!lines.empty() && lines.back().empty()) text += '\n';
  return text;
}

std::vector<std::string> textToLines(const QString& text) { return splitLines(fromQString(text)); }

// A width of zero leaves the width to the layout.
QLineEdit* lineEdit(const char* name, QWidget* parent, int width = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (width) e->setFixedWidth(width);
  return e;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

QGroupBox* groupBox(const QString& title, QWidget* parent, const char* name = nullptr) {
  auto* g = new QGroupBox(title, parent);
  if (name) g->setObjectName(name);
  return g;
}

QLabel* label(const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
  auto* l = new QLabel(text, parent);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// A page that stacks its groups from the top; hidden groups leave no gap.
QWidget* newPage(QVBoxLayout*& layout) {
  // The layout is handed back through the reference and belongs to the new page; the page has no
  // parent until addPage takes it.
  auto* page = new QWidget;
  layout = new QVBoxLayout(page);
  return page;
}

}  // namespace

TSettingsForm::TSettingsForm(ShopSettings& settings, DerivedShopValues& derived, QWidget* parent)
    : QDialog(parent), settings_(settings), derived_(derived) {
  setObjectName("TSettingsForm");
  setWindowTitle(QStringLiteral("Einstellungen"));
  setModal(true);
  // Automatic handling is off: restoring and saving run only through ApplyShopSettings and
  // saveSettings. Their hooks read through settings_, so the referenced ShopSettings must outlive
  // this dialog.
  store_ = new WindowStore(this, "TSettingsForm", WindowStore::Keeps::Position);
  store_->setAutomatic(false);
  store_->onRestore = [this](const IniFile& ini, const std::string&) {
    settings_.load(ini);
    showSettings(settings_);
  };
  // Reads savedPassword_, which saveSettings sets just before it calls save.
  store_->onSave = [this](IniFile& ini, const std::string&) {
    takeSettings(settings_);
    settings_.save(ini, savedPassword_);
  };

  // Page order sets the indexes used elsewhere: "Allgemein" is 0 and "Logos" is 1, as showEvent
  // and the currentChanged handler expect.
  auto* layout = new QVBoxLayout(this);
  pages_ = new PageControl(this);
  pages_->setObjectName("PageControl1");
  pages_->addPage(buildGeneralPage(), QStringLiteral("Allgemein"));
  pages_->addPage(buildLogosPage(), QStringLiteral("Logos"));
  pages_->addPage(buildTextsPage(), QStringLiteral("Texte"));
  pages_->addPage(buildCurrencyPage(), QStringLiteral("Währungen/UST"));
  pages_->addPage(buildPaymentPage(), QStringLiteral("Zahlungsarten"));
  pages_->addPage(buildShippingPage(), QStringLiteral("Versand"));
  pages_->addPage(buildOrderPage(), QStringLiteral("Bestellseite"));
  pages_->addPage(buildFtpPage(), QStringLiteral("FTP"));
  pages_->addPage(buildMetaTagsPage(), QStringLiteral("Metatags"));
  pages_->addPage(buildOptionsPage(), QStringLiteral("Optionen"));
  pages_->addPage(buildHtmlPage(), QStringLiteral("HTML Optimierung"));
  pages_->addPage(buildDiscountPage(), QStringLiteral("Rabatt/Mindestmenge"));
  pages_->addPage(buildPicturePage(), QStringLiteral("Bild Import"));
  // Pages of other configurations; never shown in this one.
  pages_->addPage(new QWidget, QStringLiteral("Zahlungsarten 2"));
  // Both are found by caption in hideUnofferedFeatures, so these captions must stay as they are.
  pages_->addPage(new QWidget, QStringLiteral("iloxx"));
  layout->addWidget(pages_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("btnOK");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnCancel");
  applyButton_ = new QPushButton(QStringLiteral("Übernehmen"), this);
  applyButton_->setObjectName("btnApply");
  // Auto-default is turned off on all three buttons, so Enter in a field triggers only OK, the
  // default button.
  for (QPushButton* b : {okButton_, cancelButton_, applyButton_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  okButton_->setDefault(true);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &TSettingsForm::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &TSettingsForm::reject);
  connect(applyButton_, &QPushButton::clicked, this, &TSettingsForm::apply);
  // Page 1 is the logos page; its previews are rebuilt each time its tab becomes current, because
  // the images folder or the files may have changed.
  connect(pages_, &PageControl::currentChanged, this, [this](int index) {
    if (pages_->page(index) == pages_->page(1)) refreshLogoPreviews();
  });

  // Any change of a setting enables "Übernehmen"; leaving a checked field runs its check.
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    connect(e, &QLineEdit::textEdited, this, &TSettingsForm::settingChanged);
    // Only fields with a check get the focus filter, apart from the two logo fields added below.
    if (settingFieldCheck(e->objectName().toStdString()) != SettingFieldCheck::None) e->installEventFilter(this);
  }
  for (QCheckBox* c : findChildren<QCheckBox*>()) connect(c, &QCheckBox::clicked, this, &TSettingsForm::settingChanged);
  for (QRadioButton* r : findChildren<QRadioButton*>())
    connect(r, &QRadioButton::clicked, this, &TSettingsForm::settingChanged);
  for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
    connect(m, &QPlainTextEdit::textChanged, this, &TSettingsForm::settingChanged);
  // The logo fields are filtered so that leaving them refreshes their previews rather than running
  // a check.
  for (QLineEdit* logo : {findChild<QLineEdit*>("edLogo1"), findChild<QLineEdit*>("edLogo2")}) logo->installEventFilter(this);

  vatRateEditor_ = new TVatRateEditForm(this);
  // Fills the controls before the first show; the real values arrive later through
  // ApplyShopSettings.
  showSettings(settings_);
  resize(640, 560);
}

QWidget* TSettingsForm::buildGeneralPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  // Each caption becomes a label whose buddy is the field below it, so the label's mnemonic
  // focuses that field.
  const std::pair<const char*, QString> fields[] = {
      {"edShopName", QStringLiteral("Name Ihres Onlineshops:")},
      {"edSlogan", QStringLiteral("Slogan des Shops:")},
      {"edShopAddress", QStringLiteral("Anschrift, die im Onlineshop veröffentlicht wird:")},
      {"edPhone", QStringLiteral("Telefon- und evtl. Faxnummer, die im Onlineshop veröffentlich werden:")},
      {"edEMail", QStringLiteral("Allgemeine E-Mail-Adresse des Shops:")},
  };
  for (const auto& [name, caption] : fields) {
    QLineEdit* e = lineEdit(name, page);
    v->addWidget(label(caption, page, e));
    v->addWidget(e);
    v->addSpacing(6);
  }
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildLogosPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  auto addLogo = [&](const QString& title, const char* name, QLabel*& preview, QPushButton*& choose) {
    QGroupBox* g = groupBox(title, page);
    auto* grid = new QGridLayout(g);
    QLineEdit* e = lineEdit(name, g);
    choose = new QPushButton(QStringLiteral("..."), g);
    choose->setObjectName(QString(name) + "Choose");
    choose->setFixedWidth(32);
    preview = new QLabel(g);
    preview->setObjectName(QString(name) + "Preview");
    preview->setFixedSize(200, 110);
    preview->setFrameShape(QFrame::Panel);
    preview->setFrameShadow(QFrame::Sunken);
    preview->setAlignment(Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("Dateiname:"), g, e), 0, 0);
    grid->addWidget(e, 1, 0);
    grid->addWidget(choose, 1, 1);
    grid->addWidget(preview, 0, 2, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    QLabel* p = preview;
    // The preview is copied into p because preview is a reference into this call and would dangle
    // inside the lambda.
    connect(choose, &QPushButton::clicked, this, [this, e, p] { chooseLogo(e, p); });
    v->addWidget(g);
  };
  addLogo(QStringLiteral("Bilddatei für das Logo des Onlineshops auf der Startseite"), "edLogo1", logoPreview1_,
          chooseLogo1_);
  addLogo(QStringLiteral("Bilddatei für kleines Logo"), "edLogo2", logoPreview2_, chooseLogo2_);
  v->addStretch(1);
  // Called now that both choose buttons exist, so they start disabled with the explanatory tooltip
  // until a chooser is set.
  setLogoChooser(nullptr);
  return page;
}

QWidget* TSettingsForm::buildTextsPage() {
  // The content pool: listed here read-only, edited in the content editor.
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  // The list and the memo are also stored in members so that code outside this builder can reach
  // them without a lookup by name.
  auto* names = contentNames_ = new QListWidget(page);
  names->setObjectName("lbContentNames");
  names->setToolTip(QStringLiteral("Doppelklick zum Ändern des Textes"));
  auto* content = contentText_ = new QPlainTextEdit(page);
  content->setObjectName("memoContentText");
  content->setReadOnly(true);
  v->addWidget(label(QStringLiteral("Name"), page, names));
  v->addWidget(names, 1);
  v->addWidget(label(QStringLiteral("Inhalt"), page, content));
  v->addWidget(content, 1);
  return page;
}

QWidget* TSettingsForm::buildCurrencyPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);

  QGroupBox* main = groupBox(QStringLiteral("Hauptwährung"), page);
  auto* mainRow = new QHBoxLayout(main);
  QLineEdit* symbol = lineEdit("edCurrencySymbol", main, 80);
  mainRow->addWidget(label(QStringLiteral("Währungssymbol:"), main, symbol));
  mainRow->addWidget(symbol);
  mainRow->addStretch(1);
  v->addWidget(main);

  QGroupBox* extra = groupBox(QStringLiteral("Zusätzliche Währungen"), page);
  auto* grid = new QGridLayout(extra);
  // Five rows are built so that every field named in the settings table exists, even though only
  // row 1 is shown.
  for (int n = 1; n <= 5; ++n) {
    const std::string num = std::to_string(n);
    QCheckBox* use = checkBox(("cbUseCurrency" + num).c_str(), QStringLiteral("verwenden"), extra);
    QLineEdit* sym = lineEdit(("edCurrencySymbol" + num).c_str(), extra, 80);
    QLineEdit* rate = lineEdit(("edCurrency" + num).c_str(), extra, 100);
    QLabel* symLabel = label(QStringLiteral("Währungssymbol:"), extra, sym);
    QLabel* rateLabel = label(QStringLiteral("Umrechnungskurs: "), extra, rate);
    QWidget* row[] = {use, symLabel, sym, rateLabel, rate};
    for (int c = 0; c < 5; ++c) {
      grid->addWidget(row[c], n - 1, c);
      // Only the first additional currency is offered.
      if (n > 1) row[c]->hide();
    }
  }
  // Column 5 holds no widget; stretching it keeps the five used columns packed to the left.
  grid->setColumnStretch(5, 1);
  v->addWidget(extra);

  QGroupBox* vat = groupBox(QStringLiteral("Umsatzsteuer"), page, "gbVAT");
  auto* vatGrid = new QGridLayout(vat);
  vatGrid->addWidget(checkBox("cbShowVAT", QStringLiteral("Umsatzsteuer auf der Bestellseite ausweisen"), vat), 0, 0,
                     1, 4);
  auto* list = new QListWidget(vat);
  list->setObjectName("lbVatRates");
  list->setFixedSize(120, 80);
  QLabel* listLabel = label(QStringLiteral("Liste der Umsatzsteuersätze:"), vat, list);
  listLabel->setObjectName("lblVatRates");
  auto* change = new QPushButton(QStringLiteral("Ändern..."), vat);
  change->setObjectName("btnVatRates");
  connect(change, &QPushButton::clicked, this, &TSettingsForm::editVatRates);
  vatGrid->addWidget(listLabel, 1, 0, Qt::AlignTop);
  vatGrid->addWidget(list, 1, 1);
  vatGrid->addWidget(change, 1, 2, Qt::AlignTop);
  QLineEdit* rate = lineEdit("edVatRate", vat, 60);
  QLabel* rateLabel = label(QStringLiteral("Umsatzsteuersatz:"), vat, rate);
  rateLabel->setObjectName("lblVatRate");
  QLabel* percent = label(QStringLiteral("%"), vat);
  percent->setObjectName("lblVatRatePercent");
  vatGrid->addWidget(rateLabel, 2, 0);
  vatGrid->addWidget(rate, 2, 1, Qt::AlignLeft);
  vatGrid->addWidget(percent, 2, 2, Qt::AlignLeft);
  vatGrid->setColumnStretch(3, 1);
  // The design shows the list; this configuration swaps in the single rate.
  for (QWidget* w : std::initializer_list<QWidget*>{rateLabel, rate, percent}) w->hide();
  v->addWidget(vat);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildPaymentPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  auto provider = [&](const QString& title, const char* idName, const QString& idCaption, const char* useName,
                      const QString& useCaption, const QString& signUp, const char* url) {
    QGroupBox* g = groupBox(title, page);
    auto* grid = new QGridLayout(g);
    QLineEdit* id = lineEdit(idName, g);
    grid->addWidget(label(idCaption, g, id), 0, 0);
    grid->addWidget(id, 0, 1);
    grid->addWidget(checkBox(useName, useCaption, g), 1, 0, 1, 2);
    auto* button = new QPushButton(signUp, g);
    // The URL pointer is captured by value, so the string it points to must stay valid for the
    // dialog's lifetime.
    connect(button, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(url))); });
    grid->addWidget(button, 1, 2);
    v->addWidget(g);
  };
  provider(QStringLiteral("Zahlung per iclear"), "edIclearID", QStringLiteral("ShopID:"), "cbUseIclear",
           QStringLiteral("Bezahlung mit iclear akzeptieren"), QStringLiteral("Bei iclear anmelden..."),
           IclearSignUpUrl);
  provider(QStringLiteral("Zahlung per Paybox"), "edPayboxID", QStringLiteral("Paybox-URL:"), "cbUsePaybox",
           QStringLiteral("Bezahlung mit PayBox akzeptieren"), QStringLiteral("Bei Paybox anmelden..."),
           PayboxSignUpUrl);
  QGroupBox* g = groupBox(QStringLiteral("Zahlungsarten"), page);
  auto* gv = new QVBoxLayout(g);
  auto* memo = new QPlainTextEdit(g);
  memo->setObjectName("memoPayments");
  gv->addWidget(label(QStringLiteral("Zahlungsarten, die auf der Bestellseite ausgewählt werden können:"), g, memo));
  gv->addWidget(memo);
  v->addWidget(g, 1);
  return page;
}

QWidget* TSettingsForm::buildShippingPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* methods = groupBox(QStringLiteral("Versandarten und Versandkosten"), page);
  auto* grid = new QGridLayout(methods);
  for (int n = 1; n <= 6; ++n) {
    const std::string num = std::to_string(n);
    QLineEdit* name = lineEdit(("edVA" + num).c_str(), methods);
    QLineEdit* cost = lineEdit(("edVKost" + num).c_str(), methods, 90);
    grid->addWidget(label(QStringLiteral("Versandart:"), methods, name), n - 1, 0);
    grid->addWidget(name, n - 1, 1);
    grid->addWidget(label(QStringLiteral("Versandkosten:"), methods, cost), n - 1, 2);
    grid->addWidget(cost, n - 1, 3);
  }
  v->addWidget(methods);
  QGroupBox* max = groupBox(QStringLiteral("Maximale Versandkosten nach Rechnungsbetrag"), page);
  auto* maxGrid = new QGridLayout(max);
  for (int n = 1; n <= 2; ++n) {
    const std::string num = std::to_string(n);
    QLineEdit* from = lineEdit(("edfromRech" + num).c_str(), max, 90);
    QLineEdit* cost = lineEdit(("edMaxVKost" + num).c_str(), max, 90);
    maxGrid->addWidget(label(QStringLiteral("ab Rechnungsbetrag:"), max, from), n - 1, 0);
    maxGrid->addWidget(from, n - 1, 1);
    maxGrid->addWidget(label(QStringLiteral("maximale Versandkosten:"), max, cost), n - 1, 2);
    maxGrid->addWidget(cost, n - 1, 3);
  }
  maxGrid->setColumnStretch(4, 1);
  v->addWidget(max);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildOrderPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* form = groupBox(QStringLiteral("Versand des Bestellformulars"), page);
  auto* fv = new QVBoxLayout(form);
  // The radio buttons share their group box as parent, so Qt makes them mutually exclusive.
  auto* shopCity = new QRadioButton(QStringLiteral("vorinstalliertes Skript ") + QString::fromLatin1(MallOrderScriptUrl), form);
  shopCity->setObjectName("rbUseShopCity");
  auto* note = label(QStringLiteral("Bitte beachten Sie, dass der Betreiber keine Haftung für die "
                                    "Funktionsfähigkeit dieses Dienstes übernimmt."),
                     form);
  note->setWordWrap(true);
  note->setContentsMargins(20, 0, 0, 4);
  auto* mailto = new QRadioButton(QStringLiteral("Versand per MAILTO: an die E-Mail-Adresse für Bestellungen"), form);
  mailto->setObjectName("rbUseMailto");
  auto* mailtoNote = label(QStringLiteral("Anwender müssen kompatibles E-Mail-Programm haben"), form);
  mailtoNote->setContentsMargins(20, 0, 0, 4);
  auto* script = new QRadioButton(
      QStringLiteral("auf einem anderen Server installierte Skriptdatei für den Formularversand"), form);
  script->setObjectName("rbUseScript");
  QLineEdit* scriptUrl = lineEdit("edMailScriptURL", form);
  scriptUrl->setToolTip(QStringLiteral("URL der Skriptdatei, die für die Bestelldaten verwendet wird"));
  for (QWidget* w : std::initializer_list<QWidget*>{shopCity, note, mailto, mailtoNote, script, scriptUrl})
    fv->addWidget(w);
  v->addWidget(form);

  QGroupBox* mail = groupBox(QStringLiteral("E-Mail"), page);
  auto* mv = new QVBoxLayout(mail);
  QLineEdit* orderMail = lineEdit("edOrderEmail", mail);
  mv->addWidget(label(QStringLiteral("E-Mail-Adresse, an die die Bestellungen geschickt werden:"), mail, orderMail));
  mv->addWidget(orderMail);
  v->addWidget(mail);

  QGroupBox* shipping = groupBox(QStringLiteral("Lieferadresse"), page);
  auto* sv = new QVBoxLayout(shipping);
  sv->addWidget(checkBox("cbAllowShippingAddress",
                         QStringLiteral("Im Bestellformular eine abweichende Lieferadresse zulassen"), shipping));
  v->addWidget(shipping);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildFtpPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* access = groupBox(QStringLiteral("Angaben für die Speicherung des Shops im Internet"), page);
  auto* av = new QVBoxLayout(access);
  const std::pair<const char*, QString> fields[] = {
      {"edFTPHost", QStringLiteral("IP-Adresse oder Domain-Name Ihres Internet-Accounts:")},
      {"edFTPUser", QStringLiteral("Benutzername:")},
      {"edFTPPasswd", QStringLiteral("Passwort/Kennwort:")},
      {"edFTPShopDir", QStringLiteral("Verzeichnis auf dem Server, in dem der Onlineshop abgelegt werden soll:")},
  };
  for (const auto& [name, caption] : fields) {
    QLineEdit* e = lineEdit(name, access);
    // Echo mode only masks the display; the field's text is still the plain password until accept
    // replaces it.
    if (std::string_view(name) == "edFTPPasswd") e->setEchoMode(QLineEdit::Password);
    av->addWidget(label(caption, access, e));
    av->addWidget(e);
  }
  v->addWidget(access);

  QGroupBox* protocol = groupBox(QStringLiteral("Protokoll Einstellungen"), page);
  auto* grid = new QGridLayout(protocol);
  QLineEdit* port = lineEdit("edFTPPort", protocol, 60);
  grid->addWidget(label(QStringLiteral("Port:"), protocol, port), 0, 0);
  grid->addWidget(port, 0, 1);
  grid->addWidget(checkBox("cbPassiveMode", QStringLiteral("Passive Mode verwenden"), protocol), 1, 0, 1, 2);
  grid->addWidget(checkBox("cbUseTLS", QStringLiteral("Verschlüsselte Verbindung (FTPS) verwenden"), protocol), 2, 0,
                  1, 2);
  grid->setColumnStretch(2, 1);
  v->addWidget(protocol);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildMetaTagsPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  auto* memo = new QPlainTextEdit(page);
  memo->setObjectName("memoMetaTags");
  v->addWidget(label(QStringLiteral("Geben Sie hier die Metatags ein, die in die Shopseiten eingefügt werden sollen:"),
                     page, memo));
  v->addWidget(memo, 1);
  auto* load = new QPushButton(QStringLiteral("Laden..."), page);
  load->setObjectName("btnLoadMetaTags");
  connect(load, &QPushButton::clicked, this, &TSettingsForm::loadMetaTags);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(load);
  v->addLayout(row);
  return page;
}

QWidget* TSettingsForm::buildOptionsPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* search = groupBox(QStringLiteral("Suchfunktion"), page, "gbSearch");
  auto* sv = new QVBoxLayout(search);
  sv->addWidget(checkBox(
      "cbUseXMLSearch",
      QStringLiteral("Suchfunktion in den XML-Dateien über zentral installiertes Suchskript aktivieren"), search));
  QLineEdit* searchUrl = lineEdit("edSearchScriptURL", search);
  sv->addWidget(label(QStringLiteral("URL des Skripts für die Suche:"), search, searchUrl));
  sv->addWidget(searchUrl);
  v->addWidget(search);

  QGroupBox* order = groupBox(QStringLiteral("Bestell-Text"), page);
  auto* og = new QGridLayout(order);
  QLineEdit* button = lineEdit("edOrderButton", order);
  QLineEdit* dialog = lineEdit("edOrderDialog", order);
  og->addWidget(label(QStringLiteral("Text für den Bestellknopf:"), order, button), 0, 0);
  og->addWidget(button, 0, 1);
  og->addWidget(label(QStringLiteral("Text für den Bestelldialog:"), order, dialog), 1, 0);
  og->addWidget(dialog, 1, 1);
  v->addWidget(order);

  QGroupBox* start = groupBox(QStringLiteral("Startseite"), page);
  auto* stv = new QVBoxLayout(start);
  QLineEdit* index = lineEdit("edIndexPageName", start, 160);
  stv->addWidget(label(
      QStringLiteral("Name der Startseite des Shops (z.B. index.htm, index.html oder default.htm):"), start, index));
  stv->addWidget(index);
  v->addWidget(start);

  QGroupBox* names = groupBox(QStringLiteral("Dateinamen"), page);
  auto* nh = new QHBoxLayout(names);
  // A 50-pixel field holds the character count after which long file names switch to numbers.
  QLineEdit* limit = lineEdit("edSwitchFilename", names, 50);
  nh->addWidget(label(QStringLiteral("Lange Dateinamen nach "), names, limit));
  nh->addWidget(limit);
  nh->addWidget(label(QStringLiteral("Zeichen auf numerische Darstellung umschalten"), names));
  nh->addStretch(1);
  v->addWidget(names);

  QGroupBox* basket = groupBox(QStringLiteral("Warenkorb löschen"), page);
  auto* bv = new QVBoxLayout(basket);
  bv->addWidget(checkBox("cbDeleteBasket", QStringLiteral("Warenkorb nach erfolgreicher Bestellung löschen"), basket));
  v->addWidget(basket);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildHtmlPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* compress = groupBox(QStringLiteral("Komprimierung"), page);
  auto* cv = new QVBoxLayout(compress);
  auto* explain = label(QStringLiteral("Bei der Erzeugung des Onlineshops können die erzeugten HTML Seiten "
                                       "komprimiert werden. \nDies verbessert die Ladezeit der Seiten etwa um 30 "
                                       "bis 40 Prozent."),
                        compress);
  explain->setWordWrap(true);
  cv->addWidget(explain);
  cv->addWidget(checkBox("cbOptimize", QStringLiteral("Ausgabedateien optimieren"), compress));
  // Offered by other configurations only.
  QCheckBox* deleteAll = checkBox(
      "cbDeleteAllFiles", QStringLiteral("Alle Dateien im Onlineshop Verzeichnis vor dem Erzeugen des Onlineshops löschen"),
      compress);
  auto* breakRow = new QWidget(compress);
  breakRow->setObjectName("pnlBreakPageAfter");
  auto* bh = new QHBoxLayout(breakRow);
  bh->setContentsMargins(0, 0, 0, 0);
  QLineEdit* breakAfter = lineEdit("edBreakPageAfter", breakRow, 50);
  bh->addWidget(label(QStringLiteral("Katalogseiten automatisch nach "), breakRow, breakAfter));
  bh->addWidget(breakAfter);
  bh->addWidget(label(QStringLiteral("Artikeln aufteilen."), breakRow));
  bh->addStretch(1);
  QCheckBox* showStat =
      checkBox("cbShowStat", QStringLiteral("Nach Erzeugung des Onlineshops Zusammenfassung anzeigen"), compress);
  // These three still exist so that showSettings and the settings table can reach them by name.
  for (QWidget* w : std::initializer_list<QWidget*>{deleteAll, breakRow, showStat}) {
    cv->addWidget(w);
    w->hide();
  }
  v->addWidget(compress);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildDiscountPage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  QGroupBox* discount = groupBox(QStringLiteral("Mengenrabatt"), page);
  auto* grid = new QGridLayout(discount);
  for (int n = 1; n <= 2; ++n) {
    const std::string num = std::to_string(n);
    QLineEdit* amount = lineEdit(("edDisamount" + num).c_str(), discount, 90);
    QLineEdit* percent = lineEdit(("edDiscount" + num).c_str(), discount, 60);
    grid->addWidget(label(QStringLiteral("ab Rechnungsbetrag:"), discount, amount), n - 1, 0);
    grid->addWidget(amount, n - 1, 1);
    grid->addWidget(percent, n - 1, 2);
    grid->addWidget(label(QStringLiteral("% Rabatt"), discount, percent), n - 1, 3);
  }
  grid->setColumnStretch(4, 1);
  v->addWidget(discount);
  QGroupBox* minimum = groupBox(QStringLiteral("Mindestbestellwert"), page);
  auto* mh = new QHBoxLayout(minimum);
  QLineEdit* value = lineEdit("edMinOrderValue", minimum, 90);
  mh->addWidget(label(QStringLiteral("Bestellungen mit einem Warenwert von weniger als "), minimum, value));
  mh->addWidget(value);
  mh->addWidget(label(QStringLiteral("ablehnen."), minimum));
  mh->addStretch(1);
  v->addWidget(minimum);
  v->addStretch(1);
  return page;
}

QWidget* TSettingsForm::buildPicturePage() {
  QVBoxLayout* v;
  QWidget* page = newPage(v);
  auto sizeGroup = [&](const QString& title, const char* groupName, const char* width, const char* height) {
    QGroupBox* g = groupBox(title, page, groupName);
    auto* grid = new QGridLayout(g);
    QLineEdit* w = lineEdit(width, g, 60);
    QLineEdit* h = lineEdit(height, g, 60);
    grid->addWidget(label(QStringLiteral("Max. Breite:"), g, w), 0, 0);
    grid->addWidget(w, 0, 1);
    grid->addWidget(label(QStringLiteral("Max. Höhe:"), g, h), 0, 2);
    grid->addWidget(h, 0, 3);
    grid->setColumnStretch(4, 1);
    v->addWidget(g);
  };
  // The numbering in the object names does not follow the order on screen: the small picture uses
  // 3, the medium one 1 and the big one 2.
  sizeGroup(QStringLiteral("Kleines Bild"), "gbSmallPicture", "edWidth3", "edHeight3");
  sizeGroup(QStringLiteral("Mittleres Bild"), "gbMediumPicture", "edWidth1", "edHeight1");
  sizeGroup(QStringLiteral("Großes Bild"), "gbBigPicture", "edWidth2", "edHeight2");
  QGroupBox* options = groupBox(QStringLiteral("Import Optionen"), page);
  auto* ov = new QVBoxLayout(options);
  ov->addWidget(checkBox("cbResize3", QStringLiteral("Bildgröße automatisch anpassen"), options));
  ov->addWidget(checkBox("cbDontenlarge3", QStringLiteral("Bild nicht vergrößern"), options));
  ov->addWidget(checkBox("cbGIF3", QStringLiteral("GIF-Dateien unverändert übernehmen"), options));
  v->addWidget(options);
  v->addStretch(1);
  return page;
}

void TSettingsForm::showSettings(const ShopSettings& s) {
  // setPlainText emits textChanged on the memos, so loading_ keeps settingChanged from enabling
  // "Übernehmen" while values are being filled in.
  loading_ = true;
  for (const auto& f : shopSettingFields()) {
    QWidget* control = findChild<QWidget*>(f.control);
    if (!control) continue;
    // The member pointer's type chooses the control kind: text goes to line edits, a bool to any
    // checkable button, and a list to a memo or a list widget. A control of another kind is left
    // untouched, and a name with no control is skipped.
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string ShopSettings::*>) {
            if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(toQString(s.*member));
          } else if constexpr (std::is_same_v<M, bool ShopSettings::*>) {
            if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setChecked(s.*member);
          } else if constexpr (std::is_same_v<M, std::vector<std::string> ShopSettings::*>) {
            if (auto* m = qobject_cast<QPlainTextEdit*>(control)) m->setPlainText(linesToText(s.*member));
            if (auto* l = qobject_cast<QListWidget*>(control)) {
              l->clear();
              for (const auto& item : s.*member) l->addItem(toQString(item));
            }
          }
        },
        f.member);
  }
  // Options that are never stored show what the run always does.
  findChild<QCheckBox*>("cbDeleteAllFiles")->setChecked(s.cbDeleteAllFiles);
  // Both lookups assume buildHtmlPage has run and created these controls.
  findChild<QLineEdit*>("edBreakPageAfter")->setText(toQString(s.edBreakPageAfter));
  loading_ = false;
}

// Mirror of showSettings: each value goes back into the member of the same field, and a missing or
// mismatched control leaves that member as it was. List widgets are read in their row order.
void TSettingsForm::takeSettings(ShopSettings& s) const {
  for (const auto& f : shopSettingFields()) {
    QWidget* control = findChild<QWidget*>(f.control);
    if (!control) continue;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string ShopSettings::*>) {
            if (auto* e = qobject_cast<QLineEdit*>(control)) s.*member = fromQString(e->text());
          } else if constexpr (std::is_same_v<M, bool ShopSettings::*>) {
            if (auto* b = qobject_cast<QAbstractButton*>(control)) s.*member = b->isChecked();
          } else if constexpr (std::is_same_v<M, std::vector<std::string> ShopSettings::*>) {
            if (auto* m = qobject_cast<QPlainTextEdit*>(control)) s.*member = textToLines(m->toPlainText());
            if (auto* l = qobject_cast<QListWidget*>(control)) {
              std::vector<std::string> items;
              for (int i = 0; i < l->count(); ++i) items.push_back(fromQString(l->item(i)->text()));
              s.*member = items;
            }
          }
        },
        f.member);
  }
}

// Passing nullptr disables both choose buttons and gives them the "not available" tooltip; the
// null checks allow the call before buildLogosPage has created them.
void TSettingsForm::setLogoChooser(LogoChooser chooser) {
  logoChooser_ = std::move(chooser);
  // The picture browser picks logos; without it the buttons stay off.
  for (QPushButton* b : {chooseLogo1_, chooseLogo2_}) {
    if (!b) continue;
    b->setEnabled(bool(logoChooser_));
    b->setToolTip(logoChooser_ ? QString() : QStringLiteral("Die Bildauswahl ist in dieser Version noch nicht verfügbar"));
  }
}

void TSettingsForm::ApplyShopSettings(const std::string& settingsFile) {
  // restore runs the onRestore hook, which loads settings_ from the file and shows it; the derived
  // values are then computed from what was loaded.
  store_->setIniFileName(settingsFile);
  store_->restore();
  deriveShopValues(settings_, derived_);
  // An empty VAT list has just become "16" and "7": show what the next save stores.
  showSettings(settings_);
}

int TSettingsForm::editSettings() {
  // Whatever the result, the settings are read back from the file, so after Cancel the controls
  // and settings_ drop unsaved edits and show what was last stored.
  const int result = exec();
  ApplyShopSettings(store_->iniFileName());
  return result;
}

// Every show starts with no pending invalid field and "Übernehmen" disabled. If a button held the
// focus, it moves to the page control, so the OK default stays on Enter.
void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  invalidField_ = nullptr;
  applyButton_->setEnabled(false);
  if (qobject_cast<QAbstractButton*>(focusWidget())) pages_->setFocus();
  if (pages_->currentIndex() == 0) findChild<QLineEdit*>("edShopName")->setFocus();
  if (pages_->currentIndex() == 1) refreshLogoPreviews();
}

void TSettingsForm::settingChanged() {
  if (!loading_) applyButton_->setEnabled(true);
}

// checkSettingField can rewrite the text, add a message and ask to keep the focus. A rewrite
// counts as an edit. When the focus is kept, the field is refocused after a zero-delay timer,
// because this runs inside the focus-out and the focus change has not finished yet. The QPointer
// guards against the field being deleted before the timer fires. Returns false when the field must
// be entered again.
bool TSettingsForm::checkField(QLineEdit* field) {
  const SettingFieldCheck check = settingFieldCheck(field->objectName().toStdString());
  const std::string typed = fromQString(field->text());
  const SettingFieldCheckResult result = checkSettingField(check, typed);
  if (result.text != typed) {
    field->setText(toQString(result.text));
    settingChanged();
  }
  if (!result.message.empty()) showInformation(result.message);
  if (!result.keepFocus) {
    // A field that now passes stops being the pending invalid one, but only if it was that one.
    if (invalidField_ == field) invalidField_ = nullptr;
    return true;
  }
  // A size put into range is valid now; the focus only comes back to show it.
  if (result.text == typed) invalidField_ = field;
  QPointer<QLineEdit> target = field;
  QTimer::singleShot(0, this, [this, target] {
    if (!target) return;
    // Left by switching pages: back to the field's page.
    for (int i = 0; i < pages_->count(); ++i)
      if (pages_->page(i)->isAncestorOf(target) && pages_->currentIndex() != i) pages_->setCurrentIndex(i);
    target->setFocus();
    target->selectAll();
  });
  return false;
}

// The focused field is checked first. invalidField_ is checked next, because it may be a field on
// another page that failed earlier and was left without being corrected.
bool TSettingsForm::checkPendingField() {
  // Enter on the default button leaves no field, so the field in focus is checked here.
  if (auto* field = qobject_cast<QLineEdit*>(focusWidget());
      field && settingFieldCheck(field->objectName().toStdString()) != SettingFieldCheck::None)
    if (!checkField(field)) return false;
  if (invalidField_) {
    QLineEdit* field = invalidField_;
    if (!checkField(field)) return false;
  }
  return true;
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event) {
  // The focus-out is never consumed: the event always goes on to the base filter and the field.
  if (event->type() == QEvent::FocusOut) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or a popup is not leaving the field; neither is
    // pressing "Abbrechen", which discards everything anyway.
    const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                         QApplication::focusWidget() != cancelButton_ && isVisible();
    if (field && leaving) {
      if (field->objectName() == "edLogo1")
        refreshLogoPreview(field, logoPreview1_);
      else if (field->objectName() == "edLogo2")
        refreshLogoPreview(field, logoPreview2_);
      else
        checkField(field);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSettingsForm::accept() {
  if (!checkPendingField()) return;
  // The check runs first, so an invalid field stops OK before anything is written.
  saveSettings(PasswordForm::Scrambled);
  // The field shows the stored form until the settings are read back.
  auto* password = findChild<QLineEdit*>("edFTPPasswd");
  password->setText(toQString("5A" + scramblePassword(fromQString(password->text()))));
  QDialog::accept();
}

void TSettingsForm::apply() {
  if (!checkPendingField()) return;
  // Scrambled like "OK" does, while the field keeps the typed text: stored as typed, a
  // password beginning with "5A" would come back as another text, and it would lie
  // readable in the file.
  saveSettings(PasswordForm::Scrambled);
  // Disabled only after a successful save; a failed check returns early and leaves the button
  // enabled.
  applyButton_->setEnabled(false);
}

void TSettingsForm::saveSettings(PasswordForm password) {
  // The store's save hook takes the settings from the controls and writes them.
  savedPassword_ = password;
  store_->save();
}

void TSettingsForm::refreshLogoPreviews() {
  refreshLogoPreview(findChild<QLineEdit*>("edLogo1"), logoPreview1_);
  refreshLogoPreview(findChild<QLineEdit*>("edLogo2"), logoPreview2_);
}

// The path is the images folder joined directly with the field's text. A missing file or an image
// that cannot be read leaves the preview empty. The image is scaled to fit the label's contents
// area with its aspect ratio kept: an image twice as wide as that area, and relatively flatter,
// ends up exactly as wide and half as high.
void TSettingsForm::refreshLogoPreview(QLineEdit* field, QLabel* preview) {
  preview->clear();
  if (field->text().isEmpty()) return;
  const QString path = QFile::decodeName(QByteArray::fromStdString(imagesFolder_)) + field->text();
  if (!QFile::exists(path)) return;
  const QImage image(path);
  if (image.isNull()) return;
  QSize size = preview->contentsRect().size();
  preview->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TSettingsForm::chooseLogo(QLineEdit* field, QLabel* preview) {
  if (!logoChooser_) return;
  // The chooser gets the images folder and the current name, and returns a new name or nothing;
  // the preview is refreshed either way.
  if (auto chosen = logoChooser_(imagesFolder_, fromQString(field->text()))) {
    field->setText(toQString(*chosen));
    settingChanged();
  }
  refreshLogoPreview(field, preview);
}

void TSettingsForm::editVatRates() {
  auto* list = findChild<QListWidget*>("lbVatRates");
  std::vector<std::string> rates;
  for (int i = 0; i < list->count(); ++i) rates.push_back(fromQString(list->item(i)->text()));
  // The list changes only when the editor reports a confirmed edit; the rates are passed in as
  // strings from the list's rows.
  if (!vatRateEditor_->edit(rates)) return;
  list->clear();
  for (const auto& rate : rates) list->addItem(toQString(rate));
  settingChanged();
}

void TSettingsForm::loadMetaTags() {
  // The filter becomes "Text Dateien (*.txt);;Alle Dateien (*)" through toQtFileFilter. Empty
  // title and folder are passed on to the file dialog as they are.
  const auto file = messages().chooseOpenFile("", "", "Text Dateien (*.txt)|*.txt|Alle Dateien|*.*");
  if (!file) return;
  std::vector<std::string> lines;
  if (!readTextLines(*file, lines)) {
    showError("Fehler beim Lesen der Datei");
    return;
  }
  // Replacing the memo text emits textChanged, which enables "Übernehmen" because loading_ is
  // false here.
  findChild<QPlainTextEdit*>("memoMetaTags")->setPlainText(linesToText(lines));
}

void TSettingsForm::hideUnofferedFeatures() {
  // Lookups by name that find nothing are skipped, so a missing control is not an error here.
  for (const char* name : {"lbVatRates", "lblVatRates", "btnVatRates", "gbSearch", "gbSmallPicture"})
    if (auto* w = findChild<QWidget*>(name)) w->hide();
  for (const char* name : {"lblVatRate", "edVatRate", "lblVatRatePercent"})
    if (auto* w = findChild<QWidget*>(name)) w->show();
  // The pages are found by caption; setPageVisible gets -1 if a caption is absent.
  pages_->setPageVisible(pages_->indexOf(QStringLiteral("Zahlungsarten 2")), false);
  pages_->setPageVisible(pages_->indexOf(QStringLiteral("iloxx")), false);
}

}  // namespace quarvel
