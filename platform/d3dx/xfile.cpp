/*
 * Turns the bytes of a model file into flat lists of vertices, triangles and materials. ParseXFile
 * checks the header, unpacks the body if needed, and has TreeParser pull tokens from the lexer
 * into a tree of XObject nodes. ModelBuilder then walks that tree, carrying the accumulated frame
 * matrix down to each mesh it reaches. Between the two, Values replays a node's numbers and
 * strings in file order and remembers any misread. The tree owns copies of its text and numbers,
 * while tokens only point into the body, so the body must outlive the parser.
 */
#include "platform/d3dx/xfile.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/d3dx/d3dx8math.h"
#include "platform/d3dx/xfile_lexer.h"

namespace {

using xfile::Token;
using xfile::TokenKind;

// The templates a model is made of; every other object is read past.
enum class ObjectType : std::uint8_t {
  Other,
  // Has no entry in TypeOf's table; ParseObject sets it when it meets braces with no template name
  // in front.
  Reference,
  Frame,
  FrameTransformMatrix,
  Mesh,
  MeshNormals,
  MeshTextureCoords,
  MeshMaterialList,
  Material,
  TextureFilename,
};

// Case is ignored, so "MESH" is a Mesh. The lengths are compared first because the view has no
// terminating zero and because "Mesh" must not match the start of "MeshNormals".
ObjectType TypeOf(std::string_view name) {
  static const std::pair<const char*, ObjectType> kTypes[] = {
      {"Frame", ObjectType::Frame},
      {"FrameTransformMatrix", ObjectType::FrameTransformMatrix},
      {"Mesh", ObjectType::Mesh},
      {"MeshNormals", ObjectType::MeshNormals},
      {"MeshTextureCoords", ObjectType::MeshTextureCoords},
      {"MeshMaterialList", ObjectType::MeshMaterialList},
      {"Material", ObjectType::Material},
      {"TextureFilename", ObjectType::TextureFilename},
  };
  for (const auto& [text, type] : kTypes)
    if (name.size() == std::strlen(text) && strncasecmp(name.data(), text, name.size()) == 0) return type;
  return ObjectType::Other;
}

// One data object that the model needs: its own name, its numbers and strings in file
// order, and the children a model needs. A top-level object of another template keeps
// only its name (a material list may refer to it), and a reference ("{ Name }") only the
// name it refers to.
struct XObject {
  ObjectType type = ObjectType::Other;
  std::string name;
  std::vector<double> numbers;
  // Numbers and strings share one run of positions: the values 4, "a", 5 are kept as numbers {4,
  // 5} and strings {(1, "a")}, from which Values rebuilds the order.
  std::vector<std::pair<std::size_t, std::string>> strings;  // position among the values, text
  std::vector<std::unique_ptr<XObject>> children;

  std::size_t ValueCount() const { return numbers.size() + strings.size(); }
  bool IsReference() const { return type == ObjectType::Reference; }
};

// What keeping a part of a file costs, counted against XFileModel::kMaxKeptBytes.
constexpr std::size_t kObjectCost = sizeof(XObject) + 2 * sizeof(void*);
// The characters of names and strings are charged separately, by length, where they are stored.
constexpr std::size_t kNumberCost = sizeof(double);
constexpr std::size_t kStringCost = sizeof(std::pair<std::size_t, std::string>);

// Reads the objects of a body as the lexer hands out its tokens.
class TreeParser {
 public:
  explicit TreeParser(xfile::Lexer& lexer) : lexer_(lexer) {}

  // SkipTemplate and ParseObject share a convention with this loop: the token to handle is already
  // in token_ on entry, and on success the first token after the consumed part is left there. When
  // they return false, status_ holds the reason.
  XFileStatus ParseFile(std::vector<std::unique_ptr<XObject>>& top) {
    if (!Advance()) return status_;
    while (token_.kind != TokenKind::End) {
      if (token_.kind == TokenKind::Template) {
        if (!SkipTemplate()) return status_;
      } else if (token_.kind == TokenKind::Name) {
        auto object = std::make_unique<XObject>();
        if (!Keep(kObjectCost) || !ParseObject(object.get(), 0)) return status_;
        top.push_back(std::move(object));
      } else {
        return XFileStatus::BadSyntax;
      }
    }
    return XFileStatus::Ok;
  }

