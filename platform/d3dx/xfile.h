// Reader of DirectX model files (".x"): text ("txt "), binary ("bin ") and their
// MSZIP-compressed forms ("tzip", "bzip"), 32- or 64-bit floats.
//
// Every mesh of the file is gathered into one model: positions and normals pass through
// the transforms of the frames that hold them, polygons become triangle fans in the
// file's winding, and each mesh's vertices keep the file's order (vertex i of the file
// is vertex i of the model, so two key files of one animation pair up by index). A
// vertex whose faces give it different normals is copied once per extra normal, after
// the mesh's own vertices. Materials of all meshes are concatenated; each triangle
// carries the index of its material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/d3d_math_types.h"

struct XFileVertex {
  D3DVECTOR position;
  D3DVECTOR normal;
  float u, v;
};

struct XFileMaterial {
  D3DCOLORVALUE diffuse;
  float power;
  D3DCOLORVALUE specular;  // alpha 1
  D3DCOLORVALUE emissive;  // alpha 1
  // The texture's file name as written, at most kMaxTextureName characters (longer names
  // are cut there); empty when the material names no texture.
  std::string textureFileName;
};

struct XFileModel {
  // What the reader takes. A model is drawn through 16-bit indices, so it holds at most
  // 65535 vertices and, like a mesh of 16-bit indices, 65535 triangles. Of a file it keeps
  // only the objects and values a model is made of, at most kMaxKeptBytes of them (a model
  // at those limits with a normal, texture coordinates and a textured material of its own
  // for every triangle keeps less); everything else is read past. A file, and the unpacked
  // body of a compressed one, holds at most kMaxFileBytes.
  static constexpr std::size_t kMaxTextureName = 259;
  static constexpr std::size_t kMaxVertices = 65535;
  static constexpr std::size_t kMaxTriangles = 65535;
  static constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  std::vector<XFileVertex> vertices;
  std::vector<std::uint16_t> indices;     // three per triangle
  std::vector<std::uint32_t> attributes;  // material index per triangle (0 without materials)
  std::vector<XFileMaterial> materials;
  bool hasNormals = false;
  bool hasTextureCoords = false;

  std::size_t TriangleCount() const { return indices.size() / 3; }
};

// TooLarge: past a limit above. NoVertices: the file's meshes hold no vertex at all, so
// there is nothing to draw.
enum class XFileStatus { Ok, BadHeader, BadSyntax, BadData, TooLarge, NoMesh, NoVertices };
const char* XFileStatusText(XFileStatus status);

// Parses a whole file held in memory. On any status but Ok the model is left empty.
XFileStatus ParseXFile(const void* data, std::size_t size, XFileModel& model);
