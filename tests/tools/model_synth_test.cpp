// The model generator: its recipe format and what it refuses, faces turned outward,
// tween keys that pair vertex by vertex, the demo recipes complete for every building type
// with footprints of one, two and three cells, files the game's readers take, night
// textures that light only windows, looping frames and description pictures.
#include "tools/model_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/d3dx/xfile.h"
#include "platform/image/image.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo recipes of content/models.
std::vector<ModelRecipe> DemoRecipes() {
  std::vector<ModelRecipe> all;
  for (const auto& entry : std::filesystem::directory_iterator(BRINEMOOR_SOURCE_DIR "/content/models")) {
    if (entry.path().extension() != ".txt") continue;
    std::vector<std::string> errors;
    for (const ModelRecipe& r : ParseModelRecipes(ReadFile(entry.path()), errors)) all.push_back(r);
    EXPECT_TRUE(errors.empty()) << entry.path() << ": " << (errors.empty() ? "" : errors[0]);
  }
  return all;
}

ModelRecipe One(const std::string& text) {
  std::vector<std::string> errors;
  const auto recipes = ParseModelRecipes(text, errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(recipes.size(), 1u);
  return recipes.empty() ? ModelRecipe{} : recipes[0];
}

struct Box {
  double minimum[3] = {1e30, 1e30, 1e30}, maximum[3] = {-1e30, -1e30, -1e30};
  void Add(const ModelVertex& v) {
    const double p[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) minimum[k] = std::min(minimum[k], p[k]), maximum[k] = std::max(maximum[k], p[k]);
  }
  // Whole cells as the game counts them, in float.
  int Cells(int axis) const {
    const float extent = static_cast<float>(maximum[axis]) - static_cast<float>(minimum[axis]);
    return static_cast<int>(std::ceil(std::fabs(extent) / 3.0f - 0.4f));
  }
};

TEST(ModelRecipes, ABlockIsReadWithItsPartsShapesAndKeys) {
  const ModelRecipe r =
      One("# a comment\n[kelp]  # the stem\npicture\nnight 2\nseed 4\npalette hull=102030 light=FFEEDD\n"
          "part main\n  box 0 0 0 1 2 1 hull/cap 45\npart tween keys 3\n  frond 0 0 0 0.3 2 4 0.1|-0.1|0 0 accent\n"
          "part s frames 4 beacon ff8000\n  glow 0 2 0 0.5 frame\n");
  EXPECT_EQ(r.stem, "kelp");
  EXPECT_EQ(r.folder, "building_graphics");
  EXPECT_TRUE(r.picture);
  EXPECT_FALSE(r.tool);
  EXPECT_EQ(r.nightTextures, 2);
  EXPECT_EQ(r.seed, 4u);
  EXPECT_EQ(r.palette.at("light"), 0xFFEEDDu);
  ASSERT_EQ(r.parts.size(), 3u);
  const ModelShape& box = r.parts[0].shapes.at(0);
  EXPECT_EQ(box.tile, "hull");
  EXPECT_EQ(box.capTile, "cap");
  ASSERT_EQ(box.options.size(), 1u);
  EXPECT_EQ(box.options[0][0], 45.0);
  EXPECT_EQ(r.parts[1].keys, 3);
  EXPECT_EQ(r.parts[1].shapes.at(0).values[6], (std::vector<double>{0.1, -0.1, 0.0}));
  EXPECT_EQ(r.parts[2].frames, 4);
  EXPECT_EQ(r.parts[2].style, "beacon");
  EXPECT_EQ(r.parts[2].colour, 0xFF8000u);
  // A tool lives in "other_graphics" unless told.
  EXPECT_EQ(One("[raise]\ntool\npart main\n box 0 0 0 1 1 1 pipe\n").folder, "other_graphics");
}

TEST(ModelRecipes, MalformedBlocksAreReportedAndSkipped) {
  const char* const bad[] = {
      "[a]\npart main\n box 0 0 0 1 1 hull\n",                                         // a number short
      "[a]\npart main\n box 0 0 0 1 1 1 marble\n",                                     // unknown tile
      "[a]\npart main\n box 0 0 0 1 1 1 frame\n",                                      // frames only in d and s
      "[a]\npart main\n box 0 0 0 1|2 1 1 hull\n",                                     // keys outside a tween
      "[a]\npart tween\n cylinder 0 0 0 1 1 1 8|9 hull\n",                             // counts are not keyed
      "[a]\npart tween\n box 0 0 0 1|2|3 1 1 hull\n",                                  // three shapes, two keys
      "[a]\npart main\n cylinder 0 0 0 1 1 1 2 hull\n",                                // too few segments
      "[a]\npart main\n box 0 0 0 1 1 1 hull\npart main\n box 0 0 0 1 1 1 hull\n",     // a part twice
      "[a]\npart d frames 0 screen\n panel 0 0 0 1 1 0 frame\n",                       // no frames
      "[a]\npart s frames 2 radar\n glow 0 0 0 1 frame\n",                             // a d style on s
      "[a]\npart t\n",                                                                 // a part without shapes
      "[a]\npart r\n box 0 0 0 1 1 1 hull\n",                                          // no main or tween part
      "[a]\ntool\npart main\n box 0 0 0 1 1 1 hull\npart r\n box 0 0 0 1 1 1 hull\n",  // tools: main, tween
      "[../a]\npart main\n box 0 0 0 1 1 1 hull\n",                                    // a stem that is a path
      "[a]\nfolder ../x\npart main\n box 0 0 0 1 1 1 hull\n",                          // a folder that is a path
      "[a]\nnight 9\npart main\n box 0 0 0 1 1 1 hull\n",                              // too many night textures
      "[a]\npart main\n box 0 0 0 nan 1 1 hull\n",                                     // not a number
      "[a]\npart main\n box 0 0 0 1e9 1 1 hull\n",                                     // out of range
      "[a]\nbox 0 0 0 1 1 1 hull\n",                                                   // a shape before a part
      "part main\n[a]\npart main\n box 0 0 0 1 1 1 hull\nsize 3\n",                    // a key outside, an unknown key
  };
  for (const char* text : bad) {
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseModelRecipes(text, errors).empty()) << text;
    EXPECT_FALSE(errors.empty()) << text;
  }
  // More vertices than 16-bit indices reach: reported, no mesh.
  std::string many = "[big]\npart main\n";
  for (int i = 0; i < 40; ++i) many += " sphere 0 0 0 1 64 32 hull\n";
  const ModelRecipe big = One(many);
  std::string error;
  EXPECT_TRUE(BuildPartMesh(big.parts[0], 0, error).vertices.empty());
  EXPECT_NE(error.find("65535"), std::string::npos);
}

