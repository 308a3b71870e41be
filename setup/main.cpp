// The setup program: the options dialog that writes "options.inf" in the game folder.
// The dialog comes next; for now the program reports what it would edit.
#include <cstdio>

#include "common/options_file.h"

int main() {
  OptionValues values;
  ReadOptionsFile(".", values);
  std::printf("Brinemoor setup: the options dialog does not exist yet; %s holds %dx%dx%d.\n", kOptionsFileName,
              static_cast<int>(values.screenWidth), static_cast<int>(values.screenHeight),
              static_cast<int>(values.screenBpp));
  return 0;
}
