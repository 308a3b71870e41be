#include "save/save_game.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "app/core/bitmap_font.h"
#include "app/core/camera_view.h"
#include "app/core/data_file.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/number_text.h"
#include "common/tokens.h"
#include "gamedata/building_graphics.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "gamedata/placed_buildings.h"
#include "platform/files/files.h"
#include "save/profile_file.h"
#include "world/terrain_objects.h"

namespace {

// ---- Values of the fixed sections ----

// One value of a section: a float, a 32-bit integer or a one-byte flag.
struct Slot {
  float* f = nullptr;
  std::int32_t* i = nullptr;
  std::uint8_t* b = nullptr;
};
Slot F(float& v) { return Slot{&v, nullptr, nullptr}; }
Slot I(std::int32_t& v) { return Slot{nullptr, &v, nullptr}; }
Slot B(std::uint8_t& v) { return Slot{nullptr, nullptr, &v}; }

// A run of `count` copies of a conversion joined by one blank.
std::string Run(const char* conversion, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    if (k > 0) s += ' ';
    s += conversion;
  }
  return s;
}

// ---- The text written ----

class TextOut {
 public:
  void Lit(std::string_view s) { writer_.Text(s); }
  void Int(long long v) { writer_.Int(v); }
  // As "%.<precision>f" writes it.
  void Fixed(float v, int precision) { writer_.Fixed(v, precision); }
  // A template with "%f", "%.<n>f", "%d" and "%ld" in the places of the slots' values.
  void Template(std::string_view tmpl, const Slot* slots, size_t count) {
    size_t next = 0;
    for (size_t k = 0; k < tmpl.size(); ++k) {
      if (tmpl[k] != '%') {
        writer_.Char(tmpl[k]);
        continue;
      }
      int precision = 6;
      ++k;
      if (tmpl[k] == '.') {
        precision = 0;
        for (++k; tmpl[k] >= '0' && tmpl[k] <= '9'; ++k) precision = precision * 10 + (tmpl[k] - '0');
      }
      if (tmpl[k] == 'l') ++k;
      if (next >= count) continue;
      const Slot& s = slots[next++];
      if (s.f != nullptr) Fixed(*s.f, precision);
      if (s.i != nullptr) Int(*s.i);
      if (s.b != nullptr) Int(*s.b);
    }
  }
  // What a writer of the C library's streams writes.
  void Stream(const std::function<void(std::FILE*)>& write) {
    writer_.Flush();
    char* data = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (memory == nullptr) {
      failed_ = true;
      return;
    }
    write(memory);
    if (std::fclose(memory) != 0) failed_ = true;
    if (data != nullptr) text_.append(data, size);
    std::free(data);
  }
  // The text so far, everything written through the writer included.
  std::string& Text() {
    writer_.Flush();
    return text_;
  }
  bool Failed() const { return failed_; }

 private:
  std::string text_;
  TextWriter writer_{text_};
  bool failed_ = false;
};

// ---- The fixed sections, shared by the writer and the reader ----

struct FixedSection {
  const char* key;
  std::string tmpl;  // the text written, key included
  std::vector<Slot> slots;
  bool saveOnly = false;
};

std::string ExpensesTemplate() {
  return "[COLONY_EXPENSES_INV] " + Run("%.3f", 6) + "   " + Run("%.3f", 6) + "   " + Run("%.3f", 6) + "   " +
         Run("%.3f", 4) + " \n";
}
std::string SumTemplate() {
  return "[COLONY_SUM_DATA] %.4f %.4f   " + Run("%.3f", 6) + "   " + Run("%.3f", 6) + "   " + Run("%.3f", 6) + "   " +
         Run("%.3f", 6) + "   " + Run("%.3f", 3) + "   %d \n";
}

// The colony sections before the map (9 to 15).
std::vector<FixedSection> ColonySections() {
  ColonyFiguresState& s = ColonyState;
  std::vector<FixedSection> v;
  v.push_back({"[COLONY_ID_POSTAVLJENIH]", "[COLONY_ID_POSTAVLJENIH] %ld\n", {I(s.placedIds)}});
  v.push_back({"[COLONY_ID_GRUPE]", "[COLONY_ID_GRUPE] %ld\n", {I(s.networkIds)}});
  v.push_back({"[COLONY_DATA]",
               "[COLONY_DATA] %f %f %f %ld %ld %ld %ld %ld\n",
               {F(s.morale), F(s.attraction), F(s.environment), I(s.people), I(s.electricity), I(s.water), I(s.oxygen),
                I(s.populationCapacity)}});
  FixedSection percent{"[COLONY_DATA_PERCENT]", "[COLONY_DATA_PERCENT] " + Run("%f", 8) + "\n", {}};
  for (float& p : s.percent) percent.slots.push_back(F(p));
  v.push_back(percent);
  v.push_back({"[COLONY_DATA_BASIC]",
               "[COLONY_DATA_BASIC] %f %f %f %f %ld %ld %ld %ld \n",
               {F(s.baseFunds), F(s.baseStats[kMorale]), F(s.baseStats[kAttraction]), F(s.baseStats[kEnvironment]),
                I(s.balances[kPeople]), I(s.balances[kElectricity]), I(s.balances[kWater]), I(s.balances[kOxygen])}});
  v.push_back({"[COLONY_DATA_DEFICIT]",
               "[COLONY_DATA_DEFICIT] %ld %ld %ld %ld\n",
               {I(s.deficits[kPeople]), I(s.deficits[kElectricity]), I(s.deficits[kWater]), I(s.deficits[kOxygen])}});
  v.push_back({"[COLONY_DATA_TOTAL_REQ]",
               "[COLONY_DATA_TOTAL_REQ] %ld %ld %ld %ld\n",
               {I(s.requirements[kPeople]), I(s.requirements[kElectricity]), I(s.requirements[kWater]),
                I(s.requirements[kOxygen])}});
  return v;
}

// The economy sections after the terrain objects (21 to 23).
std::vector<FixedSection> EconomySections() {
  ColonyEconomy& e = Economy;
  float* f = e.sliderFactors;
  std::vector<FixedSection> v;
  v.push_back({"[COLONY_EXPENSES_INV]",
               ExpensesTemplate(),
               {F(e.prisonExpense),
                F(e.militaryExpense),
                F(f[kPrisonFactor]),
                F(f[kMilitaryFactor]),
                F(e.maintenanceExpense),
                F(f[kMaintenanceFactor]),
                F(e.fireProtectionExpense),
                F(f[kFireFactor]),
                F(e.unemploymentExpense),
                F(f[kUnemploymentFactor]),
                F(e.researchExpense),
                F(f[kResearchFactor]),
                F(e.adsExpense),
                F(f[kAdsFactor]),
                F(e.ecologyExpense),
                F(e.nuclearExpense),
                F(f[kNuclearFactor]),
                F(e.publicTransportExpense),
                F(e.transportRates[kPublicTransport]),
                F(e.seaTransportExpense),
                F(e.transportRates[kSeaTransport]),
                F(f[kEcologyFactor])}});
  v.push_back({"[COLONY_EXPENSES_INCOME]",
               "[COLONY_EXPENSES_INCOME] %.3f %.3f %.3f %.3f %.3f %.3f    %.3f %.3f %.3f \n",
               {F(e.prisonIncome), F(e.militaryIncome), F(e.taxExpense), F(e.manufacturingIncome), F(e.miningIncome),
                F(e.researchIncome), F(e.tourismIncome), F(e.colonyASIncome), F(e.expenseTotal)}});
  v.push_back(
      {"[COLONY_NO_DATA]",
       "[COLONY_NO_DATA] %ld %ld %ld %ld %ld %ld %ld   %.3f %.3f %.3f \n",
       {I(e.prisoners), I(e.prisonersBase), I(e.maxPrisoners), I(e.maxPrisonersBase), I(e.tourists), I(e.touristsBase),
        I(e.tourismBuildings), F(e.prisonersPercent), F(e.maxPrisonersPercent), F(e.touristsPercent)}});
  return v;
}

// The figures between the terrain objects' economy and the goods (24 to 26).
std::vector<FixedSection> LateSections() {
  ColonyFiguresState& s = ColonyState;
  ColonyEconomy& e = Economy;
  std::vector<FixedSection> v;
  v.push_back({"[COLONY_GENERAL_DATA]", "[COLONY_GENERAL_DATA] %f %f \n", {F(s.day), F(s.funds)}, true});
  v.push_back({"[COLONY_GENERAL_DATA_1]", "[COLONY_GENERAL_DATA_1] %f \n", {F(s.light)}, true});
  v.push_back({"[GAME_SPEED]", "[GAME_SPEED] %f \n", {F(s.gameSpeed)}});
  FixedSection sum{"[COLONY_SUM_DATA]", SumTemplate(), {F(e.storage), F(e.stored)}};
  for (CategoryTotals& c : e.categoryStats) {
    sum.slots.push_back(F(c.morale));
    sum.slots.push_back(F(c.attraction));
    sum.slots.push_back(F(c.environment));
  }
  sum.slots.push_back(I(e.environmentBuildingCount));
  v.push_back(sum);
  return v;
}

constexpr const char* kGoodsTemplate = "%.3f  %.3f %.3f %.3f   %.3f %.3f %.3f  %.3f %.3f %.3f %.3f  %d ";
std::vector<Slot> GoodsSlots(ResourceType& r) {
  return {F(r.stock),
          F(r.prices[0]),
          F(r.prices[1]),
          F(r.prices[2]),
          F(r.sold[0]),
          F(r.sold[1]),
          F(r.sold[2]),
          F(r.pricePercent),
          F(r.priceAbsolute),
          F(r.extractionAbsolute),
          F(r.extractionPercent),
          B(r.listed)};
}

