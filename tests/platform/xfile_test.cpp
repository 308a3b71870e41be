/*
 * Builds small model files as text strings and through a binary writer, parses them, and compares
 * the resulting vertices, 16-bit indices, per-triangle attributes and materials with values worked
 * out by hand. One reference model is written in several encodings, and a single checker judges
 * them all, so a change to the text model must be made in the binary builder too. Further tests
 * cover vertex splitting, frame transforms, name matching and limits. Refusals are checked by
 * their exact status, since a wrong status would mean that another rule had stopped the file.
 */
#include "platform/d3dx/xfile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/xfile_writer.h"

namespace {

// A frame moved by (10, 20, 30) holding a quad and a triangle: five vertices, a
// referenced textured material and an inline untextured one.
const char* const kTextModel = R"(xof 0302txt 0032
// exporters write the templates they use first
template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
Material Red {
 1.0;0.0;0.0;1.0;;
 5.0;
 0.1;0.2;0.3;;
 0.0;0.0;0.5;;
 TextureFilename { "red.bmp"; }
}
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }
 Mesh Quad {
  5;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 2.0;0.0;0.0;;
  2;
  4;0,1,2,3;,
  3;1,4,2;;
  MeshNormals { 1; 0.0;0.0;-2.0;; 2; 4;0,0,0,0;, 3;0,0,0;; }
  MeshTextureCoords { 5; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.25;; }
  MeshMaterialList {
   2; 2; 1, 0;;
   {Red}
   Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
 }
}
)";

// The same model in the binary form; some writers end strings with a DWORD separator.
std::string BinaryModelBody(XBinaryWriter& w, bool dwordSeparator = false) {
  // The eleven numbers are one flat list: four of diffuse, one of power, three of specular and
  // three of emissive, the order in which the text model gives them.
  w.Name("Material").Name("Red").Open().Floats({1, 0, 0, 1, 5, 0.1, 0.2, 0.3, 0, 0, 0.5});
  w.Name("TextureFilename").Open();
  if (dwordSeparator) {
    // The string token is spelled out by hand so that a DWORD can follow it. The 7 is the length
    // of "red.bmp" and has to change with the name.
    w.Word(2).Dword(7).Raw("red.bmp").Dword(20);
  } else {
    w.String("red.bmp");
  }
  w.Close().Close();
  w.Name("Frame").Name("Root").Open();
  w.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}).Close();
  // A list holds one kind of number, so the vertex count goes into an integer list and the fifteen
  // coordinates, five times three, into a float list.
  w.Name("Mesh").Name("Quad").Open().Ints({5}).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0});
  // One list runs over several fields: 2 faces, then 4 with 0 1 2 3, then 3 with 1 4 2. The reader
  // has to go on within a list from one field to the next.
  w.Ints({2, 4, 0, 1, 2, 3, 3, 1, 4, 2});
  w.Name("MeshNormals").Open().Ints({1}).Floats({0, 0, -2}).Ints({2, 4, 0, 0, 0, 0, 3, 0, 0, 0}).Close();
  w.Name("MeshTextureCoords").Open().Ints({5}).Floats({0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.25}).Close();
  // Two materials, two faces, then a material index for each face: the quad takes material 1, the
  // inline one, and the triangle material 0, which is Red.
  w.Name("MeshMaterialList").Open().Ints({2, 2, 1, 0});
  // A reference is a brace pair around a name, with no template name before it; that is what sets
  // it apart from the inline material on the next line.
  w.Open().Name("Red").Close();
  w.Name("Material").Open().Floats({0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}).Close();
  // Closes the material list, the mesh and the frame, in that order.
  w.Close().Close().Close();
  return w.Body();
}

// Parses a file, checks the status and hands back the model even when the status is wrong. It uses
// EXPECT because a fatal ASSERT works only in functions returning void; callers that index into
// the result therefore check sizes first.
XFileModel Parse(const std::string& file, XFileStatus expected = XFileStatus::Ok) {
  XFileModel model;
  EXPECT_EQ(ParseXFile(file.data(), file.size(), model), expected);
  return model;
}

