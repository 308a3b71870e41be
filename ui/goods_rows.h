// The rows of the market and storage window: the resources in table order, then the
// treasures, of those with stock or already listed. The window's texts and its sell buttons
// both find their good here, so a row's figures and its sale always name the same good.
#pragma once

#include <cstdint>

struct ResourceType;

struct GoodsRow {
  ResourceType* goods = nullptr;  // null past the rows
  bool treasure = false;
  std::int32_t index = -1;  // into the resources or the treasures
};

// The good of row `position` (counted from the first row); no good past the rows or before
// the first.
GoodsRow GoodsAt(std::int32_t position);
// How many rows there are.
std::int32_t GoodsRowCount();

// The fields of a row's buttons, by name with case ignored: "item_<r>" (name),
// "item_<r>_price_<m>", "item_<r>_sold_<m>", "storage_<r>" (stock) and "item_<r>_sell_<m>"
// (the sale), r and m in decimal without leading zeros, m a market 0 .. 2.
enum class GoodsField { kNone, kName, kPrice, kSold, kStock, kSell };
GoodsField ParseGoodsField(const char* name, std::int32_t& row, std::int32_t& market);

// A decimal number without leading zeros (at most six digits) at `text`: its value into
// `value`, and the position after it; null when there is none.
const char* ReadDecimalIndex(const char* text, std::int32_t& value);
