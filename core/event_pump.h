// Long operations call pumpEvents() between records, files or steps, so that cancel
// buttons, timers and socket events get through. The program installs
// QCoreApplication::processEvents; tests and the command-line tool install what they need.
#pragma once

#include <functional>

namespace quarvel {

void pumpEvents();
void setEventPump(std::function<void()> pump);

}  // namespace quarvel
