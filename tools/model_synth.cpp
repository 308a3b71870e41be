/*
 * Turns text recipes into the files of small 3D models: meshes as .x text, surface textures and
 * animation frames as bitmaps, and an optional description picture. ParseModelRecipes reads and
 * checks the recipes, and the later steps index arrays and cast counts on the strength of those
 * checks. SynthesiseModel then drives the work: BuildPartMesh sends a part's shapes through
 * BuildShape into a MeshBuilder, ModelXFile writes the result as text, and TileTexel and
 * FrameTexel colour the textures one texel at a time. A tile's index in kTiles ties the recipe
 * words, the texture coordinates and the painted atlas together. BuildingModelStems stands apart
 * and lists model names from a buildings text.
 */
#include "tools/model_synth.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "common/tokens.h"
#include "tools/bmp_writer.h"
#include "tools/picture_helpers.h"
#include "tools/recipe_text.h"
#include "tools/texture_synth.h"

namespace {

double HashUnitOf(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return HashUnit(PictureHash(a, b, c)); }

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = kPi / 180.0;
// With 4 tiles per side a tile is 128 / 4 = 32 texels wide; TileRect and ModelAtlas both derive
// their layout from these two constants.
constexpr int kAtlasSize = 128;
constexpr int kAtlasTiles = 4;  // per side
constexpr int kFrameSize = 64;
constexpr int kPictureSize = 128;
// With this many vertices the largest index is 65534, which still fits in 16 bits.
constexpr std::size_t kMaxMeshVertices = 65535;
// ShapeProblem allows six times this, so 360 in either direction; the same test covers lengths and
// a panel's yaw in degrees.
constexpr double kMaxLength = 60.0;
constexpr int kMaxStemLength = 100;

// ---- Recipe text ----

const char* const kTiles[] = {"hull", "hull2", "window", "grid", "accent", "metal", "glass", "cap",
                              "base", "pipe",  "blade",  "lamp", "hatch",  "vent",  "sand",  "dark"};
// A position in kTiles is both the tile's cell in the atlas and its case number in TileTexel, so a
// new or moved name needs the same change there. The count must stay kAtlasTiles squared, or tiles
// fall outside the picture.
constexpr int kTileCount = 16;
// Returns -1 for an unknown name; ShapeProblem uses that to reject a tile, TileRect to choose the
// whole picture.
int TileIndex(const std::string& name) {
  for (int i = 0; i < kTileCount; ++i)
    if (name == kTiles[i]) return i;
  return -1;
}

// A shape kind: its numbers, how many options it takes, and which numbers are counts
// (whole numbers, the same for every key) with their ranges.
struct ShapeKind {
  const char* name;
  // How many values must stand before the tile word; BuildShape reads them by fixed index, so this
  // has to match the highest index it uses plus one.
  int numbers;
  int options;
  // Indices here are positions among the numbers before the tile. The lower limits keep the mesh
  // code valid: a sphere needs at least 2 rings so that its two pole rows are different rows.
  std::vector<std::pair<int, std::pair<int, int>>> counts;  // number index, {min, max}
};
// The table is built on the first call and lives until the program ends, so the pointers FindKind
// hands out stay valid.
const std::vector<ShapeKind>& ShapeKinds() {
  static const std::vector<ShapeKind> kinds = {
      {"box", 6, 1, {}},
      {"cylinder", 7, 1, {{6, {3, 64}}}},
      {"dome", 7, 1, {{5, {3, 64}}, {6, {1, 32}}}},
      {"sphere", 6, 0, {{4, {3, 64}}, {5, {2, 32}}}},
      {"fins", 8, 1, {{3, {1, 32}}}},
      {"frond", 8, 1, {{5, {1, 32}}}},
      {"panel", 6, 1, {}},
      {"glow", 4, 0, {}},
      {"ring", 7, 0, {{5, {3, 64}}, {6, {3, 32}}}},
      {"pipe", 6, 2, {{5, {3, 64}}}},
  };
  return kinds;
}
const ShapeKind* FindKind(const std::string& name) {
  for (const ShapeKind& kind : ShapeKinds())
    if (name == kind.name) return &kind;
  return nullptr;
}

// Succeeds only when the whole word is a number: "1.5x" stops before the end and fails, and so
// does an empty word. from_chars ignores the locale, so the decimal sign is a point on every
// machine; it also reads "inf" and "nan", which isfinite turns away.
bool ParseNumber(const std::string& word, double& value) {
  const char* first = word.data();
  const char* last = first + word.size();
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}
// "1.5" or "1|2|3": one value per key.
bool ParseValues(const std::string& word, std::vector<double>& values) {
  // Splits at the bars: "1|2|3" gives pieces up to positions 1 and 3 and then the rest. An empty
  // piece, as in "1||2", fails in ParseNumber. A true result means there is at least one value,
  // which Num depends on.
  values.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = word.find('|', start);
    double value = 0;
    if (!ParseNumber(word.substr(start, bar == std::string::npos ? std::string::npos : bar - start), value))
      return false;
    values.push_back(value);
    // A tween has at most 3 keys, so a fourth value has nothing to belong to.
    if (bar == std::string::npos) return values.size() <= 3;
    start = bar + 1;
  }
}