constexpr const char* kLoanTemplate = "%f %f %f %f %f %f %f %d ";
std::vector<Slot> LoanSlots(LoanSlot& l) {
  return {F(l.amount), F(l.remaining), F(l.rate), F(l.limit), F(l.instalment), F(l.dueDay), F(l.months), I(l.active)};
}

constexpr const char* kTimeTemplate = "[COLONY_TIME_DATA] %ld %f \n";
std::vector<Slot> TimeSlots() { return {I(ColonyState.seconds), F(ColonyState.daysFromStart)}; }

// ---- The per-cell lists ----

enum class CellKind { kInt, kFloat, kResources, kTreasure };
struct CellField {
  const char* key;  // without brackets
  CellKind kind;
  std::int32_t MapCell::*i;
  float MapCell::*f;
};
constexpr CellField kCellFields[] = {
    {"MAP_OBJEKT", CellKind::kInt, &MapCell::MAP_OBJEKT, nullptr},
    {"MAP_ID", CellKind::kInt, &MapCell::MAP_ID, nullptr},
    {"MAP_ID_POSTAVLJENIH", CellKind::kInt, &MapCell::MAP_ID_POSTAVLJENIH, nullptr},
    {"MAP_TIP_POLJA", CellKind::kInt, &MapCell::MAP_TIP_POLJA, nullptr},
    {"MAP_KOLICINA_RESURSA", CellKind::kResources, nullptr, nullptr},
    {"MAP_TREASURE", CellKind::kTreasure, nullptr, nullptr},
    {"MAP_TREASURE_VISIBLE", CellKind::kInt, &MapCell::MAP_TREASURE_VISIBLE, nullptr},
    {"MAP_DOCKING", CellKind::kInt, &MapCell::MAP_DOCKING, nullptr},
    {"MAP_POLJE_NAKOSENO", CellKind::kInt, &MapCell::MAP_POLJE_NAKOSENO, nullptr},
    {"MAP_VRIJEME_POSTAVLJANJA", CellKind::kFloat, nullptr, &MapCell::MAP_VRIJEME_POSTAVLJANJA},
    {"MAP_FAZA_IZGRADNJE", CellKind::kInt, &MapCell::MAP_FAZA_IZGRADNJE, nullptr},
    {"MAP_SPOJENO_S", CellKind::kInt, &MapCell::MAP_SPOJENO_S, nullptr},
    {"MAP_SPOJENO_V", CellKind::kInt, &MapCell::MAP_SPOJENO_V, nullptr},
    {"MAP_SPOJENO_K", CellKind::kInt, &MapCell::MAP_SPOJENO_K, nullptr},
    {"MAP_SPOJENO_LJ", CellKind::kInt, &MapCell::MAP_SPOJENO_LJ, nullptr},
    {"MAP_ID_GRUPE", CellKind::kInt, &MapCell::MAP_ID_GRUPE, nullptr},
    {"MAP_KUT_ANTENA", CellKind::kFloat, nullptr, &MapCell::MAP_KUT_ANTENA},
    {"MAP_FAZA_ANIMACIJE", CellKind::kFloat, nullptr, &MapCell::MAP_FAZA_ANIMACIJE},
    {"MAP_FAZA_REKLAME", CellKind::kInt, &MapCell::MAP_FAZA_REKLAME, nullptr},
    {"MAP_VRIJEME_REKLAME", CellKind::kFloat, nullptr, &MapCell::MAP_VRIJEME_REKLAME},
    {"MAP_FAZA_REKLAME_S", CellKind::kInt, &MapCell::MAP_FAZA_REKLAME_S, nullptr},
    {"MAP_VRIJEME_REKLAME_S", CellKind::kFloat, nullptr, &MapCell::MAP_VRIJEME_REKLAME_S},
    {"MAP_VRIJEME_TEXTURE_NIGHT", CellKind::kFloat, nullptr, &MapCell::MAP_VRIJEME_TEXTURE_NIGHT},
    {"MAP_TRENUNTNA_TEXTURA_NIGHT", CellKind::kInt, &MapCell::MAP_TRENUNTNA_TEXTURA_NIGHT, nullptr},
    {"MAP_ROTIRAN", CellKind::kInt, &MapCell::MAP_ROTIRAN, nullptr},
    {"MAP_VRIJEME_POMAKA", CellKind::kFloat, nullptr, &MapCell::MAP_VRIJEME_POMAKA},
    {"MAP_D", CellKind::kFloat, nullptr, &MapCell::MAP_D},
    {"MAP_VIDLJIV", CellKind::kInt, &MapCell::MAP_VIDLJIV, nullptr},
    {"MAP_WORKING", CellKind::kInt, &MapCell::MAP_WORKING, nullptr},
    {"MAP_WORKING_ENABLED", CellKind::kInt, &MapCell::MAP_WORKING_ENABLED, nullptr},
    {"MAP_INDEX_INFO", CellKind::kInt, &MapCell::MAP_INDEX_INFO, nullptr},
    {"MAP_INDEX_SVJETLA", CellKind::kInt, &MapCell::MAP_INDEX_SVJETLA, nullptr},
};

// The decimals of a cell field's save format ("%f" six, "%.3f" three ...).
int CellPrecision(const char* key) {
  for (int k = 0; k < kMapCellSaveFormatCount; ++k) {
    if (std::strcmp(kMapCellSaveFormats[k].key, key) != 0) continue;
    const char* format = kMapCellSaveFormats[k].format;
    return format[1] == '.' ? format[2] - '0' : 6;
  }
  return 6;
}
// What follows each value: one blank, two after the frame-animation times.
std::string_view CellSeparator(const char* key) { return std::strcmp(key, "MAP_VRIJEME_REKLAME") == 0 ? "  " : " "; }

// ---- Writing ----

void WriteCells(TextOut& out) {
  for (const CellField& field : kCellFields) {
    out.Lit("\n[");
    out.Lit(field.key);
    out.Lit("] ");
    const int precision = CellPrecision(field.key);
    const std::string_view separator = CellSeparator(field.key);
    for (std::int32_t r = 0; r < MapSize; ++r) {
      for (std::int32_t c = 0; c < MapSize; ++c) {
        const MapCell& cell = MapCells[r][c];
        switch (field.kind) {
          case CellKind::kInt:
            out.Int(cell.*field.i);
            break;
          case CellKind::kFloat:
            out.Fixed(cell.*field.f, precision);
            break;
          case CellKind::kTreasure:
            out.Lit(cell.MAP_TREASURE[0] != '\0' ? cell.MAP_TREASURE : "-1");
            break;
          case CellKind::kResources:
            for (std::int32_t k = 0; k < Economy.resourceCount; ++k) {
              const bool held = cell.MAP_KOLICINA_RESURSA != nullptr && k < MapCellResourceCount;
              out.Fixed(held ? cell.MAP_KOLICINA_RESURSA[k] : 0.0f, precision);
              if (k + 1 < Economy.resourceCount) out.Lit(" ");
            }
            break;
        }
        out.Lit(separator);
      }
    }
  }
  out.Lit("\n");
}

void WriteFixed(TextOut& out, const FixedSection& s) { out.Template(s.tmpl, s.slots.data(), s.slots.size()); }

// The keys of a building block's values.
constexpr const char* kBuildingValueKeys[] = {
    "[BUILDING_BROJ_AKTIVNIH_OBJEKATA_NA_MAPI]",
    "[BUILDING_COST]",
    "[BUILDING_COST_PERCENT_MODIFIER]",
    "[BUILDING_COST_MODIFIER]",
    "[BUILDING_BUILD_TIME]",
    "[BUILDING_BUILD_TIME_PERCENT_MODIFIER]",
    "[BUILDING_BUILD_TIME_MODIFIER]",
    "[BUILDING_SERVICE_LIFE]",
    "[BUILDING_SERVICE_LIFE_PERCENT_MODIFIER]",
    "[BUILDING_SERVICE_LIFE_MODIFIER]",
};
// The values of a building block, in the order of their keys.
std::vector<Slot> BuildingSlots(BuildingType& b) {
  CostTimeLife& c = b.costTimeLife;
  return {I(b.activeCount),         F(c.cost.current),        F(c.cost.percent),       F(c.cost.absolute),
          I(c.buildTime.current),   F(c.buildTime.percent),   I(c.buildTime.absolute), I(c.serviceLife.current),
          F(c.serviceLife.percent), I(c.serviceLife.absolute)};
}

void WriteBuildings(TextOut& out) {
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    BuildingType& b = *BuildingTypes[t];
    out.Lit("[BUILDING_OBJECT_ID] ");
    out.Int(b.id);
    out.Lit("\n[BUILDING_OBJEKTI_NA_MAPI] ");
    const std::int32_t placed = b.placedPositions != nullptr ? std::max(0, b.placedCount) : 0;
    out.Int(placed);
    out.Lit("\n");
    for (std::int32_t p = 0; p < placed; ++p) {
      out.Int(b.placedPositions[p].column);
      out.Lit(" ");
      out.Int(b.placedPositions[p].row);
      out.Lit("  ");
    }
    out.Lit("\n");
    const std::vector<Slot> slots = BuildingSlots(b);
    for (size_t k = 0; k < slots.size(); ++k) {
      out.Lit(kBuildingValueKeys[k]);
      out.Template(" %f\n", &slots[k], 1);
    }
    out.Lit("[END_BUILDING]\n\n");
  }
}

