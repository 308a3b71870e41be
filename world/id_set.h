// A set of 32-bit ids in one table (open addressing, linear probing), for the ids of the
// loaded terrain objects: a load adds thousands of them and a new map drops them all, which
// a node for each id made slow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IdSet {
 public:
  bool Contains(std::int32_t id) const {
    if (slots_.empty()) return false;
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      if (!slots_[i].used) return false;
      if (slots_[i].id == id) return true;
    }
  }
  void Insert(std::int32_t id) {
    // At most half full: probes stay short.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(id);
    for (; slots_[i].used; i = (i + 1) & mask_)
      if (slots_[i].id == id) return;
    slots_[i] = {id, true};
    ++count_;
  }
  void Erase(std::int32_t id) {
    if (slots_.empty()) return;
    size_t i = Home(id);
    for (; slots_[i].id != id; i = (i + 1) & mask_)
      if (!slots_[i].used) return;
    if (!slots_[i].used) return;
    // The ids after it in its run move back where a search for them from their home slot
    // still finds them, so that no empty slot ends a search early.
    for (size_t next = (i + 1) & mask_; slots_[next].used; next = (next + 1) & mask_) {
      const size_t home = Home(slots_[next].id);
      // `home` lies cyclically outside (i, next]: the id may move to i.
      if (((next - home) & mask_) >= ((next - i) & mask_)) {
        slots_[i] = slots_[next];
        i = next;
      }
    }
    slots_[i] = {};
    --count_;
  }
  void Clear() {
    if (count_ == 0) return;
    slots_.assign(slots_.size(), Slot{});
    count_ = 0;
  }
  size_t Size() const { return count_; }

 private:
  struct Slot {
    std::int32_t id = 0;
    bool used = false;
  };
  size_t Home(std::int32_t id) const {
    // Fibonacci hashing: consecutive ids spread over the table.
    return static_cast<size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B97F4A7C15u) >> shift_) & mask_;
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (const Slot& slot : old)
      if (slot.used) Insert(slot.id);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t count_ = 0;
};
