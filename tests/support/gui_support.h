// What every window test binary needs: one QApplication, and screenshots to look at.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace quarvel::test {

// Creates the application (offscreen unless the environment says otherwise) once.
void ensureGuiApplication();

// Saves the widget's picture under the build folder's "screenshots" and returns the path.
std::string saveScreenshot(QWidget* widget, const std::string& name);

// Runs `action` on the next visible modal window for which `match` holds (polling), so a
// test can drive windows that exec() opens. The flag turns true once it ran; when none
// comes in time the test fails and whatever modal window is open is closed, so the test
// cannot hang in an exec() nobody answers.
std::shared_ptr<bool> whenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action,
                                int timeoutMs = 5000);

// The same for the next modal window of the class `Dialog`.
template <class Dialog>
std::shared_ptr<bool> whenDialog(std::function<void(Dialog*)> action, int timeoutMs = 5000) {
  return whenModal([](QWidget* w) { return qobject_cast<Dialog*>(w) != nullptr; },
                   [action](QWidget* w) { action(qobject_cast<Dialog*>(w)); }, timeoutMs);
}

// The same for the next modal window of this object name.
std::shared_ptr<bool> whenModalNamed(const char* objectName, std::function<void(QWidget*)> action,
                                     int timeoutMs = 8000);

}  // namespace quarvel::test