void WriteIndexLists(TextOut& out, const TerrainMesh& terrain) {
  const std::int32_t lists = std::clamp(terrain.landTextureCount, 0, kLandTextureCount);
  out.Lit("\n[INDEXI_ZEMLJISTA] ");
  out.Int(lists);
  out.Lit("\n");
  for (std::int32_t k = 0; k < lists; ++k) {
    const TerrainIndexList& list = terrain.terrainIndexLists[k];
    out.Int(list.indices != nullptr ? std::max(0, list.count) : 0);
    out.Lit(" ");
  }
  out.Lit("\n");
  for (std::int32_t k = 0; k < lists; ++k) {
    const TerrainIndexList& list = terrain.terrainIndexLists[k];
    const std::int32_t count = list.indices != nullptr ? std::max(0, list.count) : 0;
    for (std::int32_t n = 0; n < count; ++n) {
      out.Int(list.indices[n]);
      out.Lit(" ");
    }
    out.Lit(" \n");
  }
}

void WriteGoods(TextOut& out, const char* key, std::int32_t count, ResourceType* goods) {
  out.Lit(key);
  out.Lit(" ");
  for (std::int32_t k = 0; k < count; ++k) {
    const std::vector<Slot> slots = GoodsSlots(goods[k]);
    out.Template(kGoodsTemplate, slots.data(), slots.size());
  }
  out.Lit("\n");
}

void WriteNumberedName(TextOut& out, const char* key, std::string_view name) {
  out.Lit(key);
  out.Lit(" ");
  out.Lit(name);
  out.Lit("\n");
}

std::string ComposeSaveText(const TerrainMesh& terrain, bool isMission, bool& failed) {
  TextOut out;
  // Room for the whole text at once: a full map holds about 300 bytes a cell with its
  // buildings and terrain objects, and reserved room no byte is written to costs nothing,
  // while growing a text of megabytes copies it whole.
  out.Text().reserve(static_cast<size_t>(MapSize) * MapSize * 512 + 65536);
  const Slot camera[] = {F(CameraEye.x),    F(CameraEye.y),    F(CameraEye.z),  F(CameraTarget.x),
                         F(CameraTarget.y), F(CameraTarget.z), F(CameraHeading)};
  out.Template("[CAMERA] %f %f %f %f %f %f %f\n", camera, std::size(camera));
  out.Lit("[MAP_SIZE] ");
  out.Int(MapSize);
  out.Lit("\n");
  const std::pair<const char*, MissionList*> lists[] = {{"[CURRENT_MISSION]", &CampaignMissions},
                                                        {"[CURRENT_SANDBOX]", &SandboxMissions}};
  for (const auto& [key, list] : lists) {
    if (!list->HasCurrent()) continue;
    WriteNumberedName(out, key, list->GetCurrentName());
    if (isMission) continue;
    out.Lit("[MESSAGE_DATA_MISSION] \n");
    out.Stream([list = list](std::FILE* f) { list->SaveMessageData(f); });
  }
  out.Lit("[COLONY_NUM_RESOURCES] ");
  out.Int(Economy.resourceCount);
  out.Lit("\n[COLONY_NUM_TREASURE] ");
  out.Int(Economy.treasureCount);
  out.Lit("\n");
  const Slot day[] = {F(ColonyState.day)};
  out.Template("[COLONY_TIME] %f\n", day, 1);
  for (const FixedSection& s : ColonySections()) WriteFixed(out, s);
  WriteCells(out);

  out.Lit("\n[TOCKE_ZEMLJISTA] ");
  const std::int32_t vertices = terrain.terrainVertices != nullptr ? terrain.vertexCount : 0;
  out.Int(vertices);
  out.Lit("\n");
  for (std::int32_t v = 0; v < vertices; ++v) {
    out.Fixed(terrain.terrainVertices[v].y, 3);
    out.Lit(" ");
  }
  out.Lit("\n");
  WriteBuildings(out);
  WriteIndexLists(out, terrain);
  TerrainObjects.SaveInstances(out.Text());
  out.Lit("\n");

  for (const FixedSection& s : EconomySections()) WriteFixed(out, s);
  for (const FixedSection& s : LateSections())
    if (!(s.saveOnly && isMission)) WriteFixed(out, s);
  WriteGoods(out, "[COLONY_RESOURCES_DATA]", Economy.resourceCount, Economy.resources);
  WriteGoods(out, "[COLONY_TREASURE_DATA]", Economy.treasureCount, Economy.treasures);
  const std::vector<Slot> time = TimeSlots();
  out.Template(kTimeTemplate, time.data(), time.size());
  if (CurrentProfile != nullptr) WriteNumberedName(out, "[PLAYER_NAME]", CurrentProfile->name);
  out.Lit("[ID_GENERATOR] ");
  out.Int(ColonyState.idGenerator);
  out.Lit("\n[RESEARCH_DATA] ");
  for (std::int32_t k = 0; k < ResearchTypeCount; ++k) {
    out.Int(ResearchTypes[k].state);
    out.Lit(" ");
  }
  out.Lit("\n");
  if (ColonyState.loanTable != nullptr) {
    out.Lit("[LOAN_DATA] ");
    for (LoanSlot& slot : ColonyState.loanTable->slots) {
      const std::vector<Slot> slots = LoanSlots(slot);
      out.Template(kLoanTemplate, slots.data(), slots.size());
    }
    out.Lit("\n");
  }
  out.Lit("[COLONY_PERSONEL_DATA] ");
  for (std::int32_t k = 0; k < PersonnelTypeCount; ++k) {
    out.Int(PersonnelTypes[k].employed);
    out.Lit(" ");
  }
  out.Lit("\n[WEAPONS_DATA] ");
  out.Int(WeaponTypeCount);
  out.Lit(" ");
  for (std::int32_t k = 0; k < WeaponTypeCount; ++k) {
    WeaponType& w = WeaponTypes[k];
    out.Lit(w.name[0] != '\0' ? w.name : "-");
    const Slot slots[] = {I(w.stock), F(w.productionAbsolute), F(w.productionPercent)};
    out.Template(" %ld %f %f ", slots, std::size(slots));
  }
  out.Lit("\n");
  if (!isMission) {
    const std::pair<const char*, const MessageList*> messages[] = {{"[MESSAGE_DATA_ADVISORS] \n", &Advisors},
                                                                   {"[MESSAGE_DATA_COMMENTS] \n", &Comments},
                                                                   {"[MESSAGE_DATA_REQUEST] \n", &Requests}};
    for (const auto& [key, list] : messages) {
      out.Lit(key);
      out.Stream([list = list](std::FILE* f) { list->SaveMessageData(f); });
    }
  }
  out.Lit("\n[END_SAVE_MISSION]");
  failed = out.Failed();
  return std::move(out.Text());
}

// ---- Reading ----

enum class Key {
  kCamera,
  kMapSize,
  kCurrentMission,
  kCurrentSandbox,
  kMessageDataMission,
  kNumResources,
  kNumTreasure,
  kColonyTime,
  kFixed,
  kCell,
  kSkipCells,
  kHeights,
  kBuildingId,
  kBuildingPlaced,
  kBuildingValue,
  kBuildingSkipOne,
  kEndBuilding,
  kIndexLists,
  kTerrainObject,
  kGoods,
  kTreasureGoods,
  kTimeData,
  kPlayerName,
  kIdGenerator,
  kResearch,
  kLoans,
  kPersonnel,
  kWeapons,
  kAdvisors,
  kComments,
  kRequests,
  kEnd,
};

struct KeyEntry {
  Key key;
  int index = 0;  // the cell field, the fixed section or the building value
};

// Every fixed section the reader knows, in one list: the colony's, the economy's, the late.
std::vector<FixedSection> AllFixedSections() {
  std::vector<FixedSection> all = ColonySections();
  for (auto* more : {EconomySections, LateSections})
    for (FixedSection& s : more()) all.push_back(std::move(s));
  return all;
}

const std::unordered_map<std::string_view, KeyEntry>& KeyTable() {
  static const std::unordered_map<std::string_view, KeyEntry> table = [] {
    std::unordered_map<std::string_view, KeyEntry> t;
    t["[CAMERA]"] = {Key::kCamera};
    t["[MAP_SIZE]"] = {Key::kMapSize};
    t["[CURRENT_MISSION]"] = {Key::kCurrentMission};
    t["[CURRENT_SANDBOX]"] = {Key::kCurrentSandbox};
    t["[MESSAGE_DATA_MISSION]"] = {Key::kMessageDataMission};
    t["[COLONY_NUM_RESOURCES]"] = {Key::kNumResources};
    t["[COLONY_NUM_TREASURE]"] = {Key::kNumTreasure};
    t["[COLONY_TIME]"] = {Key::kColonyTime};
    static const std::vector<FixedSection> fixed = AllFixedSections();
    for (size_t k = 0; k < fixed.size(); ++k) t[fixed[k].key] = {Key::kFixed, static_cast<int>(k)};
    static std::vector<std::string> cellKeys;
    for (const CellField& field : kCellFields) cellKeys.push_back(std::string("[") + field.key + "]");
    for (size_t k = 0; k < cellKeys.size(); ++k) t[cellKeys[k]] = {Key::kCell, static_cast<int>(k)};
    t["[MAP_INDEX]"] = {Key::kSkipCells};
    t["[MAP_PRESKOCI]"] = {Key::kSkipCells};
    t["[TOCKE_ZEMLJISTA]"] = {Key::kHeights};
    t["[BUILDING_OBJECT_ID]"] = {Key::kBuildingId};
    t["[BUILDING_OBJEKTI_NA_MAPI]"] = {Key::kBuildingPlaced};
    for (size_t k = 0; k < std::size(kBuildingValueKeys); ++k)
      t[kBuildingValueKeys[k]] = {Key::kBuildingValue, static_cast<int>(k)};
    t["[BUILDING_BASIC_COST]"] = {Key::kBuildingSkipOne};
    t["[BUILDING_BASIC_BUILD_TIME]"] = {Key::kBuildingSkipOne};
    t["[BUILDING_BASIC_SERVICE_LIFE]"] = {Key::kBuildingSkipOne};
    t["[END_BUILDING]"] = {Key::kEndBuilding};
    t["[INDEXI_ZEMLJISTA]"] = {Key::kIndexLists};
    t["[TERRAIN_OBJECT]"] = {Key::kTerrainObject};
    t["[COLONY_RESOURCES_DATA]"] = {Key::kGoods};
    t["[COLONY_TREASURE_DATA]"] = {Key::kTreasureGoods};
    t["[COLONY_TIME_DATA]"] = {Key::kTimeData};
    t["[PLAYER_NAME]"] = {Key::kPlayerName};
    t["[ID_GENERATOR]"] = {Key::kIdGenerator};
    t["[RESEARCH_DATA]"] = {Key::kResearch};
    t["[LOAN_DATA]"] = {Key::kLoans};
    t["[COLONY_PERSONEL_DATA]"] = {Key::kPersonnel};
    t["[WEAPONS_DATA]"] = {Key::kWeapons};
    t["[MESSAGE_DATA_ADVISORS]"] = {Key::kAdvisors};
    t["[MESSAGE_DATA_COMMENTS]"] = {Key::kComments};
    t["[MESSAGE_DATA_REQUEST]"] = {Key::kRequests};
    t["[END_SAVE_MISSION]"] = {Key::kEnd};
    return t;
  }();
  return table;
}

