// The main function of every test program: the toolkits run headless (SDL renders
// offscreen through Mesa, Qt uses its offscreen platform), whatever display the
// developer's session has.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that LeakSanitizer reports inside system libraries we do not own: the font
// configuration cache that the widget toolkit keeps for the whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
