/*
 * Finds which good stands in a row of the market and storage window, and reads the row and market
 * out of a button's name. Rows are not stored: GoodsAt counts through the two tables on each call,
 * so a row's number changes as soon as a good before it gains or loses its place. GoodsRowCount
 * uses the same walk and so agrees with it.
 */
#include "ui/goods_rows.h"

#include <strings.h>

#include <cstring>

#include "colony/economy.h"

const char* ReadDecimalIndex(const char* text, std::int32_t& value) {
  value = 0;
  if (*text < '0' || *text > '9') return nullptr;
  // "07" gives 0 and stops before the 7, so EndsInIndex, which allows nothing after the number,
  // refuses it.
  if (*text == '0') return text + 1;
  int digits = 0;
  while (*text >= '0' && *text <= '9') {
    // Six digits keep value at 999999 or less, so the multiplication cannot overflow.
    if (++digits > 6) return nullptr;
    value = value * 10 + (*text++ - '0');
  }
  return text;
}

namespace {

// `text` is `prefix` (case ignored) and a number, and nothing after it.
bool EndsInIndex(const char* text, const char* prefix, std::int32_t& value) {
  const size_t length = std::strlen(prefix);
  if (strncasecmp(text, prefix, length) != 0) return false;
  const char* after = ReadDecimalIndex(text + length, value);
  return after != nullptr && *after == '\0';
}

}  // namespace

GoodsRow GoodsAt(std::int32_t position) {
  if (position < 0) return {};
  ResourceTables& tables = Economy;
  struct Table {
    ResourceType* entries;
    std::int32_t count;
    bool treasure;
  };
  const Table both[] = {{tables.resources, tables.resourceCount, false},
                        {tables.treasures, tables.treasureCount, true}};
  for (const Table& table : both) {
    if (table.entries == nullptr) continue;
    for (std::int32_t i = 0; i < table.count; ++i) {
      ResourceType& goods = table.entries[i];
      if (!(goods.stock > 0.0f) && !goods.listed) continue;
      // Counts down over the shown goods: with unlisted stocks of 5, 0 and 2, position 1 skips the
      // empty one and gives index 2.
      if (position-- == 0) return {&goods, table.treasure, i};
    }
  }
  return {};
}

std::int32_t GoodsRowCount() {
  std::int32_t rows = 0;
  while (GoodsAt(rows).goods != nullptr) ++rows;
  return rows;
}

GoodsField ParseGoodsField(const char* name, std::int32_t& row, std::int32_t& market) {
  market = 0;
  if (EndsInIndex(name, "storage_", row)) return GoodsField::kStock;
  if (strncasecmp(name, "item_", 5) != 0) return GoodsField::kNone;
  // "item_3_sell_1" gives row 3 and leaves "_sell_1", which the table below matches for market 1.
  const char* rest = ReadDecimalIndex(name + 5, row);
  if (rest == nullptr) return GoodsField::kNone;
  if (*rest == '\0') return GoodsField::kName;
  static constexpr struct {
    const char* infix;
    GoodsField field;
  } kMarketFields[] = {{"_price_", GoodsField::kPrice}, {"_sold_", GoodsField::kSold}, {"_sell_", GoodsField::kSell}};
  for (const auto& f : kMarketFields)
    if (EndsInIndex(rest, f.infix, market)) return market < kMarketCount ? f.field : GoodsField::kNone;
  return GoodsField::kNone;
}
