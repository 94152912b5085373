// What every window test binary needs: one QApplication, and screenshots to look at.
#pragma once

#include <string>

class QWidget;

namespace quarvel::test {

// Creates the application (offscreen unless the environment says otherwise) once.
void ensureGuiApplication();

// Saves the widget's picture under the build folder's "screenshots" and returns the path.
std::string saveScreenshot(QWidget* widget, const std::string& name);

}  // namespace quarvel::test