// Dots, slashes and spaces are refused because stem and folder go straight into output names.
bool PlainName(const std::string& name) {
  if (name.empty() || static_cast<int>(name.size()) > kMaxStemLength) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// FrameTexel treats a style it doesn't recognise as a plain glow, so an unknown word has to be
// caught here. The two lists are kept apart because the first kind is drawn solid and the second
// is light added to the background.
bool KnownFrameStyle(const std::string& role, const std::string& style) {
  const std::set<std::string> d = {"screen", "radar", "bubbles", "chevrons"};
  const std::set<std::string> s = {"glow", "beacon", "flicker"};
  return role == "d" ? d.count(style) > 0 : s.count(style) > 0;
}

// Returns an empty string when the shape is usable, otherwise the first problem found. The order
// counts: the kind must be known before its number count can be tested, and the number count must
// be right before the counts are looked up by index.
std::string ShapeProblem(const ModelPart& part, const ModelShape& shape) {
  const ShapeKind* kind = FindKind(shape.kind);
  if (kind == nullptr) return "unknown shape '" + shape.kind + "'";
  if (static_cast<int>(shape.values.size()) != kind->numbers)
    return shape.kind + " takes " + std::to_string(kind->numbers) + " numbers before its tile";
  if (static_cast<int>(shape.options.size()) > kind->options) return "too many numbers after the tile";
  const bool framed = part.role == "d" || part.role == "s";
  // Parts with roles "d" and "s" are textured with a frame bitmap of their own, so they take the
  // word "frame" and no atlas tile; the other roles need a name from kTiles.
  if (framed ? shape.tile != "frame" : TileIndex(shape.tile) < 0) return "unknown tile '" + shape.tile + "'";
  if (!shape.capTile.empty() && TileIndex(shape.capTile) < 0) return "unknown cap tile '" + shape.capTile + "'";
  // One value serves all the keys; otherwise there must be exactly one per key, so "1|2" fits a
  // part with two keys but not one with three.
  auto checkKeys = [&](const std::vector<double>& values) {
    return values.size() == 1 || static_cast<int>(values.size()) == part.keys;
  };
  for (const auto& values : shape.values) {
    if (!checkKeys(values)) return "a number has more shapes than the part has keys";
    for (double v : values)
      if (std::fabs(v) > kMaxLength * 6) return "a number out of range";
  }
  for (const auto& values : shape.options)
    if (values.size() != 1) return "options take one value";
  for (const auto& [index, range] : kind->counts) {
    const auto& values = shape.values[index];
    // BuildShape casts these to int and divides by them, so fractions and zero must not get
    // through. A single value also gives the keys of a tween the same number of segments.
    if (values.size() != 1 || values[0] != std::floor(values[0]) || values[0] < range.first || values[0] > range.second)
      return "count out of " + std::to_string(range.first) + ".." + std::to_string(range.second);
  }
  return "";
}

// Returns an empty string for a good recipe, otherwise the first problem. The mesh and file code
// repeats none of these tests, so a recipe built by other means should keep the same rules.
std::string RecipeProblem(const ModelRecipe& r) {
  if (!PlainName(r.stem)) return "a stem of letters, digits and '_'";
  if (!PlainName(r.folder)) return "a folder name, not a path";
  if (r.nightTextures < 0 || r.nightTextures > 8) return "night out of 0..8";
  if (r.sceneVariants < 0 || r.sceneVariants > 8) return "scene variants out of 1..8";
  // Night textures go to the first variants, one each, so a number above the variant count could
  // not be met. A count of 0 variants means the recipe is not a scene and skips this test.
  if (r.sceneVariants > 0 && r.nightTextures > r.sceneVariants) return "more night textures than variants";
  if (r.Part("main") == nullptr && r.Part("tween") == nullptr) return "no main or tween part";
  std::set<std::string> roles;
  for (const ModelPart& part : r.parts) {
    // A role may appear once: Part returns the first match, and file names are made from the role,
    // so a second one would produce the same names.
    if (!roles.insert(part.role).second) return "part '" + part.role + "' twice";
    if (r.tool && part.role != "main" && part.role != "tween") return "a tool has a main and a tween part only";
    if (r.tool && part.role == "tween" && part.keys != 2) return "a tool's tween has two keys";
    if (part.shapes.empty()) return "part '" + part.role + "' has no shapes";
    for (const ModelShape& shape : part.shapes) {
      const std::string problem = ShapeProblem(part, shape);
      // The shape carries the line number it was read from, since by this time the text itself is
      // gone.
      if (!problem.empty()) return "line " + std::to_string(shape.line) + ": " + problem;
    }
  }
  return "";
}

// Reads the words after "part". On false the part may be half filled, and the caller drops it.
bool ParsePartLine(std::istringstream& words, ModelPart& part) {
  static const std::set<std::string> roles = {"main", "tween", "r", "t", "p", "d", "s"};
  if (!(words >> part.role) || roles.count(part.role) == 0) return false;
  std::string word;
  if (part.role == "tween") {
    // "tween" alone means two keys; "tween keys 3" asks for three. Other numbers are refused.
    part.keys = 2;
    if (words >> word) return word == "keys" && (words >> part.keys) && (part.keys == 2 || part.keys == 3);
    return true;
  }
  if (part.role == "d" || part.role == "s") {
    // At least one frame is required because FrameTexel divides by the frame count.
    if (!(words >> word) || word != "frames" || !(words >> part.frames) || part.frames < 1 || part.frames > 64)
      return false;
    if (!(words >> part.style) || !KnownFrameStyle(part.role, part.style)) return false;
    // The colour is optional; without it ModelFrame falls back to the palette's light colour.
    if (words >> word) {
      part.hasColour = ParseHexColour(word, part.colour);
      return part.hasColour;
    }
    return true;
  }
  // The remaining roles take no settings, so any further word is an error.
  return !(words >> word);
}

// The tile is the first word that is not a number, and it splits the line: numbers before it are
// values, numbers after it options. "cylinder 0 0 0 2 1 3 12 hull/cap 4" gives seven values, tile
// "hull", cap tile "cap" and one option, 4. A malformed number before the tile is thus taken for a
// tile name, which ShapeProblem then rejects.
bool ParseShapeLine(const std::string& kind, std::istringstream& words, ModelShape& shape) {
  shape.kind = kind;
  std::string word;
  bool tileSeen = false;
  while (words >> word) {
    std::vector<double> values;
    if (ParseValues(word, values)) {
      (tileSeen ? shape.options : shape.values).push_back(values);
    } else if (!tileSeen) {
      tileSeen = true;
      const std::size_t slash = word.find('/');
      shape.tile = word.substr(0, slash);
      if (slash != std::string::npos) shape.capTile = word.substr(slash + 1);
    } else {
      // A second word that is not a number has no place to go.
      return false;
    }
  }
  // A line without a tile fails here; the right number of values is left to ShapeProblem, which
  // knows the part's keys.
  return tileSeen;
}

// ---- Meshes ----

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector becomes straight up, so a triangle without area still gets a usable normal and no
// division by zero.
Vec Normalised(Vec a) {
  const double length = std::sqrt(Dot(a, a));
  return length > 0 ? a * (1.0 / length) : Vec{0, 1, 0};
}
// Turned about the vertical axis through `centre` by `angle` radians (x toward z).
Vec Turned(Vec p, Vec centre, double angle) {
  // With a quarter turn the offset (1, 0, 0) becomes (0, 0, 1). Height is untouched.
  const double c = std::cos(angle), s = std::sin(angle);
  const Vec d = p - centre;
  return {centre.x + d.x * c - d.z * s, p.y, centre.z + d.x * s + d.z * c};
}

struct UvRect {
  double u0, v0, u1, v1;
};
// Gives the part of the atlas a tile covers, in 0..1 of the whole picture, with v running down as
// the rows of ModelAtlas do.
UvRect TileRect(const std::string& tile) {
  const int index = TileIndex(tile);
  if (index < 0) return {0, 0, 1, 1};  // "frame": the whole picture
  // The rectangle is drawn in by one texel on each side so that filtering at an edge doesn't pick
  // up the next tile. "cap" has index 7, column 3 and row 1: u runs from 0.75 + 1/128 to 1 -
  // 1/128, v from 0.25 + 1/128 to 0.5 - 1/128.
  const double cell = 1.0 / kAtlasTiles, inset = 1.0 / kAtlasSize;
  const double u = (index % kAtlasTiles) * cell, v = (index / kAtlasTiles) * cell;
  return {u + inset, v + inset, u + cell - inset, v + cell - inset};
}

// Appends vertices and triangles to a mesh it doesn't own, which must outlive it. The tile and the
// placement are state: both stay in force for later vertices until changed, so a shape that sets a
// placement has to clear it again.
class MeshBuilder {
 public:
  explicit MeshBuilder(ModelMesh& mesh) : mesh_(mesh) {}
  void Use(const std::string& tile) { rect_ = TileRect(tile); }
  // Where the positions given go (a proper rotation and a move, so faces keep their side).
  void Place(std::function<Vec(Vec)> place) { place_ = std::move(place); }
  // s and t are positions within the current tile, 0..1, t down; they are mapped into the atlas
  // here, so shape code needs no knowledge of the layout. Returns the index to use in Triangle.
  std::uint32_t Vertex(Vec p, double s, double t) {
    // Place(nullptr) leaves the function empty, and positions then go through unchanged.
    if (place_) p = place_(p);
    mesh_.vertices.push_back(
        {p.x, p.y, p.z, rect_.u0 + (rect_.u1 - rect_.u0) * s, rect_.v0 + (rect_.v1 - rect_.v0) * t});
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }
  // The order of the corners decides the visible side: clockwise from outside, which makes the
  // cross product in PictureCanvas::Draw point outward.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  // A quad given clockwise as seen from outside: top left, top right, bottom right, bottom left.
  void Quad(std::uint32_t tl, std::uint32_t tr, std::uint32_t br, std::uint32_t bl) {
    Triangle(tl, tr, br);
    Triangle(tl, br, bl);
  }
  // A flat face around `centre` facing `normal`, `up` in its plane, half sizes hw and hh.
  void Face(Vec centre, Vec normal, Vec up, double hw, double hh) {
    // For a front face, normal (0, 0, -1) and up (0, 1, 0) give right = (1, 0, 0), the viewer's
    // right. Both vectors must be unit length and perpendicular, or the half sizes come out wrong.
    const Vec right = Cross(normal, up) * hw, rise = up * hh;
    Quad(Vertex(centre - right + rise, 0, 0), Vertex(centre + right + rise, 1, 0), Vertex(centre + right - rise, 1, 1),
         Vertex(centre - right - rise, 0, 1));
  }
  std::size_t Count() const { return mesh_.vertices.size(); }

 private:
  ModelMesh& mesh_;
  UvRect rect_{0, 0, 1, 1};
  std::function<Vec(Vec)> place_;
};

// A grid of (rows + 1) x (columns + 1) vertices from `at(column, row)` (row 0 at the top),
// the tile spread `repeat` times around (a seam between two spans gets a vertex for each
// side), its quads clockwise from outside. A pole row (the first or the last) whose
// vertices meet in one point gives triangles only.
template <typename At>
void Grid(MeshBuilder& b, int columns, int rows, int repeat, bool poleTop, bool poleBottom, At at) {
  // More repeats than columns would leave less than one column for a copy of the tile.
  repeat = std::clamp(repeat, 1, columns);
  // A grid point can have two vertices at the same place: `right` holds the one that ends the span
  // before it, `left` the one that starts the span after it. Away from seams both hold the same
  // index.
  std::vector<std::vector<std::uint32_t>> left(static_cast<std::size_t>(rows + 1)), right(left.size());
  for (int row = 0; row <= rows; ++row) {
    const double t = static_cast<double>(row) / rows;
    for (int column = 0; column <= columns; ++column) {
      const int q = column * repeat;
      const Vec p = at(column, row);
      // The last column is set to 1.0 by hand, since the remainder there would be 0 and the tile
      // would run backwards across the last span.
      const double s = column == columns ? 1.0 : static_cast<double>(q % columns) / columns;
      // With 12 columns and 3 repeats, q is 12 at column 4 and 24 at column 8, so those columns
      // get a vertex with s = 1 and another with s = 0.
      if (column > 0 && column < columns && q % columns == 0) {
        right[row].push_back(b.Vertex(p, 1.0, t));
        left[row].push_back(b.Vertex(p, 0.0, t));
      } else {
        const std::uint32_t v = b.Vertex(p, s, t);
        right[row].push_back(v);
        left[row].push_back(v);
      }
    }
  }
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < columns; ++k) {
      // The quad's left side comes from `left` and its right side from `right`, so its texture
      // stays within one copy of the tile.
      const std::uint32_t tl = left[row][k], tr = right[row][k + 1];
      const std::uint32_t br = right[row + 1][k + 1], bl = left[row + 1][k];
      // At a top pole tl and tr are the same point, so the triangle between them and br would have
      // no area and is left out; at a bottom pole the same holds for br and bl.
      if (row == 0 && poleTop) {
        b.Triangle(tl, br, bl);
      } else if (row == rows - 1 && poleBottom) {
        b.Triangle(tl, tr, br);
      } else {
        b.Quad(tl, tr, br, bl);
      }
    }
  }
}