TEST(ModelMeshes, EveryClosedShapeFacesOutward) {
  // Seen from outside every face is clockwise, the side the device draws: each triangle's
  // normal (b - a) x (c - a) points away from the shape's centre.
  struct Case {
    const char* shape;
    double cx, cy, cz;
  };
  const Case cases[] = {
      {"box 1 0 2 2 1 3 hull 30", 1, 0.5, 2},
      {"cylinder 0 0 0 1 0.6 2 12 hull", 0, 1, 0},
      {"sphere 0 1 0 1 12 6 hull", 0, 1, 0},
      {"pipe 0 1 0 0.5 3 10 hull 60 2", 0, 1, 0},
      {"cylinder 0 0 0 1 1 1 9 hull/cap 3", 0, 0.5, 0},
      {"fins 0 0 0 1 0.5 1.5 1 0.2 hull", 1, 0.5, 0},
  };
  for (const Case& c : cases) {
    const ModelRecipe r = One(std::string("[s]\npart main\n ") + c.shape + "\n");
    std::string error;
    const ModelMesh mesh = BuildPartMesh(r.parts[0], 0, error);
    ASSERT_FALSE(mesh.indices.empty()) << c.shape;
    int inward = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const ModelVertex& a = mesh.vertices[mesh.indices[i]];
      const ModelVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const ModelVertex& d = mesh.vertices[mesh.indices[i + 2]];
      const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double out[3] = {(a.x + b.x + d.x) / 3 - c.cx, (a.y + b.y + d.y) / 3 - c.cy, (a.z + b.z + d.z) / 3 - c.cz};
      inward += n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < -1e-9;
    }
    EXPECT_EQ(inward, 0) << c.shape;
    for (const ModelVertex& v : mesh.vertices) {
      EXPECT_GE(v.u, 0.0);
      EXPECT_LE(v.u, 1.0);
    }
  }
}

