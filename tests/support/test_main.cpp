// The main function of every test program: the toolkits run headless (SDL renders
// offscreen through Mesa, Qt uses its offscreen platform), whatever display the
// developer's session has.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that LeakSanitizer reports inside system libraries we do not own, kept for the
// life of the process: fontconfig's parsed configuration (through the widget toolkit and
// the text facet), and the GL driver's and the video system's allocations. This is the
// one list for every test program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n"
         "leak:libLLVM\nleak:libSDL2\nleak:libdbus\nleak:libdrm\nleak:libGLdispatch\nleak:libEGL\n";
}

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
