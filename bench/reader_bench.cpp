// Every reader of outside data on a large valid input and on the most hostile shape found
// for it, each at two sizes a factor of four apart: time that grows by four is linear,
// by sixteen quadratic. The hostile shapes are the ones the readers' tests keep small.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/root_path.h"
#include "app/core/wave_file.h"
#include "colony/messages.h"
#include "common/options_file.h"
#include "common/tokens.h"
#include "gamedata/data_tables.h"
#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"
#include "platform/d3dx/xfile.h"
#include "platform/files/memory_files.h"
#include "platform/image/image.h"
#include "platform/media/media_window.h"
#include "platform/window/window_handles.h"
#include "tests/support/xfile_writer.h"
#include "tools/texture_synth.h"
#include "ui/menu_layout.h"

// After the headers above: libjpeg defines TRUE and FALSE as macros.
#include <png.h>

#include "tests/support/jpeg_writer.h"

namespace {

void Bytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// ---- ".x" models

void ParseModel(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    XFileModel model;
    benchmark::DoNotOptimize(ParseXFile(file.data(), file.size(), model));
  }
  Bytes(state, file.size());
}

// A binary file of many one-number lists.
void BM_XFileBinaryManyLists(benchmark::State& state) {
  XBinaryWriter w;
  w.Name("Header").Open();
  for (std::int64_t i = 0; i < state.range(0); ++i) w.Ints({7});
  w.Close();
  ParseModel(state, w.File());
}
BENCHMARK(BM_XFileBinaryManyLists)->Arg(1 << 12)->Arg(1 << 14)->Unit(benchmark::kMillisecond);

// A compressed text file that unpacks to a run of separators.
void BM_XFileCompressedSeparators(benchmark::State& state) {
  const std::string body = "Header {" + std::string(static_cast<std::size_t>(state.range(0)), ';') + "}";
  ParseModel(state, CompressXBody(body, false, 32768));
}
BENCHMARK(BM_XFileCompressedSeparators)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A compressed file cut into blocks of one byte each.
void BM_XFileCompressedTinyBlocks(benchmark::State& state) {
  const std::string body = "Header {" + std::string(static_cast<std::size_t>(state.range(0)), ' ') + "}";
  ParseModel(state, CompressXBody(body, false, 1));
}
BENCHMARK(BM_XFileCompressedTinyBlocks)->Arg(1 << 12)->Arg(1 << 14)->Unit(benchmark::kMillisecond);

// Many named materials, every one referenced from the material list of one mesh.
void BM_XFileMaterialReferences(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  std::string text = "xof 0302txt 0032\n";
  for (std::int64_t i = 0; i < count; ++i)
    text += "Material m" + std::to_string(i) + " { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
  text += "Mesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; MeshMaterialList { " + std::to_string(count) + "; 1; 0;;";
  for (std::int64_t i = 0; i < count; ++i) text += " {m" + std::to_string(i) + "}";
  text += " } }\n";
  ParseModel(state, text);
}
BENCHMARK(BM_XFileMaterialReferences)->Arg(1 << 12)->Arg(1 << 14)->Unit(benchmark::kMillisecond);

// ---- images

void DecodeFile(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    DecodedImage image;
    benchmark::DoNotOptimize(DecodeImage(file.data(), file.size(), image));
  }
  Bytes(state, file.size());
}

void PutLe(std::string& s, std::size_t at, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) s[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
}

std::string BmpHeader(unsigned width, unsigned height, unsigned bits, unsigned compression, unsigned paletteBytes) {
  std::string file(54 + paletteBytes, '\0');
  file[0] = 'B', file[1] = 'M';
  PutLe(file, 10, 54 + paletteBytes, 4);
  PutLe(file, 14, 40, 4);
  PutLe(file, 18, width, 4);
  PutLe(file, 22, height, 4);
  PutLe(file, 26, 1, 2);
  PutLe(file, 28, bits, 2);
  PutLe(file, 30, compression, 4);
  return file;
}