TEST(DemoModels, EveryBuildingTypeHasItsModelWithFootprintsOfOneTwoAndThreeCells) {
  const std::vector<ModelRecipe> recipes = DemoRecipes();
  std::map<std::string, const ModelRecipe*> byStem;
  for (const ModelRecipe& r : recipes) byStem[r.stem] = &r;
  const std::vector<std::string> stems =
      BuildingModelStems(ReadFile(BRINEMOOR_SOURCE_DIR "/content/data/buildings.inf"));
  ASSERT_EQ(stems.size(), 28u);
  std::set<int> widths;
  std::set<std::string> roles;
  bool oblong = false;
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    ASSERT_TRUE(byStem.count(stem));
    const ModelRecipe& r = *byStem[stem];
    EXPECT_TRUE(r.picture);
    EXPECT_GE(r.nightTextures, 1);  // at night stage 1 adds one
    Box box;
    for (const ModelPart& part : r.parts) {
      roles.insert(part.role + (part.role == "tween" ? std::to_string(part.keys) : ""));
      for (int key = 0; key < part.keys; ++key) {
        std::string error;
        for (const ModelVertex& v : BuildPartMesh(part, key, error).vertices) box.Add(v);
        EXPECT_TRUE(error.empty()) << error;
      }
    }
    // Centred on the footprint, standing on the ground, whole cells of one to three.
    EXPECT_NEAR(box.minimum[0] + box.maximum[0], 0.0, 0.35);
    EXPECT_NEAR(box.minimum[2] + box.maximum[2], 0.0, 0.35);
    EXPECT_NEAR(box.minimum[1], 0.0, 1e-9);
    for (int axis : {0, 2}) {
      EXPECT_GE(box.Cells(axis), 1);
      EXPECT_LE(box.Cells(axis), 3);
    }
    widths.insert(box.Cells(0));
    oblong |= box.Cells(0) != box.Cells(2);
  }
  EXPECT_EQ(widths, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(oblong);
  // Between them every kind of part, tweens of two and three keys.
  EXPECT_EQ(roles, (std::set<std::string>{"main", "tween2", "tween3", "r", "t", "p", "d", "s"}));

  // The three construction sites, one without a rotating part, and the four tool markers.
  int sitesWithoutR = 0;
  for (const char* site : {"c0", "c1", "c2"}) {
    ASSERT_TRUE(byStem.count(site)) << site;
    EXPECT_FALSE(byStem[site]->picture);
    sitesWithoutR += byStem[site]->Part("r") == nullptr;
  }
  EXPECT_EQ(sitesWithoutR, 1);
  for (const char* tool : {"raise", "lower", "demolish", "hunting"}) {
    ASSERT_TRUE(byStem.count(tool)) << tool;
    EXPECT_TRUE(byStem[tool]->tool);
    ASSERT_NE(byStem[tool]->Part("tween"), nullptr);
    EXPECT_EQ(byStem[tool]->Part("tween")->keys, 2);
  }
}

TEST(DemoModels, TheFilesAreWhatTheGameReads) {
  const std::vector<std::string> stems =
      BuildingModelStems(ReadFile(BRINEMOOR_SOURCE_DIR "/content/data/buildings.inf"));
  for (const ModelRecipe& r : DemoRecipes()) {
    SCOPED_TRACE(r.stem);
    std::vector<std::string> errors;
    const int index = static_cast<int>(std::find(stems.begin(), stems.end(), r.stem) - stems.begin());
    const std::vector<ModelFile> files = SynthesiseModel(r, index < 28 ? index : -1, errors);
    EXPECT_TRUE(errors.empty());
    std::map<std::string, XFileModel> keys;
    for (const ModelFile& f : files) {
      const bool scene = r.sceneVariants > 0;
      EXPECT_EQ(f.folder, r.tool ? "other_graphics" : (scene ? "scene_graphics" : "building_graphics")) << f.name;
      if (f.name.size() > 2 && f.name.substr(f.name.size() - 2) == ".x") {
        XFileModel model;
        ASSERT_EQ(ParseXFile(f.bytes.data(), f.bytes.size(), model), XFileStatus::Ok) << f.name;
        EXPECT_TRUE(model.hasTextureCoords) << f.name;
        EXPECT_TRUE(model.materials.empty()) << f.name;  // the type's own textures are used
        if (f.name.find(r.tool || scene ? "_a" : "a", r.stem.size()) == r.stem.size()) keys[f.name] = model;
      } else {
        DecodedImage image;
        ASSERT_EQ(DecodeImage(f.bytes.data(), f.bytes.size(), image), ImageStatus::Ok) << f.name;
      }
    }
    // Tween keys are one mesh: the same vertices, triangles and texture pairs in the same
    // order, in other places.
    const ModelPart* tween = r.Part("tween");
    ASSERT_EQ(keys.size(), tween ? static_cast<size_t>(tween->keys) : 0u);
    if (keys.empty()) continue;
    const XFileModel& first = keys.begin()->second;
    bool moved = false;
    for (const auto& [name, key] : keys) {
      ASSERT_EQ(key.vertices.size(), first.vertices.size()) << name;
      EXPECT_EQ(key.indices, first.indices) << name;
      for (size_t i = 0; i < key.vertices.size(); ++i) {
        EXPECT_EQ(key.vertices[i].u, first.vertices[i].u);
        moved |= std::fabs(key.vertices[i].position.y - first.vertices[i].position.y) > 1e-3 ||
                 std::fabs(key.vertices[i].position.x - first.vertices[i].position.x) > 1e-3 ||
                 std::fabs(key.vertices[i].position.z - first.vertices[i].position.z) > 1e-3;
      }
    }
    EXPECT_TRUE(moved);
  }
}