 private:
  // Bounds the recursion of ParseObject, and with it that of ModelBuilder::Visit over the finished
  // tree, so deep nesting cannot exhaust the stack. Top-level objects have depth 0, and depth 64
  // is still accepted.
  static constexpr int kMaxDepth = 64;

  bool Advance() {
    if (lexer_.Next(token_)) return true;
    status_ = XFileStatus::BadSyntax;
    return false;
  }
  bool Fail() {
    status_ = XFileStatus::BadSyntax;
    return false;
  }
  // kept_ never passes the limit, so the subtraction cannot wrap, whereas kept_ + bytes could.
  // Charges are not given back: the budget covers the whole file.
  bool Keep(std::size_t bytes) {
    if (bytes <= XFileModel::kMaxKeptBytes - kept_) {
      kept_ += bytes;
      return true;
    }
    status_ = XFileStatus::TooLarge;
    return false;
  }

  // The template's name passes at depth 0; the closing brace that brings the depth back to 0 ends
  // the template, however many braces were nested inside.
  bool SkipTemplate() {
    int depth = 0;
    for (;;) {
      if (!Advance()) return false;
      if (token_.kind == TokenKind::End) return Fail();
      if (token_.kind == TokenKind::OpenBrace) ++depth;
      if (token_.kind == TokenKind::CloseBrace && --depth == 0) return Advance();
    }
  }

  // identifier [name] { [guid] parts }, the identifier being the current token. With a
  // null object the object is read and nothing of it kept.
  bool ParseObject(XObject* object, int depth) {
    if (depth > kMaxDepth) return Fail();
    // Must come before Advance, which overwrites the token holding the identifier.
    const ObjectType type = TypeOf(token_.text);
    if (!Advance()) return false;
    if (token_.kind == TokenKind::Name) {
      if (object) {
        if (!Keep(token_.text.size())) return false;
        object->name.assign(token_.text);
      }
      if (!Advance()) return false;
    }
    if (token_.kind != TokenKind::OpenBrace || !Advance()) return Fail();
    if (token_.kind == TokenKind::Guid && !Advance()) return false;
    if (object) object->type = type;
    // An unknown template gets no content, and its children are then parsed with a null object
    // too, so a Mesh nested in one does not reach the model.
    XObject* content = object && type != ObjectType::Other ? object : nullptr;
    for (;;) {
      switch (token_.kind) {
        case TokenKind::CloseBrace:
          return Advance();
        case TokenKind::Number:
          if (content) {
            if (!Keep(kNumberCost)) return false;
            content->numbers.push_back(token_.number);
          }
          if (!Advance()) return false;
          break;
        case TokenKind::NumberList:
          if (content) {
            // Checking the count by division first keeps the multiplication from wrapping where
            // size_t has 32 bits. At 8 bytes a number, 64 MB allows 8388608 of them.
            if (token_.count > XFileModel::kMaxKeptBytes / kNumberCost || !Keep(token_.count * kNumberCost)) {
              status_ = XFileStatus::TooLarge;
              return false;
            }
            for (std::uint32_t i = 0; i < token_.count; ++i) content->numbers.push_back(token_.ListNumber(i));
          }
          if (!Advance()) return false;
          break;
        case TokenKind::String:
          if (content) {
            if (!Keep(kStringCost + token_.text.size())) return false;
            // ValueCount is taken before the string is added, so it is the string's own position.
            content->strings.emplace_back(content->ValueCount(), std::string(token_.text));
          }
          if (!Advance()) return false;
          break;
        case TokenKind::Name: {
          std::unique_ptr<XObject> child;
          if (content && TypeOf(token_.text) != ObjectType::Other) {
            if (!Keep(kObjectCost)) return false;
            child = std::make_unique<XObject>();
          }
          // The nested object is parsed even when nothing of it is kept, since only that finds its
          // closing brace.
          if (!ParseObject(child.get(), depth + 1)) return false;
          if (child) content->children.push_back(std::move(child));
          break;
        }
        case TokenKind::OpenBrace: {
          // A reference: { name [guid] }, or { guid } alone. Only a material list's are used.
          if (!Advance()) return false;
          std::string_view name;
          if (token_.kind == TokenKind::Name) {
            // The view points into the file body, not into the token, so it survives the Advance
            // calls below.
            name = token_.text;
            if (!Advance()) return false;
          }
          if (token_.kind == TokenKind::Guid && !Advance()) return false;
          if (token_.kind != TokenKind::CloseBrace) return Fail();
          if (content && type == ObjectType::MeshMaterialList) {
            if (!Keep(kObjectCost + name.size())) return false;
            auto ref = std::make_unique<XObject>();
            ref->type = ObjectType::Reference;
            // A reference by GUID alone is stored with an empty name, which ReadMaterialList
            // rejects.
            ref->name.assign(name);
            content->children.push_back(std::move(ref));
          }
          if (!Advance()) return false;
          break;
        }
        default:
          // A file that stops inside an object ends here with its End token.
          return Fail();
      }
    }
  }

