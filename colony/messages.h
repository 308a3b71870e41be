// The scripted messages: the advisors, the character comments and the special requests
// each keep the messages of one script and the queue of those that have fired. A script
// names each message with its text, speaker, colour, duration and priority, the triggers
// that fire it on the queue's events, the conditions that must hold, and the actions and
// modifiers that answering it (or its running out) applies. The head message of a list is
// shown over the world with its speaker's portrait, a voice, and a fade in and out; the
// comments are read as a scrolling log; the requests are answered yes or no.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "colony/event_queue.h"
#include "gamedata/data_tables.h"
#include "platform/gfx/d3d8.h"

class BitmapFont;
class TokenReader;

constexpr float kDefaultMessageDuration = 15.0f;  // seconds on screen
constexpr size_t kMessageTextSize = 1024;         // a text holds at most 1023 characters
constexpr size_t kScriptTokenSize = 256;          // a script's word: at most 255 characters
constexpr int kPersonNameSize = 32;               // a speaker's name: at most 31 characters
constexpr int kPortraitFrames = 8;

// The most a script reader takes: a larger file is refused whole (the list stays empty).
struct MessageScriptLimits {
  static constexpr size_t kScriptBytes = 4u << 20;
  // Times a saved message may wait again in its queue.
  static constexpr std::int32_t kSavedPending = 1000;
};

struct Message {
  std::string name;
  std::string text;    // empty: the message shows nothing
  std::string person;  // the speaker; empty: none
  float duration = kDefaultMessageDuration;
  std::int32_t priority = 0;     // smaller is shown first
  std::int32_t occurrence = -1;  // times it may fire; -1 unlimited
  std::int32_t timesFired = 0;
  std::int32_t pending = 0;  // queued and not yet answered
  std::vector<ScriptNode> triggers, conditions, yesActions, noActions;
  std::vector<Modifier> yesModifiers, noModifiers;
  // The list's Person of the speaker; -1 while none is (a message without a speaker never
  // gets one).
  std::int32_t personIndex = -1;
  std::int32_t colour[3] = {100, 255, 120};
};

// A fired message waiting to be shown or answered: its index, and when it was queued or
// became the head.
struct QueuedMessage {
  std::int32_t messageIndex;
  float stamp;
};

// A speaker: the frames of its portrait.
struct Person {
  IDirect3DTexture8* frames[kPortraitFrames] = {};
  std::int32_t frameCount = kPortraitFrames;
  char name[kPersonNameSize] = {};
};

class MessageList {
 public:
  MessageList() = default;
  ~MessageList();
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;

  // Replaces the messages (and empties the queue) by those of the stored script of the
  // folder (null: the game folder). A missing script, one larger than the reader takes,
  // or a name that would reach outside the folder leaves the list empty.
  void LoadScript(const char* fileName, const char* folder = nullptr);
  // The same from the script's plain text.
  void ReadScript(std::string_view text);

  // The trigger matcher: every event of the queue (at most 10000 a call) offered to every
  // message that may still fire and whose conditions hold; its first trigger of the
  // event's type that fires queues it. With `consume` set the events looked at are removed.
  void ProcessTriggerEvents(EventQueue& queue, std::int32_t consume);
  // Whether every condition of the message holds; false for an index outside the list.
  bool CheckConditions(std::int32_t index) const;
  // Counts the message fired and pending and queues it by its priority: before the first
  // entry of a greater priority (after the head instead when that is the head and
  // `keepHead` is set), else at the end.
  void QueueMessage(std::int32_t index, std::int32_t keepHead);
  // Answer 1 posts the message's yes actions to the queue's actions and applies its yes
  // modifiers; any other answer the no actions and modifiers.
  void ApplyAnswer(EventQueue& queue, const QueuedMessage& queued, std::int32_t answer);
  // Answers the head entry, which then leaves the queue; nothing when it is empty.
  void AnswerMessage(EventQueue& queue, std::int32_t answer);

  // Every message, the queue and the speakers freed (their portraits released).
  void Clear();
  // Every message's counters 0, the queue emptied, the shared fade set back to its start.
  void ResetCounters();
  void SetScreenSize(std::int32_t width, std::int32_t height);

