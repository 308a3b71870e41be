// Showing the messages: the speakers' portraits through the device's life, the head
// message over the world with its voice, fade, text and portrait, and the comments log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/core/bitmap_font.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/screen_drawing.h"
#include "app/core/sound_manager.h"
#include "app/core/texture_loaders.h"
#include "colony/messages.h"
#include "platform/files/files.h"
#include "platform/random/random.h"

// One state for the message on screen, shared by every list whose RenderMessage runs. It holds the
// fade, the portrait frame and the flag that marks a head message not yet started.
MessageDisplayState MessageDisplay;

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
constexpr float kFadeStepMs = 20.0f;
constexpr std::int32_t kFadeStep = 8;
constexpr float kPortraitFrameMs = 185.0f;
// A duration this short (or none) is taken for the default.
constexpr float kShortestDuration = 1.5f;
// The log: lines of up to 99 characters, 17 shown, each 1/37.5 of the screen below the last.
constexpr size_t kLogLineLength = 99;
constexpr std::int32_t kLogLinesShown = 17;
constexpr float kLogLineHeight = 0.026666667f;
constexpr std::int32_t kLogScrollMargin = 5;

// The player is allocated on first use and not deleted, so it exists whatever the order in which
// static objects are built and destroyed.
VoicePlayer& InstalledVoicePlayer() {
  static auto* player = new VoicePlayer;
  return *player;
}

// Returns the voice's length in seconds, or a negative number when there is nothing to play it
// with. RenderMessage takes a negative result as no voice and falls back on the script's duration.
// An installed player takes the place of the sound manager.
float PlayVoice(const char* fileName) {
  if (InstalledVoicePlayer()) return InstalledVoicePlayer()(fileName);
  if (GameSoundManager == nullptr) return -1.0f;
  return GameSoundManager->Play2D(fileName, 0, -1, 0, GUID_NULL, 1);
}

// The level goes into alpha and all three colours alike: 128 gives 0x80808080, 255 opaque white, 0
// fully transparent black.
D3DCOLOR Grey(std::int32_t level) {
  const D3DCOLOR v = static_cast<D3DCOLOR>(std::clamp(level, 0, 255));
  return v << 24 | v << 16 | v << 8 | v;
}

// Only the alpha is clamped. The colours are masked to eight bits, which keeps an odd value from
// spilling into the neighbouring channel.
D3DCOLOR MessageColour(const Message& m, std::int32_t alpha) {
  return static_cast<D3DCOLOR>(std::clamp(alpha, 0, 255)) << 24 | static_cast<D3DCOLOR>(m.colour[0] & 0xFF) << 16 |
         static_cast<D3DCOLOR>(m.colour[1] & 0xFF) << 8 | static_cast<D3DCOLOR>(m.colour[2] & 0xFF);
}

// The absolute difference lets a stamp that lies ahead of the clock, as after the clock is set
// back, still run out instead of blocking its timer.
bool Elapsed(float stamp, float periodMs) { return std::fabs(GameClock - stamp) > periodMs; }

// A message's text as log lines: split at its line breaks, a line longer than a log line
// going on in the next.
void AppendTextLines(const std::string& text, std::int32_t index, std::vector<MessageLog::Line>& lines) {
  // Splitting "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a". An empty text still
  // gives one empty part, so every message has at least one line.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  // The text after the last line break is a line when it holds something (or is all).
  if (start < text.size() || parts.empty()) parts.push_back(text.substr(start));
  // An empty part needs a line of its own because the cutting loop would add none. A part of 250
  // characters becomes lines of 99, 99 and 52.
  for (const std::string& part : parts) {
    if (part.empty()) lines.push_back({"", index});
    for (size_t at = 0; at < part.size(); at += kLogLineLength)
      lines.push_back({part.substr(at, kLogLineLength), index});
  }
}

}  // namespace

void SetMessageVoicePlayer(VoicePlayer player) { InstalledVoicePlayer() = std::move(player); }

// ---- The portraits ----

void MessageList::ReleasePortraits() {
  // The pointers are cleared as they are released, so a second call finds nothing to release. The
  // persons themselves stay in the list.
  for (Person& person : persons)
    for (IDirect3DTexture8*& frame : person.frames) {
      if (frame != nullptr) frame->Release();
      frame = nullptr;
    }
}

