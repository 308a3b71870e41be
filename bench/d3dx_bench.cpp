// Throughput of the readers every map load runs many times: a text model of a few
// thousand vertices, and a 256 x 256 24-bit BMP texture.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/d3dx/xfile.h"
#include "platform/image/image.h"

namespace {

// An n x n grid of quads with normals and texture coordinates, as exporters write it.
std::string GridModel(int n) {
  const int side = n + 1;
  std::string text = "xof 0302txt 0032\nFrame Grid {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
  text += " Mesh {\n  " + std::to_string(side * side) + ";\n";
  for (int i = 0; i < side * side; ++i)
    text += "  " + std::to_string(i % side) + ".000000;0.250000;" + std::to_string(i / side) + ".000000;,\n";
  text += "  " + std::to_string(n * n) + ";\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * side + x;
      text += "  4;" + std::to_string(a) + "," + std::to_string(a + side) + "," + std::to_string(a + side + 1) + "," +
              std::to_string(a + 1) + ";,\n";
    }
  text += "  MeshTextureCoords { " + std::to_string(side * side) + ";\n";
  for (int i = 0; i < side * side; ++i) text += "   0.500000;0.500000;,\n";
  text +=
      "  }\n MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
      "TextureFilename { \"grid.bmp\"; } } }\n }\n}\n";
  return text;
}

void BM_ParseTextModel(benchmark::State& state) {
  const std::string file = GridModel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XFileModel model;
    ParseXFile(file.data(), file.size(), model);
    benchmark::DoNotOptimize(model.vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
// 180 gives 32761 vertices and 64800 triangles, about the largest model the reader takes.
BENCHMARK(BM_ParseTextModel)->Arg(16)->Arg(48)->Arg(180);

std::string Bmp24(unsigned side) {
  const unsigned stride = (side * 3 + 3) / 4 * 4;
  const unsigned pixels = stride * side, offset = 54;
  std::string file(offset + pixels, '\0');
  auto put = [&](unsigned at, unsigned value, int bytes) {
    for (int b = 0; b < bytes; ++b) file[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
  };
  file[0] = 'B', file[1] = 'M';
  put(2, offset + pixels, 4), put(10, offset, 4), put(14, 40, 4), put(18, side, 4), put(22, side, 4);
  put(26, 1, 2), put(28, 24, 2);
  for (unsigned i = 0; i < pixels; ++i) file[offset + i] = static_cast<char>(i * 7);
  return file;
}

void BM_DecodeBmp(benchmark::State& state) {
  const std::string file = Bmp24(256);
  for (auto _ : state) {
    DecodedImage image;
    DecodeImage(file.data(), file.size(), image);
    benchmark::DoNotOptimize(image.texels.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256);
}
BENCHMARK(BM_DecodeBmp);

}  // namespace
