// Media files through FFmpeg's libraries. Opening decodes the whole sound track into
// 16-bit stereo samples at 22050 Hz and hands them to one buffer of the audio facet;
// the pictures are decoded as the position passes their time stamps and converted to
// RGBA at the zoomed size.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

#include "platform/audio/dsound.h"
#include "platform/media/media_window.h"

namespace {

constexpr int kOutRate = 22050;
constexpr int kOutChannels = 2;
// Limits that keep a hostile file from filling memory or overflowing the position.
constexpr size_t kMaxSoundBytes = size_t{256} << 20;
// 16,777,216 pixels, or 64 MiB at four bytes of RGBA each.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;
// 24 hours are 86,400,000 ms, which fits both a DWORD and a LONG.
constexpr double kMaxSeconds = 24.0 * 3600.0;
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 16;

// A demuxer and decoder for one stream of the file. Sound and pictures each open their own, so
// reading one to its end does not move the other's place in the file.
struct Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  // Both calls accept null, so this also cleans up after an Open that failed halfway.
  ~Decoder() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  // Opens the file and the decoder of its best stream of that kind; false when none.
  bool Open(const std::string& path, AVMediaType kind) {
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    stream = av_find_best_stream(format, kind, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return false;
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, parameters) < 0) return false;
    return avcodec_open2(codec, decoder, nullptr) >= 0;
  }
  // The next decoded frame of the stream; false at the end.
  bool Next(AVFrame* frame, AVPacket* packet) {
    // Frames the decoder already has come first; it is fed a packet only when it answers EAGAIN,
    // since one packet may yield several frames or none.
    for (;;) {
      const int got = avcodec_receive_frame(codec, frame);
      if (got == 0) return true;
      if (got == AVERROR_EOF) return false;
      if (got != AVERROR(EAGAIN)) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        // The null packet makes the decoder hand out the frames it still holds back and then
        // answer AVERROR_EOF, which ends the loop.
        avcodec_send_packet(codec, nullptr);  // drain
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }
};

// One open file. The sound plays by itself from a buffer filled at opening, while the pictures
// follow the positions given to Advance. frame_ and packet_ serve the sound during Open and the
// pictures afterwards.
class FfmpegSource final : public MediaSource {
 public:
  ~FfmpegSource() override {
    // The buffer goes before the sound object that made it; video_ is freed after this body.
    if (buffer_) {
      buffer_->Stop();
      buffer_->Release();
    }
    if (sound_) sound_->Release();
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
  }

  LONG Open(const std::string& path, Info& info) override {
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return MCIERR_HARDWARE;
    // This first opening tells a file that cannot be opened from one that cannot be understood,
    // and gets the duration; the decoders then open the file anew.
    AVFormatContext* probe = nullptr;
    if (avformat_open_input(&probe, path.c_str(), nullptr, nullptr) < 0) return MCIERR_FILE_NOT_FOUND;
    const bool known = avformat_find_stream_info(probe, nullptr) >= 0;
    const int64_t duration = probe->duration;
    avformat_close_input(&probe);
    if (!known) return MCIERR_INVALID_FILE;

    const bool hasSound = DecodeSound(path);
    auto video = std::make_unique<Decoder>();
    if (video->Open(path, AVMEDIA_TYPE_VIDEO)) {
      video_ = std::move(video);
      info.width = video_->codec->width;
      info.height = video_->codec->height;
      const AVRational rate = video_->format->streams[video_->stream]->time_base;
      // Seconds per time stamp unit: with a time base of 1/25, stamp 50 is due at 2000 ms.
      timeBase_ = av_q2d(rate);
    }
    if (!hasSound && !video_) return MCIERR_INVALID_FILE;
    double seconds = duration > 0 ? static_cast<double>(duration) / AV_TIME_BASE : 0.0;
    const double soundSeconds = static_cast<double>(samples_.size()) / (kOutRate * kOutChannels);
    // The longer of the two wins, so a short or unknown duration in the file does not cut off
    // decoded sound. 44100 samples make one second here.
    if (soundSeconds > seconds) seconds = soundSeconds;
    if (!(seconds < kMaxSeconds)) seconds = kMaxSeconds;
    info.lengthMs = static_cast<DWORD>(std::lround(seconds * 1000.0));
    return 0;
  }