const std::vector<FixedSection>& FixedSectionsRead() {
  static const std::vector<FixedSection> fixed = AllFixedSections();
  return fixed;
}

// One value read for a slot.
struct Value {
  float f = 0.0f;
  std::int32_t i = 0;
};

constexpr const char* kMessageStart = "[MISSION_MESSAGE_DATA]";
constexpr const char* kMessageEnd = "[MISSION_MESSAGE_DATA_END]";
constexpr const char* kObjectEnd = "[TERRAIN_OBJECT_END]";

// A run of numbers the check read for one list (a map field, the heights, an index list,
// a building's placements), or a terrain-object block it read past: where its text began
// (white space before it included) and ended, and where its values are kept.
struct ReadRun {
  size_t from, to;
  size_t first, count;
  std::int32_t object = -1;  // the block's values in ReadTape::objects, -1 none
};

// The terrain-object blocks the check read, in order, in chunks that stay where they are
// put (no block is copied as more come) and are small enough for the heap to hand the
// memory of one load to the next.
class SavedObjects {
 public:
  // A new block at the end with the defaults of a missing line.
  SavedTerrainObject& Add() {
    if (count_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<SavedTerrainObject[]>(kChunk));
    return At(count_++);
  }
  // The last block taken back; its place holds the defaults again.
  void DropLast() { At(--count_) = SavedTerrainObject{}; }
  size_t Size() const { return count_; }
  const SavedTerrainObject& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

 private:
  static constexpr size_t kChunk = 128;
  SavedTerrainObject& At(size_t i) { return chunks_[i / kChunk][i % kChunk]; }

  std::vector<std::unique_ptr<SavedTerrainObject[]>> chunks_;
  size_t count_ = 0;
};

// What the check read, kept for applying: each list's numbers as their bits, four bytes a
// number, each terrain-object block's values, and where each stood in the text.
struct ReadTape {
  std::vector<std::uint32_t> values;
  std::vector<ReadRun> runs;
  SavedObjects objects;
  // What of a new map's random ground the file replaces: the cell lists it holds (one bit a
  // field of kCellFields), whether it gives every vertex's height, and for how many
  // resource types, as the file counts them, it gives each cell's amounts (-1 none).
  std::uint64_t cellLists = 0;
  bool allHeights = false;
  std::int32_t resourceAmounts = -1;
};

// Reads a save text. The first pass (apply false) checks everything and changes nothing;
// the second applies a text the first accepted.
class SaveReader {
 public:
  // With a tape, the check records the numbers it reads into it and applying takes them
  // from it.
  SaveReader(std::string_view text, bool isMission, bool apply, SaveGameContext* context, ReadTape* tape = nullptr)
      : text_(text),
        isMission_(isMission),
        apply_(apply),
        context_(context),
        replay_(apply && tape != nullptr),
        tape_(tape) {
    // Every number takes a character and a blank at least.
    if (tape_ != nullptr && !replay_) tape_->values.reserve(text.size() / 4);
  }

  ~SaveReader() { EndObjectRun(); }
  SaveReader(const SaveReader&) = delete;
  SaveReader& operator=(const SaveReader&) = delete;

  bool Run() {
    if (apply_ && !isMission_) {
      // A saved game names its own current entries: a choice left from the menus must
      // not drive its triggers or take its message data.
      CampaignMissions.Select("");
      SandboxMissions.Select("");
    }
    Progress();
    std::string_view token;
    while (!ended_) {
      if (!Next(token)) return Fail("the file ends before [END_SAVE_MISSION]");
      const auto found = KeyTable().find(token);
      if (found == KeyTable().end()) continue;  // no key: skipped
      if (found->second.key != Key::kTerrainObject) EndObjectRun();
      if (!Handle(found->second, token)) return false;
    }
    EndObjectRun();
    if (mapSize_ == 0) return Fail("no [MAP_SIZE]");
    if (apply_ && !Rebuild()) return false;
    return true;
  }
  const std::string& Reason() const { return reason_; }

 private:
  // ---- Tokens ----
  bool Next(std::string_view& token) {
    const size_t n = text_.size();
    while (pos_ < n && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= n) return false;
    const size_t start = pos_;
    while (pos_ < n && !IsSpace(text_[pos_])) ++pos_;
    token = text_.substr(start, pos_ - start);
    return true;
  }
  static bool IsSpace(char c) { return kSpaces[static_cast<unsigned char>(c)]; }
  static constexpr std::array<bool, 256> kSpaces = [] {
    std::array<bool, 256> spaces{};
    for (const char c : {' ', '\n', '\t', '\r', '\v', '\f'}) spaces[static_cast<unsigned char>(c)] = true;
    return spaces;
  }();
  // The next token begins a key (or the text ends): what a list of values up to the
  // next key stops at.
  bool AtKey() {
    size_t p = pos_;
    while (p < text_.size() && IsSpace(text_[p])) ++p;
    return p >= text_.size() || text_[p] == '[';
  }

  bool Fail(const std::string& why) {
    if (reason_.empty()) reason_ = why;
    return false;
  }
  bool Truncated(const char* where) { return Fail(std::string("the file ends inside ") + where); }

  // ---- The numbers the check read, taken again while applying ----
  // A list of `count` numbers (none: a block read past) starts here. The check records
  // them; applying takes them from the check's run at the same place of the text and of
  // the same length, and reads the text itself where there is none.
  void BeginRun(size_t count) {
    if (tape_ == nullptr) return;
    if (!replay_) {
      recording_ = true;
      recordFrom_ = pos_;
      recordFirst_ = tape_->values.size();
      return;
    }
    const std::vector<ReadRun>& runs = tape_->runs;
    while (runCursor_ < runs.size() && runs[runCursor_].from < pos_) ++runCursor_;
    if (runCursor_ >= runs.size() || runs[runCursor_].from != pos_ || runs[runCursor_].count != count) return;
    const ReadRun& run = runs[runCursor_++];
    taking_ = true;
    takeObject_ = run.object;
    take_ = tape_->values.data() + run.first;
    takeEnd_ = take_ + count;
    runTo_ = run.to;
  }
  // The list ends: the check keeps its run, applying goes on after the run's text.
  void EndRun() {
    if (recording_) {
      recording_ = false;
      tape_->runs.push_back({recordFrom_, pos_, recordFirst_, tape_->values.size() - recordFirst_});
    } else if (taking_) {
      taking_ = false;
      take_ = takeEnd_ = nullptr;
      pos_ = runTo_;
    }
  }
  // The check records a tape for applying.
  bool Checking() const { return tape_ != nullptr && !replay_; }
  template <typename T>
  bool Take(T& v) {
    if (take_ == takeEnd_) return false;
    v = std::bit_cast<T>(*take_++);
    return true;
  }
  template <typename T>
  void Record(T v) {
    if (recording_) tape_->values.push_back(std::bit_cast<std::uint32_t>(v));
  }