  xfile::Lexer& lexer_;
  Token token_;
  XFileStatus status_ = XFileStatus::Ok;
  std::size_t kept_ = 0;
};

// Reads an object's values in order; any read past the end or of the wrong kind makes
// the whole object invalid.
class Values {
 public:
  explicit Values(const XObject& object) : object_(object) {}
  // Once false it stays false, and failed reads give 0 or an empty string, so a caller may read a
  // run of values and check once at the end.
  bool ok() const { return ok_; }
  // pos_ moves only past values that exist, so this cannot wrap. Readers compare a declared count
  // with it before sizing anything, which keeps a false count from causing a huge allocation.
  std::size_t Remaining() const { return object_.ValueCount() - pos_; }
  double Number() {
    if (pos_ >= object_.ValueCount() || StringHere()) {
      ok_ = false;
      return 0;
    }
    // Each string already passed took a position but no slot in numbers, so it is subtracted. For
    // 4, "a", 5 the last read has pos_ 2 and string_ 1 and takes numbers[1], which is 5.
    return object_.numbers[pos_++ - string_];
  }
  float Float() { return static_cast<float>(Number()); }
  // A count or an index: a whole number that fits 32 bits.
  std::uint32_t Count() {
    const double n = Number();
    // The negated range also refuses NaN, for which both comparisons are false. It has to precede
    // the cast, which is undefined for a value outside 32 bits.
    if (!(n >= 0 && n <= 4294967295.0) || n != std::floor(n)) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::uint32_t>(n);
  }
  std::string String() {
    if (!StringHere()) {
      ok_ = false;
      return {};
    }
    ++pos_;
    return object_.strings[string_++].second;
  }

 private:
  bool StringHere() const { return string_ < object_.strings.size() && object_.strings[string_].first == pos_; }

  const XObject& object_;
  std::size_t pos_ = 0;
  // Also the index of the next string, so StringHere tests one entry instead of searching.
  std::size_t string_ = 0;  // strings before pos_
  bool ok_ = true;
};

// Faces as "n; i0, i1, ..." each, kept flat: face f has the corners start[f] up to
// start[f + 1].
struct FaceList {
  // The leading 0 keeps this one longer than the number of faces, so an empty list has Count 0 and
  // the last face needs no special case.
  std::vector<std::uint32_t> start{0};
  std::vector<std::uint32_t> corners;

