// The building models of the game folder: procedural meshes written as text ".x" files,
// with the textures they are drawn with (a 4 x 4 atlas of surface tiles by day and its
// night lights, the frames of animated and glowing parts) and a description picture
// rendered from the model, all made from plain-text recipes (content/models).
//
// A recipe file holds blocks; a block starts with "[stem]" (the model stem the files are
// named by) and holds "key values" lines ('#' starts a comment):
//   folder NAME          game-folder sub-folder ("building_graphics" unless given)
//   tool                 a terrain tool's model: a main mesh and tween keys "<stem>_a1.x",
//                        "<stem>_a2.x", no textures (folder "other_graphics" unless given)
//   scene N              a terrain object's model ("scene_graphics" unless given): its
//                        files are named with '_' ("<stem>_a1.x", "<stem>_r.x", frames
//                        "<stem>_d_0.bmp"), with N texture variants "<stem>_0.bmp" ..
//                        (each its own surface detail) and, with "night", the night
//                        textures of the first variants "<stem>_0_n.bmp" ..
//   picture              a description picture "desc_p_<index>.bmp", the index being the
//                        stem's place among the "[MODEL_NAME]" stems of "buildings.inf"
//   night N              night textures "<stem>n0.bmp" .. (0 to 8; 1 unless given)
//   palette ROLE=RRGGBB  colours of the atlas: hull, trim, accent, glass, light
//   seed N               varies the surface detail
//   part ROLE [options]  starts a mesh; the lines after it, up to the next part or block,
//                        are its shapes. ROLE: main, tween, r, t, p, d, s. Options:
//                        tween "keys 2" or "keys 3" (files a1, a2, a3); d and s
//                        "frames N STYLE [RRGGBB]" (d: screen, radar, bubbles, chevrons;
//                        s: glow, beacon, flicker)
// Shapes: KIND, numbers, a surface TILE (or TILE/CAPTILE), then optional numbers:
//   box cx cy cz sx sy sz TILE [yaw]           (TILE/CAPTILE: top and bottom)
//   cylinder cx cy cz rbottom rtop height segments TILE [repeat]
//   pipe cx cy cz radius length segments TILE [yaw] [repeat]   (a cylinder along x, axis at cy)
//   dome cx cy cz radius height segments rings TILE [repeat]
//   sphere cx cy cz radius segments rings TILE
//   fins cx cy cz count inner outer height thickness TILE [yaw]
//   frond cx cy cz width height segments leanx leanz TILE [yaw]
//   panel cx cy cz width height yaw TILE [double-sided 0/1]
//   glow cx cy cz size TILE
//   ring cx cy cz radius tube segments sides TILE
// Lengths are world units (a map cell is 3 x 3), y up with cy the bottom (the centre for
// sphere, glow, ring and pipe), angles in degrees; yaw 0 faces -z. In a tween part a number may
// be given per key, "a|b" or "a|b|c": the keys are one mesh in different shapes (counts
// of segments, rings, fins and sides are the same for every key). TILE is one of hull,
// hull2, window, grid, accent, metal, glass, cap, base, pipe, blade, lamp, hatch, vent,
// sand, dark; the parts of d and s take "frame", the whole of each frame picture.
// Faces are clockwise seen from outside (the face the device draws).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ModelShape {
  std::string kind;
  std::vector<std::vector<double>> values;  // per number: one value, or one per key
  std::vector<std::vector<double>> options;
  std::string tile, capTile;
  int line = 0;
};

struct ModelPart {
  std::string role;
  int keys = 1;    // tween: 2 or 3
  int frames = 0;  // d and s
  std::string style;
  std::uint32_t colour = 0;
  bool hasColour = false;
  std::vector<ModelShape> shapes;
};

struct ModelRecipe {
  std::string stem;
  std::string folder = "building_graphics";
  bool tool = false;
  int sceneVariants = 0;  // above 0: a terrain object's model with that many variants
  bool picture = false;
  int nightTextures = 1;
  std::map<std::string, std::uint32_t> palette;
  unsigned seed = 1;
  std::vector<ModelPart> parts;
  const ModelPart* Part(const std::string& role) const;
};

// The blocks of a recipe text; a malformed line or block is reported and skipped.
std::vector<ModelRecipe> ParseModelRecipes(const std::string& text, std::vector<std::string>& errors);

// A mesh as written to a file: positions with texture coordinates, three indices a
// triangle.
struct ModelVertex {
  double x, y, z, u, v;
};
struct ModelMesh {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;
};
// The mesh of one part for key `key` (0 for parts without keys). A mesh of more than
// 65535 vertices is reported in `error` and left empty.
ModelMesh BuildPartMesh(const ModelPart& part, int key, std::string& error);
// The text ".x" file of a mesh.
std::string ModelXFile(const ModelMesh& mesh);

// Texels as 0xRRGGBB, top row first.
struct ModelImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> texels;
};
// The day atlas (night = -1) or night texture `night` of a recipe; the frame `frame` of
// its d or s part; the description picture.
ModelImage ModelAtlas(const ModelRecipe& recipe, int night);
ModelImage ModelFrame(const ModelRecipe& recipe, const ModelPart& part, int frame);
ModelImage ModelPicture(const ModelRecipe& recipe);

struct ModelFile {
  std::string folder, name, bytes;
};
// Every file of a recipe, pictures as 24-bit BMP. `pictureIndex` names the description
// picture (-1: none is written). Problems go to `errors`.
std::vector<ModelFile> SynthesiseModel(const ModelRecipe& recipe, int pictureIndex, std::vector<std::string>& errors);

// The model stems of a "buildings.inf" text in the order of its types.
std::vector<std::string> BuildingModelStems(const std::string& buildingsText);
