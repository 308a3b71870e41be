#include "platform/gfx/light_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gfx/device_core.h"

namespace gfx {

bool ActiveLights::SameLights(const ActiveLights& o) const {
  return count == o.count && std::equal(index.begin(), index.begin() + count, o.index.begin()) &&
         std::equal(light.begin(), light.begin() + count, o.light.begin());
}

bool ActiveLights::SameKinds(const ActiveLights& o) const {
  return count == o.count && std::equal(kind.begin(), kind.begin() + count, o.kind.begin());
}

namespace {
bool Finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void LightList::Rebuild(const LightTable& table) {
  lights_.clear();
  directional_.clear();
  nodes_.clear();
  enabled_ = 0;
  // The table is in index order, so the directional lights are too.
  for (const auto& [index, slot] : table) {
    if (!slot.enabled) continue;
    ++enabled_;
    const D3DLIGHT8& l = slot.light;
    const auto at = static_cast<std::uint32_t>(lights_.size());
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      directional_.push_back({index, at});
      lights_.push_back(l);
      continue;
    }
    // A light at a position that is not a number has no distance to anything: it lights
    // nothing and is always left out.
    if (!Finite(l.Position)) continue;
    Node n{};
    n.position[0] = l.Position.x;
    n.position[1] = l.Position.y;
    n.position[2] = l.Position.z;
    // A negative range, or one that is not a number, reaches nothing.
    n.range2 = l.Range >= 0 ? l.Range * l.Range : -1.0f;
    n.index = index;
    n.light = at;
    nodes_.push_back(n);
    lights_.push_back(l);
  }
  Build(0, nodes_.size());
}

// Splits [lo, hi) at its middle on the axis along which its lights spread widest; the
// lights before the middle lie at or below it on that axis, those after at or above.
void LightList::Build(size_t lo, size_t hi) {
  if (lo >= hi) return;
  float low[3], high[3];
  for (int a = 0; a < 3; ++a) low[a] = high[a] = nodes_[lo].position[a];
  for (size_t i = lo + 1; i < hi; ++i)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], nodes_[i].position[a]);
      high[a] = std::max(high[a], nodes_[i].position[a]);
    }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
  const size_t mid = lo + (hi - lo) / 2;
  std::nth_element(nodes_.begin() + std::ptrdiff_t(lo), nodes_.begin() + std::ptrdiff_t(mid),
                   nodes_.begin() + std::ptrdiff_t(hi), [axis](const Node& a, const Node& b) {
                     return a.position[axis] < b.position[axis] ||
                            (a.position[axis] == b.position[axis] && a.index < b.index);
                   });
  nodes_[mid].axis = std::uint8_t(axis);
  Build(lo, mid);
  Build(mid + 1, hi);
  float reach = nodes_[mid].range2;
  if (lo < mid) reach = std::max(reach, nodes_[lo + (mid - lo) / 2].subtreeRange2);
  if (mid + 1 < hi) reach = std::max(reach, nodes_[mid + 1 + (hi - mid - 1) / 2].subtreeRange2);
  nodes_[mid].subtreeRange2 = reach;
}

// A point or spot light in the running for a draw, and the order of preference: lights
// that reach the object first, then the nearest, then the lowest index.
struct LightList::Candidate {
  bool outOfRange = false;
  float distance2 = 0;
  DWORD index = 0;
  std::uint32_t light = 0;
  bool Before(const Candidate& o) const {
    if (outOfRange != o.outOfRange) return !outOfRange;
    if (distance2 != o.distance2) return distance2 < o.distance2;
    return index < o.index;
  }
};

// The `room` best candidates for one point, found through the tree: a part of it is
// looked into only when a light in it could come before the worst one kept.
class LightList::Search {
 public:
  Search(const LightList& list, const float at[3], int room) : list_(list), room_(room) {
    for (int a = 0; a < 3; ++a) at_[a] = at[a];
  }
  void Visit(size_t lo, size_t hi) {
    if (lo >= hi) return;
    const size_t mid = lo + (hi - lo) / 2;
    const Node& n = list_.nodes_[mid];
    Offer(n);
    const float diff = at_[n.axis] - n.position[n.axis];
    const bool below = diff < 0;
    Visit(below ? lo : mid + 1, below ? mid : hi);
    const size_t farLo = below ? mid + 1 : lo, farHi = below ? hi : mid;
    if (farLo >= farHi) return;
    // Every light on the far side is at least |diff| away along the axis, and out of range
    // when even the farthest-reaching of them falls short of that.
    const float plane2 = diff * diff;
    const Node& far = list_.nodes_[farLo + (farHi - farLo) / 2];
    if (Full() && Worse(plane2 > far.subtreeRange2, plane2)) return;
    Visit(farLo, farHi);
  }
  int count = 0;
  Candidate best[kMaxActiveLights];

 private:
  bool Full() const { return count == room_; }
  // Whether every light with at least these keys comes after the worst one kept.
  bool Worse(bool outOfRange, float distance2) const {
    const Candidate& worst = best[count - 1];
    if (outOfRange != worst.outOfRange) return outOfRange;
    return distance2 > worst.distance2;
  }
  void Offer(const Node& n) {
    Candidate c;
    float d2 = 0;
    for (int a = 0; a < 3; ++a) {
      const float d = at_[a] - n.position[a];
      d2 += d * d;
    }
    c.distance2 = d2;
    c.outOfRange = !(d2 <= n.range2);
    c.index = n.index;
    c.light = n.light;
    if (Full() && !c.Before(best[count - 1])) return;
    int i = Full() ? count - 1 : count++;
    for (; i > 0 && c.Before(best[i - 1]); --i) best[i] = best[i - 1];
    best[i] = c;
  }
  const LightList& list_;
  float at_[3];
  int room_;
};

void LightList::Choose(const D3DVECTOR& at, ActiveLights& out) const {
  out = ActiveLights{};
  out.enabled = enabled_;
  auto put = [&](DWORD index, std::uint32_t light) {
    out.index[size_t(out.count)] = index;
    out.light[size_t(out.count)] = &lights_[light];
    out.kind[size_t(out.count)] = std::uint8_t(lights_[light].Type);
    ++out.count;
  };
  for (const Directional& d : directional_) {
    if (out.count == kMaxActiveLights) return;
    put(d.index, d.light);
  }
  if (out.count == kMaxActiveLights || nodes_.empty()) return;
  // An object at a point that is not a number is taken to stand at the origin.
  const float point[3] = {std::isfinite(at.x) ? at.x : 0.0f, std::isfinite(at.y) ? at.y : 0.0f,
                          std::isfinite(at.z) ? at.z : 0.0f};
  Search search(*this, point, kMaxActiveLights - out.count);
  search.Visit(0, nodes_.size());
  for (D3DLIGHTTYPE kind : {D3DLIGHT_POINT, D3DLIGHT_SPOT})
    for (int i = 0; i < search.count; ++i)
      if (lights_[search.best[i].light].Type == kind) put(search.best[i].index, search.best[i].light);
}

}  // namespace gfx