  std::size_t Count() const { return start.size() - 1; }
  std::size_t Size(std::size_t f) const { return start[f + 1] - start[f]; }
  std::uint32_t Corner(std::size_t f, std::size_t c) const { return corners[start[f] + c]; }
};

// Reads "count; faces" where each face is "n; i0, i1, ...". Every index must be below
// `limit`.
bool ReadFaces(Values& in, std::uint32_t limit, FaceList& faces) {
  const std::uint32_t count = in.Count();
  // A face takes at least one value, its corner count, so there cannot be more faces than values
  // left.
  if (!in.ok() || count > in.Remaining()) return false;
  faces.start.reserve(std::size_t{count} + 1);
  for (std::uint32_t f = 0; f < count; ++f) {
    const std::uint32_t n = in.Count();
    if (!in.ok() || n > in.Remaining()) return false;
    for (std::uint32_t c = 0; c < n; ++c) {
      const std::uint32_t index = in.Count();
      // ok() matters here because a failed Count gives 0, which would pass as an index.
      if (!in.ok() || index >= limit) return false;
      faces.corners.push_back(index);
    }
    // The values 2; 3; 0, 1, 2; 4; 0, 2, 3, 4 leave start as {0, 3, 7}. A face without corners is
    // accepted and repeats the previous end.
    faces.start.push_back(static_cast<std::uint32_t>(faces.corners.size()));
  }
  return true;
}

bool ReadVectors(Values& in, std::vector<D3DXVECTOR3>& out) {
  const std::uint32_t count = in.Count();
  // Dividing the values left, rather than multiplying the count by 3, avoids overflow.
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
  // Braced lists are evaluated left to right, so the eleven numbers (4 + 1 + 3 + 3) are taken in
  // file order; as function arguments the same reads would have no fixed order.
  material.diffuse = {in.Float(), in.Float(), in.Float(), in.Float()};
  material.power = in.Float();
  material.specular = {in.Float(), in.Float(), in.Float(), 1.0f};
  material.emissive = {in.Float(), in.Float(), in.Float(), 1.0f};
  if (!in.ok()) return false;
  material.textureFileName.clear();
  for (const auto& child : object.children) {
    if (child->type != ObjectType::TextureFilename) continue;
    Values name(*child);
    std::string text = name.String();
    if (!name.ok()) return false;
    if (text.size() > XFileModel::kMaxTextureName) text.resize(XFileModel::kMaxTextureName);
    material.textureFileName = std::move(text);
    break;
  }
  return true;
}

// Good for one Build on an empty model: the counters are not reset, and defaultTriangles_ lines up
// with the model's attributes only if both start empty. The name map points into the tree, which
// must stay alive and unchanged meanwhile.
class ModelBuilder {
 public:
  ModelBuilder(const std::vector<std::unique_ptr<XObject>>& top, XFileModel& model) : top_(top), model_(model) {
    // A reference names the first top-level object of that name.
    for (const auto& object : top_)
      if (!object->name.empty()) topByName_.emplace(object->name, object.get());
  }

  XFileStatus Build() {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const auto& object : top_) {
      const XFileStatus status = Visit(*object, identity);
      if (status != XFileStatus::Ok) return status;
    }
    if (meshCount_ == 0) return XFileStatus::NoMesh;
    if (model_.vertices.empty()) return XFileStatus::NoVertices;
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
  // Depth first and in file order, which fixes the order of vertices and materials in the model.
  // Each frame works on its own copy of the matrix, so siblings do not affect one another.
  XFileStatus Visit(const XObject& object, const D3DXMATRIX& parent) {
    if (object.type == ObjectType::Mesh) return AddMesh(object, parent);
    if (object.type != ObjectType::Frame) return XFileStatus::Ok;
    D3DXMATRIX world = parent;
    // Looked up before the children are visited, so the matrix also applies to meshes written
    // ahead of it in the frame.
    if (const XObject* transform = Child(object, ObjectType::FrameTransformMatrix)) {
      Values in(*transform);
      D3DXMATRIX local;
      // The numbers fill the matrix row by row: number 13, counted from 0, goes to m[3][1], the y
      // translation.
      for (int i = 0; i < 16; ++i) local.m[i / 4][i % 4] = in.Float();
      if (!in.ok()) return XFileStatus::BadData;
      // D3DX treats points as row vectors, so the frame's own transform stands on the left and is
      // applied before its parent's.
      D3DXMatrixMultiply(&world, &local, &parent);
    }
    for (const auto& child : object.children) {
      const XFileStatus status = Visit(*child, world);
      if (status != XFileStatus::Ok) return status;
    }
    return XFileStatus::Ok;
  }

  static const XObject* Child(const XObject& object, ObjectType type) {
    for (const auto& child : object.children)
      if (child->type == type) return child.get();
    return nullptr;
  }

