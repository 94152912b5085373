// The settings window "Einstellungen": edits the shop settings page by page. The window
// only edits; the settings object (catalogue/shop_settings.h) is what the rest of the
// program reads. Its store keeps the window's position and all settings, and is
// restored and saved only by the explicit calls below.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/shop_settings.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class PageControl;
class TVatRateEditForm;
class WindowStore;

class TSettingsForm : public QDialog {
  Q_OBJECT

 public:
  TSettingsForm(ShopSettings& settings, DerivedShopValues& derived, QWidget* parent = nullptr);

  WindowStore* store() const { return store_; }
  void setImagesFolder(const std::string& folder) { imagesFolder_ = folder; }

  // Gives the store the settings file, reads the settings from it (the password is
  // unscrambled) and derives the values the generator and the FTP run read.
  void ApplyShopSettings(const std::string& settingsFile);
  // "&Einstellungen...": shows the window modally; whatever closes it, the settings are
  // then read from the file again. Returns the dialog result.
  int editSettings();
  // Hides what this configuration does not offer: the VAT rate list with its label and
  // button (the single rate field shows instead), the groups "Suchfunktion" and
  // "Kleines Bild", and the pages "Zahlungsarten 2" and "iloxx".
  void hideUnofferedFeatures();

  // The picture browser that picks a logo (set by the picture subsystem): called with
  // the images folder and the current file name; the chosen name or nullopt.
  using LogoChooser = std::function<std::optional<std::string>(const std::string& folder, const std::string& file)>;
  void setLogoChooser(LogoChooser chooser);

  PageControl* pages() const { return pages_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* applyButton() const { return applyButton_; }
  TVatRateEditForm* vatRateEditor() const { return vatRateEditor_; }
  // The page "Texte": the content names and the chosen content's text (the content pool
  // code binds them to the table).
  QListWidget* contentNames() const { return contentNames_; }
  QPlainTextEdit* contentText() const { return contentText_; }

 public slots:
  void accept() override;
  void apply();  // "Übernehmen"
  void refreshLogoPreviews();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Copies between the controls (named after the settings) and the settings object.
  void showSettings(const ShopSettings& s);
  void takeSettings(ShopSettings& s) const;
  void saveSettings(PasswordForm password);
  void settingChanged();
  // Runs the check of a field being left; false when the field keeps the focus.
  bool checkField(QLineEdit* field);
  bool checkPendingField();
  void refreshLogoPreview(QLineEdit* field, QLabel* preview);
  void chooseLogo(QLineEdit* field, QLabel* preview);
  void editVatRates();
  void loadMetaTags();

  QWidget* buildGeneralPage();
  QWidget* buildLogosPage();
  QWidget* buildTextsPage();
  QWidget* buildCurrencyPage();
  QWidget* buildPaymentPage();
  QWidget* buildShippingPage();
  QWidget* buildOrderPage();
  QWidget* buildFtpPage();
  QWidget* buildMetaTagsPage();
  QWidget* buildOptionsPage();
  QWidget* buildHtmlPage();
  QWidget* buildDiscountPage();
  QWidget* buildPicturePage();

  ShopSettings& settings_;
  DerivedShopValues& derived_;
  WindowStore* store_;
  PageControl* pages_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* applyButton_;
  TVatRateEditForm* vatRateEditor_;
  QLabel* logoPreview1_ = nullptr;
  QLabel* logoPreview2_ = nullptr;
  QPushButton* chooseLogo1_ = nullptr;
  QPushButton* chooseLogo2_ = nullptr;
  QListWidget* contentNames_ = nullptr;
  QPlainTextEdit* contentText_ = nullptr;
  LogoChooser logoChooser_;
  QLineEdit* invalidField_ = nullptr;  // a field whose check failed and that keeps the focus
  std::string imagesFolder_;
  PasswordForm savedPassword_ = PasswordForm::Scrambled;
  bool loading_ = false;
};

}  // namespace quarvel