// A failed ASSERT in here leaves only this helper, so the loop over the encodings still goes on to
// its next case.
void ExpectReferenceModel(const XFileModel& m) {
  ASSERT_EQ(m.vertices.size(), 5u);
  // The file's order, moved by the frame.
  const float xs[5] = {0, 1, 1, 0, 2}, ys[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(m.vertices[i].position.x, xs[i] + 10) << i;
    EXPECT_FLOAT_EQ(m.vertices[i].position.y, ys[i] + 20) << i;
    EXPECT_FLOAT_EQ(m.vertices[i].position.z, 30) << i;
    // The file gives a normal of length 2, (0, 0, -2), and the model must hold (0, 0, -1). The
    // frame's move by (10, 20, 30) must not touch it, as a normal is a direction.
    EXPECT_FLOAT_EQ(m.vertices[i].normal.z, -1.0f) << i;  // normalised
  }
  EXPECT_FLOAT_EQ(m.vertices[4].u, 0.5f);
  EXPECT_FLOAT_EQ(m.vertices[4].v, 0.25f);
  // The quad as the fan (0 1 2) (0 2 3), then the triangle.
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
  // One attribute per triangle, not per face: the quad's material 1 appears twice because its fan
  // has two triangles, then 0 for the single triangle.
  EXPECT_EQ(m.attributes, (std::vector<std::uint32_t>{1, 1, 0}));
  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_EQ(m.materials[0].textureFileName, "red.bmp");
  EXPECT_FLOAT_EQ(m.materials[0].diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m.materials[0].power, 5.0f);
  EXPECT_FLOAT_EQ(m.materials[0].specular.b, 0.3f);
  EXPECT_FLOAT_EQ(m.materials[0].emissive.b, 0.5f);
  EXPECT_EQ(m.materials[1].textureFileName, "");
  EXPECT_FLOAT_EQ(m.materials[1].diffuse.g, 1.0f);
  EXPECT_TRUE(m.hasNormals);
  EXPECT_TRUE(m.hasTextureCoords);
}

TEST(XFile, EveryEncodingGivesTheSameModel) {
  // These writers are filled through the reference that BinaryModelBody takes; its return value
  // matters only for the packed one, whose body is compressed in the table below.
  XBinaryWriter floats, doubles(true), packed, dwordStrings, listPerNumber(false, true);
  BinaryModelBody(floats);
  BinaryModelBody(dwordStrings, true);
  BinaryModelBody(doubles);
  BinaryModelBody(listPerNumber);
  // Cuts off the 16 characters of "xof 0302txt 0032", leaving the objects alone. For the case with
  // other templates, the last brace, that of Frame Root, is cut as well, so that SkinWeights lands
  // inside the frame and the final brace of its line closes it. The one-vertex Mesh within
  // SkinWeights must not count, or the model would have six vertices instead of five.
  const std::string textBody = std::string(kTextModel).substr(16);
  // Objects of other templates are read past, with whatever they hold.
  const std::string withOthers = "xof 0302txt 0032\nHeader { 1; 0; 1; }\n" + textBody.substr(0, textBody.rfind('}')) +
                                 " SkinWeights { \"x\"; 2; 0, 1; 0.5; {Red} Mesh { 1; 0;0;0;; 0;; } } }\n"
                                 "AnimationSet { Animation { {Root} AnimationKey { 0; 1; 0; 3; 1,2,3;;; } } }\n";
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"text", kTextModel},
      {"binary", floats.File()},
      {"binary with doubles", doubles.File()},
      {"binary with DWORD string separators", dwordStrings.File()},
      {"compressed text", CompressXBody(textBody, false)},
      {"compressed binary", CompressXBody(BinaryModelBody(packed), true, 50)},
      {"binary with a list for every number", listPerNumber.File()},
      {"compressed in blocks of one byte", CompressXBody(textBody, false, 1)},
      {"with objects of other templates", withOthers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReferenceModel(Parse(c.file));
  }
}

TEST(XFile, MeshWithoutMaterialsOrNormalsKeepsPlainVertices) {
  const XFileModel m = Parse("xof 0303txt 0032\nMesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;3,2,1,0;; }\n");
  EXPECT_EQ(m.vertices.size(), 4u);
  // The fan starts at the face's first listed corner, not at the lowest index: 3,2,1,0 gives (3 2
  // 1) and (3 1 0).
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{3, 2, 1, 3, 1, 0}));
  // With no material list the triangles still get an attribute, 0, though the list of materials
  // stays empty.
  EXPECT_EQ(m.attributes, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_TRUE(m.materials.empty());
  EXPECT_FALSE(m.hasNormals);
  EXPECT_FALSE(m.hasTextureCoords);
}