  XFileStatus AddMesh(const XObject& mesh, const D3DXMATRIX& world) {
    ++meshCount_;
    Values in(mesh);
    std::vector<D3DXVECTOR3> positions;
    FaceList faces;
    if (!ReadVectors(in, positions)) return XFileStatus::BadData;
    if (!ReadFaces(in, static_cast<std::uint32_t>(positions.size()), faces)) return XFileStatus::BadData;

    // Normals: their own list and, per face, which normal each corner takes.
    std::vector<D3DXVECTOR3> normals;
    FaceList normalFaces;
    if (const XObject* n = Child(mesh, ObjectType::MeshNormals)) {
      Values nin(*n);
      if (!ReadVectors(nin, normals) || !ReadFaces(nin, static_cast<std::uint32_t>(normals.size()), normalFaces))
        return XFileStatus::BadData;
      // Each corner finds its normal at the same face and corner of normalFaces, so both lists
      // must have the same shape. The loop over the faces below relies on this and does not check
      // again.
      bool matches = normalFaces.Count() == faces.Count();
      for (std::size_t f = 0; matches && f < faces.Count(); ++f) matches = normalFaces.Size(f) == faces.Size(f);
      if (!matches) return XFileStatus::BadData;
      model_.hasNormals = true;
    }

    std::vector<std::pair<float, float>> uvs(positions.size(), {0.0f, 0.0f});
    if (const XObject* t = Child(mesh, ObjectType::MeshTextureCoords)) {
      Values tin(*t);
      const std::uint32_t count = tin.Count();
      if (!tin.ok() || count > tin.Remaining() / 2) return XFileStatus::BadData;
      for (std::uint32_t i = 0; i < count; ++i) {
        const float u = tin.Float(), v = tin.Float();
        // The count may differ from the number of vertices: surplus pairs are dropped, and
        // vertices without a pair keep (0, 0).
        if (i < uvs.size()) uvs[i] = {u, v};
      }
      model_.hasTextureCoords = true;
    }

    std::vector<std::uint32_t> faceMaterials(faces.Count(), 0);
    // Has to be taken before ReadMaterialList appends, because the file's face indexes count from
    // the mesh's own first material.
    const std::uint32_t materialBase = static_cast<std::uint32_t>(model_.materials.size());
    bool hasMaterials = false;
    if (const XObject* list = Child(mesh, ObjectType::MeshMaterialList)) {
      const XFileStatus status = ReadMaterialList(*list, faceMaterials);
      if (status != XFileStatus::Ok) return status;
      // A list that declares zero materials is treated like no list.
      hasMaterials = model_.materials.size() > materialBase;
    }

    // Vertices in the file's order; a corner whose normal differs from the one its vertex
    // already took gets a copy of the vertex, appended after the mesh's own vertices.
    const std::size_t base = model_.vertices.size();
    // With at most 65535 vertices the highest index is 65534, so the casts to 16 bits below lose
    // nothing. Copies are checked one at a time as they are added.
    if (base + positions.size() > XFileModel::kMaxVertices) return XFileStatus::TooLarge;
    std::vector<std::int64_t> normalOf(positions.size(), -1);
    std::unordered_map<std::uint64_t, std::size_t> copies;  // (vertex, normal) -> copy
    for (std::size_t i = 0; i < positions.size(); ++i) {
      XFileVertex v{};
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &positions[i], &world);
      v.position = p;
      v.u = uvs[i].first;
      v.v = uvs[i].second;
      model_.vertices.push_back(v);
    }
    // Takes an index rather than a reference, because adding copies can move the vector's storage.
    // The transform leaves out the translation, and normalizing restores unit length after any
    // scaling.
    auto setNormal = [&](std::size_t vertex, std::uint32_t normalIndex) {
      D3DXVECTOR3 n;
      D3DXVec3TransformNormal(&n, &normals[normalIndex], &world);
      D3DXVec3Normalize(&n, &n);
      model_.vertices[vertex].normal = n;
    };

