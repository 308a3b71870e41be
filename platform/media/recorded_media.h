// The media facet's headless twin.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/media_window.h"

// Headless media: every command is recorded ("open Intro.avi", "play 0", "pause",
// "stop", "close Intro.avi", "volume 500", "size 426x320" for the zoomed picture); a
// file plays for its scripted length, shows a picture of its scripted size (none when
// not given), and a name without a length is not found. A command named in `failing` ("open", "play",
// "volume", ...) answers MCIERR_HARDWARE.
class RecordedMedia final : public MediaBackend {
 public:
  std::unique_ptr<MediaSource> MakeSource() override;
  std::map<std::string, DWORD> lengths;  // by file name, as given to open
  std::map<std::string, std::pair<int, int>> pictures;
  std::set<std::string> failing;
  std::vector<std::string> commands;
  std::vector<std::string> openedPaths;  // the whole paths given to open, in order
};