  // The portrait quad, and every speaker's portrait frames "<person>_<0..7>.bmp" from the
  // current folder (the caller enters "other_graphics"), black transparent.
  void RestoreDeviceObjects(IDirect3DDevice8* device);
  // The portraits and the quad released, the speakers forgotten.
  void DeleteDeviceObjects();

  // Shows the head message, once a frame: fade, the first showing's event and voice, the
  // text with its shadow, the portrait, and the end of its time, which applies the yes
  // answer.
  void RenderMessage(BitmapFont* font, EventQueue& queue, IDirect3DDevice8* device);
  bool HasMessage() const { return !queue.empty(); }
  // The head message's text at (x, y) in its colour.
  void DrawMessageText(BitmapFont* font, float x, float y) const;

  // The message-data section: every message's name, times fired and pending count (a
  // message without a name, or named as one of the section's keys, is left out).
  void SaveMessageData(std::FILE* file) const;
  // Reads the section: a message of each name read is queued its pending number of times
  // (until it waits kSavedPending times) and keeps its times fired; unknown names are
  // skipped with their numbers.
  void LoadMessageData(TokenReader& reader);

  // The index of the first message of that name; -1 for none.
  std::int32_t FindMessage(std::string_view name) const;
  // The index of the speaker of that name; -1 for none.
  std::int32_t FindPerson(std::string_view name) const;

  std::list<QueuedMessage> queue;
  std::vector<Message> messages;
  IDirect3DVertexBuffer8* portraitQuad = nullptr;
  std::vector<Person> persons;
  std::int32_t layoutWidth = 800, layoutHeight = 600;

 protected:
  // The head entry leaves the queue: its message's pending count drops, the next entry
  // becomes the head and is stamped now.
  void PopHead();
  void ReleasePortraits();
  void DrawPortraitQuad(IDirect3DDevice8* device, D3DCOLOR diffuse, IDirect3DTexture8* texture);
};

// The two orders of the comments log.
constexpr std::int32_t kLogInQueueOrder = 0;    // the latest entries, newest first
constexpr std::int32_t kLogByPendingCount = 1;  // each waiting message once, with its count

class MessageLog : public MessageList {
 public:
  // At most 17 lines from the scroll position at (x, y), each in its message's colour.
  void Render(BitmapFont* font, float x, float y);
  // 0: back to the first line; otherwise moves by n, not below 0 and not down past the
  // last five lines of the queued messages.
  void Scroll(std::int32_t n);
  // Every entry shown longer than its message's duration leaves the queue.
  void ExpireMessages();

  struct Line {
    std::string text;
    std::int32_t messageIndex;  // -1 for the empty line after a message
  };
  // The lines of the log in its order (the summary view with its counts).
  std::vector<Line> Lines() const;

  std::int32_t scrollPosition = 0;
  std::int32_t orderFlag = kLogInQueueOrder;
};

class RequestList : public MessageList {};

// The display state every list shares: the fade, whether the head message is still to be
// announced, and the portrait's frame.
struct MessageDisplayState {
  std::int32_t fadeAlpha = 0;      // 0 .. 255
  std::int32_t fadeDirection = 1;  // 1 fading in, -1 fading out
  float fadeStamp = 0.0f;
  bool startFlag = true;  // the head message has not been announced yet
  std::int32_t portraitFrame = 0;
  float portraitStamp = 0.0f;
};
extern MessageDisplayState MessageDisplay;

// The three lists.
extern MessageList Advisors;
extern MessageLog Comments;
extern RequestList Requests;

// Loads "advisors.txt", "special_comments.txt" and "special_requests.txt" of the game
// folder into the three lists.
void LoadMessageScripts();
// Frees the messages of the three lists.
void ClearMessageLists();

// Plays a message's voice (a wave file of "music_tracks") and gives its length in whole
// seconds, -1 when none plays. The game's sound manager unless a test installs another
// (an empty function restores it).
using VoicePlayer = std::function<float(const char* fileName)>;
void SetMessageVoicePlayer(VoicePlayer player);