    std::vector<std::size_t> outCorners;
    for (std::size_t f = 0; f < faces.Count(); ++f) {
      const std::size_t size = faces.Size(f);
      // A face of n corners gives n - 2 triangles. The test for 3 comes first because the unsigned
      // subtraction would wrap for smaller faces.
      if (size >= 3 && size - 2 > XFileModel::kMaxTriangles - model_.TriangleCount()) return XFileStatus::TooLarge;
      outCorners.resize(size);
      for (std::size_t c = 0; c < size; ++c) {
        const std::uint32_t vi = faces.Corner(f, c);
        std::size_t out = base + vi;
        if (!normals.empty()) {
          const std::uint32_t ni = normalFaces.Corner(f, c);
          if (normalOf[vi] < 0) {
            normalOf[vi] = ni;
            // Equal normals under different indexes share the vertex; only a difference in value
            // calls for a copy.
            setNormal(out, ni);
          } else if (static_cast<std::uint32_t>(normalOf[vi]) != ni && !(normals[normalOf[vi]] == normals[ni])) {
            // Suppose vertex 5 of a lone mesh with 8 vertices took normal 2. The first corner
            // pairing it with a different normal 7 appends vertex 8 under the key (5, 7), and
            // later corners with that pair reuse it.
            const std::uint64_t key = (std::uint64_t{vi} << 32) | ni;
            auto found = copies.find(key);
            if (found == copies.end()) {
              if (model_.vertices.size() >= XFileModel::kMaxVertices) return XFileStatus::TooLarge;
              model_.vertices.push_back(model_.vertices[base + vi]);
              found = copies.emplace(key, model_.vertices.size() - 1).first;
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
        // With a base of 2, face material 1 is stored as 3. The 0 is provisional: Build replaces
        // it if the model ends up with materials.
        model_.attributes.push_back(hasMaterials ? materialBase + faceMaterials[f] : 0);
        // Grows in step with attributes, so Build can use one index for both.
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
        const auto found = object->name.empty() ? topByName_.end() : topByName_.find(object->name);
        if (found == topByName_.end()) return XFileStatus::BadData;
        object = found->second;
      }
      // An object of another type is passed over, even when a reference led to it; a shortage this
      // causes is caught by the size check below.
      if (object->type != ObjectType::Material) continue;
      XFileMaterial material{};
      if (!ReadMaterial(*object, material)) return XFileStatus::BadData;
      materials.push_back(std::move(material));
    }
    if (materials.size() < materialCount) return XFileStatus::BadData;
    // Can only shrink the list, since too few materials were refused above.
    materials.resize(materialCount);
    // Five faces with the indexes 2, 0 get 2, 0, 0, 0, 0, and without indexes each face gets 0.
    // The results stay relative to this list; AddMesh adds the base.
    for (std::size_t f = 0; f < faceMaterials.size(); ++f)
      faceMaterials[f] = indexes.empty() ? 0 : indexes[f < indexes.size() ? f : indexes.size() - 1];
    for (auto& material : materials) model_.materials.push_back(std::move(material));
    return XFileStatus::Ok;
  }

  const std::vector<std::unique_ptr<XObject>>& top_;
  std::unordered_map<std::string, const XObject*> topByName_;
  XFileModel& model_;
  int meshCount_ = 0;
  bool needsDefaultMaterial_ = false;
  std::vector<bool> defaultTriangles_;
};

}  // namespace

const char* XFileStatusText(XFileStatus status) {
  switch (status) {
    case XFileStatus::Ok:
      return "ok";
    case XFileStatus::BadHeader:
      return "not a model file";
    case XFileStatus::BadSyntax:
      return "malformed model file";
    case XFileStatus::BadData:
      return "inconsistent mesh data";
    case XFileStatus::TooLarge:
      return "larger than a model may be";
    case XFileStatus::NoMesh:
      return "no mesh in the file";
    case XFileStatus::NoVertices:
      return "no vertices in the meshes";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

XFileStatus ParseXFile(const void* data, std::size_t size, XFileModel& model) {
  model = XFileModel();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  xfile::Header header;
  // Comes before the size limit, so a huge file of another kind reports BadHeader. It also refuses
  // anything shorter than a header, so the subtraction below cannot wrap.
  if (!xfile::ReadHeader(bytes, size, header)) return XFileStatus::BadHeader;
  if (size > XFileModel::kMaxFileBytes) return XFileStatus::TooLarge;
  // May hold the body that the lexer's tokens point into, so it is declared outside the branch
  // that fills it.
  std::vector<std::uint8_t> unpacked;
  const std::uint8_t* body = bytes + xfile::kHeaderSize;
  std::size_t bodySize = size - xfile::kHeaderSize;
  if (header.compressed) {
    if (!xfile::Decompress(body, bodySize, unpacked, XFileModel::kMaxFileBytes)) return XFileStatus::BadSyntax;
    body = unpacked.data();
    bodySize = unpacked.size();
  }
  xfile::Lexer lexer(body, bodySize, header);
  std::vector<std::unique_ptr<XObject>> top;
  XFileStatus status = TreeParser(lexer).ParseFile(top);
  if (status == XFileStatus::Ok) status = ModelBuilder(top, model).Build();
  // The builder appends mesh by mesh, so a failure in a later mesh would otherwise leave the
  // earlier ones behind.
  if (status != XFileStatus::Ok) model = XFileModel();
  return status;
}
