// The main window's publishing commands: "&Veröffentlichen..." (and its tool button) and
// "FTP-Versionskontrolle zurücksetzen...". Owns the FTP window, the password window and
// the protocol window, created once in this order and reused.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace quarvel {

class Tdm;
class TFTPForm;
class TPasswordForm;
class TProto;

class PublishCommands : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // The shop build's progress window (a BuildProgressView), shared with "build and show".
    QWidget* progressWindow = nullptr;
    // The template choice, for a build that finds no style template.
    std::function<void()> chooseTemplate;
  };
  // `window` is the main window: disabled while the build runs.
  PublishCommands(Tdm& tdm, QWidget* window, Hooks hooks);
  ~PublishCommands() override;

  TFTPForm* ftpForm() const { return ftpForm_; }
  TPasswordForm* passwordForm() const { return passwordForm_; }
  TProto* protoForm() const { return proto_; }

  // The build before publishing; tests replace it. Default: the shop build for publishing.
  std::function<bool()> build;

 public slots:
  void publish();         // "&Veröffentlichen...": check, build, FTP window
  void resetUploadLog();  // "FTP-Versionskontrolle zurücksetzen..."

 private:
  bool buildShop();

  Tdm& tdm_;
  QWidget* window_;
  Hooks hooks_;
  TFTPForm* ftpForm_;
  TPasswordForm* passwordForm_;
  TProto* proto_;
  bool busy_ = false;
};

}  // namespace quarvel
