// The one path by which logic talks to the user: message boxes, questions and file
// dialogs. The program installs a sink with Qt dialogs, the command-line tool one that
// prints, tests one that answers by script.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

enum class MessageKind { Information, Warning, Error };
enum class Answer { Yes, No, Ok, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Texts are Windows-1252.
  virtual void show(MessageKind kind, const std::string& text) = 0;
  // `buttons` lists the answers offered, in order; the first is the default. An empty
  // title leaves the program's own.
  virtual Answer ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title = {}) = 0;
  // File and folder choices; nullopt when the user cancels.
  virtual std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                                    const std::string& filter);
  // The same, with the filter entry `selectedFilter` (counted from 0) active at first.
  virtual std::optional<std::string> chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                              const std::string& filter, int selectedFilter);
  virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& folder,
                                                    const std::string& filter);
  virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder);
};

// The installed sink; by default one that writes to stderr and answers the default.
MessageSink& messages();
// Installs a sink (not owned); nullptr restores the default.
void setMessageSink(MessageSink* sink);

inline void showInformation(const std::string& text) { messages().show(MessageKind::Information, text); }
inline void showWarning(const std::string& text) { messages().show(MessageKind::Warning, text); }
inline void showError(const std::string& text) { messages().show(MessageKind::Error, text); }
inline bool askYesNo(const std::string& text, const std::string& title = {}) {
  return messages().ask(text, {Answer::Yes, Answer::No}, title) == Answer::Yes;
}

// A sink for tests and scripts: records every message and answers from a queue
// (the default answer, the first button, when the queue is empty).
class ScriptedMessages : public MessageSink {
 public:
  struct Entry {
    MessageKind kind;
    std::string text;
    bool isQuestion = false;
    std::string title;  // of a question; empty for the program's own
  };
  void show(MessageKind kind, const std::string& text) override;
  Answer ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title = {}) override;
  std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override;
  std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override;
  std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) override;

  std::vector<Answer> answers;
  std::vector<std::optional<std::string>> fileAnswers;
  std::vector<Entry> log;
};

// Installs a sink for the lifetime of the scope.
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink* sink);
  ~ScopedMessageSink();
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink* previous_;
};

}  // namespace quarvel
