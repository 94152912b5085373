/*
 * Holds one replaceable pump callback; pumpEvents does nothing until setEventPump installs a
 * non-empty function.
 */
#include "core/event_pump.h"

namespace quarvel {

namespace {
std::function<void()>& pump() {
  static std::function<void()> p;
  return p;
}
}  // namespace

void pumpEvents() {
  if (pump()) pump()();
}

void setEventPump(std::function<void()> p) { pump() = std::move(p); }

}  // namespace quarvel
