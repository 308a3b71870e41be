// The main function of every test program: the toolkits run headless (SDL renders
// offscreen through Mesa, Qt uses its offscreen platform), whatever display the
// developer's session has.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that LeakSanitizer reports inside system libraries we do not own: fontconfig
// loses a few hundred bytes while it parses its configuration, once per process (through
// the widget toolkit and through the text facet).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