TEST(XFile, AVertexWithTwoNormalsIsCopiedAfterTheFileVertices) {
  const XFileModel m = Parse(R"(xof 0302txt 0032
Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 2; 3;0,1,2;, 3;2,1,3;;
 MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,1,1;; }
}
)");
  // Four file vertices and two copies. The first face gives normal 0 to vertices 0, 1 and 2. The
  // second wants normal 1 for 2, 1 and 3: vertices 2 and 1 are already taken, so they are copied
  // to 4 and 5, while vertex 3 is used for the first time and keeps its place.
  ASSERT_EQ(m.vertices.size(), 6u);
  EXPECT_FLOAT_EQ(m.vertices[1].position.x, 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[2].position.y, 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[3].normal.y, 1.0f);
  // Copies of vertex 2 and vertex 1 carry the second normal.
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 4, 5, 3}));
  EXPECT_FLOAT_EQ(m.vertices[4].position.y, 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[4].normal.y, 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[5].position.x, 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[1].normal.z, -1.0f);
}

TEST(XFile, NestedFramesComposeChildThenParent) {
  // The child turns a quarter about y (x -> -z), the parent then moves by (5, 0, 0).
  const XFileModel m = Parse(R"(xof 0302txt 0032
Frame Outer {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }
 Frame Inner {
  FrameTransformMatrix { 0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,0,0,1;; }
  Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; }
 }
}
)");
  ASSERT_EQ(m.vertices.size(), 3u);
  // Vertex (1,0,0) turns to (0,0,-1), then moves to (5,0,-1). In the opposite order it would move
  // to (6,0,0) first and turn to (0,0,-6), so x tells the two orders apart.
  EXPECT_FLOAT_EQ(m.vertices[0].position.x, 5.0f);
  EXPECT_FLOAT_EQ(m.vertices[0].position.z, -1.0f);
  EXPECT_FLOAT_EQ(m.vertices[2].position.x, 6.0f);
}

TEST(XFile, TextureNamesAreCutToTheirField) {
  // Has to be longer than kMaxTextureName, or nothing would be cut and the test would prove
  // nothing.
  const std::string longName(400, 'a');
  const XFileModel m = Parse(
      "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
      " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;\n"
      "  TextureFilename { \"" +
      longName + "\"; } } } }\n");
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_EQ(m.materials[0].textureFileName, longName.substr(0, XFileModel::kMaxTextureName));
}