// Reads one number of a shape for a key. A single value is shared: key 2 with one value gives
// min(2, 0) = 0. The list must not be empty, because size() - 1 would wrap.
double Num(const ModelShape& shape, int index, int key) {
  const auto& values = shape.values[index];
  return values[std::min<std::size_t>(static_cast<std::size_t>(key), values.size() - 1)];
}
// Options have no keys, so the first value is the one that counts.
double Option(const ModelShape& shape, int index, double fallback) {
  return index < static_cast<int>(shape.options.size()) ? shape.options[index][0] : fallback;
}

// `base` is the middle of the bottom face, so a box of height sy stands on base.y. The yaw is in
// radians.
void Box(MeshBuilder& b, Vec base, double sx, double sy, double sz, double yaw, const std::string& capTile = "") {
  const Vec centre{base.x, base.y + sy / 2, base.z};
  // Turns a direction rather than a point: the centre is added for Turned and taken off again.
  auto turned = [&](Vec v) { return Turned(centre + v, centre, yaw) - centre; };
  const Vec ex = turned({1, 0, 0}), ez = turned({0, 0, 1}), ey{0, 1, 0};
  b.Face(centre + ez * (-sz / 2), ez * -1, ey, sx / 2, sy / 2);  // front
  b.Face(centre + ez * (sz / 2), ez, ey, sx / 2, sy / 2);        // back
  b.Face(centre + ex * (-sx / 2), ex * -1, ey, sz / 2, sy / 2);  // left
  b.Face(centre + ex * (sx / 2), ex, ey, sz / 2, sy / 2);        // right
  // The switch comes after the four sides so that only top and bottom get the cap tile. It stays
  // in force afterwards; BuildShape sets the tile anew at the start of the next shape.
  if (!capTile.empty()) b.Use(capTile);
  // For these two faces the in-plane direction is along z, with its sign chosen so that Face's
  // right comes out along ex; that is why sx goes with the first half size and sz with the second.
  b.Face(centre + ey * (sy / 2), ey, ez, sx / 2, sz / 2);             // top
  b.Face(centre + ey * (-sy / 2), ey * -1, ez * -1, sx / 2, sz / 2);  // bottom
}

// A fan around a middle vertex. The texture is a circle of radius 0.5 cut from the middle of the
// tile. The first rim point is repeated at the end, so triangle i can use i + 1 without wrapping.
void Disc(MeshBuilder& b, Vec centre, double radius, int segments, bool up) {
  const std::uint32_t middle = b.Vertex(centre, 0.5, 0.5);
  std::vector<std::uint32_t> ring;
  for (int i = 0; i <= segments; ++i) {
    const double a = 2 * kPi * i / segments;
    ring.push_back(b.Vertex(centre + Vec{radius * std::cos(a), 0, radius * std::sin(a)}, 0.5 + 0.5 * std::cos(a),
                            0.5 + 0.5 * std::sin(a)));
  }
  for (int i = 0; i < segments; ++i) {
    // Angles run from x toward z, so going from i + 1 back to i is clockwise from above; the lower
    // side needs the reverse.
    if (up) {
      b.Triangle(middle, ring[i + 1], ring[i]);
    } else {
      b.Triangle(middle, ring[i], ring[i + 1]);
    }
  }
}