// Builds the quad and loads the portraits of speakers not yet known. Speakers already in the list
// keep the textures they have, so after a device is lost DeleteDeviceObjects must have emptied the
// list for them to be loaded again.
void MessageList::RestoreDeviceObjects(IDirect3DDevice8* device) {
  if (device == nullptr) return;
  if (portraitQuad != nullptr) portraitQuad->Release();
  portraitQuad = nullptr;
  device->CreateVertexBuffer(4 * kUiVertexSize, D3DUSAGE_WRITEONLY, kUiVertexFormat, D3DPOOL_MANAGED, &portraitQuad);
  // Without a device this only fills the vertices and draws nothing.
  DrawPortraitQuad(nullptr, 0xFFFFFFFFu, nullptr);

  for (Message& m : messages) {
    if (m.person.empty()) {
      m.personIndex = -1;
      continue;
    }
    // Persons are added as the loop goes, so a second message by the same speaker finds the first
    // one's entry and no bitmap is loaded twice.
    m.personIndex = FindPerson(m.person);
    if (m.personIndex >= 0) continue;
    Person person;
    std::snprintf(person.name, sizeof person.name, "%s", m.person.c_str());
    for (int frame = 0; frame < kPortraitFrames; ++frame) {
      char file[kPersonNameSize + 16];
      std::snprintf(file, sizeof file, "%s_%d.bmp", person.name, frame);
      // A speaker's name never reaches outside the portraits' folder.
      if (!IsPlainFileName(file)) break;
      // A frame that fails to load stays null, and the speaker is added all the same, so the other
      // frames can still show.
      if (FAILED(LoadTextureKeyed(device, file, &person.frames[frame], kOpaqueBlack, 1)))
        person.frames[frame] = nullptr;
    }
    persons.push_back(person);
    m.personIndex = static_cast<std::int32_t>(persons.size()) - 1;
  }
}

void MessageList::DeleteDeviceObjects() {
  std::int32_t slots = 0;
  // The counts have to be summed before the persons are cleared, since the log line below reports
  // them.
  for (const Person& person : persons) slots += person.frameCount;
  ReleasePortraits();
  persons.clear();
  // The indices point into the list just emptied. At -1 the messages show without a portrait until
  // RestoreDeviceObjects sets them again.
  for (Message& m : messages) m.personIndex = -1;
  if (portraitQuad != nullptr) portraitQuad->Release();
  portraitQuad = nullptr;
  char line[48];
  std::snprintf(line, sizeof line, "Adv.tx.del. :%d", static_cast<int>(slots));
  ExitLine(line);
}

