// The wait cursor of a long import step. Messages that the step shows while it runs get
// the normal cursor back for as long as they are up.
#pragma once

#include <memory>

#include "core/messages.h"

namespace quarvel {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // Shows the wait cursor (again); nothing when it is already shown.
  void start();
  // Back to the normal cursor before the scope ends.
  void stop();

 private:
  class CursorFreeMessages;
  std::unique_ptr<CursorFreeMessages> messages_;
  std::unique_ptr<ScopedMessageSink> installed_;
  bool busy_ = false;
};

}  // namespace quarvel
