// Message boxes and file dialogs of the program: the Qt side of core/messages.h.
#pragma once

#include <QString>

#include "core/messages.h"

namespace quarvel {

class QtMessageSink : public MessageSink {
 public:
  void show(MessageKind kind, const std::string& text) override;
  Answer ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title = {}) override;
  std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override;
  std::optional<std::string> chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                      const std::string& filter, int selectedFilter) override;
  std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override;
  std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) override;
};

// "Text Dateien (*.txt)|*.txt|Alle Dateien|*.*" -> "Text Dateien (*.txt);;Alle Dateien (*)"
QString toQtFileFilter(const std::string& filter);

// Loads Qt's German texts (dialog buttons) into the application.
void installGermanQtTranslations();

}  // namespace quarvel