// The quad over the portrait's place, (0, 0) to (0.1 x width, 0.133 x height), in one
// colour; drawn with the texture when a device is given.
void MessageList::DrawPortraitQuad(IDirect3DDevice8* device, D3DCOLOR diffuse, IDirect3DTexture8* texture) {
  // The vertices are rewritten at each call because the colour changes with the fade and the size
  // with the layout: at 800 x 600 the quad is 80 wide and 79.8 high.
  if (portraitQuad == nullptr) return;
  const float right = 0.1f * static_cast<float>(layoutWidth);
  const float bottom = 0.133f * static_cast<float>(layoutHeight);
  const UiVertex quad[4] = {
      {0.0f, 0.0f, 0.5f, 1.0f, diffuse, 0, 0.0f, 0.0f},
      {right, 0.0f, 0.5f, 1.0f, diffuse, 0, 1.0f, 0.0f},
      {right, bottom, 0.5f, 1.0f, diffuse, 0, 1.0f, 1.0f},
      {0.0f, bottom, 0.5f, 1.0f, diffuse, 0, 0.0f, 1.0f},
  };
  BYTE* target = nullptr;
  if (FAILED(portraitQuad->Lock(0, sizeof quad, &target, 0)) || target == nullptr) return;
  std::memcpy(target, quad, sizeof quad);
  portraitQuad->Unlock();
  if (device == nullptr) return;
  device->SetTexture(0, texture);
  device->SetVertexShader(kUiVertexFormat);
  device->SetStreamSource(0, portraitQuad, kUiVertexSize);
  // A fan over four corners gives the two triangles 0-1-2 and 0-2-3.
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

// ---- The head message ----

void MessageList::RenderMessage(BitmapFont* font, EventQueue& events, IDirect3DDevice8* device) {
  // Meant to be called again and again while a message waits, as each call advances the fade by at
  // most one step. The event, the voice, the timing and the expiry also run without a device; just
  // the drawing is left out.
  if (queue.empty()) return;
  const std::int32_t index = queue.front().messageIndex;
  if (index < 0 || index >= static_cast<std::int32_t>(messages.size())) return;
  Message& m = messages[static_cast<size_t>(index)];
  MessageDisplayState& d = MessageDisplay;

  // 1. Fading in.
  if (d.fadeAlpha < 255 && d.fadeDirection == 1 && Elapsed(d.fadeStamp, kFadeStepMs)) {
    // From 0 the fade needs 32 steps to reach 255, each more than 20 ms after the last, so at
    // least about 640 ms.
    d.fadeAlpha = std::min(255, d.fadeAlpha + kFadeStep);
    d.fadeStamp = GameClock;
  }

  // 2. The first showing: the event, the voice and the time it stays.
  if (d.startFlag) {
    // Posted once per showing, so that a message with an after-message trigger naming this one can
    // fire at a later trigger pass.
    events.Post(kTriggerAfterMessage, m.name.c_str(), "", "", 0);
    d.startFlag = false;
    char voice[kScriptTokenSize + 8];
    std::snprintf(voice, sizeof voice, "%s.wav", m.name.c_str());
    // A message's name never reaches outside the sounds' folder.
    const float seconds = IsPlainFileName(voice) ? PlayVoice(voice) : -1.0f;
    // A negative duration asks for the voice's length plus one second: -3 with a voice of 4.2
    // seconds gives 5.2. Without a voice the same -3 becomes 3, and anything up to 1.5 becomes the
    // default. The result is stored in the message, so it is no longer negative at its next
    // showing.
    if (seconds < 0.0f || m.duration >= 0.0f) {
      m.duration = std::fabs(m.duration);
      if (m.duration <= kShortestDuration) m.duration = kDefaultMessageDuration;
    } else {
      m.duration = seconds + 1.0f;
    }
  }

  const bool hasText = !m.text.empty();
  const bool hasPerson = m.personIndex >= 0 && m.personIndex < static_cast<std::int32_t>(persons.size());
  if (device != nullptr) {
    // 3. The text over its shadow, then the backing of the portrait.
    if (hasText && font != nullptr) {
      // The text starts at 0.11 of the width, just right of the portrait, which ends at 0.1. Its
      // black shadow is drawn first, one pixel further right and down, and fades with it.
      const float x = 0.11f * static_cast<float>(layoutWidth);
      font->DrawText(x + 2.0f, 2.0f, static_cast<D3DCOLOR>(std::clamp(d.fadeAlpha, 0, 255)) << 24, m.text.c_str(), 0);
      font->DrawText(x + 1.0f, 1.0f, MessageColour(m, d.fadeAlpha), m.text.c_str(), 0);
    }
    if (hasText) {
      BeginScreenDrawing(device);
      // The backing runs against the fade: opaque white at alpha 0, and nothing left of it at 255,
      // when the portrait is fully up.
      DrawPortraitQuad(device, Grey(255 - d.fadeAlpha), nullptr);
      EndScreenDrawing(device);
    }
  }

  // 4. The portrait's next frame.
  if (Elapsed(d.portraitStamp, kPortraitFrameMs)) {
    d.portraitStamp = GameClock;
    // The frame is picked at random, so the same one can come twice in a row. With no speaker the
    // old frame number stays.
    if (hasPerson && persons[static_cast<size_t>(m.personIndex)].frameCount > 0)
      d.portraitFrame = platform::rand() % persons[static_cast<size_t>(m.personIndex)].frameCount;
  }

  // 5. The portrait.
  if (device != nullptr && hasText && hasPerson) {
    const Person& person = persons[static_cast<size_t>(m.personIndex)];
    // The frame number may still be from an earlier speaker with more frames, so it is checked
    // against this one's before it indexes the array.
    if (d.portraitFrame >= 0 && d.portraitFrame < std::min(person.frameCount, kPortraitFrames)) {
      BeginScreenDrawing(device);
      DrawPortraitQuad(device, Grey(d.fadeAlpha), person.frames[d.portraitFrame]);
      // Unbinds the portrait so that later drawing does not pick it up.
      device->SetTexture(0, nullptr);
      EndScreenDrawing(device);
    }
  }

  // 6. Fading out in the last second.
  const float shown = std::fabs(queue.front().stamp - GameClock);
  // A message of 5 seconds starts fading after 4000 ms and ends after 5000. Setting the direction
  // to -1 also stops step 1 from raising the alpha again.
  if (shown > m.duration * 1000.0f - 1000.0f) {
    d.fadeDirection = -1;
    if (Elapsed(d.fadeStamp, kFadeStepMs)) {
      d.fadeAlpha = std::max(0, d.fadeAlpha - kFadeStep);
      d.fadeStamp = GameClock;
    }
  }

  // 7. Its time is over: it counts as answered yes.
  if (shown > m.duration * 1000.0f) {
    d.fadeDirection = 1;
    // The head is copied because PopHead removes it from the queue, and ApplyAnswer still needs
    // its message index afterwards.
    const QueuedMessage head = queue.front();
    PopHead();
    ApplyAnswer(events, head, 1);
    // Makes the next head post its event and play its voice at the next call.
    d.startFlag = true;
  }
}

// Draws the head's text at full opacity wherever the caller wants it, without touching the fade,
// the voice or the time it has been shown.
void MessageList::DrawMessageText(BitmapFont* font, float x, float y) const {
  if (queue.empty() || font == nullptr) return;
  const std::int32_t index = queue.front().messageIndex;
  if (index < 0 || index >= static_cast<std::int32_t>(messages.size())) return;
  const Message& m = messages[static_cast<size_t>(index)];
  font->DrawText(x, y, MessageColour(m, 255), m.text.c_str(), 0);
}

// ---- The comments log ----

std::vector<MessageLog::Line> MessageLog::Lines() const {
  // Builds the whole log anew at each call. Every message's lines are followed by an empty one
  // with index -1, which Render leaves blank as a gap.
  std::vector<Line> lines;
  auto add = [&](std::int32_t index, const char* count) {
    const size_t first = lines.size();
    AppendTextLines(messages[static_cast<size_t>(index)].text, index, lines);
    if (count != nullptr && lines.size() > first) lines.back().text += count;
    lines.push_back({"", -1});
  };
  if (orderFlag == kLogByPendingCount) {
    std::vector<std::int32_t> waiting;
    for (size_t i = 0; i < messages.size(); ++i)
      if (messages[i].pending > 0) waiting.push_back(static_cast<std::int32_t>(i));
    // The most often pending message comes first; the stable sort keeps equal counts in script
    // order. A message waiting three times is listed once here, with " (3)" after its last line.
    std::stable_sort(waiting.begin(), waiting.end(), [&](std::int32_t a, std::int32_t b) {
      return messages[static_cast<size_t>(a)].pending > messages[static_cast<size_t>(b)].pending;
    });
    for (std::int32_t index : waiting) {
      char count[24];
      std::snprintf(count, sizeof count, " (%d)", static_cast<int>(messages[static_cast<size_t>(index)].pending));
      add(index, count);
    }
  } else {
    // The queue runs from low to high priority numbers, so the log reads it backwards: the highest
    // number first, and the latest among equals. A message queued twice appears twice.
    for (auto q = queue.rbegin(); q != queue.rend(); ++q)
      if (q->messageIndex >= 0 && q->messageIndex < static_cast<std::int32_t>(messages.size()))
        add(q->messageIndex, nullptr);
  }
  return lines;
}

void MessageLog::Render(BitmapFont* font, float x, float y) {
  if (queue.empty()) return;
  const std::vector<Line> lines = Lines();
  const std::int32_t count = static_cast<std::int32_t>(lines.size());
  // Keeps the last five lines in reach: with 12 lines the position goes no further than 7, and
  // with fewer than five it is 0.
  if (orderFlag == kLogByPendingCount) scrollPosition = std::max(0, std::min(scrollPosition, count - kLogScrollMargin));
  if (font == nullptr) return;
  for (std::int32_t i = 0; i < kLogLinesShown; ++i) {
    const std::int32_t at = scrollPosition + i;
    // A skipped line still takes up its row, since the height below is worked out from the row
    // number.
    if (at < 0 || at >= count || lines[static_cast<size_t>(at)].messageIndex < 0) continue;
    const Line& line = lines[static_cast<size_t>(at)];
    const float lineY = y + static_cast<float>(i) * static_cast<float>(layoutHeight) * kLogLineHeight;
    font->DrawText(x, lineY, MessageColour(messages[static_cast<size_t>(line.messageIndex)], 255), line.text.c_str(),
                   0);
  }
}

// Moves the log by n lines, down when positive and up when negative; 0 returns to the top.
void MessageLog::Scroll(std::int32_t n) {
  if (n == 0) {
    scrollPosition = 0;
    return;
  }
  std::int32_t lines = 0;
  for (const QueuedMessage& q : queue) {
    if (q.messageIndex < 0 || q.messageIndex >= static_cast<std::int32_t>(messages.size())) continue;
    std::vector<Line> text;
    AppendTextLines(messages[static_cast<size_t>(q.messageIndex)].text, q.messageIndex, text);
    // The extra line stands for the gap that Lines puts after each message, so both count alike in
    // queue order.
    lines += static_cast<std::int32_t>(text.size()) + 1;
  }
  // With 20 lines a move down is still taken at position 15 and refused from 16 on. Moves up are
  // not refused, merely stopped at 0.
  if (scrollPosition > lines - kLogScrollMargin && n >= 1) return;
  scrollPosition = std::max(0, scrollPosition + n);
}

// Drops every entry older than its message's duration, not just the head, each by its own stamp.
// Unlike an expiry in RenderMessage this applies no answer, so no actions are posted and no
// modifiers take effect.
void MessageLog::ExpireMessages() {
  for (auto q = queue.begin(); q != queue.end();) {
    const bool valid = q->messageIndex >= 0 && q->messageIndex < static_cast<std::int32_t>(messages.size());
    if (valid && messages[static_cast<size_t>(q->messageIndex)].duration * 1000.0f < std::fabs(GameClock - q->stamp)) {
      // Keeps the count of waiting entries in step with the queue, since the log's other order
      // lists messages by it.
      --messages[static_cast<size_t>(q->messageIndex)].pending;
      q = queue.erase(q);
    } else {
      ++q;
    }
  }
}