  bool Int(std::int32_t& v, const char* where) {
    if (Take(v)) return true;
    if (!Number(ScanWholeInt32, v)) return NotANumber("not a 32-bit number in ", where);
    Record(v);
    return true;
  }
  bool Float(float& v, const char* where) {
    if (Take(v)) return true;
    if (!Number(ScanWholeFloat, v)) return NotANumber("not a number in ", where);
    Record(v);
    return true;
  }
  // The next token read whole by `scan`; false at the end of the text or when the token is
  // no such number.
  template <typename T>
  bool Number(const char* (*scan)(const char*, const char*, T&), T& v) {
    const size_t n = text_.size();
    while (pos_ < n && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= n) return false;
    const char* end = scan(text_.data() + pos_, text_.data() + n, v);
    if (end == nullptr) return false;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
  }
  // Why the token at the reading place is refused: the text ends, or the token is no number.
  bool NotANumber(const char* what, const char* where) {
    std::string_view t;
    if (!Next(t)) return Truncated(where);
    return Fail(std::string(what) + where + ": " + std::string(t.substr(0, 40)));
  }
  // A list of `count` numbers of one kind while the check records: read as they are scanned
  // straight into the tape, each passed with its place to `accept`, which gives the reason
  // to refuse it or nullptr. The same reasons as the reads one by one.
  static const char* AcceptAny(size_t, std::int32_t) { return nullptr; }
  static const char* AcceptAnyFloat(size_t, float) { return nullptr; }
  static const char* Scan(const char* p, const char* last, std::int32_t& v) { return ScanWholeInt32(p, last, v); }
  static const char* Scan(const char* p, const char* last, float& v) { return ScanWholeFloat(p, last, v); }
  template <typename T, typename Accept>
  bool RecordList(size_t count, const char* where, Accept accept) {
    BeginRun(count);
    std::vector<std::uint32_t>& values = tape_->values;
    const size_t first = values.size();
    const char* const data = text_.data();
    const char* const last = data + text_.size();
    const char* p = data + pos_;
    // Each number takes a character and the white space before it: room for as many as the
    // rest of the text can hold, so that a count no text fills reserves nothing.
    const size_t room = std::min(count, static_cast<size_t>(last - p) / 2);
    values.resize(first + room);
    std::uint32_t* out = values.data() + first;
    token_detail::RepeatedToken repeated;
    T previous{};
    for (size_t k = 0; k < count; ++k) {
      while (p < last && IsSpace(*p)) ++p;
      T v{};
      const char* end = nullptr;
      if (k < room) {
        // The same text as the number before is the same number: not scanned again.
        end = repeated.Match(p, last);
        if (end != nullptr) {
          v = previous;
        } else {
          end = Scan(p, last, v);
          repeated.Keep(p, end, last);
          previous = v;
        }
      }
      const char* why = end != nullptr ? accept(k, v) : nullptr;
      if (end == nullptr || why != nullptr) {
        pos_ = static_cast<size_t>(p - data);
        if (why != nullptr) return Fail(why);
        return NotANumber(std::is_same_v<T, float> ? "not a number in " : "not a 32-bit number in ", where);
      }
      out[k] = std::bit_cast<std::uint32_t>(v);
      p = end;
    }
    pos_ = static_cast<size_t>(p - data);
    EndRun();
    return true;
  }

  // Reads the slots' values; stores them while applying.
  bool Slots(const Slot* slots, size_t count, const char* where) {
    Value values[64];
    if (count > std::size(values)) return Fail("internal: section too long");
    for (size_t k = 0; k < count; ++k) {
      const bool ok = slots[k].f != nullptr ? Float(values[k].f, where) : Int(values[k].i, where);
      if (!ok) return false;
      if (slots[k].b != nullptr && (values[k].i < 0 || values[k].i > 255))
        return Fail(std::string("a flag out of range in ") + where);
    }
    if (!apply_) return true;
    for (size_t k = 0; k < count; ++k) {
      if (slots[k].f != nullptr) *slots[k].f = values[k].f;
      if (slots[k].i != nullptr) *slots[k].i = values[k].i;
      if (slots[k].b != nullptr) *slots[k].b = static_cast<std::uint8_t>(values[k].i);
    }
    return true;
  }
  bool Name(std::string_view& name, const char* where) {
    if (!Next(name)) return Truncated(where);
    name = name.substr(0, SaveFileLimits::kNameSize - 1);
    return true;
  }
  bool NeedMap(std::string_view key) {
    if (mapSize_ != 0) return true;
    return Fail(std::string(key) + " before [MAP_SIZE]");
  }
  std::int32_t Cells() const { return mapSize_ * mapSize_; }