// Every terrain-object type of the demo that is drawn from a model has one, named as the
// objects' loader reads it: "<stem>.x" or tween keys "<stem>_a1.x" and "<stem>_a2.x", the
// variants "<stem>_<i>.bmp" its "[NO_TEXTURES]" asks for, frames "<stem>_d_<i>.bmp" and
// "<stem>_s_<i>.bmp" (its texture stem is its model stem).
TEST(DemoModels, EveryTerrainObjectTypeHasItsSceneModel) {
  std::map<std::string, const ModelRecipe*> byStem;
  const std::vector<ModelRecipe> recipes = DemoRecipes();
  for (const ModelRecipe& r : recipes) byStem[r.stem] = &r;
  std::istringstream words(ReadFile(BRINEMOOR_SOURCE_DIR "/content/data/terrain_objects.inf"));
  struct Type {
    std::string stem, texture;
    int variants = 1, particles = 0;
  };
  std::vector<Type> types;
  std::string word;
  while (words >> word && word != "[END]") {
    if (word == "[OBJECT_BEGIN]") types.emplace_back();
    if (types.empty()) continue;
    if (word == "[MODEL_NAME]") words >> types.back().stem;
    if (word == "[OBJECT_TEXTURE]") words >> types.back().texture;
    if (word == "[NO_TEXTURES]") words >> types.back().variants;
    if (word == "[USE_PARTICLES]") words >> types.back().particles;
  }
  ASSERT_GE(types.size(), 30u);
  for (const Type& t : types) {
    SCOPED_TRACE(t.stem);
    if (t.particles == 1) continue;  // drawn as particles only
    ASSERT_TRUE(byStem.count(t.stem));
    const ModelRecipe& r = *byStem[t.stem];
    EXPECT_EQ(t.texture, t.stem);
    EXPECT_EQ(r.sceneVariants, t.variants);
    std::vector<std::string> errors;
    std::set<std::string> names;
    for (const ModelFile& f : SynthesiseModel(r, -1, errors)) names.insert(f.name);
    EXPECT_TRUE(names.count(t.stem + ".x") || (names.count(t.stem + "_a1.x") && names.count(t.stem + "_a2.x")));
    for (int i = 0; i < t.variants; ++i) EXPECT_TRUE(names.count(t.stem + "_" + std::to_string(i) + ".bmp")) << i;
    for (const char* part : {"d", "s"}) {
      if (names.count(t.stem + "_" + part + ".x")) {
        EXPECT_TRUE(names.count(t.stem + "_" + part + "_0.bmp")) << part;
      }
    }
    EXPECT_EQ(names.count(t.stem + "a1.x") + names.count(t.stem + "n0.bmp"), 0u);  // no building names
  }
}

// The enemies come in the dark (a mission keeps a fixed night): each enemy type of the demo
// is drawn with a night texture, and its model carries a lamp, the tile that texture lights
// (bright at the lamp tile's centre), so that it shows against the night sea.
TEST(DemoModels, EveryEnemyCarriesALampThatGlowsAtNight) {
  std::map<std::string, const ModelRecipe*> byStem;
  const std::vector<ModelRecipe> recipes = DemoRecipes();
  for (const ModelRecipe& r : recipes) byStem[r.stem] = &r;
  std::istringstream words(ReadFile(BRINEMOOR_SOURCE_DIR "/content/data/terrain_objects.inf"));
  std::vector<std::string> enemies;
  std::string word, stem;
  bool enemy = false;
  const auto close = [&] {
    if (enemy && !stem.empty()) enemies.push_back(stem);
    enemy = false;
    stem.clear();
  };
  while (words >> word && word != "[END]") {
    if (word == "[OBJECT_BEGIN]") close();
    if (word == "[MODEL_NAME]") words >> stem;
    if (word == "[ENEMY]") words >> enemy;
  }
  close();
  ASSERT_FALSE(enemies.empty());
  constexpr int kLampTile = 11;
  for (const std::string& name : enemies) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(byStem.count(name));
    const ModelRecipe& r = *byStem[name];
    EXPECT_GE(r.nightTextures, 1);
    bool lamp = false;
    for (const ModelPart& part : r.parts)
      for (const ModelShape& shape : part.shapes) lamp = lamp || shape.tile == "lamp" || shape.capTile == "lamp";
    EXPECT_TRUE(lamp);
    const ModelImage night = ModelAtlas(r, 0);
    const std::uint32_t centre =
        night.texels[static_cast<size_t>((kLampTile / 4) * 32 + 16) * 128 + (kLampTile % 4) * 32 + 16];
    EXPECT_GT(((centre >> 16) & 0xFF) + ((centre >> 8) & 0xFF) + (centre & 0xFF), 0x100u);
  }
}

