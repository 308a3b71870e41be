/*
 * Plays scripted media without decoding anything: a source keeps a reference to the RecordedMedia
 * that made it, appends its commands there and reads lengths, picture sizes and failures from it.
 * Open looks up the script by the bare file name, and Advance then makes pictures from the
 * position alone. The RecordedMedia must outlive its sources, since even their destructor writes
 * to it.
 */
#include "platform/media/recorded_media.h"

#include <cstdint>

namespace {

class RecordedSource final : public MediaSource {
 public:
  explicit RecordedSource(RecordedMedia& owner) : owner_(owner) {}
  LONG Open(const std::string& path, Info& info) override {
    const size_t slash = path.find_last_of('/');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    owner_.openedPaths.push_back(path);
    // The command is logged before the script is asked, so a refused open still leaves its entry
    // in `commands`. opened_ stays false then, and no close is recorded for it.
    if (const LONG failed = Record("open", name_)) return failed;
    auto it = owner_.lengths.find(name_);
    if (it == owner_.lengths.end()) return MCIERR_FILE_NOT_FOUND;
    info.lengthMs = it->second;
    auto picture = owner_.pictures.find(name_);
    if (picture != owner_.pictures.end()) {
      info.width = width_ = picture->second.first;
      info.height = height_ = picture->second.second;
    }
    opened_ = true;
    return 0;
  }
  LONG Play(DWORD fromMs) override { return Record("play", std::to_string(fromMs)); }
  LONG Pause() override { return Record("pause", ""); }
  LONG Stop() override { return Record("stop", ""); }
  LONG SetVolume(int volume) override { return Record("volume", std::to_string(volume)); }
  LONG SetPictureSize(int width, int height) override {
    // A file without a picture keeps width 0, so a zoom is recorded but cannot make Advance show
    // anything.
    if (width_ > 0) width_ = width, height_ = height;
    return Record("size", std::to_string(width) + "x" + std::to_string(height));
  }
  // A file with a scripted picture size shows ten plain pictures a second, each a shade
  // brighter than the one before.
  bool Advance(DWORD atMs, MediaFrame& frame) override {
    // Positions are cut into steps of 100 ms: 250 and 299 both give step 2, so the second call has
    // nothing new. shown_ lets the first picture through at step 0, which equals the initial
    // lastStep_.
    if (width_ <= 0 || height_ <= 0 || (shown_ && atMs / 100 == lastStep_)) return false;
    shown_ = true;
    lastStep_ = atMs / 100;
    frame.width = width_;
    frame.height = height_;
    // One value fills all four channels, alpha too: step 3 gives 48, and step 16 wraps round to 0.
    frame.rgba.assign(size_t(width_) * size_t(height_) * 4, std::uint8_t(lastStep_ * 16 % 256));
    return true;
  }
  ~RecordedSource() override {
    if (opened_) owner_.commands.push_back("close " + name_);
  }

 private:
  LONG Record(const std::string& command, const std::string& argument) {
    owner_.commands.push_back(argument.empty() ? command : command + " " + argument);
    return owner_.failing.count(command) ? MCIERR_HARDWARE : 0;
  }
  RecordedMedia& owner_;
  std::string name_;
  bool opened_ = false;
  int width_ = 0, height_ = 0;
  bool shown_ = false;
  DWORD lastStep_ = 0;
};

}  // namespace

std::unique_ptr<MediaSource> RecordedMedia::MakeSource() { return std::make_unique<RecordedSource>(*this); }