  // ---- Loading screen ----
  void Progress() {
    if (!apply_) return;
    ++progress_;
    DrawLoadingScreen();
  }
  void DrawLoadingScreen() {
    IDirect3DDevice8* device = context_->target.device;
    if (device == nullptr) return;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x11111111, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
      const std::string text = "LOADING " + std::string(static_cast<size_t>(std::min(progress_, 200)), '.');
      if (context_->font != nullptr) context_->font->DrawText(100.0f, 200.0f, 0xFFC8C8FF, text.c_str(), 0);
      device->EndScene();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  void Checkpoint(const char* line) {
    if (apply_) LaunchLine(line);
  }
  // One building block or terrain object more: a dot every 30 blocks, every 20 objects.
  void CountBlock(int every) {
    ++blocks_;
    if (blocks_ % every == 0) Progress();
  }

  // ---- Keys ----
  bool Handle(const KeyEntry& entry, std::string_view key) {
    switch (entry.key) {
      case Key::kCamera: {
        const Slot slots[] = {F(CameraEye.x),    F(CameraEye.y),    F(CameraEye.z),  F(CameraTarget.x),
                              F(CameraTarget.y), F(CameraTarget.z), F(CameraHeading)};
        return Slots(slots, std::size(slots), "[CAMERA]");
      }
      case Key::kMapSize:
        return MapSizeKey();
      case Key::kCurrentMission:
      case Key::kCurrentSandbox:
        return CurrentKey(entry.key == Key::kCurrentMission ? CampaignMissions : SandboxMissions,
                          entry.key == Key::kCurrentMission ? 1 : 2);
      case Key::kMessageDataMission: {
        MissionList* list = current_ == 1 ? &CampaignMissions : current_ == 2 ? &SandboxMissions : nullptr;
        std::function<void(TokenReader&)> load;
        if (list != nullptr && list->HasCurrent())
          load = [list](TokenReader& r) {
            list->Current()->ResetCounters();
            list->LoadMessageData(r);
          };
        if (!MessageData(load)) return false;
        Progress();
        return true;
      }
      case Key::kNumResources:
      case Key::kNumTreasure: {
        std::int32_t n = 0;
        if (!Int(n, std::string(key).c_str())) return false;
        const bool resources = entry.key == Key::kNumResources;
        const std::int32_t most = resources ? DataTableLimits::kResourceTypes : DataTableLimits::kTreasureTypes;
        if (n < 0 || n > most) return Fail(std::string(key) + " out of range");
        (resources ? fileResources_ : fileTreasures_) = n;
        return true;
      }
      case Key::kColonyTime: {
        if (!Float(fileTime_, "[COLONY_TIME]")) return false;
        if (apply_ && !isMission_) ColonyState.day = fileTime_;
        return true;
      }
      case Key::kFixed: {
        const FixedSection& s = FixedSectionsRead()[static_cast<size_t>(entry.index)];
        // The money and the light of a mission state are the mission's own.
        if (s.saveOnly && isMission_) return true;
        if (std::strcmp(s.key, "[GAME_SPEED]") == 0) return GameSpeed();
        if (!Slots(s.slots.data(), s.slots.size(), s.key)) return false;
        if (std::strcmp(s.key, "[COLONY_DATA_TOTAL_REQ]") == 0 || std::strcmp(s.key, "[COLONY_NO_DATA]") == 0)
          Progress();
        return true;
      }
      case Key::kCell:
        return NeedMap(key) && CellList(kCellFields[entry.index]);
      case Key::kSkipCells: {
        if (!NeedMap(key)) return false;
        if (Checking()) return RecordList<std::int32_t>(static_cast<size_t>(Cells()), "[MAP_INDEX]", AcceptAny);
        std::int32_t ignored = 0;
        BeginRun(static_cast<size_t>(Cells()));
        for (std::int32_t k = 0; k < Cells(); ++k)
          if (!Int(ignored, "[MAP_INDEX]")) return false;
        EndRun();
        return true;
      }
      case Key::kHeights:
        return NeedMap(key) && Heights();
      case Key::kBuildingId:
        return BuildingId();
      case Key::kBuildingPlaced:
        return NeedMap(key) && Placements();
      case Key::kBuildingValue: {
        static BuildingType scratch{};
        BuildingType& target = building_ >= 0 ? *BuildingTypes[building_] : scratch;
        const Slot slot = BuildingSlots(target)[static_cast<size_t>(entry.index)];
        const bool wasApply = apply_;
        if (building_ < 0) apply_ = false;  // a value outside a block has no type to go to
        const bool ok = Slots(&slot, 1, kBuildingValueKeys[entry.index]);
        apply_ = wasApply;
        return ok;
      }
      case Key::kBuildingSkipOne: {
        std::string_view ignored;
        return Next(ignored) || Truncated("a building block");
      }
      case Key::kEndBuilding:
        building_ = -1;
        return true;
      case Key::kIndexLists:
        return NeedMap(key) && IndexLists();
      case Key::kTerrainObject:
        return NeedMap(key) && TerrainObject();
      case Key::kGoods:
      case Key::kTreasureGoods: {
        const bool resources = entry.key == Key::kGoods;
        const bool ok = Goods(resources ? fileResources_ : fileTreasures_,
                              resources ? Economy.resourceCount : Economy.treasureCount,
                              resources ? Economy.resources : Economy.treasures, std::string(key).c_str());
        if (ok && !resources) Progress();
        return ok;
      }
      case Key::kTimeData: {
        const std::vector<Slot> slots = TimeSlots();
        return Slots(slots.data(), slots.size(), "[COLONY_TIME_DATA]");
      }
      case Key::kPlayerName:
        return PlayerName();
      case Key::kIdGenerator: {
        const Slot slot = I(ColonyState.idGenerator);
        return Slots(&slot, 1, "[ID_GENERATOR]");
      }
      case Key::kResearch:
        return IntsToKey("[RESEARCH_DATA]", ResearchTypeCount,
                         [](std::int32_t k, std::int32_t v) { ResearchTypes[k].state = v; });
      case Key::kPersonnel:
        return IntsToKey("[COLONY_PERSONEL_DATA]", PersonnelTypeCount,
                         [](std::int32_t k, std::int32_t v) { PersonnelTypes[k].employed = v; });
      case Key::kLoans:
        return Loans();
      case Key::kWeapons:
        return Weapons();
      case Key::kAdvisors:
        return MessageData(ListLoader(Advisors));
      case Key::kComments:
        return MessageData(ListLoader(Comments));
      case Key::kRequests:
        return MessageData(ListLoader(Requests));
      case Key::kEnd:
        ended_ = true;
        return true;
    }
    return true;
  }

  bool MapSizeKey() {
    std::int32_t n = 0;
    if (!Int(n, "[MAP_SIZE]")) return false;
    if (mapSize_ != 0) return Fail("a second [MAP_SIZE]");
    if (!IsAcceptedMapSize(n)) return Fail("map size " + std::to_string(n) + " not accepted");
    mapSize_ = n;
    if (apply_ && !BuildMap()) return Fail("no memory for the map");
    Progress();
    return true;
  }

  // The new map: a grid and vertices as a new random map has them, the buildings and
  // terrain objects of the old map gone, the index lists empty until the file gives them.
  bool BuildMap() {
    TerrainMesh& terrain = *context_->terrain;
    // The old grid's memory is reused for the new one.
    RetiredMapGrid old;
    if (MapCells != nullptr || terrain.terrainVertices != nullptr) FreeMap(terrain, context_->target.device, old);
    ClearBuildingPlacements();
    TerrainObjects.RemoveAll();
    MapSize = mapSize_;
    terrain.vertexCount = (mapSize_ + 1) * (mapSize_ + 1);
    terrain.terrainVertices = new (std::nothrow) TerrainVertex[static_cast<size_t>(terrain.vertexCount)];
    // The random ground deals every cell's resource array itself; a ground the file replaces
    // has them empty, one amount per resource type.
    const bool empty = ReplacesGround();
    const bool grid = terrain.terrainVertices != nullptr &&
                      AllocateClearedMapGrid(old, empty ? std::max(Economy.resourceCount, 0) : -1);
    FreeRetiredMapGrid(old);
    if (!grid) {
      FreeMap(terrain, context_->target.device);
      return false;
    }
    if (empty) {
      // What the random ground gives that no list of the file replaces: its parameters.
      terrain.randomMapParams[0] = 1;
      terrain.randomMapParams[1] = 1;
    } else {
      GenerateRandomTerrain(terrain, 1, 1, Economy);
    }
    BuildTerrainVertices(terrain);
    for (TerrainIndexList& list : terrain.terrainIndexLists) {
      delete[] list.indices;
      list = {nullptr, 0};
    }
    for (IDirect3DIndexBuffer8*& buffer : terrain.landIndexBuffers) ReleaseAndClear(buffer);
    return true;
  }

  // True when the check found that the file replaces every value the random ground would
  // give the new map: every cell list, every height, and the amounts of every resource type.
  bool ReplacesGround() const {
    static_assert(std::size(kCellFields) < 64);
    constexpr std::uint64_t kEveryList = (std::uint64_t{1} << std::size(kCellFields)) - 1;
    return replay_ && tape_->cellLists == kEveryList && tape_->allHeights &&
           tape_->resourceAmounts >= std::max(Economy.resourceCount, 0);
  }

  bool CurrentKey(MissionList& list, int which) {
    std::string_view name;
    if (!Name(name, which == 1 ? "[CURRENT_MISSION]" : "[CURRENT_SANDBOX]")) return false;
    current_ = which;
    if (apply_) {
      const std::string selected(name);
      list.Select(selected.c_str());
      list.StartMission();
      // The mission sets its own map size: the grid is the file's.
      if (mapSize_ != 0) MapSize = mapSize_;
    }
    Progress();
    return true;
  }

  // A list's message state is the file's whole: counters from before the load do not add.
  static std::function<void(TokenReader&)> ListLoader(MessageList& list) {
    return [&list](TokenReader& r) {
      list.ResetCounters();
      list.LoadMessageData(r);
    };
  }

  // A message-data section: its span checked, then given to the list's reader (none: read
  // past).
  bool MessageData(const std::function<void(TokenReader&)>& load) {
    const size_t start = pos_;
    std::string_view token;
    const size_t before = pos_;
    if (!Next(token)) return Truncated("message data");
    if (token != kMessageStart) {
      pos_ = before;  // an empty section: nothing of it is written
      return true;
    }
    for (;;) {
      if (!Next(token)) return Truncated("message data");
      if (token == kMessageEnd) break;
      std::int32_t fired = 0, pending = 0;
      if (!Int(fired, "message data") || !Int(pending, "message data")) return false;
    }
    if (apply_ && load) {
      TokenReader reader(text_.substr(start, pos_ - start));
      load(reader);
    }
    return true;
  }

  bool CellList(const CellField& field) {
    const std::string where = std::string("[") + field.key + "]";
    const std::int32_t resources = fileResources_ >= 0 ? fileResources_ : Economy.resourceCount;
    const bool placedTime = field.f == &MapCell::MAP_VRIJEME_POSTAVLJANJA;
    // The treasure names are words, not numbers: read from the text both times.
    const bool numbers = field.kind != CellKind::kTreasure;
    if (numbers && Checking()) {
      const size_t count = static_cast<size_t>(Cells()) *
                           static_cast<size_t>(field.kind == CellKind::kResources ? std::max(0, resources) : 1);
      bool ok = false;
      if (field.kind != CellKind::kInt)
        ok = RecordList<float>(count, where.c_str(), AcceptAnyFloat);
      else if (field.i == &MapCell::MAP_ROTIRAN)
        ok = RecordList<std::int32_t>(count, where.c_str(), [](size_t, std::int32_t v) -> const char* {
          return v < 0 || v > 3 ? "a rotation out of range" : nullptr;
        });
      else if (field.i == &MapCell::MAP_INDEX_SVJETLA)
        ok = RecordList<std::int32_t>(count, where.c_str(), [](size_t, std::int32_t v) -> const char* {
          return v < 0 ? "a negative light index" : nullptr;
        });
      else
        ok = RecordList<std::int32_t>(count, where.c_str(), AcceptAny);
      if (!ok) return false;
      NoteCellList(field, resources);
      return true;
    }
    if (numbers)
      BeginRun(static_cast<size_t>(Cells()) *
               static_cast<size_t>(field.kind == CellKind::kResources ? std::max(0, resources) : 1));
    if (taking_ && apply_) return TakeCells(field, resources);
    for (std::int32_t r = 0; r < mapSize_; ++r) {
      for (std::int32_t c = 0; c < mapSize_; ++c) {
        MapCell* cell = apply_ ? &MapCells[r][c] : nullptr;
        switch (field.kind) {
          case CellKind::kInt: {
            std::int32_t v = 0;
            if (!Int(v, where.c_str())) return false;
            if (field.i == &MapCell::MAP_ROTIRAN && (v < 0 || v > 3)) return Fail("a rotation out of range");
            if (field.i == &MapCell::MAP_INDEX_SVJETLA && v < 0) return Fail("a negative light index");
            if (cell != nullptr) cell->*field.i = v;
            break;
          }
          case CellKind::kFloat: {
            float v = 0.0f;
            if (!Float(v, where.c_str())) return false;
            if (placedTime && isMission_ && v > 0.0f) v = RebasedTime(v);
            if (cell != nullptr) cell->*field.f = v;
            break;
          }
          case CellKind::kTreasure: {
            std::string_view t;
            if (!Next(t)) return Truncated(where.c_str());
            if (cell != nullptr) {
              const size_t n = std::min(t.size(), sizeof cell->MAP_TREASURE - 1);
              std::memcpy(cell->MAP_TREASURE, t.data(), n);
              cell->MAP_TREASURE[n] = '\0';
            }
            break;
          }
          case CellKind::kResources:
            for (std::int32_t k = 0; k < resources; ++k) {
              float v = 0.0f;
              if (!Float(v, where.c_str())) return false;
              if (cell != nullptr && cell->MAP_KOLICINA_RESURSA != nullptr && k < MapCellResourceCount)
                cell->MAP_KOLICINA_RESURSA[k] = v;
            }
            break;
        }
      }
    }
    if (numbers) EndRun();
    if (Checking()) NoteCellList(field, resources);
    return true;
  }
  // The check notes a cell list it accepted, for ReplacesGround.
  void NoteCellList(const CellField& field, std::int32_t resources) {
    tape_->cellLists |= std::uint64_t{1} << (&field - kCellFields);
    if (field.kind == CellKind::kResources && fileResources_ >= 0)
      tape_->resourceAmounts = std::max(tape_->resourceAmounts, resources);
  }

  // The values of a cell list the check read and accepted, stored cell by cell.
  bool TakeCells(const CellField& field, std::int32_t fileResources) {
    const std::int32_t resources = std::max(0, fileResources);
    const bool rebase = field.f == &MapCell::MAP_VRIJEME_POSTAVLJANJA && isMission_;
    // Kept in locals: a store into a cell could otherwise be the reader's own fields, and
    // each would be read again for every cell.
    const std::int32_t size = mapSize_;
    const std::uint32_t* take = take_;
    const CellKind kind = field.kind;
    std::int32_t MapCell::*const i = field.i;
    float MapCell::*const f = field.f;
    const std::int32_t held = std::min(resources, MapCellResourceCount);
    for (std::int32_t r = 0; r < size; ++r) {
      MapCell* const row = MapCells[r];
      if (kind == CellKind::kInt) {
        for (std::int32_t c = 0; c < size; ++c) row[c].*i = std::bit_cast<std::int32_t>(*take++);
      } else if (kind == CellKind::kFloat) {
        for (std::int32_t c = 0; c < size; ++c) {
          float v = std::bit_cast<float>(*take++);
          if (rebase && v > 0.0f) v = RebasedTime(v);
          row[c].*f = v;
        }
      } else {
        for (std::int32_t c = 0; c < size; ++c) {
          float* const amounts = row[c].MAP_KOLICINA_RESURSA;
          if (amounts != nullptr)
            for (std::int32_t k = 0; k < held; ++k) amounts[k] = std::bit_cast<float>(take[k]);
          take += resources;
        }
      }
    }
    take_ = take;
    EndRun();
    return true;
  }
  // A mission state keeps each building's age: placed so long before the file's day, so
  // long before the mission's.
  float RebasedTime(float placed) const { return ColonyState.day - (fileTime_ - placed); }

  bool Heights() {
    std::int32_t count = 0;
    if (!Int(count, "[TOCKE_ZEMLJISTA]")) return false;
    const std::int32_t vertices = (mapSize_ + 1) * (mapSize_ + 1);
    if (count < 0 || count > vertices) return Fail("more heights than vertices");
    if (Checking()) {
      if (count == vertices) tape_->allHeights = true;
      return RecordList<float>(static_cast<size_t>(count), "[TOCKE_ZEMLJISTA]", AcceptAnyFloat);
    }
    BeginRun(static_cast<size_t>(count));
    for (std::int32_t v = 0; v < count; ++v) {
      float y = 0.0f;
      if (!Float(y, "[TOCKE_ZEMLJISTA]")) return false;
      if (apply_) context_->terrain->terrainVertices[v].y = y;
    }
    EndRun();
    Progress();
    return true;
  }

  bool BuildingId() {
    std::int32_t id = 0;
    if (!Int(id, "[BUILDING_OBJECT_ID]")) return false;
    building_ = FindBuildingTypeById(id);
    if (building_ < 0) {
      // A type the table no longer has: its whole block is read past.
      std::string_view token;
      do {
        if (!Next(token)) return Truncated("a building block");
      } while (token != "[END_BUILDING]");
    }
    CountBlock(30);
    return true;
  }

  bool Placements() {
    std::int32_t count = 0;
    if (!Int(count, "[BUILDING_OBJEKTI_NA_MAPI]")) return false;
    if (count > Cells()) return Fail("more placements than cells");
    const std::int32_t n = std::max(0, count);
    if (Checking()) {
      std::int32_t column = 0;
      const std::int32_t size = mapSize_;
      return RecordList<std::int32_t>(
          static_cast<size_t>(n) * 2, "a placement", [&column, size](size_t k, std::int32_t v) -> const char* {
            if (k % 2 == 0) {
              column = v;
              return nullptr;
            }
            return column < 0 || v < 0 || column >= size || v >= size ? "a placement off the map" : nullptr;
          });
    }
    PlacementRecord* records = nullptr;
    if (apply_ && building_ >= 0 && n > 0) {
      records = static_cast<PlacementRecord*>(std::malloc(sizeof(PlacementRecord) * static_cast<size_t>(n)));
      if (records == nullptr) return Fail("no memory for the placements");
    }
    BeginRun(static_cast<size_t>(n) * 2);
    for (std::int32_t p = 0; p < n; ++p) {
      std::int32_t column = 0, row = 0;
      if (!Int(column, "a placement") || !Int(row, "a placement")) {
        std::free(records);
        return false;
      }
      if (column < 0 || row < 0 || column >= mapSize_ || row >= mapSize_) {
        std::free(records);
        return Fail("a placement off the map");
      }
      if (records != nullptr) records[p] = PlacementRecord{column, row};
    }
    EndRun();
    if (apply_ && building_ >= 0) {
      BuildingType& type = *BuildingTypes[building_];
      std::free(type.placedPositions);
      type.placedPositions = records;
      type.placedCount = records != nullptr ? n : 0;
    }
    return true;
  }

  bool IndexLists() {
    std::int32_t lists = 0;
    if (!Int(lists, "[INDEXI_ZEMLJISTA]")) return false;
    TerrainMesh* terrain = context_ != nullptr ? context_->terrain : nullptr;
    const std::int32_t most =
        terrain != nullptr ? std::min(terrain->landTextureCount, kLandTextureCount) : kLandTextureCount;
    if (lists < 0 || lists > most) return Fail("too many index lists");
    std::int32_t counts[kLandTextureCount] = {};
    for (std::int32_t k = 0; k < lists; ++k) {
      if (!Int(counts[k], "[INDEXI_ZEMLJISTA]")) return false;
      if (counts[k] < 0 || counts[k] > Cells() * SaveFileLimits::kIndicesPerCell)
        return Fail("an index list longer than the map");
    }
    Checkpoint("lg1");
    const std::int32_t vertices = (mapSize_ + 1) * (mapSize_ + 1);
    for (std::int32_t k = 0; k < lists; ++k) {
      WORD* indices = nullptr;
      if (apply_ && counts[k] > 0) {
        indices = new (std::nothrow) WORD[static_cast<size_t>(counts[k])];
        if (indices == nullptr) return Fail("no memory for an index list");
      }
      if (Checking()) {
        if (!RecordList<std::int32_t>(static_cast<size_t>(counts[k]), "an index list",
                                      [vertices](size_t, std::int32_t v) -> const char* {
                                        return v < 0 || v >= vertices ? "an index off the map" : nullptr;
                                      }))
          return false;
        continue;
      }
      BeginRun(static_cast<size_t>(counts[k]));
      for (std::int32_t n = 0; n < counts[k]; ++n) {
        std::int32_t v = 0;
        if (!Int(v, "an index list") || v < 0 || v >= vertices) {
          delete[] indices;
          return v < 0 || v >= vertices ? Fail("an index off the map") : false;
        }
        if (indices != nullptr) indices[n] = static_cast<WORD>(v);
      }
      EndRun();
      if (apply_) {
        TerrainIndexList& list = terrain->terrainIndexLists[k];
        delete[] list.indices;
        list = {indices, indices != nullptr ? counts[k] : 0};
      }
    }
    Checkpoint("lg2");
    for (std::int32_t k = 0; k < lists; ++k) Checkpoint("lg3");
    Checkpoint("lg3a");
    Progress();
    return true;
  }

  // Blocks that follow one another are loaded as one run of the manager's; any other key
  // ends it, as does the end of the read.
  void EndObjectRun() {
    if (!objectRun_) return;
    TerrainObjects.EndLoadRun();
    objectRun_ = false;
  }
  bool TerrainObject() {
    const size_t start = pos_;
    // The block's end and values as the check found them, or found now.
    BeginRun(0);
    const std::int32_t taken = taking_ ? takeObject_ : -1;
    const bool staged = !taking_ && StageObject(start);
    if (!taking_ && !staged) {
      std::string_view token;
      do {
        if (!Next(token)) return Truncated("a terrain object");
      } while (token != kObjectEnd);
    }
    EndRun();
    if (staged) tape_->runs.back().object = static_cast<std::int32_t>(tape_->objects.Size() - 1);
    if (apply_) {
      Checkpoint("lg4");
      if (!objectRun_) {
        TerrainObjects.BeginLoadRun();
        objectRun_ = true;
      }
      if (taken >= 0) {
        TerrainObjects.LoadInstance(tape_->objects[static_cast<size_t>(taken)]);
      } else {
        TokenReader reader(text_.substr(start, pos_ - start));
        TerrainObjects.LoadInstance(reader);
      }
      Checkpoint("lg5");
    }
    CountBlock(20);
    return true;
  }
  // While the check records: the block read from here to its end in one pass and its values
  // kept, when its end is the first whole "[TERRAIN_OBJECT_END]" token, as a scan of the
  // tokens finds it (a number read from the front of a token such as "5[TERRAIN_OBJECT_END]"
  // leaves a token a scan of whole tokens does not see). False: nothing is read.
  bool StageObject(size_t start) {
    if (!recording_) return false;
    // Read where it is kept, and taken back when the block is not taken.
    SavedObjects& objects = tape_->objects;
    size_t end = start;
    if (!ReadSavedTerrainObject(text_, end, objects.Add()) || !IsSpace(text_[end - std::strlen(kObjectEnd) - 1])) {
      objects.DropLast();
      return false;
    }
    pos_ = end;
    return true;
  }

  // Goods records as the file counts them: those the tables hold are read into them.
  bool Goods(std::int32_t fileCount, std::int32_t count, ResourceType* goods, const char* where) {
    const std::int32_t records = fileCount >= 0 ? fileCount : count;
    ResourceType scratch{};
    for (std::int32_t k = 0; k < records; ++k) {
      const bool held = k < count && goods != nullptr;
      const std::vector<Slot> slots = GoodsSlots(held ? goods[k] : scratch);
      const bool wasApply = apply_;
      if (!held) apply_ = false;
      const bool ok = Slots(slots.data(), slots.size(), where);
      apply_ = wasApply;
      if (!ok) return false;
    }
    return true;
  }

  bool GameSpeed() {
    float speed = 0.0f;
    if (!Float(speed, "[GAME_SPEED]")) return false;
    if (!IsAcceptedGameSpeed(speed)) return Fail("game speed not accepted");
    if (apply_) ColonyState.gameSpeed = speed;
    return true;
  }

  // The name up to the next key, its words joined by one blank, so that a name with a
  // blank comes back whole.
  bool PlayerName() {
    std::string name;
    std::string_view word;
    while (!AtKey()) {
      Next(word);
      if (!name.empty()) name += ' ';
      name.append(word);
    }
    name = name.substr(0, SaveFileLimits::kNameSize - 1);
    // A mission state's name is not the player's; a name that would name a file outside
    // "save_game" is not taken.
    if (!apply_ || isMission_ || CurrentProfile == nullptr || name.empty() || !IsPlainFileName(name.c_str()) ||
        name.find("..") != std::string::npos)
      return true;
    std::snprintf(CurrentProfile->name, sizeof CurrentProfile->name, "%s", name.c_str());
    return true;
  }

  // Numbers up to the next key: as many as the file holds, those the table has stored.
  bool IntsToKey(const char* where, std::int32_t count, void (*store)(std::int32_t, std::int32_t)) {
    std::int32_t k = 0;
    while (!AtKey()) {
      std::int32_t v = 0;
      if (!Int(v, where)) return false;
      if (apply_ && k < count) store(k, v);
      ++k;
    }
    return true;
  }

  bool Loans() {
    if (apply_ && ColonyState.loanTable == nullptr) ResetLoanTable();
    LoanTable scratch{};
    LoanTable& table = apply_ && ColonyState.loanTable != nullptr ? *ColonyState.loanTable : scratch;
    for (LoanSlot& slot : table.slots) {
      LoanSlot read = slot;
      const std::vector<Slot> slots = LoanSlots(read);
      const bool wasApply = apply_;
      apply_ = true;  // into the copy, checked before it is kept
      const bool ok = Slots(slots.data(), slots.size(), "[LOAN_DATA]");
      apply_ = wasApply;
      if (!ok) return false;
      if (!(read.months >= 0.0f && read.months <= SaveFileLimits::kMaxLoanMonths) ||
          (read.active != 0 && !(read.months > 0.0f)))
        return Fail("loan months out of range");
      if (apply_) slot = read;
    }
    return true;
  }

  bool Weapons() {
    std::int32_t count = 0;
    if (!Int(count, "[WEAPONS_DATA]")) return false;
    if (count < 0) return Fail("a negative weapon count");
    for (std::int32_t k = 0; k < count; ++k) {
      std::string_view name;
      if (!Name(name, "[WEAPONS_DATA]")) return false;
      WeaponType scratch{};
      WeaponType* weapon = &scratch;
      for (std::int32_t w = 0; w < WeaponTypeCount; ++w)
        if (name == WeaponTypes[w].name) weapon = &WeaponTypes[w];
      const Slot slots[] = {I(weapon->stock), F(weapon->productionAbsolute), F(weapon->productionPercent)};
      const bool wasApply = apply_;
      if (weapon == &scratch) apply_ = false;  // a weapon the table no longer has
      const bool ok = Slots(slots, std::size(slots), "[WEAPONS_DATA]");
      apply_ = wasApply;
      if (!ok) return false;
    }
    return true;
  }

  // ---- The rebuild after reading ----
  bool Rebuild() {
    TerrainMesh& terrain = *context_->terrain;
    const DeviceTarget& target = context_->target;
    // Most cells hold no building or the same as the cell before: the last id found is kept.
    std::int32_t lastId = -1, lastType = FindBuildingTypeById(-1);
    for (std::int32_t r = 0; r < MapSize; ++r)
      for (std::int32_t c = 0; c < MapSize; ++c) {
        MapCell& cell = MapCells[r][c];
        if (cell.MAP_ID != lastId) {
          lastId = cell.MAP_ID;
          lastType = FindBuildingTypeById(lastId);
        }
        cell.typeIndex = lastType;
      }
    Progress();
    TerrainObjects.ResetIdCounter();
    if (GameSoundManager != nullptr) GameSoundManager->DeleteAll();
    TerrainObjects.RestartLoopSounds();
    EnterRootFolder();
    Progress();
    LaunchLine("lg6");
    ComputeTerrainNormals(terrain);
    LaunchLine("lg7");
    CreateTerrainVertexBuffers(terrain, target);
    LaunchLine("lg8");
    LaunchLine("lg9");
    LaunchLine("lg10");
    Progress();
    // The normals computed above stand: nothing since has changed a height, a cell or an
    // object.
    LaunchLine("lg11");
    FillTerrainVertexBuffers(terrain);
    LaunchLine("lg12");
    CreateProcessedTerrainBuffer(terrain, target);
    LaunchLine("lg13");
    CreateTerrainIndexBuffers(terrain, target);
    LaunchLine("lg14");
    Progress();
    // The buildings' graphics and the world matrices of their anchors.
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
      BuildingType& type = *BuildingTypes[t];
      if (type.placedCount > 0) LoadBuildingTypeGraphics(t, target);
      for (std::int32_t p = 0; p < type.placedCount; ++p) {
        const PlacementRecord& place = type.placedPositions[p];
        MapCell& anchor = MapCells[place.row][place.column];
        anchor.worldMatrix = PlacedBuildingMatrix(type, anchor, place.row, place.column);
      }
    }
    EnterRootFolder();
    LoadLandTextures(terrain, target.device);
    EnterRootFolder();
    EnableCellLights(target.device, 0);
    if (context_->mapLook) context_->mapLook();
    Progress();
    if (CurrentProfile != nullptr) {
      const std::string profile = std::string(CurrentProfile->name) + ".apf";
      LoadPlayerProfile(profile.c_str());
    }
    EnterRootFolder();
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool isMission_;
  bool apply_;
  SaveGameContext* context_;
  std::string reason_;
  bool ended_ = false;
  std::int32_t mapSize_ = 0;
  std::int32_t fileResources_ = -1, fileTreasures_ = -1;
  float fileTime_ = 0.0f;
  int current_ = 0;  // the list the last [CURRENT_*] key named: 1 campaign, 2 sandbox
  std::int32_t building_ = -1;
  int progress_ = 0;
  int blocks_ = 0;
  bool replay_;
  ReadTape* tape_;
  bool objectRun_ = false;  // applying a run of terrain-object blocks
  // The run being recorded or taken.
  bool recording_ = false, taking_ = false;
  size_t recordFrom_ = 0, recordFirst_ = 0;
  size_t runCursor_ = 0, runTo_ = 0;
  const std::uint32_t* take_ = nullptr;
  const std::uint32_t* takeEnd_ = nullptr;
  std::int32_t takeObject_ = -1;  // the terrain-object block of the run taken, -1 none
};

// The plain copy's name: the last three characters replaced by "dec". Empty for a name
// that is no plain file name of at least four characters.
std::string PlainName(const char* fileName) {
  if (fileName == nullptr || !IsPlainFileName(fileName)) return {};
  std::string name(fileName);
  if (name.size() < 4) return {};
  name.replace(name.size() - 3, 3, "dec");
  return name;
}

}  // namespace

