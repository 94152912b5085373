// Test entry point: a QCoreApplication-free main for logic tests; GUI test binaries
// provide their own QApplication through QUARVEL_GUI_TEST_MAIN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
  // Discovery runs the binary without the test environment: default to offscreen.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    static quarvel::test::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