// Adds one shape for one key. It trusts ShapeProblem for the number of values and for whole counts
// in range. The first three numbers are the position: the middle of the bottom for box, cylinder,
// dome, fins, frond and panel, the centre for sphere, pipe, glow and ring.
void BuildShape(MeshBuilder& b, const ModelShape& shape, int key) {
  auto n = [&](int index) { return Num(shape, index, key); };
  const Vec c{n(0), n(1), n(2)};
  const std::string& kind = shape.kind;
  b.Use(shape.tile);
  if (kind == "box") {
    Box(b, c, n(3), n(4), n(5), Option(shape, 0, 0) * kDegrees, shape.capTile);
  } else if (kind == "cylinder" || kind == "pipe") {
    // A pipe is a cylinder laid along x (turned by its yaw) about its axis at cy.
    const bool pipe = kind == "pipe";
    // A pipe has one radius where a cylinder has bottom and top, so the later numbers sit one
    // place earlier.
    const double rb = n(3), rt = pipe ? n(3) : n(4), h = pipe ? n(4) : n(5);
    const int segments = static_cast<int>(n(pipe ? 5 : 6));
    // A pipe's first option is its yaw, which moves the repeat count to the second.
    const int repeat = std::clamp(static_cast<int>(Option(shape, pipe ? 1 : 0, 1)), 1, segments);
    // A pipe is built upright around the origin, from -h/2 to h/2, so that laying it down leaves
    // its middle at c.
    const Vec origin = pipe ? Vec{0, -h / 2, 0} : c;
    if (pipe) {
      const double yaw = Option(shape, 0, 0) * kDegrees;
      // The local height becomes x and the local x becomes -y: the upper end (0, h/2, 0) lands at
      // c + (h/2, 0, 0) before the yaw. The minus sign makes this a rotation and not a mirror
      // image, which would turn the faces inside out.
      b.Place([c, yaw](Vec p) { return Turned(c + Vec{p.y, -p.x, p.z}, c, yaw); });
    }
    Grid(b, segments, 1, repeat, false, false, [&](int column, int row) {
      const double a = 2 * kPi * column / segments, r = row == 0 ? rt : rb;
      return origin + Vec{r * std::cos(a), row == 0 ? h : 0.0, r * std::sin(a)};
    });
    b.Use(shape.capTile.empty() ? shape.tile : shape.capTile);
    // A radius of 0 makes a cone, and a disc there would have no area.
    if (rt > 0) Disc(b, origin + Vec{0, h, 0}, rt, segments, true);
    if (rb > 0) Disc(b, origin, rb, segments, false);
    // Without this the next shape built with the same builder would be laid down as well.
    b.Place(nullptr);
  } else if (kind == "dome" || kind == "sphere") {
    const bool sphere = kind == "sphere";
    const double r = n(3), h = sphere ? n(3) : n(4);
    const int segments = static_cast<int>(n(sphere ? 4 : 5)), rings = static_cast<int>(n(sphere ? 5 : 6));
    const int repeat = sphere ? 1 : std::clamp(static_cast<int>(Option(shape, 0, 1)), 1, segments);
    const int rows = rings;
    // A sphere sweeps from pole to pole, a dome stops at a quarter turn. With 4 rings a sphere
    // reaches its widest point at row 2, while a dome reaches it at row 4, level with c. A dome
    // gets no floor.
    const double sweep = sphere ? kPi : kPi / 2;
    Grid(b, segments, rows, repeat, true, sphere, [&](int column, int row) {
      const double a = 2 * kPi * column / segments, phi = sweep * row / rows;
      return c + Vec{r * std::sin(phi) * std::cos(a), h * std::cos(phi), r * std::sin(phi) * std::sin(a)};
    });
  } else if (kind == "fins") {
    const int count = static_cast<int>(n(3));
    const double inner = n(4), outer = n(5), h = n(6), thick = n(7), yaw = Option(shape, 0, 0) * kDegrees;
    for (int k = 0; k < count; ++k) {
      // With an inner radius of 1 and an outer one of 3 the box is 2 long and centred 2 from the
      // axis. Turning it by the fin's own angle points its length outward.
      const double a = yaw + 2 * kPi * k / count, mid = (inner + outer) / 2;
      Box(b, c + Vec{mid * std::cos(a), 0, mid * std::sin(a)}, outer - inner, h, thick, a);
    }
  } else if (kind == "frond") {
    const double w = n(3), h = n(4), leanX = n(6), leanZ = n(7), yaw = Option(shape, 0, 0) * kDegrees;
    const int segments = static_cast<int>(n(5));
    const Vec right{std::cos(yaw), 0, std::sin(yaw)};
    auto edge = [&](int row, double side) {
      // f is 1 at the tip and 0 at the root. The lean grows with f squared, so the frond leaves
      // the ground upright and bends more toward its tip; halfway up it has a quarter of the lean.
      const double f = 1.0 - static_cast<double>(row) / segments;  // row 0 at the top
      // The width shrinks to 40% at the tip: with w = 2 the half width goes from 1 at the root to
      // 0.4.
      const double half = w / 2 * (1.0 - 0.6 * f);
      return c + Vec{leanX * f * f, h * f, leanZ * f * f} + right * (side * half);
    };
    // The strip is built twice with left and right exchanged, which reverses the corner order, so
    // it can be seen from both sides although faces turned away are culled.
    for (int face = 0; face < 2; ++face) {
      const double side = face == 0 ? 1.0 : -1.0;
      Grid(b, 1, segments, 1, false, false, [&](int column, int row) { return edge(row, (column * 2 - 1) * side); });
    }
  } else if (kind == "panel") {
    const double w = n(3), h = n(4), yaw = n(5) * kDegrees;
    // This is what Turned makes of the front direction (0, 0, -1), so a panel and a box front with
    // the same yaw face the same way.
    const Vec normal{std::sin(yaw), 0, -std::cos(yaw)}, up{0, 1, 0};
    const Vec centre = c + Vec{0, h / 2, 0};
    b.Face(centre, normal, up, w / 2, h / 2);
    if (Option(shape, 0, 0) != 0) b.Face(centre, normal * -1, up, w / 2, h / 2);
  } else if (kind == "glow") {
    const double half = n(3) / 2;
    // Three squares crossing at c, one across each axis and each with both sides, so the glow
    // shows from any direction.
    for (const Vec& normal : {Vec{0, 0, -1}, Vec{1, 0, 0}}) {
      b.Face(c, normal, {0, 1, 0}, half, half);
      b.Face(c, normal * -1, {0, 1, 0}, half, half);
    }
    b.Face(c, {0, 1, 0}, {0, 0, 1}, half, half);
    b.Face(c, {0, -1, 0}, {0, 0, -1}, half, half);
  } else if (kind == "ring") {
    const double major = n(3), minor = n(4);
    const int segments = static_cast<int>(n(5)), sides = static_cast<int>(n(6));
    // Row 0 at the top of the tube's section, rows running down its outer side and back.
    Grid(b, segments, sides, 1, false, false, [&](int column, int row) {
      // The tube angle starts at 90 degrees and falls, so a quarter of the way through the rows t
      // is 0 and the radius is major + minor. The last row repeats the first one's positions, with
      // its own vertices because the texture ends there at 1 and starts at 0.
      const double a = 2 * kPi * column / segments, t = kPi / 2 - 2 * kPi * row / sides;
      const double radius = major + minor * std::cos(t);
      return c + Vec{radius * std::cos(a), minor * std::sin(t), radius * std::sin(a)};
    });
  }
}

// ---- Pictures ----

struct Palette {
  std::uint32_t hull, trim, accent, glass, light;
};
// Colours are 0xRRGGBB. A role absent from the recipe gets its default; a palette name not asked
// for here has no effect on the pictures.
Palette PaletteOf(const ModelRecipe& r) {
  auto get = [&](const char* role, std::uint32_t fallback) {
    const auto found = r.palette.find(role);
    return found == r.palette.end() ? fallback : found->second;
  };
  return {get("hull", 0x5a7f92), get("trim", 0xb8c4c8), get("accent", 0xd89a3a), get("glass", 0x3fb8c8),
          get("light", 0xffd890)};
}

