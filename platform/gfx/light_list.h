// The bounded light list: of all the lights enabled (any number, at any indices), the ones
// a draw uses, no more than the shaders hold. Directional lights come first, by index;
// then point and spot lights nearest the drawn object first, those whose range does not
// reach it after those whose range does, ties by index. Both backends and the CPU vertex
// pipeline light with the list this chooses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d8.h"

namespace gfx {

class LightTable;

// The most lights one draw uses: what the generated shaders hold (D3DCAPS8's
// MaxActiveLights). More may be enabled; a draw uses the ones the list chooses.
constexpr int kMaxActiveLights = 8;

// The lights one draw uses, in the order they take the shader's slots: directional, then
// point, then spot lights, each kind in the order chosen. Grouping by kind keeps the
// program a draw needs the same while only which lights are nearest changes.
struct ActiveLights {
  int count = 0;
  std::array<DWORD, kMaxActiveLights> index{};
  // Copies held by the light list; valid until the lights change.
  std::array<const D3DLIGHT8*, kMaxActiveLights> light{};
  // Their kinds (D3DLIGHTTYPE), kept here so that a choice can be compared with the one
  // before it after the copies changed.
  std::array<std::uint8_t, kMaxActiveLights> kind{};
  // Lights enabled when these were chosen; those not among them were left out.
  int enabled = 0;
  int LeftOut() const { return enabled - count; }
  bool SameLights(const ActiveLights& o) const;
  bool SameKinds(const ActiveLights& o) const;
};

class LightList {
 public:
  // Takes the enabled lights of `table`; called again whenever the lights change.
  void Rebuild(const LightTable& table);
  // The lights a draw whose object stands at `at` (world space) uses.
  void Choose(const D3DVECTOR& at, ActiveLights& out) const;

 private:
  // A point or spot light as the search sees it: an implicit k-d tree over the array,
  // each range [lo, hi) split at its middle element on `axis`.
  struct Node {
    float position[3];
    float range2;         // the squared range; -1 for a range that reaches nothing
    float subtreeRange2;  // the largest range2 in the node's range of the array
    DWORD index;
    std::uint32_t light;  // in lights_
    std::uint8_t axis;
  };
  struct Candidate;
  class Search;
  void Build(std::size_t lo, std::size_t hi);

  struct Directional {
    DWORD index;
    std::uint32_t light;  // in lights_
  };
  std::vector<D3DLIGHT8> lights_;
  std::vector<Directional> directional_;  // by index
  std::vector<Node> nodes_;
  int enabled_ = 0;
};

}  // namespace gfx
