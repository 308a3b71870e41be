#include "platform/d3dx/xfile.h"

#include <cmath>
#include <map>
#include <memory>
#include <strings.h>
#include <utility>

#include "platform/d3dx/d3dx8math.h"
#include "platform/d3dx/xfile_lexer.h"

namespace {

using xfile::Token;
using xfile::TokenKind;

// One data object: its template name, its own name, its numbers and strings in order
// (separators dropped), and its children. A child that is a reference ("{ Name }") has
// an empty type and the referenced name.
struct XObject {
  std::string type;
  std::string name;
  std::vector<const Token*> values;
  std::vector<std::unique_ptr<XObject>> children;
  bool IsReference() const { return type.empty(); }
};

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

class TreeParser {
 public:
  explicit TreeParser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool ParseFile(std::vector<std::unique_ptr<XObject>>& top) {
    while (pos_ < tokens_.size()) {
      const Token& t = tokens_[pos_];
      if (t.kind == TokenKind::Template) {
        if (!SkipTemplate()) return false;
      } else if (t.kind == TokenKind::Name) {
        auto object = std::make_unique<XObject>();
        if (!ParseObject(*object, 0)) return false;
        top.push_back(std::move(object));
      } else if (t.kind == TokenKind::Separator) {
        ++pos_;
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr int kMaxDepth = 64;

  const Token* Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
  }

  bool SkipTemplate() {
    ++pos_;
    int depth = 0;
    while (pos_ < tokens_.size()) {
      const TokenKind kind = tokens_[pos_++].kind;
      if (kind == TokenKind::OpenBrace) ++depth;
      if (kind == TokenKind::CloseBrace && --depth == 0) return true;
    }
    return false;
  }

  // identifier [name] { [guid] parts }
  bool ParseObject(XObject& object, int depth) {
    if (depth > kMaxDepth) return false;
    object.type = tokens_[pos_++].text;
    if (Peek() && Peek()->kind == TokenKind::Name) object.name = tokens_[pos_++].text;
    if (!Peek() || Peek()->kind != TokenKind::OpenBrace) return false;
    ++pos_;
    if (Peek() && Peek()->kind == TokenKind::Guid) ++pos_;
    while (const Token* t = Peek()) {
      switch (t->kind) {
        case TokenKind::CloseBrace:
          ++pos_;
          return true;
        case TokenKind::Number:
        case TokenKind::String:
          object.values.push_back(t);
          ++pos_;
          break;
        case TokenKind::Separator:
          ++pos_;
          break;
        case TokenKind::Name: {
          auto child = std::make_unique<XObject>();
          if (!ParseObject(*child, depth + 1)) return false;
          object.children.push_back(std::move(child));
          break;
        }
        case TokenKind::OpenBrace: {
          // A reference: { name [guid] }, or { guid } alone.
          ++pos_;
          auto ref = std::make_unique<XObject>();
          if (Peek() && Peek()->kind == TokenKind::Name) ref->name = tokens_[pos_++].text;
          if (Peek() && Peek()->kind == TokenKind::Guid) ++pos_;
          if (!Peek() || Peek()->kind != TokenKind::CloseBrace) return false;
          ++pos_;
          object.children.push_back(std::move(ref));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
};

// Reads an object's values in order; any read past the end or of the wrong kind makes
// the whole object invalid.
class Values {
 public:
  explicit Values(const XObject& object) : values_(object.values) {}
  bool ok() const { return ok_; }
  std::size_t Remaining() const { return values_.size() - pos_; }
  double Number() {
    if (pos_ >= values_.size() || values_[pos_]->kind != TokenKind::Number) {
      ok_ = false;
      return 0;
    }
    return values_[pos_++]->number;
  }
  float Float() { return static_cast<float>(Number()); }
  // A count or an index: a whole number that fits 32 bits.
  std::uint32_t Count() {
    const double n = Number();
    if (!(n >= 0 && n <= 4294967295.0) || n != std::floor(n)) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::uint32_t>(n);
  }
  std::string String() {
    if (pos_ >= values_.size() || values_[pos_]->kind != TokenKind::String) {
      ok_ = false;
      return {};
    }
    return values_[pos_++]->text;
  }

 private:
  const std::vector<const Token*>& values_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

struct Face {
  std::vector<std::uint32_t> corners;
};

// Reads "count; faces" where each face is "n; i0, i1, ...". Every index must be below
// `limit`.
bool ReadFaces(Values& in, std::uint32_t limit, std::vector<Face>& faces) {
  const std::uint32_t count = in.Count();
  if (!in.ok() || count > in.Remaining()) return false;
  faces.resize(count);
  for (Face& face : faces) {
    const std::uint32_t n = in.Count();
    if (!in.ok() || n > in.Remaining()) return false;
    face.corners.resize(n);
    for (std::uint32_t& index : face.corners) {
      index = in.Count();
      if (!in.ok() || index >= limit) return false;
    }
  }
  return true;
}

bool ReadVectors(Values& in, std::vector<D3DXVECTOR3>& out) {
  const std::uint32_t count = in.Count();
  if (!in.ok() || count > in.Remaining() / 3) return false;
  out.resize(count);
  for (D3DXVECTOR3& v : out) {
    v.x = in.Float();
    v.y = in.Float();
    v.z = in.Float();
  }
  return in.ok();
}

bool ReadMaterial(const XObject& object, XFileMaterial& material) {
  Values in(object);
  material.diffuse = {in.Float(), in.Float(), in.Float(), in.Float()};
  material.power = in.Float();
  material.specular = {in.Float(), in.Float(), in.Float(), 1.0f};
  material.emissive = {in.Float(), in.Float(), in.Float(), 1.0f};
  if (!in.ok()) return false;
  material.textureFileName.clear();
  for (const auto& child : object.children) {
    if (child->IsReference() || !SameName(child->type, "TextureFilename")) continue;
    Values name(*child);
    std::string text = name.String();
    if (!name.ok()) return false;
    if (text.size() > XFileModel::kMaxTextureName) text.resize(XFileModel::kMaxTextureName);
    material.textureFileName = std::move(text);
    break;
  }
  return true;
}

class ModelBuilder {
 public:
  ModelBuilder(const std::vector<std::unique_ptr<XObject>>& top, XFileModel& model)
      : top_(top), model_(model) {}

  XFileStatus Build() {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const auto& object : top_) {
      const XFileStatus status = Visit(*object, identity);
      if (status != XFileStatus::Ok) return status;
    }
    if (meshCount_ == 0) return XFileStatus::NoMesh;
    // Meshes without a material list share one default material when another mesh has
    // materials; with no materials anywhere the model has none.
    if (!model_.materials.empty() && needsDefaultMaterial_) {
      const auto defaultIndex = static_cast<std::uint32_t>(model_.materials.size());
      model_.materials.push_back(XFileMaterial{{0.5f, 0.5f, 0.5f, 1.0f}, 0.0f, {0, 0, 0, 1}, {0, 0, 0, 1}, {}});
      for (std::size_t t = 0; t < model_.attributes.size(); ++t)
        if (defaultTriangles_[t]) model_.attributes[t] = defaultIndex;
    }
    return XFileStatus::Ok;
  }

 private:
  XFileStatus Visit(const XObject& object, const D3DXMATRIX& parent) {
    if (SameName(object.type, "Mesh")) return AddMesh(object, parent);
    if (!SameName(object.type, "Frame")) return XFileStatus::Ok;
    D3DXMATRIX world = parent;
    for (const auto& child : object.children) {
      if (child->IsReference() || !SameName(child->type, "FrameTransformMatrix")) continue;
      Values in(*child);
      D3DXMATRIX local;
      for (int i = 0; i < 16; ++i) local.m[i / 4][i % 4] = in.Float();
      if (!in.ok()) return XFileStatus::BadData;
      D3DXMatrixMultiply(&world, &local, &parent);
      break;
    }
    for (const auto& child : object.children) {
      if (child->IsReference()) continue;
      const XFileStatus status = Visit(*child, world);
      if (status != XFileStatus::Ok) return status;
    }
    return XFileStatus::Ok;
  }

  const XObject* FindTopLevel(const std::string& name) const {
    for (const auto& object : top_)
      if (!name.empty() && object->name == name) return object.get();
    return nullptr;
  }

  static const XObject* Child(const XObject& object, const char* type) {
    for (const auto& child : object.children)
      if (!child->IsReference() && SameName(child->type, type)) return child.get();
    return nullptr;
  }

  XFileStatus AddMesh(const XObject& mesh, const D3DXMATRIX& world) {
    ++meshCount_;
    Values in(mesh);
    std::vector<D3DXVECTOR3> positions;
    std::vector<Face> faces;
    if (!ReadVectors(in, positions)) return XFileStatus::BadData;
    if (!ReadFaces(in, static_cast<std::uint32_t>(positions.size()), faces)) return XFileStatus::BadData;

    // Normals: their own list and, per face, which normal each corner takes.
    std::vector<D3DXVECTOR3> normals;
    std::vector<Face> normalFaces;
    if (const XObject* n = Child(mesh, "MeshNormals")) {
      Values nin(*n);
      if (!ReadVectors(nin, normals) || !ReadFaces(nin, static_cast<std::uint32_t>(normals.size()), normalFaces))
        return XFileStatus::BadData;
      bool matches = normalFaces.size() == faces.size();
      for (std::size_t f = 0; matches && f < faces.size(); ++f)
        matches = normalFaces[f].corners.size() == faces[f].corners.size();
      if (!matches) return XFileStatus::BadData;
      model_.hasNormals = true;
    }

    std::vector<std::pair<float, float>> uvs(positions.size(), {0.0f, 0.0f});
    if (const XObject* t = Child(mesh, "MeshTextureCoords")) {
      Values tin(*t);
      const std::uint32_t count = tin.Count();
      if (!tin.ok() || count > tin.Remaining() / 2) return XFileStatus::BadData;
      for (std::uint32_t i = 0; i < count; ++i) {
        const float u = tin.Float(), v = tin.Float();
        if (i < uvs.size()) uvs[i] = {u, v};
      }
      model_.hasTextureCoords = true;
    }

    std::vector<std::uint32_t> faceMaterials(faces.size(), 0);
    const std::uint32_t materialBase = static_cast<std::uint32_t>(model_.materials.size());
    bool hasMaterials = false;
    if (const XObject* list = Child(mesh, "MeshMaterialList")) {
      const XFileStatus status = ReadMaterialList(*list, faceMaterials);
      if (status != XFileStatus::Ok) return status;
      hasMaterials = model_.materials.size() > materialBase;
    }

    // Vertices in the file's order; a corner whose normal differs from the one its vertex
    // already took gets a copy of the vertex, appended after the mesh's own vertices.
    const std::size_t base = model_.vertices.size();
    if (base + positions.size() > XFileModel::kMaxVertices) return XFileStatus::TooLarge;
    std::vector<std::int64_t> normalOf(positions.size(), -1);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> copies;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      XFileVertex v{};
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &positions[i], &world);
      v.position = p;
      v.u = uvs[i].first;
      v.v = uvs[i].second;
      model_.vertices.push_back(v);
    }
    auto setNormal = [&](std::size_t vertex, std::uint32_t normalIndex) {
      D3DXVECTOR3 n;
      D3DXVec3TransformNormal(&n, &normals[normalIndex], &world);
      D3DXVec3Normalize(&n, &n);
      model_.vertices[vertex].normal = n;
    };

    for (std::size_t f = 0; f < faces.size(); ++f) {
      const auto& corners = faces[f].corners;
      std::vector<std::size_t> outCorners(corners.size());
      for (std::size_t c = 0; c < corners.size(); ++c) {
        const std::uint32_t vi = corners[c];
        std::size_t out = base + vi;
        if (!normals.empty()) {
          const std::uint32_t ni = normalFaces[f].corners[c];
          if (normalOf[vi] < 0) {
            normalOf[vi] = ni;
            setNormal(out, ni);
          } else if (static_cast<std::uint32_t>(normalOf[vi]) != ni &&
                     !(normals[normalOf[vi]] == normals[ni])) {
            auto found = copies.find({vi, ni});
            if (found == copies.end()) {
              if (model_.vertices.size() >= XFileModel::kMaxVertices) return XFileStatus::TooLarge;
              model_.vertices.push_back(model_.vertices[base + vi]);
              found = copies.emplace(std::make_pair(vi, ni), model_.vertices.size() - 1).first;
              setNormal(found->second, ni);
            }
            out = found->second;
          }
        }
        outCorners[c] = out;
      }
      // A polygon of n corners becomes the fan (0, k, k + 1).
      for (std::size_t k = 1; k + 1 < outCorners.size(); ++k) {
        model_.indices.push_back(static_cast<std::uint16_t>(outCorners[0]));
        model_.indices.push_back(static_cast<std::uint16_t>(outCorners[k]));
        model_.indices.push_back(static_cast<std::uint16_t>(outCorners[k + 1]));
        model_.attributes.push_back(hasMaterials ? materialBase + faceMaterials[f] : 0);
        defaultTriangles_.push_back(!hasMaterials);
      }
    }
    if (!hasMaterials) needsDefaultMaterial_ = true;
    return XFileStatus::Ok;
  }

  // nMaterials; nFaceIndexes; faceIndexes; then the materials, inline or referenced.
  // A list shorter than the faces repeats its last entry.
  XFileStatus ReadMaterialList(const XObject& list, std::vector<std::uint32_t>& faceMaterials) {
    Values in(list);
    const std::uint32_t materialCount = in.Count();
    const std::uint32_t indexCount = in.Count();
    if (!in.ok() || indexCount > in.Remaining()) return XFileStatus::BadData;
    std::vector<std::uint32_t> indexes(indexCount);
    for (std::uint32_t& index : indexes) {
      index = in.Count();
      if (!in.ok() || index >= materialCount) return XFileStatus::BadData;
    }
    std::vector<XFileMaterial> materials;
    for (const auto& child : list.children) {
      const XObject* object = child.get();
      if (object->IsReference()) {
        object = FindTopLevel(object->name);
        if (!object) return XFileStatus::BadData;
      }
      if (!SameName(object->type, "Material")) continue;
      XFileMaterial material{};
      if (!ReadMaterial(*object, material)) return XFileStatus::BadData;
      materials.push_back(std::move(material));
    }
    if (materials.size() < materialCount) return XFileStatus::BadData;
    materials.resize(materialCount);
    for (std::size_t f = 0; f < faceMaterials.size(); ++f)
      faceMaterials[f] = indexes.empty() ? 0 : indexes[f < indexes.size() ? f : indexes.size() - 1];
    for (auto& material : materials) model_.materials.push_back(std::move(material));
    return XFileStatus::Ok;
  }

  const std::vector<std::unique_ptr<XObject>>& top_;
  XFileModel& model_;
  int meshCount_ = 0;
  bool needsDefaultMaterial_ = false;
  std::vector<bool> defaultTriangles_;
};

}  // namespace

const char* XFileStatusText(XFileStatus status) {
  switch (status) {
    case XFileStatus::Ok: return "ok";
    case XFileStatus::BadHeader: return "not a model file";
    case XFileStatus::BadSyntax: return "malformed model file";
    case XFileStatus::BadData: return "inconsistent mesh data";
    case XFileStatus::TooLarge: return "more vertices than 16-bit indices reach";
    case XFileStatus::NoMesh: return "no mesh in the file";
  }
  return "?";
}

XFileStatus ParseXFile(const void* data, std::size_t size, XFileModel& model) {
  model = XFileModel();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  xfile::Header header;
  if (!xfile::ReadHeader(bytes, size, header)) return XFileStatus::BadHeader;
  std::vector<std::uint8_t> unpacked;
  const std::uint8_t* body = bytes + xfile::kHeaderSize;
  std::size_t bodySize = size - xfile::kHeaderSize;
  if (header.compressed) {
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    if (!xfile::Decompress(body, bodySize, unpacked, kLimit)) return XFileStatus::BadSyntax;
    body = unpacked.data();
    bodySize = unpacked.size();
  }
  std::vector<Token> tokens;
  std::vector<std::unique_ptr<XObject>> top;
  if (!xfile::Tokenize(body, bodySize, header, tokens) || !TreeParser(tokens).ParseFile(top))
    return XFileStatus::BadSyntax;
  const XFileStatus status = ModelBuilder(top, model).Build();
  if (status != XFileStatus::Ok) model = XFileModel();
  return status;
}