TEST(DemoModels, NightTexturesLightOnlyWindowsAndFramesLoop) {
  const ModelRecipe r =
      One("[hab]\nnight 2\npalette light=ffd080\npart main\n box 0 0 0 1 1 1 grid\n"
          "part d frames 4 radar 40ff80\n panel 0 0 0 1 1 0 frame\npart s frames 3 glow\n glow 0 1 0 1 frame\n");
  const ModelImage day = ModelAtlas(r, -1), n0 = ModelAtlas(r, 0), n1 = ModelAtlas(r, 1);
  ASSERT_EQ(day.texels.size(), 128u * 128u);
  // By day no texel is the colour key; at night the hull plates (tile 0) give no light and
  // the windows (tile 3) do, not all the same in both night textures.
  for (std::uint32_t t : day.texels) ASSERT_NE(t, 0u);
  auto at = [](const ModelImage& image, int tile, int x, int y) {
    return image.texels[static_cast<size_t>((tile / 4) * 32 + y) * 128 + (tile % 4) * 32 + x];
  };
  int litWindows = 0, differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      EXPECT_EQ(at(n0, 0, x, y), 0u);
      litWindows += at(n0, 3, x, y) > 0x404040u;
      differing += at(n0, 3, x, y) != at(n1, 3, x, y);
    }
  }
  EXPECT_GT(litWindows, 100);
  EXPECT_GT(differing, 0);
  // The frames differ from each other and come round: a radar keyed black outside its
  // disc, a glow on black.
  const ModelPart& d = *r.Part("d");
  const ModelPart& s = *r.Part("s");
  std::set<std::vector<std::uint32_t>> radar;
  for (int f = 0; f < 4; ++f) radar.insert(ModelFrame(r, d, f).texels);
  EXPECT_EQ(radar.size(), 4u);
  EXPECT_EQ(ModelFrame(r, d, 0).texels[0], 0u);
  const ModelImage glow = ModelFrame(r, s, 1);
  EXPECT_EQ(glow.texels[0], 0u);
  EXPECT_GT(glow.texels[32 * 64 + 32] & 0xFF0000u, 0x800000u);
}

TEST(DemoModels, TheDescriptionPictureShowsTheModel) {
  const ModelRecipe r = One("[hut]\npicture\npart main\n box 0 0 0 2 2 2 hull\n dome 0 2 0 1 1 8 3 cap\n");
  const ModelImage picture = ModelPicture(r);
  ASSERT_EQ(picture.width, 128);
  // The model fills the middle of the picture; the corners are the background.
  const std::uint32_t corner = picture.texels[0], middle = picture.texels[64 * 128 + 64];
  EXPECT_NE(middle, corner);
  std::set<std::uint32_t> colours(picture.texels.begin(), picture.texels.end());
  EXPECT_GT(colours.size(), 40u);
  // The picture goes out as "desc_p_<index>.bmp" when asked for.
  std::vector<std::string> errors;
  bool named = false;
  for (const ModelFile& f : SynthesiseModel(r, 7, errors)) named |= f.name == "desc_p_7.bmp";
  EXPECT_TRUE(named);
}

TEST(DemoModels, StemsAreTheTypesOrder) {
  EXPECT_EQ(BuildingModelStems("x [OBJECT_START] [ID] 1 [MODEL_NAME] a [OBJECT_START] [OBJECT_START] [MODEL_NAME] c "
                               "[END] [OBJECT_START] [MODEL_NAME] d"),
            (std::vector<std::string>{"a", "", "c"}));
}

}  // namespace
