// One modifier of each kind applied to its target and taken back: goods by name without
// regard to case, costs, build times and service lives of every type or one, visitors,
// ratings, storage and funds; names a modifier does not touch.
#include "colony/modifiers.h"

#include <cstring>
#include <functional>

#include "tests/colony/colony_map_fixture.h"

namespace {

using namespace colony_test;

// Runs modifiers against a small colony whose goods and weapons are known by index. The main test
// walks a table of cases: each row holds a ready modifier, a reader for one figure and the value
// expected after applying it, and the loop applies the modifier with sign 1 and then -1. State is
// global, so the fixture is rebuilt between rows. Funds by a percentage have a test of their own,
// because the opposite sign does not restore them.
class ModifiersTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    // The only resource, so the cases read it as `Economy.resources[0]`.
    ReadResourceTypes("[RESOURCE] Manganese_nodules 1 40.0 [END]", Economy);
    // The bolt comes second because the production case reads `WeaponTypes[1]`.
    ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
  }
};

// A target of -1 means no single building type. The name is copied without a length check, so it
// must fit `m.name`.
Modifier Make(const char* name, float value, std::int32_t isPercent, std::int32_t target = -1) {
  Modifier m;
  InitialModifier(m);
  std::strcpy(m.name, name);
  m.value = value;
  m.isPercent = isPercent;
  m.targetTypeId = target;
  return m;
}

struct ModifierCase {
  const char* name;
  Modifier modifier;
  // A function rather than a stored value, since the figure is read three times: before, after
  // applying and after taking back.
  std::function<float()> field;
  float applied;
  std::function<void()> arrange = [] {};
};

float& Resource() { return Economy.resources[0].priceAbsolute; }
// Takes an index into `BuildingTypes`, whereas a modifier's target is a type id: the cases aimed
// at 30 are read through `kHall`.
CostTimeLife& Of(std::int32_t type) { return BuildingTypes[type]->costTimeLife; }

TEST_F(ModifiersTest, EveryKindAppliesToItsTargetAndTheOppositeSignTakesItBack) {
  const ModifierCase cases[] = {
      {"a price by a name in another case", Make("manganese_NODULES_price", 5.0f, 0), [] { return Resource(); }, 5.0f},
      {"a price percent after a \"_\"", Make("_Manganese_nodules_price", 10.0f, 1),
       [] { return Economy.resources[0].pricePercent; }, 0.1f},
      {"an extraction percent", Make("Manganese_nodules_extraction", 20.0f, 1),
       [] { return Economy.resources[0].extractionPercent; }, 0.2f},
      {"a price for one building type is no price", Make("Manganese_nodules_price", 5.0f, 0, 3),
       [] { return Resource(); }, 0.0f},
      {"a weapon's production", Make("harpoon_bolt_Production", 20.0f, 0),
       [] { return WeaponTypes[1].productionAbsolute; }, 20.0f},
      {"every cost by a percentage", Make("_Cost", -20.0f, 1), [] { return Of(kHall).cost.current; }, 16000.0f},
      {"one type's cost", Make("Cost", -500.0f, 0, 30), [] { return Of(kHall).cost.current; }, 19500.0f},
      {"one type's cost leaves the others", Make("Cost", -500.0f, 0, 30), [] { return Of(kGen).cost.current; },
       9000.0f},
      {"a cost of no type", Make("Cost", -500.0f, 0, 99), [] { return Of(kHall).cost.current; }, 20000.0f},
      {"a cost never below 0", Make("Cost", -20000.0f, 0), [] { return Of(kGen).cost.current; }, 0.0f},
      {"\"cost\" is not \"Cost\"", Make("cost", -20.0f, 1), [] { return Of(kGen).cost.current; }, 9000.0f},
      {"half the build time of 30 with 2 days more", Make("Build_time", -50.0f, 1),
       [] { return float(Of(kHall).buildTime.current); }, 17.0f,
       [] {
         // The percentage works on the basic 30 alone: 30 x 0.5 + 2 = 17, where halving the
         // current 32 would give 16.
         Of(kHall).buildTime.basic = 30;
         Of(kHall).buildTime.absolute = 2;
         Of(kHall).buildTime.current = 32;
       }},
      {"a build time of whole days", Make("Build_time", -2.7f, 0, 30),
       [] { return float(Of(kHall).buildTime.current); }, 18.0f},
      {"service lives", Make("_Service_life", 5.0f, 0), [] { return float(Of(kGen).serviceLife.current); }, 25.0f},
      {"tourists by whole ones", Make("Tourists", 15.7f, 0), [] { return float(Economy.touristsBase); }, 15.0f},
      {"tourists by a percentage", Make("Tourists", 40.0f, 1), [] { return Economy.touristsPercent; }, 0.4f},
      {"tourists of one type are none", Make("Tourists", 15.0f, 0, 3), [] { return float(Economy.touristsBase); },
       0.0f},
      {"prisoners", Make("_Prisoners", 2.0f, 0), [] { return float(Economy.prisonersBase); }, 2.0f},
      {"prison places by a percentage", Make("Maxprisoners", 10.0f, 1), [] { return Economy.maxPrisonersPercent; },
       0.1f},
      {"morale", Make("Morale", 2.0f, 0), [] { return ColonyState.baseStats[kMorale]; }, 2.0f},
      {"morale by a percentage", Make("_Morale", 3.0f, 1), [] { return ColonyState.percent[1]; }, 0.03f},
      {"attraction by a percentage", Make("Attraction", 2.0f, 1), [] { return ColonyState.percent[2]; }, 0.02f},
      {"environment", Make("Environment", -2.0f, 0), [] { return ColonyState.baseStats[kEnvironment]; }, -2.0f},
      {"storage by the whole part", Make("Storage", 99.9f, 0), [] { return Economy.storage; }, 99.0f},
      {"storage for any target, a percentage alike", Make("Storage", 10.0f, 1, 5), [] { return Economy.storage; },
       10.0f},
      {"funds", Make("Funds", -50.0f, 0), [] { return ColonyState.funds; }, 1000000.0f - 50.0f},
      {"people only through activation", Make("People", 40.0f, 0), [] { return float(ColonyState.people); }, 0.0f},
  };
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run `SetUp` once, so tearing down first keeps the calls paired; its own
    // final `TearDown` closes the last row's `SetUp`.
    TearDown();
    SetUp();
    c.arrange();
    // Read after `arrange`, so the build time row must return to 32, not to the fixture's figure.
    const float before = c.field();
    ApplyModifier(c.modifier, 1.0f);
    EXPECT_FLOAT_EQ(c.field(), c.applied);
    ApplyModifier(c.modifier, -1.0f);
    // Also shows that limits lose nothing: a cost of 9000 less 20000 reads 0, yet comes back as
    // 9000, not 20000.
    EXPECT_FLOAT_EQ(c.field(), before);
  }
}

// The percentage is taken of the balance at that moment: 1000 + 10% = 1100, then 1100 - 10% = 990.
TEST_F(ModifiersTest, APercentageOfTheFundsIsNotTakenBackByItsOpposite) {
  ColonyState.funds = 1000.0f;
  ApplyModifierGlobal(Make("Funds", 10.0f, 1));
  EXPECT_FLOAT_EQ(ColonyState.funds, 1100.0f);
  ApplyModifier(Make("Funds", 10.0f, 1), -1.0f);
  EXPECT_FLOAT_EQ(ColonyState.funds, 990.0f);
}

}  // namespace