  // Pictures are rewound only when the position lies before the last one taken; going forward,
  // Advance decodes its way there. Without a sound buffer there is nothing to start.
  LONG Play(DWORD fromMs) override {
    if (video_ && fromMs < lastPictureMs_) Rewind();
    if (!buffer_) return 0;
    // Whole stereo pairs are counted before multiplying by their 4 bytes, so the offset never
    // splits a pair: 1001 ms gives 22072 pairs and byte 88288. In 32 bits the first product would
    // overflow after about 195 seconds.
    const DWORD byte = static_cast<DWORD>(static_cast<std::uint64_t>(fromMs) * kOutRate / 1000) * kOutChannels * 2;
    if (byte < samples_.size() * 2) buffer_->SetCurrentPosition(byte);
    return FAILED(buffer_->Play(0, 0, 0)) ? MCIERR_HARDWARE : 0;
  }
  // Pausing needs no state here, as resuming goes through Play with the position the caller kept.
  LONG Pause() override { return Stop(); }
  LONG Stop() override {
    if (buffer_) buffer_->Stop();
    return 0;
  }
  // The result is in hundredths of a decibel: 1000 gives 0 and 500 gives -602. Zero has no
  // logarithm and goes straight to the minimum.
  LONG SetVolume(int volume) override {
    if (!buffer_) return 0;
    // 1000 is the file's own level; the scale is one of amplitude.
    const LONG hundredths =
        volume <= 0 ? DSBVOLUME_MIN : static_cast<LONG>(std::lround(2000.0 * std::log10(volume / 1000.0)));
    return FAILED(buffer_->SetVolume(hundredths < DSBVOLUME_MIN ? DSBVOLUME_MIN : hundredths)) ? MCIERR_HARDWARE : 0;
  }
  // Takes effect with the next picture converted, which makes a new scaler; a frame already handed
  // out keeps its size.
  LONG SetPictureSize(int width, int height) override {
    if (width <= 0 || height <= 0) return MCIERR_OUTOFRANGE;
    width_ = width;
    height_ = height;
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    return 0;
  }

  // Returns true when out has received a new picture. At most one decoded frame waits between
  // calls.
  bool Advance(DWORD positionMs, MediaFrame& out) override {
    if (!video_ || ended_) return false;
    bool fresh = false;
    // Decode every picture whose time has come; the last of them is shown.
    while (!ended_) {
      if (!pending_) {
        if (!video_->Next(frame_, packet_)) {
          ended_ = true;
          break;
        }
        pending_ = true;
      }
      // A picture without a time stamp counts as due at once.
      const int64_t stamp = frame_->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame_->best_effort_timestamp;
      const double ms = stamp * timeBase_ * 1000.0;
      // Not due yet: the picture stays in frame_ with pending_ set, and the next call tests it
      // again before decoding more.
      if (ms > positionMs) break;
      pending_ = false;
      lastPictureMs_ = static_cast<DWORD>(ms > 0 ? ms : 0);
      // Convert stands first so that it runs for every due picture; after the ||, it would be
      // skipped once one had succeeded.
      fresh = Convert(out) || fresh;
      av_frame_unref(frame_);
    }
    return fresh;
  }