void BM_BmpRgb24(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  std::string file = BmpHeader(side, side, 24, 0, 0);
  const std::size_t stride = (side * 3 + 3) / 4 * 4;
  for (std::size_t i = 0; i < stride * side; ++i) file.push_back(static_cast<char>(i * 7));
  DecodeFile(state, file);
}
BENCHMARK(BM_BmpRgb24)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// A few bytes of RLE8 that declare a large picture and end at once: every texel is
// palette entry 0.
void BM_BmpRleEmpty(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  std::string file = BmpHeader(side, side, 8, 1, 1024) + std::string("\0\1", 2);
  DecodeFile(state, file);
}
BENCHMARK(BM_BmpRleEmpty)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> Rgb(unsigned side) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i / 3 % side) ^ (i / 3 / side));
  return pixels;
}

std::string PngFile(unsigned side) {
  const std::vector<std::uint8_t> pixels = Rgb(side);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = side;
  png.height = side;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string file(size, '\0');
  png_image_write_to_memory(&png, file.data(), &size, 0, pixels.data(), 0, nullptr);
  file.resize(size);
  return file;
}

void BM_Png(benchmark::State& state) { DecodeFile(state, PngFile(static_cast<unsigned>(state.range(0)))); }
BENCHMARK(BM_Png)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_Jpeg(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  DecodeFile(state, WriteJpeg(side, side, 3, Rgb(side)));
}
BENCHMARK(BM_Jpeg)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_JpegRepeatedScans(benchmark::State& state) {
  DecodeFile(state, RepeatLastScan(WriteJpeg(256, 256, 3, Rgb(256), true), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_JpegRepeatedScans)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- game-data tables, options, tokens

std::string ResearchText(int items, int modifiersEach) {
  std::string text;
  for (int i = 0; i < items; ++i) {
    text += "[RESEARCH_TYPE] Item_" + std::to_string(i) + " [RESEARCH_ID] " + std::to_string(i) +
            " [BASIC_COST] 1500 [REQUIRED_BUILDINGS] 3 7 -1\n";
    for (int m = 0; m < modifiersEach; ++m) text += "[MODIFIER] Effect_" + std::to_string(m % 200) + " 5 1 -1\n";
  }
  return text + "[END]\n";
}

std::string EffectText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "[EFFECT] Effect_" + std::to_string(i) + " [TITLE] Effect number " + std::to_string(i) + " [TITLE_END]\n";
  return text + "[END]\n";
}

void ReadResearch(benchmark::State& state, const std::string& effects, const std::string& research) {
  ReadEffectTable(effects);
  for (auto _ : state) {
    ReadResearchTypes(research);
    benchmark::DoNotOptimize(ResearchTypes);
  }
  FreeResearchTypes();
  FreeEffectTable();
  Bytes(state, research.size());
}

// Many items of a few modifiers each, against 200 effects.
void BM_ResearchTable(benchmark::State& state) {
  ReadResearch(state, EffectText(200), ResearchText(static_cast<int>(state.range(0)), 4));
}
BENCHMARK(BM_ResearchTable)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// One item of very many modifier lines, against many effects.
void BM_ResearchOneLongModifierList(benchmark::State& state) {
  ReadResearch(state, EffectText(4096), ResearchText(1, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ResearchOneLongModifierList)->Arg(1 << 12)->Arg(1 << 14)->Unit(benchmark::kMillisecond);

void BM_OptionsText(benchmark::State& state) {
  OptionValues values;
  const std::string valid = FormatOptionsText(values);
  // Stray words, then the keys: every token is compared with every key.
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "[NOT_A_KEY] 12 ";
  text += valid;
  for (auto _ : state) {
    ParseOptionsText(text, values);
    benchmark::DoNotOptimize(values);
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_OptionsText)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A long text read into a 65-byte field: "[TITLE]" without its end.
void BM_LongTextIntoField(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "word ";
  for (auto _ : state) {
    TokenReader reader(text);
    char field[65];
    benchmark::DoNotOptimize(reader.ReadLongText("[TITLE_END]", field, sizeof field, false));
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_LongTextIntoField)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// ---- wave files

std::string WaveBytes(std::size_t junkChunks, std::size_t sampleBytes) {
  std::string body = "WAVE";
  for (std::size_t i = 0; i < junkChunks; ++i) body += std::string("junk\0\0\0\0", 8);
  std::string fmt = std::string("fmt \x10\0\0\0", 8) + std::string(16, '\0');
  PutLe(fmt, 8, 1, 2);
  PutLe(fmt, 10, 2, 2);
  PutLe(fmt, 12, 22050, 4);
  PutLe(fmt, 16, 22050 * 4, 4);
  PutLe(fmt, 20, 4, 2);
  PutLe(fmt, 22, 16, 2);
  body += fmt + "data" + std::string(4, '\0');
  PutLe(body, body.size() - 4, static_cast<std::uint32_t>(sampleBytes), 4);
  body += std::string(sampleBytes, '\x11');
  std::string file = "RIFF" + std::string(4, '\0') + body;
  PutLe(file, 4, static_cast<std::uint32_t>(body.size()), 4);
  return file;
}

void ReadWave(benchmark::State& state, const std::string& file) {
  MemoryFileSystem fs;
  fs.AddFile("/sounds/sound.wav", file);
  SetFileSystem(&fs);
  fs.ChangeDir("/sounds");
  std::vector<BYTE> samples;
  for (auto _ : state) {
    WaveFile wave;
    wave.OpenFile("sound.wav", nullptr, WAVEFILE_READ);
    samples.resize(wave.GetSize());
    DWORD read = 0;
    wave.Read(samples.data(), static_cast<DWORD>(samples.size()), &read);
    benchmark::DoNotOptimize(read);
  }
  SetFileSystem(nullptr);
  Bytes(state, file.size());
}

// Ten and forty seconds of 16-bit stereo.
void BM_WaveSamples(benchmark::State& state) {
  ReadWave(state, WaveBytes(0, static_cast<std::size_t>(state.range(0)) * 88200));
}
BENCHMARK(BM_WaveSamples)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// Empty chunks to walk past before the format and the samples.
void BM_WaveManyChunks(benchmark::State& state) {
  ReadWave(state, WaveBytes(static_cast<std::size_t>(state.range(0)), 64));
}
BENCHMARK(BM_WaveManyChunks)->Arg(1 << 14)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

// ---- media files, opened and played through to their end as the intro is

void PlayMedia(benchmark::State& state, const char* name) {
  static ManualClock clock;
  SetClockSource(&clock);
  SetAudioBackend(&SilentAudio());
  const std::string path = std::string(BRINEMOOR_SOURCE_DIR) + "/fuzz/corpus/media_file/" + name;
  for (auto _ : state) {
    HWND parent = CreateWindowHandle(nullptr);
    HWND window = MCIWndCreateA(parent, nullptr, WS_CHILD | MCIWNDF_NOTIFYMODE, nullptr);
    if (MCIWndOpen(window, path.c_str(), 0) == 0) {
      MCIWndPlay(window);
      clock.Advance(static_cast<DWORD>(MCIWndGetLength(window)) + 1);
      PumpMediaWindows();
    }
    MCIWndDestroy(window);
    DestroyWindowHandle(parent);
    TakeMediaNotifications();
  }
  SetAudioBackend(nullptr);
  SetClockSource(nullptr);
}

void BM_MediaVideo(benchmark::State& state) { PlayMedia(state, "tiny.avi"); }
BENCHMARK(BM_MediaVideo)->Unit(benchmark::kMillisecond);

// A sound track of a rate no recording has.
void BM_MediaExtremeSampleRate(benchmark::State& state) { PlayMedia(state, "extreme_sample_rate"); }
BENCHMARK(BM_MediaExtremeSampleRate)->Unit(benchmark::kMillisecond);

// ---- texture recipes of the content tools

void BM_TextureRecipes(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    text += "[sand" + std::to_string(i) +
            "]\nfiles sand%d.bmp 1 4\nsize 64\nstyle sand\npalette 102030 405060 708090\n"
            "frequency 4\noctaves 3\nseed " +
            std::to_string(i) + "\n";
  for (auto _ : state) {
    std::vector<std::string> errors;
    benchmark::DoNotOptimize(ParseTextureRecipes(text, errors));
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_TextureRecipes)->Arg(1 << 10)->Arg(1 << 12)->Unit(benchmark::kMillisecond);

// ---- the interface's layout files

// A layout of `menus` menus of twenty buttons, every key written.
std::string MenuLayoutText(std::int64_t menus) {
  MenuList list;
  for (std::int64_t m = 0; m < menus; ++m) {
    Menu* menu = list.Append();
    menu->SetName(("menu_" + std::to_string(m)).c_str());
    std::snprintf(menu->texture, sizeof menu->texture, "menu_%lld.bmp", static_cast<long long>(m));
    for (int b = 0; b < 20; ++b) {
      Button* button = menu->AddButton(("button_" + std::to_string(b)).c_str(), 0.01f * b, 0.02f, 0.1f, 0.03f);
      button->SetTooltip("Open the window of the colony ");
    }
  }
  return WriteMenuLayout(list);
}

void BM_MenuLayout(benchmark::State& state) {
  const std::string text = MenuLayoutText(state.range(0));
  for (auto _ : state) {
    MenuList menus;
    ReadMenuLayout(text, menus);
    benchmark::DoNotOptimize(WriteMenuLayout(menus));
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_MenuLayout)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// One menu of nothing but buttons, each as short as a block can be.
void BM_MenuLayoutOneLongMenu(benchmark::State& state) {
  std::string text = "[MENU] NAME m [BUTTON] NAME b ";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "[BUTTON_END] ";
  for (auto _ : state) {
    MenuList menus;
    benchmark::DoNotOptimize(ReadMenuLayout(text, menus));
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_MenuLayoutOneLongMenu)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

// Link blocks by the thousand over a layout of 16000 buttons, each naming buttons and menus.
void BM_MenuLinks(benchmark::State& state) {
  MenuList menus;
  ReadMenuLayout(MenuLayoutText(800), menus);
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::string n = std::to_string(i % 20);
    text += "[ACTION_BUTTON] button_" + n +
            " [ENABLE_BUTTON] button_1 button_2 [ENABLE_BUTTON_END] "
            "[ACTION_BUTTON] button_" +
            n + " [ENABLE_MENU] menu_" + std::to_string(i % 800) + " [ENABLE_MENU_END] ";
  }
  for (auto _ : state) ReadMenuLinks(text, menus, {});
  Bytes(state, text.size());
}
BENCHMARK(BM_MenuLinks)->Arg(1 << 12)->Arg(1 << 14)->Unit(benchmark::kMillisecond);

// A message script of many messages, each with its speaker, text, triggers, conditions,
// actions and modifiers.
void BM_MessageScript(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    text += "[MESSAGE] m" + n + " [PERSON] Maren [TXT_COLOR] 1 2 3 [DURATION] -1 [PRIORITY] " + n +
            " [TXT] words of the message [NL] and more [TXT_END] [TRIGGER_DAYS_FROM_START] " + n +
            " [TRIGGER_CONDITION_MESSAGE] m0 [TRIGGER_CONDITION_DATE] 6 2010 - [MODIFIER] Funds 10 0 -1 "
            "[ACTION_NO] [TRIGGER_ACTION_DESTROY_BUILDING] 18 ";
  }
  for (auto _ : state) {
    MessageList list;
    list.ReadScript(text);
    benchmark::DoNotOptimize(list.messages.size());
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_MessageScript)->Arg(1 << 10)->Arg(1 << 12)->Unit(benchmark::kMillisecond);

// A saved counters section that names one message again and again with a large count.
void BM_MessageDataRepeatedName(benchmark::State& state) {
  std::string text = "[MISSION_MESSAGE_DATA] ";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "m 5 2000000000 ";
  for (auto _ : state) {
    MessageList list;
    list.ReadScript("[MESSAGE] m");
    TokenReader reader(text);
    list.LoadMessageData(reader);
    benchmark::DoNotOptimize(list.queue.size());
  }
  Bytes(state, text.size());
}
BENCHMARK(BM_MessageDataRepeatedName)->Arg(1 << 14)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