std::uint32_t Scale(std::uint32_t colour, double f) { return MixColours(0x000000, colour, std::clamp(f, 0.0, 1.0)); }
std::uint32_t Brighten(std::uint32_t colour, double f) { return MixColours(colour, 0xffffff, std::clamp(f, 0.0, 1.0)); }
// Eases from 0 at edge0 to 1 at edge1. The edges may be given in falling order: Smooth(0.5, 0.1,
// d) is 1 up to d = 0.1, 0.5 at d = 0.3 and 0 from d = 0.5 on, which is how the round lights fade
// outward. Equal edges would divide by zero.
double Smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// One texel of a tile at (s, t) in 0..1 (t down); night: the light it gives off in the dark
// (black for none), `variant` choosing which windows are lit.
std::uint32_t TileTexel(const ModelRecipe& r, const Palette& p, int tile, double s, double t, int night) {
  // The tile number goes into the seed so that tiles of one recipe don't share the same noise
  // pattern.
  const std::uint32_t seed = r.seed * 7919u + static_cast<std::uint32_t>(tile);
  const double noise = TileNoise(s, t, 4, 3, seed);
  const double grain = HashUnitOf(static_cast<std::uint32_t>(s * 4096), static_cast<std::uint32_t>(t * 4096), seed);
  // Day is any negative `night`, and callers pass -1.
  const bool dark = night >= 0;
  auto shade = [&](std::uint32_t colour, double amount) { return Scale(colour, 1.0 - amount + amount * noise); };
  // True within 6% of a period from a multiple of it: with period 0.5, s = 0.49 gives f = 0.98 and
  // lies on a seam. Measuring from both sides makes the lines meet across a repeated tile.
  auto seam = [&](double x, double period) {
    const double f = std::fmod(x, period) / period;
    return f < 0.06 || f > 0.94;
  };
  switch (tile) {
    case 0:  // hull: plates with seams and rivets
    case 1: {
      const std::uint32_t base = tile == 0 ? p.hull : MixColours(p.hull, p.trim, 0.3);
      if (dark) return 0;
      if (seam(s, 0.5) || seam(t, tile == 0 ? 0.5 : 0.25)) return Scale(base, 0.55);
      // Position relative to the middle of the plate. The rivets sit where both distances are
      // about 0.17, so each half-tile plate has four, clear of the seams.
      const double rx = std::fmod(s, 0.5) - 0.25, ry = std::fmod(t, 0.5) - 0.25;
      if (tile == 0 && std::fabs(std::fabs(rx) - 0.17) < 0.025 && std::fabs(std::fabs(ry) - 0.17) < 0.025)
        return Brighten(base, 0.35);
      return shade(base, tile == 0 ? 0.18 : 0.3 + 0.1 * grain);
    }
    case 2: {  // window: two portholes in a plate
      for (double cx : {0.25, 0.75}) {
        const double d = std::hypot(s - cx, t - 0.5);
        if (d < 0.17) {
          // Night 0 dims the right porthole and night 1 the left, so the night textures alternate.
          if (dark) return Scale(p.light, 0.85 + 0.15 * std::cos(d * 9) - 0.25 * ((night + (cx > 0.5)) % 2));
          return MixColours(Scale(p.glass, 0.55), Brighten(p.glass, 0.5),
                            Smooth(0.1, 0.0, std::hypot(s - cx + 0.05, t - 0.45)));
        }
        // Points inside the glass have already returned, so this leaves a ring from 0.17 to 0.21
        // as the rim.
        if (d < 0.21) return dark ? 0 : Brighten(p.trim, 0.15);
      }
      return dark ? 0 : shade(p.hull, 0.2);
    }
    case 3: {  // grid: rows of rectangular windows
      const int column = static_cast<int>(s * 3), row = static_cast<int>(t * 2);
      const double fs = s * 3 - column, ft = t * 2 - row;
      if (fs > 0.15 && fs < 0.85 && ft > 0.2 && ft < 0.8) {
        if (dark) {
          // The hash takes the window's number, 0 to 5, and not the texel, so a window is lit or
          // unlit as a whole; `night` and the recipe's seed change the choice. Unlit windows keep
          // a faint 12%.
          const bool lit =
              HashUnitOf(static_cast<std::uint32_t>(column + 3 * row), static_cast<std::uint32_t>(night), r.seed) > 0.3;
          return lit ? Scale(p.light, 0.8 + 0.2 * ft) : Scale(p.light, 0.12);
        }
        return MixColours(Scale(p.glass, 0.45), p.glass, ft);
      }
      return dark ? 0 : shade(MixColours(p.hull, p.trim, 0.2), 0.2);
    }
    case 4: {  // accent: hazard stripes
      if (dark) return 0;
      return std::fmod(s + t, 0.25) < 0.125 ? shade(p.accent, 0.15) : Scale(p.hull, 0.35);
    }
    case 5:  // metal
      if (dark) return 0;
      // The noise is sampled slowly along s and quickly along t, which stretches it into fine
      // streaks running along s.
      return Scale(MixColours(p.trim, 0x808890, 0.5), 0.75 + 0.25 * TileNoise(s * 0.2, t * 4, 8, 2, seed));
    case 6:  // glass: a bright streak on a gradient
      if (dark) return Scale(p.glass, 0.35 + 0.15 * (1 - t));
      // The streak is combined with OR, which can't carry from one colour channel into the next as
      // an addition could.
      return MixColours(Brighten(p.glass, 0.35), Scale(p.glass, 0.6), t) |
             (std::fabs(s - t * 0.6 - 0.2) < 0.05 ? 0x303030u : 0u);
    case 7: {  // cap: bands around a dome
      // On a dome t runs from the top to the rim, so a fixed t is a ring around it. Here a narrow
      // ring near the rim carries eight short lights, each filling 30% of its stretch.
      if (dark) return std::fabs(t - 0.82) < 0.03 && std::fmod(s * 8, 1.0) < 0.3 ? p.light : 0;
      if (std::fabs(t - 0.5) < 0.03 || std::fabs(t - 0.8) < 0.04) return Scale(p.trim, 0.5);
      return shade(MixColours(p.trim, p.hull, t * 0.5), 0.15);
    }
    case 8:  // base: concrete
      if (dark) return 0;
      return t < 0.06 ? Scale(0x8a8472, 0.5) : shade(MixColours(0x8a8472, p.hull, 0.2), 0.3);
    case 9:  // pipe
      if (dark) return 0;
      return (std::fabs(t - 0.15) < 0.05 || std::fabs(t - 0.85) < 0.05) ? Scale(p.trim, 0.45) : shade(p.trim, 0.2);
    case 10: {  // blade
      if (dark) return 0;
      if (s < 0.05 || s > 0.95 || t < 0.05 || t > 0.95) return Scale(p.trim, 0.4);
      return s > 0.8 ? p.accent : shade(Brighten(p.trim, 0.25), 0.15);
    }
    case 11: {  // lamp
      const double d = std::hypot(s - 0.5, t - 0.5);
      if (dark) return Scale(p.light, Smooth(0.5, 0.1, d));
      return MixColours(Scale(p.hull, 0.5), Brighten(p.light, 0.3), Smooth(0.45, 0.15, d));
    }
    case 12: {  // hatch: a door with a lamp above
      const bool door = s > 0.28 && s < 0.72 && t > 0.35;
      const double lamp = std::hypot(s - 0.5, t - 0.18);
      // In the dark the hatch shows its lamp and a faint strip down each side of the door.
      if (dark) return lamp < 0.08 ? p.light : (door && (s < 0.32 || s > 0.68) ? Scale(p.light, 0.3) : 0);
      if (lamp < 0.08) return Brighten(p.light, 0.2);
      if (door) return (s < 0.32 || s > 0.68 || t < 0.39) ? Scale(p.trim, 0.6) : shade(Scale(p.hull, 0.45), 0.2);
      return shade(p.hull, 0.2);
    }
    case 13:  // vent
      if (dark) return std::fmod(t * 6, 1.0) < 0.5 ? Scale(p.accent, 0.25) : 0;
      return std::fmod(t * 6, 1.0) < 0.5 ? Scale(p.hull, 0.3) : shade(p.trim, 0.2);
    case 14:  // sand
      if (dark) return 0;
      return shade(0xa0956f, 0.35);
    default:  // dark
      if (dark) return 0;
      return shade(Scale(p.hull, 0.3), 0.3);
  }
}

