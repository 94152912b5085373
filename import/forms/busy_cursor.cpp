/*
 * Keeps the application's wait cursor up for as long as a BusyCursor lives, and meanwhile installs
 * a message sink that wraps whatever sink messages() returned at construction. Each call on that
 * sink takes the wait cursor down, forwards to the earlier sink, and puts the cursor back
 * afterwards only if it was up when the call came in. Construction order matters: messages_ is
 * declared before installed_, so the wrapper has already bound the earlier sink before the
 * ScopedMessageSink installs it. busy_ makes start and stop do nothing when repeated, so the
 * override-cursor pushes and pops of QApplication stay paired.
 */
#include "import/forms/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace quarvel {

// Forwards to the sink that was installed before, with the wait cursor lifted.
class BusyCursor::CursorFreeMessages : public MessageSink {
 public:
  // next_ is bound while the owner is still being built, before installed_ exists, so it refers to
  // the earlier sink and never to this wrapper itself.
  explicit CursorFreeMessages(BusyCursor& owner) : owner_(owner), next_(messages()) {}

  void show(MessageKind kind, const std::string& text) override {
    // Lifted's destructor runs only after next_.show has returned, so the wait cursor comes back
    // only once the forwarded call is over.
    Lifted lifted(owner_);
    next_.show(kind, text);
  }
  Answer ask(const std::string& text, const std::vector<Answer>& buttons, const std::string& title = {}) override {
    Lifted lifted(owner_);
    return next_.ask(text, buttons, title);
  }
  std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override {
    Lifted lifted(owner_);
    return next_.chooseOpenFile(title, folder, filter);
  }
  std::optional<std::string> chooseOpenFileWithFilter(const std::string& title, const std::string& folder,
                                                      const std::string& filter, int selectedFilter) override {
    Lifted lifted(owner_);
    return next_.chooseOpenFileWithFilter(title, folder, filter, selectedFilter);
  }
  std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& folder,
                                            const std::string& filter) override {
    Lifted lifted(owner_);
    return next_.chooseSaveFile(title, folder, filter);
  }
  std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) override {
    Lifted lifted(owner_);
    return next_.chooseFolder(title, folder);
  }

 private:
  struct Lifted {
    // busy_ is read before stop() clears it; a cursor that the step had already stopped itself
    // therefore stays stopped after the message.
    explicit Lifted(BusyCursor& owner) : owner(owner), wasBusy(owner.busy_) { owner.stop(); }
    ~Lifted() {
      if (wasBusy) owner.start();
    }
    BusyCursor& owner;
    bool wasBusy;
  };

  BusyCursor& owner_;
  MessageSink& next_;
};

BusyCursor::BusyCursor()
    : messages_(std::make_unique<CursorFreeMessages>(*this)),
      installed_(std::make_unique<ScopedMessageSink>(messages_.get())) {
  start();
}

// The cursor is restored first, and the sink installation is ended explicitly while messages_, the
// wrapper it points to, still exists.
BusyCursor::~BusyCursor() {
  stop();
  installed_.reset();
}

void BusyCursor::start() {
  if (busy_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busy_ = true;
}

void BusyCursor::stop() {
  if (!busy_) return;
  QApplication::restoreOverrideCursor();
  busy_ = false;
}

}  // namespace quarvel
