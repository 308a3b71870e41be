// Any model recipe text: reading never fails, and every accepted block makes its meshes,
// within the vertex limit, and text ".x" files of them (the pictures are left to the tests:
// their size is fixed).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_synth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::vector<std::string> errors;
  const std::vector<ModelRecipe> recipes =
      ParseModelRecipes(std::string(reinterpret_cast<const char*>(data), size), errors);
  for (const ModelRecipe& recipe : recipes) {
    for (const ModelPart& part : recipe.parts) {
      for (int key = 0; key < part.keys; ++key) {
        std::string error;
        const ModelMesh mesh = BuildPartMesh(part, key, error);
        if (mesh.vertices.size() > 65535) __builtin_trap();
        for (std::uint32_t index : mesh.indices)
          if (index >= mesh.vertices.size()) __builtin_trap();
        ModelXFile(mesh);
      }
    }
  }
  return 0;
}