std::uint32_t FrameTexel(const ModelPart& part, std::uint32_t colour, int frame, double s, double t) {
  // Runs from 0 up to but not including 1, so the last frame isn't a copy of the first; with 8
  // frames the steps are 0, 0.125 and so on to 0.875.
  const double phase = static_cast<double>(frame) / part.frames;
  const double x = s * 2 - 1, y = t * 2 - 1, d = std::hypot(x, y);
  const std::string& style = part.style;
  if (style == "screen") {
    if (s < 0.06 || s > 0.94 || t < 0.1 || t > 0.9) return 0x4a5560;
    // A fish swimming across a deep blue screen, bars of light below.
    const double fx = std::fmod(s - phase + 1.0, 1.0), fy = t - 0.45 - 0.05 * std::sin(2 * kPi * phase);
    if (std::hypot((fx - 0.5) / 1.6, fy) < 0.1 || (fx > 0.62 && fx < 0.72 && std::fabs(fy) < (fx - 0.62) * 1.2))
      return Brighten(colour, 0.3);
    if (t > 0.74 && std::fmod(s * 6 + phase * 6, 1.0) < 0.5) return Scale(colour, 0.6);
    return MixColours(0x06162c, 0x0d3050, t);
  }
  if (style == "radar") {
    // Returning exactly 0 makes these texels the colour key, which PictureCanvas leaves out in
    // mode 2.
    if (d > 0.96) return 0;  // the colour key: round
    const double angle = std::atan2(y, x) / (2 * kPi) + 0.5;
    // How far the sweep has moved on since passing this angle, as part of a turn. With phase 0.5
    // and angle 0.4 it is 0.1, giving a brightness of 1 - 0.4 = 0.6; after a quarter turn the
    // trail is gone.
    const double behind = std::fmod(phase - angle + 1.0, 1.0);
    if (std::fabs(std::fmod(d * 3, 1.0) - 0.5) < 0.03) return Scale(colour, 0.55);
    return MixColours(0x03200e, colour, behind < 0.25 ? 1.0 - behind * 4 : 0.0);
  }
  if (style == "bubbles") {
    if (s < 0.08 || s > 0.92) return 0x4a5560;
    for (int k = 0; k < 5; ++k) {
      // The height falls as the phase grows, and t points down, so the bubbles rise. Adding 2
      // keeps the sum positive: k = 4 at phase 0.9 gives 1.3 and wraps to 0.3.
      const double bx = 0.2 + 0.15 * k, by = std::fmod(1.0 - 0.2 * k - phase + 2.0, 1.0);
      if (std::fabs(std::hypot(s - bx, t - by) - 0.05) < 0.015) return Brighten(colour, 0.5);
    }
    return MixColours(Scale(colour, 0.25), Scale(colour, 0.45), t);
  }
  if (style == "chevrons") {
    const double v = std::fmod(t + std::fabs(s - 0.5) * 0.8 + phase, 0.33);
    return v < 0.12 ? colour : Scale(colour, 0.15);
  }
  // The glowing styles: light on black (added to what lies behind).
  double level = 0.55 + 0.45 * std::sin(2 * kPi * phase);
  // The frame number feeds the hash, so the flicker looks irregular yet comes out the same on
  // every run.
  if (style == "flicker") level = 0.5 + 0.5 * HashUnitOf(static_cast<std::uint32_t>(frame), 77u, 5u);
  // The max is needed: outside the circle 1 - d is negative, and pow of a negative number with a
  // fractional exponent is not a number. The corners end up black and add nothing.
  double glow = std::pow(std::max(0.0, 1.0 - d), 2.2) * level;
  if (style == "beacon") {
    const double angle = std::atan2(y, x) / (2 * kPi) + 0.5;
    // Distance between the texel's angle and the beam, measured the short way round: angle 0.02
    // and phase 0.98 give fmod(0.54, 1) - 0.5 = 0.04 and not 0.96.
    const double off = std::fabs(std::fmod(angle - phase + 1.5, 1.0) - 0.5);
    glow = std::max(glow, off < 0.04 ? (1.0 - d) * 0.9 : 0.0);
  }
  return Scale(Brighten(colour, 0.2 * glow), glow);
}

// A small software renderer for the description picture: flat-shaded textured triangles
// seen from the front left and above, fitted to the picture.
class PictureCanvas {
 public:
  // Starts from a vertical colour gradient with depths so large that the first solid triangle at a
  // pixel wins. Call Fit before Draw, because Draw uses its scale and offsets.
  PictureCanvas() : colour_(kPictureSize * kPictureSize), depth_(kPictureSize * kPictureSize, 1e30) {
    for (int y = 0; y < kPictureSize; ++y)
      for (int x = 0; x < kPictureSize; ++x)
        colour_[y * kPictureSize + x] = MixColours(0x0a2a44, 0x1e5f72, static_cast<double>(y) / kPictureSize);
  }
  void Fit(const std::vector<Vec>& points) {
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
    for (const Vec& p : points) {
      const Vec v = View(p);
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // Without points the limits are still crossed over, and the default scale and offsets stay.
    if (x0 > x1) return;
    // The larger side fills 84% of the picture, which leaves a margin of 8% at each end. The floor
    // of 0.5 stops a tiny model from being blown up and a single point from dividing by zero.
    scale_ = 0.84 * kPictureSize / std::max({x1 - x0, y1 - y0, 0.5});
    offsetX_ = kPictureSize / 2.0 - scale_ * (x0 + x1) / 2;
    // The sign differs from offsetX_ because picture rows count downward while y points up.
    offsetY_ = kPictureSize / 2.0 + scale_ * (y0 + y1) / 2;
  }
  // Mode 0 opaque, 1 added, 2 opaque except the colour key.
  void Draw(const ModelMesh& mesh, const ModelImage& texture, int mode) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const ModelVertex* v[3] = {&mesh.vertices[mesh.indices[i]], &mesh.vertices[mesh.indices[i + 1]],
                                 &mesh.vertices[mesh.indices[i + 2]]};
      const Vec p[3] = {{v[0]->x, v[0]->y, v[0]->z}, {v[1]->x, v[1]->y, v[1]->z}, {v[2]->x, v[2]->y, v[2]->z}};
      // The corner order set by MeshBuilder makes this point outward.
      const Vec normal = Normalised(Cross(p[1] - p[0], p[2] - p[0]));
      // Faces turned away are not seen (the device culls them too).
      if (View(normal).z >= 0) continue;
      // A face turned from the light keeps 0.45 of its colour; one facing it squarely gets the
      // full 1.0.
      const double light = 0.45 + 0.55 * std::max(0.0, Dot(normal, Normalised({-0.4, 1.0, -0.7})));
      Vec s[3];
      for (int k = 0; k < 3; ++k) {
        const Vec view = View(p[k]);
        s[k] = {offsetX_ + scale_ * view.x, offsetY_ - scale_ * view.y, view.z};
      }
      Fill(s, v, texture, light, mode);
    }
  }
  ModelImage Image() const { return {kPictureSize, kPictureSize, colour_}; }

 private:
  static constexpr double kYaw = -0.6, kPitch = 0.5;
  // Seen from the front left, looking down: x right, y up, z away from the eye.
  static Vec View(Vec p) {
    const double c = std::cos(kYaw), s = std::sin(kYaw);
    const Vec turned{p.x * c - p.z * s, p.y, p.x * s + p.z * c};
    const double cp = std::cos(kPitch), sp = std::sin(kPitch);
    return {turned.x, turned.y * cp + turned.z * sp, -turned.y * sp + turned.z * cp};
  }
  // Walks the triangle's bounding box, cut to the picture, and tests each pixel's centre. w0, w1
  // and w2 are the corner weights, adding up to 1; a negative one means the pixel lies outside.
  void Fill(const Vec s[3], const ModelVertex* const v[3], const ModelImage& texture, double light, int mode) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(kPictureSize - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(kPictureSize - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    const double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    // Drops triangles seen edge-on or without area, such as those at the tip of a cone, before the
    // division by `area`.
    if (std::fabs(area) < 1e-9) return;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double w1 = ((px - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (py - s[0].y)) / area;
        const double w2 = ((s[1].x - s[0].x) * (py - s[0].y) - (px - s[0].x) * (s[1].y - s[0].y)) / area;
        const double w0 = 1 - w1 - w2;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const double z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
        const std::size_t at = static_cast<std::size_t>(y) * kPictureSize + x;
        // At equal depth the surface drawn earlier stays.
        if (z >= depth_[at]) continue;
        // Plain linear weights are exact here because there is no perspective.
        const double u = w0 * v[0]->u + w1 * v[1]->u + w2 * v[2]->u, w = w0 * v[0]->v + w1 * v[1]->v + w2 * v[2]->v;
        // A coordinate of exactly 1 would give an index one past the last texel, hence the clamp.
        const int tx = std::clamp(static_cast<int>(u * texture.width), 0, texture.width - 1);
        const int ty = std::clamp(static_cast<int>(w * texture.height), 0, texture.height - 1);
        const std::uint32_t texel = texture.texels[static_cast<std::size_t>(ty) * texture.width + tx];
        // This comes before the depth is written, so solid surfaces drawn later can still show
        // through a keyed hole.
        if (mode == 2 && texel == 0) continue;
        if (mode == 1) {
          std::uint32_t out = 0;
          for (int shift : {16, 8, 0}) {
            // Three quarters of the texel is added and each channel stops at 255. Light is tested
            // against the depth but doesn't write it, so glows overlap without hiding one another;
            // solid parts must therefore be drawn first.
            const int sum =
                static_cast<int>((colour_[at] >> shift) & 0xFF) + static_cast<int>((texel >> shift) & 0xFF) * 3 / 4;
            out |= static_cast<std::uint32_t>(std::min(sum, 255)) << shift;
          }
          colour_[at] = out;
          continue;
        }
        colour_[at] = Scale(texel, light);
        depth_[at] = z;
      }
    }
  }
  std::vector<std::uint32_t> colour_;
  std::vector<double> depth_;
  double scale_ = 10, offsetX_ = kPictureSize / 2.0, offsetY_ = kPictureSize / 2.0;
};

