/*
 * Keeps a replaceable global MessageSink pointer that falls back to a sink printing to stderr,
 * plus a scripted sink for tests and a guard that swaps sinks for a scope. The base file choices
 * return nullopt, so a sink without dialogs reports every choice as cancelled. ScopedMessageSink
 * remembers the sink active when it is built and restores it when it is destroyed, so nested
 * scopes must end in reverse order.
 */
#include "core/messages.h"

#include <cstdio>

#include "core/text.h"

namespace quarvel {

std::optional<std::string> MessageSink::chooseOpenFile(const std::string&, const std::string&,
                                                       const std::string&) {
  return std::nullopt;
}
std::optional<std::string> MessageSink::chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                                 const std::string& filter, int) {
  // The index of the active filter is dropped, so a sink that only overrides chooseOpenFile also
  // serves this call.
  return chooseOpenFile(title, folder, filter);
}
std::optional<std::string> MessageSink::chooseSaveFile(const std::string&, const std::string&,
                                                       const std::string&) {
  return std::nullopt;
}
std::optional<std::string> MessageSink::chooseFolder(const std::string&, const std::string&) {
  return std::nullopt;
}

namespace {

class StderrMessages : public MessageSink {
 public:
  void show(MessageKind kind, const std::string& text) override {
    // Errors and warnings get a German prefix; information is printed bare.
    const char* prefix = kind == MessageKind::Error ? "Fehler: " : kind == MessageKind::Warning ? "Warnung: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, cp1252ToUtf8(text).c_str());
  }
  Answer ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& = {}) override {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(text).c_str());
    // Without a user, the first button, which callers treat as the default, is the answer; Ok is
    // returned when no buttons are offered.
    return buttons.empty() ? Answer::Ok : buttons.front();
  }
};

MessageSink& fallbackSink() {
  static StderrMessages fallback;
  return fallback;
}

MessageSink*& currentSink() {
  // The pointer starts at the fallback, and setMessageSink replaces a nullptr with it, so
  // messages() always has a sink to return.
  static MessageSink* sink = &fallbackSink();
  return sink;
}

}  // namespace

MessageSink& messages() { return *currentSink(); }

void setMessageSink(MessageSink* sink) { currentSink() = sink ? sink : &fallbackSink(); }

void ScriptedMessages::show(MessageKind kind, const std::string& text) { log.push_back({kind, text, false, {}}); }

Answer ScriptedMessages::ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title) {
  // Every question is logged as Information with its title, flagged so that tests can tell it
  // apart from a shown message.
  log.push_back({MessageKind::Information, text, true, title});
  // Queued answers are used front first, one for each question, in the order the questions are
  // asked.
  if (!answers.empty()) {
    const Answer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  return buttons.empty() ? Answer::Ok : buttons.front();
}

// Open, save and folder choices share one queue in call order; an empty queue and a queued nullopt
// both mean cancel.
static std::optional<std::string> nextFileAnswer(std::vector<std::optional<std::string>>& queue) {
  if (queue.empty()) return std::nullopt;
  auto a = queue.front();
  queue.erase(queue.begin());
  return a;
}

std::optional<std::string> ScriptedMessages::chooseOpenFile(const std::string&, const std::string&,
                                                            const std::string&) {
  return nextFileAnswer(fileAnswers);
}
std::optional<std::string> ScriptedMessages::chooseSaveFile(const std::string&, const std::string&,
                                                            const std::string&) {
  return nextFileAnswer(fileAnswers);
}
std::optional<std::string> ScriptedMessages::chooseFolder(const std::string&, const std::string&) {
  return nextFileAnswer(fileAnswers);
}

// The previous sink is captured before the new one is installed, so the destructor can put it
// back.
ScopedMessageSink::ScopedMessageSink(MessageSink* sink) : previous_(&messages()) { setMessageSink(sink); }
ScopedMessageSink::~ScopedMessageSink() { setMessageSink(previous_); }

}  // namespace quarvel