 private:
  // Runs the whole track through the resampler into samples_, then builds the buffer. On false,
  // Open can still go on with pictures alone.
  bool DecodeSound(const std::string& path) {
    Decoder audio;
    if (!audio.Open(path, AVMEDIA_TYPE_AUDIO)) return false;
    // A rate or channel count no recording has would make the resampler build filters for
    // seconds on end (a hostile file could stall the program): such sound is not played.
    const int rate = audio.codec->sample_rate;
    const int channels = audio.codec->ch_layout.nb_channels;
    if (rate < kMinSoundRate || rate > kMaxSoundRate || channels < 1 || channels > kMaxSoundChannels) return false;
    AVChannelLayout in = audio.codec->ch_layout;
    // Some streams give only a channel count; the default layout for that count tells the
    // resampler how to mix down to stereo.
    if (in.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, audio.codec->ch_layout.nb_channels);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &in, audio.codec->sample_fmt,
                            audio.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    while (audio.Next(frame_, packet_)) {
      // An upper bound that includes samples the resampler still holds: samples_ grows by it and
      // is then cut back to what was really made.
      const int room = swr_get_out_samples(resampler, frame_->nb_samples);
      if (room > 0 && samples_.size() * 2 < kMaxSoundBytes) {
        const size_t at = samples_.size();
        samples_.resize(at + static_cast<size_t>(room) * kOutChannels);
        auto* target = reinterpret_cast<uint8_t*>(samples_.data() + at);
        // extended_data reaches all planes of planar sound, even beyond the eight that data has
        // room for.
        const int made = swr_convert(resampler, &target, room, const_cast<const uint8_t**>(frame_->extended_data),
                                     frame_->nb_samples);
        samples_.resize(at + static_cast<size_t>(made > 0 ? made : 0) * kOutChannels);
      }
      av_frame_unref(frame_);
    }
    swr_free(&resampler);
    if (samples_.size() < 2) return false;
    return MakeBuffer();
  }

  // Copies samples_ into a sound buffer, falling back on SilentAudio() when the default device
  // cannot be created.
  bool MakeBuffer() {
    if (FAILED(DirectSoundCreate8(nullptr, &sound_, nullptr)) && FAILED(DirectSoundCreateOn(SilentAudio(), &sound_)))
      return false;
    sound_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, kOutChannels, kOutRate, kOutRate * kOutChannels * 2, kOutChannels * 2, 16, 0};
    // Volume control must be asked for here for SetVolume to work; global focus keeps the sound
    // audible when another window is active.
    DSBUFFERDESC desc{
        36, DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS, static_cast<DWORD>(samples_.size() * 2), 0, &format, GUID_NULL};
    if (FAILED(sound_->CreateSoundBuffer(&desc, &buffer_, nullptr))) return false;
    void* part = nullptr;
    DWORD bytes = 0;
    // With the entire-buffer flag the size of 0 is ignored, and a lock from offset 0 does not
    // wrap, so no second part is needed.
    if (FAILED(buffer_->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) return false;
    std::memcpy(part, samples_.data(), bytes);
    buffer_->Unlock(part, bytes, nullptr, 0);
    return true;
  }

  // Scales frame_ to the size set, or to its own while none is set. Whenever this returns false,
  // out is left untouched.
  bool Convert(MediaFrame& out) {
    const int width = width_ > 0 ? width_ : frame_->width;
    const int height = height_ > 0 ? height_ : frame_->height;
    if (width <= 0 || height <= 0 || frame_->width <= 0 || frame_->height <= 0) return false;
    if (std::int64_t{width} * height > kMaxPicturePixels) return false;
    // The scaler is reused until a size or the pixel format changes, which may happen in
    // mid-stream.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    return true;
  }

  // The flush drops frames held from the old position and lets a drained decoder take packets
  // again. Clearing pending_ makes Advance decode anew instead of using the picture left in
  // frame_.
  void Rewind() {
    av_seek_frame(video_->format, video_->stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(video_->codec);
    ended_ = false;
    pending_ = false;
    lastPictureMs_ = 0;
  }

  // Left and right values alternate, so the size counts single values of two bytes, not pairs.
  std::vector<std::int16_t> samples_;
  IDirectSound8* sound_ = nullptr;
  IDirectSoundBuffer8* buffer_ = nullptr;
  std::unique_ptr<Decoder> video_;
  double timeBase_ = 0.0;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool pending_ = false;
  bool ended_ = false;
  DWORD lastPictureMs_ = 0;
};

class Ffmpeg final : public MediaBackend {
 public:
  // The media window shows no errors; the decoders' own messages are not wanted either.
  Ffmpeg() { av_log_set_level(AV_LOG_QUIET); }
  std::unique_ptr<MediaSource> MakeSource() override { return std::make_unique<FfmpegSource>(); }
};

}  // namespace

MediaBackend& FfmpegMedia() {
  static Ffmpeg backend;
  return backend;
}