std::string Bmp(const ModelImage& image) { return Bmp24(image.width, image.height, image.texels); }

// Keys count from 0 but files from 1: stem "pump" gives "pumpa1.x" for key 0, or "pump_a1.x" for a
// tool or a scene.
std::string KeyFileName(const ModelRecipe& r, int key) {
  return r.stem + (r.tool || r.sceneVariants > 0 ? "_a" : "a") + std::to_string(key + 1) + ".x";
}

}  // namespace

// Returns null when the recipe lacks the role. The pointer goes into `parts` and is no longer
// valid once that vector grows.
const ModelPart* ModelRecipe::Part(const std::string& role) const {
  for (const ModelPart& part : parts)
    if (part.role == role) return &part;
  return nullptr;
}

std::vector<ModelRecipe> ParseModelRecipes(const std::string& text, std::vector<std::string>& errors) {
  // Tell a setting that was left out from one given with its default value. Both are shared by the
  // callbacks below and reset when a new recipe starts.
  bool folderGiven = false, nightGiven = false;
  return ReadRecipeBlocks<ModelRecipe>(
      text, errors,
      [&](const std::string& name) {
        folderGiven = nightGiven = false;
        ModelRecipe recipe;
        recipe.stem = name;
        return recipe;
      },
      [&](ModelRecipe& current, int lineNumber, const std::string& key, std::istringstream& words,
          const std::function<void(const std::string&)>& fail) {
        bool ok = true;
        std::string word;
        if (key == "folder") {
          ok = static_cast<bool>(words >> current.folder);
          folderGiven = true;
        } else if (key == "tool") {
          current.tool = true;
        } else if (key == "picture") {
          current.picture = true;
        } else if (key == "night") {
          ok = static_cast<bool>(words >> current.nightTextures);
          nightGiven = true;
        } else if (key == "scene") {
          // 0 is refused here because elsewhere it means that the recipe is not a scene.
          ok = static_cast<bool>(words >> current.sceneVariants) && current.sceneVariants >= 1;
        } else if (key == "seed") {
          ok = static_cast<bool>(words >> current.seed);
        } else if (key == "palette") {
          while (ok && words >> word) {
            const std::size_t equals = word.find('=');
            std::uint32_t colour = 0;
            // The name before the equals sign is not checked, only the colour; the loop stops at
            // the first bad entry.
            ok = equals != std::string::npos && ParseHexColour(word.substr(equals + 1), colour);
            if (ok) current.palette[word.substr(0, equals)] = colour;
          }
        } else if (key == "part") {
          ModelPart part;
          ok = ParsePartLine(words, part);
          if (ok) current.parts.push_back(part);
        } else if (FindKind(key) != nullptr) {
          if (current.parts.empty()) {
            fail("a shape before any part");
            // Its own message has been given already, so the line is answered as read and not as a
            // bad value.
            return RecipeKey::kRead;
          }
          ModelShape shape;
          shape.line = lineNumber;
          ok = ParseShapeLine(key, words, shape);
          // A shape belongs to the part most recently opened, so the order of the lines matters.
          if (ok) current.parts.back().shapes.push_back(shape);
        } else {
          return RecipeKey::kUnknown;
        }
        return ok ? RecipeKey::kRead : RecipeKey::kBadValue;
      },
      [&](ModelRecipe& current) {
        // These defaults have to wait until the whole recipe is read, since "folder" or "night"
        // may come after "tool" or "scene". They are set before RecipeProblem so that the check
        // sees the final values.
        if (current.tool && !folderGiven) current.folder = "other_graphics";
        if (current.sceneVariants > 0 && !folderGiven) current.folder = "scene_graphics";
        if (current.sceneVariants > 0 && !nightGiven) current.nightTextures = 0;
        return RecipeProblem(current);
      });
}

// Builds the mesh of one part in the pose of one key. `error` is touched only on failure, and the
// result is then an empty mesh.
ModelMesh BuildPartMesh(const ModelPart& part, int key, std::string& error) {
  ModelMesh mesh;
  MeshBuilder builder(mesh);
  for (const ModelShape& shape : part.shapes) {
    BuildShape(builder, shape, key);
    // Checking after each shape is soon enough, because the count ranges bound what one can add. A
    // sphere at its limits has 65 x 33 = 2145 vertices, so 30 of them fit (64350) and 31 don't
    // (66495).
    if (mesh.vertices.size() > kMaxMeshVertices) {
      error = "part '" + part.role + "' has more than 65535 vertices";
      return ModelMesh{};
    }
  }
  return mesh;
}

// Writes the DirectX text format. Lists give their length first; items end in ";," and the last
// one in ";;", which is why the loops compare with the final index.
std::string ModelXFile(const ModelMesh& mesh) {
  std::string out = "xof 0302txt 0032\n// made by brinemoor-models\nMesh {\n";
  char number[96];
  std::snprintf(number, sizeof number, " %zu;\n", mesh.vertices.size());
  out += number;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const ModelVertex& v = mesh.vertices[i];
    std::snprintf(number, sizeof number, " %.4f;%.4f;%.4f;%s\n", v.x, v.y, v.z,
                  i + 1 == mesh.vertices.size() ? ";" : ",");
    out += number;
  }
  const std::size_t triangles = mesh.indices.size() / 3;
  std::snprintf(number, sizeof number, " %zu;\n", triangles);
  out += number;
  for (std::size_t i = 0; i < triangles; ++i) {
    std::snprintf(number, sizeof number, " 3;%u,%u,%u;%s\n", mesh.indices[3 * i], mesh.indices[3 * i + 1],
                  mesh.indices[3 * i + 2], i + 1 == triangles ? ";" : ",");
    out += number;
  }
  // The coordinates are matched to the vertices by position, so count and order must be those of
  // the first list.
  std::snprintf(number, sizeof number, " MeshTextureCoords {\n  %zu;\n", mesh.vertices.size());
  out += number;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    std::snprintf(number, sizeof number, "  %.5f;%.5f;%s\n", mesh.vertices[i].u, mesh.vertices[i].v,
                  i + 1 == mesh.vertices.size() ? ";" : ",");
    out += number;
  }
  out += " }\n}\n";
  return out;
}