TEST(XFile, BrokenFilesAreRefusedAndLeaveNoModel) {
  const std::string mesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
  // Most cases spoil a single detail of a valid triangle. The huge counts must be refused against
  // the data actually there: 4000000000 still fits an unsigned 32-bit number, so its range alone
  // does not rule it out.
  const struct {
    const char* name;
    std::string file;
    XFileStatus status;
  } cases[] = {
      {"empty", "", XFileStatus::BadHeader},
      {"not a model", "PK\x03\x04 some archive bytes", XFileStatus::BadHeader},
      {"unknown format", "xof 0302abc 0032" + mesh, XFileStatus::BadHeader},
      {"no mesh", "xof 0302txt 0032 Header { 1; 0; 1; }", XFileStatus::NoMesh},
      {"meshes without vertices", "xof 0302txt 0032 Mesh { 0;; 0;; } Frame { Mesh { 0;; 1; 0;; } }",
       XFileStatus::NoVertices},
      {"unclosed brace", "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;", XFileStatus::BadSyntax},
      {"stray byte", "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } @", XFileStatus::BadSyntax},
      {"index past the vertices", "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",
       XFileStatus::BadData},
      {"vertex count past the data", "xof 0302txt 0032 Mesh { 4000000000; 0;0;0;; 1; 3;0,1,2;; }",
       XFileStatus::BadData},
      {"face count past the data", "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 99999999; 3;0,1,2;; }",
       XFileStatus::BadData},
      {"negative count", "xof 0302txt 0032 Mesh { -3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", XFileStatus::BadData},
      {"material index past the list",
       "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; "
       "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       XFileStatus::BadData},
      {"missing referenced material",
       "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; {Nope} } }",
       XFileStatus::BadData},
      {"normals per face do not match",
       "xof 0302txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 2;0,0;; } }",
       XFileStatus::BadData},
      {"truncated binary list", XBinaryWriter().Name("Mesh").Open().Ints({3}).Dword(7).Dword(9).File(),
       XFileStatus::BadSyntax},
      {"corrupt compressed block", CompressXBody(mesh, false).substr(0, 30), XFileStatus::BadSyntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XFileModel m = Parse(c.file, c.status);
    // Several of these files fail only after good vertices and faces have been read, for example
    // at the material list, so the emptiness shows that no half-read mesh is handed out.
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.indices.empty());
    EXPECT_TRUE(m.materials.empty());
  }
}

TEST(XFile, TooManyVerticesForSixteenBitIndicesIsRefused) {
  std::string file = "xof 0302txt 0032 Mesh { 65536;";
  // The vertices are all alike and the one face uses only 0, 1 and 2, so the refusal comes from
  // the number of vertices and not from an index out of range.
  for (int i = 0; i < 65536; ++i) file += " 0;0;0;,";
  file += "; 1; 3;0,1,2;; }";
  Parse(file, XFileStatus::TooLarge);
}

// As a mesh of 16-bit indices, a model holds at most 65535 triangles, counted over all
// its meshes and polygons.
TEST(XFile, TrianglesPastTheLimitAreRefused) {
  // Wraps a face list in a mesh of four shared vertices, which keeps the vertex count far from its
  // own limit.
  const auto model = [](const std::string& faces) {
    return "xof 0302txt 0032 Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; " + faces + " }";
  };
  // Both files declare 65535 faces. The first makes 65535 triangles and passes; the second makes
  // 65534 and two more from its quad, 65536, so checking the declared face count alone would let
  // it through.
  std::string full = "65535;", over = "65535;";
  for (int i = 0; i < 65535; ++i) full += " 3;0,1,2;,";
  for (int i = 0; i < 65534; ++i) over += " 3;0,1,2;,";
  over += " 4;0,1,2,3;,";  // a quad, the last of its faces, makes two triangles
  EXPECT_EQ(Parse(model(full + ";")).TriangleCount(), 65535u);
  Parse(model(over + ";"), XFileStatus::TooLarge);
}

// Of what a file holds the reader keeps only what makes the model, and no more than
// kMaxKeptBytes of that; the rest is read past however large it is.
TEST(XFile, WhatIsKeptIsBoundedAndTheRestReadPast) {
  const std::string mesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
  std::string objects;
  const std::size_t enough = XFileModel::kMaxKeptBytes / 64;  // more objects than that budget keeps
  objects.reserve(enough * 4);
  // The same tiny objects are used twice: at the top level they count against the budget, while
  // inside the Header they are skipped and the mesh loads.
  for (std::size_t i = 0; i < enough; ++i) objects += "F{}";
  Parse("xof 0302txt 0032 " + mesh + objects, XFileStatus::TooLarge);
  EXPECT_EQ(Parse("xof 0302txt 0032 " + mesh + " Header {" + objects + "}").vertices.size(), 3u);

  // One list of more numbers than the budget holds: refused where the model would keep
  // it, read past inside an object of another template.
  const std::size_t count = XFileModel::kMaxKeptBytes / sizeof(double) + 1;
  // Builds a good triangle followed by one long list in an object of the given template. The count
  // is the budget divided by the size of a double, plus one, so as doubles the numbers exceed the
  // budget whatever the rounding. The list header is written by hand, with four bytes of zeros per
  // number.
  const auto withList = [count](const std::string& holder) {
    XBinaryWriter w;
    w.Name("Mesh").Open().Ints({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Ints({1, 3, 0, 1, 2});
    w.Name(holder).Open().Word(6).Dword(static_cast<std::uint32_t>(count)).Raw(std::string(count * 4, '\0'));
    return w.Close().Close().File();
  };
  Parse(withList("MeshTextureCoords"), XFileStatus::TooLarge);
  EXPECT_EQ(Parse(withList("VertexDuplicationIndices")).vertices.size(), 3u);
}

TEST(XFile, AReferenceNamesTheFirstTopLevelObjectOfThatName) {
  const std::string mesh =
      "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; {Paint} {Paint} } }";
  const std::string blue = "Material Paint { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
  const std::string green = "Material Paint { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }\n";
  const XFileModel m = Parse("xof 0302txt 0032\n" + blue + green + mesh);
  // The list declares one material but names Paint twice; the model must still hold one.
  ASSERT_EQ(m.materials.size(), 1u);
  // Both materials are called Paint, and only the blue one, which comes first, has a blue part of
  // 1.
  EXPECT_FLOAT_EQ(m.materials[0].diffuse.b, 1.0f);
  // A first object of that name that is no material makes the reference count for nothing.
  Parse("xof 0302txt 0032\nHeader Paint { 1; 0; 1; }\n" + blue + mesh, XFileStatus::BadData);
}

}  // namespace