std::string SaveGameText(const TerrainMesh& terrain, bool isMission) {
  if (!MapExists()) return {};
  bool failed = false;
  return ComposeSaveText(terrain, isMission, failed);
}

bool WriteSaveGame(std::FILE* file, const TerrainMesh& terrain, bool isMission) {
  if (file == nullptr || !MapExists()) return false;
  bool failed = false;
  const std::string text = ComposeSaveText(terrain, isMission, failed);
  if (failed) return false;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

namespace {
bool Check(std::string_view text, bool isMission, SaveGameContext* context, std::string& reason,
           ReadTape* tape = nullptr) {
  SaveReader check(text, isMission, false, context, tape);
  const bool ok = check.Run();
  reason = check.Reason();
  return ok;
}
}  // namespace

bool CheckSaveGame(std::string_view text, bool isMission, std::string& reason) {
  return Check(text, isMission, nullptr, reason);
}

bool ReadSaveGame(std::string_view text, bool isMission, SaveGameContext& context, std::string& reason) {
  if (context.terrain == nullptr) {
    reason = "no terrain";
    return false;
  }
  // The check reads every list's numbers once; applying takes them from its tape.
  ReadTape tape;
  if (!Check(text, isMission, &context, reason, &tape)) return false;
  // Without a device (tests, tools) the buffers are not made, but their pools are named.
  static const D3DPOOL kNoDevicePools[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM,
                                                           D3DPOOL_SYSTEMMEM};
  if (context.target.bufferPool == nullptr) context.target.bufferPool = kNoDevicePools;
  SaveReader apply(text, isMission, true, &context, &tape);
  const bool ok = apply.Run();
  if (!ok) {
    // Only memory can fail here: no half map is kept.
    reason = apply.Reason();
    FreeMap(*context.terrain, context.target.device);
    ClearBuildingPlacements();
  }
  return ok;
}

bool SaveGameFile(const char* fileName, bool isMission, const TerrainMesh& terrain) {
  const std::string plain = PlainName(fileName);
  if (plain.empty() || !MapExists()) return false;
  const char* folder = isMission ? kMissionStateFolder : kSaveGameFolder;
  DataFileSave save(folder, fileName, plain.c_str());
  if (save.File() == nullptr) return false;
  if (!WriteSaveGame(save.File(), terrain, isMission)) return false;
  return save.Commit();
}

bool LoadGameFile(const char* fileName, bool isMission, SaveGameContext& context) {
  const std::string plain = PlainName(fileName);
  std::string reason;
  std::string text;
  bool ok = false;
  if (plain.empty()) {
    reason = "not a file name of its folder";
  } else if (!LoadDataFile(isMission ? kMissionStateFolder : kSaveGameFolder, fileName, plain.c_str(), text)) {
    reason = "missing or unreadable";
  } else {
    ok = ReadSaveGame(text, isMission, context, reason);
  }
  EnterRootFolder();
  if (!ok) {
    const std::string line = std::string("load refused: ") + (fileName != nullptr ? fileName : "") + ": " + reason;
    AppendLogLine(line.c_str(), 1);
  }
  return ok;
}