// Paints the tile sheet, by day for a negative `night`. The cell a texel falls in gives the tile
// number, the counterpart of TileRect.
ModelImage ModelAtlas(const ModelRecipe& recipe, int night) {
  const Palette palette = PaletteOf(recipe);
  ModelImage image{kAtlasSize, kAtlasSize, std::vector<std::uint32_t>(kAtlasSize * kAtlasSize)};
  const int cell = kAtlasSize / kAtlasTiles;
  for (int y = 0; y < kAtlasSize; ++y) {
    for (int x = 0; x < kAtlasSize; ++x) {
      const int tile = (y / cell) * kAtlasTiles + x / cell;
      // Texel centres are sampled, hence the half. At x = 40 the column is 1 and s is (8 + 0.5) /
      // 32 = 0.265625.
      const double s = ((x % cell) + 0.5) / cell, t = ((y % cell) + 0.5) / cell;
      const std::uint32_t texel = TileTexel(recipe, palette, tile, s, t, night);
      // By day nothing is the colour key; at night black gives no light.
      image.texels[static_cast<std::size_t>(y) * kAtlasSize + x] = night < 0 ? NotColourKey(texel) : texel;
    }
  }
  return image;
}

// Paints one animation step of a "d" or "s" part, whose shapes use the whole bitmap and no atlas
// tile.
ModelImage ModelFrame(const ModelRecipe& recipe, const ModelPart& part, int frame) {
  const std::uint32_t colour = part.hasColour ? part.colour : PaletteOf(recipe).light;
  ModelImage image{kFrameSize, kFrameSize, std::vector<std::uint32_t>(kFrameSize * kFrameSize)};
  for (int y = 0; y < kFrameSize; ++y)
    for (int x = 0; x < kFrameSize; ++x)
      image.texels[static_cast<std::size_t>(y) * kFrameSize + x] =
          FrameTexel(part, colour, frame, (x + 0.5) / kFrameSize, (y + 0.5) / kFrameSize);
  return image;
}

ModelImage ModelPicture(const ModelRecipe& recipe) {
  PictureCanvas canvas;
  const ModelImage atlas = ModelAtlas(recipe, -1);
  struct Drawn {
    ModelMesh mesh;
    const ModelImage* texture;
    int mode;
  };
  std::vector<ModelImage> frames;
  // `drawn` keeps pointers into `frames`, so the vector must not move its contents. Two roles add
  // a frame, so two places are enough; a third such role would need more.
  frames.reserve(2);
  std::vector<Drawn> drawn;
  std::string error;
  // Solid parts come first and the added ones, "t" and "s", last, because added light has to lie
  // over finished surfaces and writes no depth.
  for (const char* role : {"main", "tween", "p", "r", "d", "t", "s"}) {
    const ModelPart* part = recipe.Part(role);
    if (part == nullptr) continue;
    const std::string name = role;
    if (name == "d" || name == "s") frames.push_back(ModelFrame(recipe, *part, 0));
    const ModelImage* texture = (name == "d" || name == "s") ? &frames.back() : &atlas;
    // Key 0 shows a tween in its first pose, and a part that fails to build adds nothing to the
    // picture.
    drawn.push_back({BuildPartMesh(*part, 0, error), texture, name == "d" ? 2 : (name == "t" || name == "s") ? 1 : 0});
  }
  // The fit covers the parts together, so it has to wait until the meshes are all built.
  std::vector<Vec> points;
  for (const Drawn& d : drawn)
    for (const ModelVertex& v : d.mesh.vertices) points.push_back({v.x, v.y, v.z});
  canvas.Fit(points);
  for (const Drawn& d : drawn) canvas.Draw(d.mesh, *d.texture, d.mode);
  return canvas.Image();
}

// Returns the recipe's files in memory, with folder and name. After a mesh error the file is still
// in the list with an empty mesh, so callers should look at `errors` before using the result.
std::vector<ModelFile> SynthesiseModel(const ModelRecipe& recipe, int pictureIndex, std::vector<std::string>& errors) {
  std::vector<ModelFile> files;
  const bool scene = recipe.sceneVariants > 0;
  // Scene files put underscores between the pieces of a name: frame 3 of role "d" is
  // "pump_d_3.bmp" there and "pumpd3.bmp" otherwise.
  const std::string joint = scene ? "_" : "";
  auto add = [&](const std::string& name, std::string bytes) {
    files.push_back({recipe.folder, name, std::move(bytes)});
  };
  auto mesh = [&](const ModelPart& part, int key) {
    std::string error;
    ModelMesh built = BuildPartMesh(part, key, error);
    if (!error.empty()) errors.push_back("[" + recipe.stem + "]: " + error);
    return built;
  };
  for (const ModelPart& part : recipe.parts) {
    if (part.role == "tween") {
      // A tween becomes one mesh file per key, with the same segment counts in each.
      for (int key = 0; key < part.keys; ++key) add(KeyFileName(recipe, key), ModelXFile(mesh(part, key)));
      continue;
    }
    add(recipe.stem + (part.role == "main" ? "" : joint + part.role) + ".x", ModelXFile(mesh(part, 0)));
    if (!recipe.tool && (part.role == "d" || part.role == "s")) {
      for (int frame = 0; frame < part.frames; ++frame)
        add(recipe.stem + joint + part.role + joint + std::to_string(frame) + ".bmp",
            Bmp(ModelFrame(recipe, part, frame)));
    }
  }
  if (scene) {
    // Each variant its own surface detail, the first ones with their night lights.
    for (int variant = 0; variant < recipe.sceneVariants; ++variant) {
      ModelRecipe varied = recipe;
      // The seed is what sets variants apart, so night lights use index 0 throughout; variant 0
      // keeps the recipe's own seed.
      varied.seed = recipe.seed + 7u * static_cast<unsigned>(variant);
      const std::string name = recipe.stem + "_" + std::to_string(variant);
      add(name + ".bmp", Bmp(ModelAtlas(varied, -1)));
      if (variant < recipe.nightTextures) add(name + "_n.bmp", Bmp(ModelAtlas(varied, 0)));
    }
  } else if (!recipe.tool) {
    add(recipe.stem + ".bmp", Bmp(ModelAtlas(recipe, -1)));
    for (int night = 0; night < recipe.nightTextures; ++night)
      add(recipe.stem + "n" + std::to_string(night) + ".bmp", Bmp(ModelAtlas(recipe, night)));
  }
  // A negative index means that the caller has no number for the picture, and it is then skipped.
  if (recipe.picture && pictureIndex >= 0)
    files.push_back(
        {"building_graphics", "desc_p_" + std::to_string(pictureIndex) + ".bmp", Bmp(ModelPicture(recipe))});
  return files;
}

// Gives one entry per [OBJECT_START], in the order of the text, so positions in the result match
// the objects. An object without a model name gets an empty string: start, name a, start, start,
// name b gives a, empty, b.
std::vector<std::string> BuildingModelStems(const std::string& buildingsText) {
  std::vector<std::string> stems;
  TokenReader reader(buildingsText);
  std::string word;
  bool pending = false;  // a type whose stem is still to come
  while (reader.Next(word) && word != "[END]") {
    if (word == "[OBJECT_START]") {
      // The object before this one ended without a name, and its empty entry keeps the positions
      // in step.
      if (pending) stems.emplace_back();
      pending = true;
    } else if (word == "[MODEL_NAME]" && pending && reader.Next(word)) {
      stems.push_back(word);
      pending = false;
    }
  }
  // The last object has no following start to close it, so a missing name is filled in here.
  if (pending) stems.emplace_back();
  return stems;
}
