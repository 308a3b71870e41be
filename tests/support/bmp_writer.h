// The BMP writer the tests build their image fixtures with lives with the content tools.
#pragma once

#include "tools/bmp_writer.h"
