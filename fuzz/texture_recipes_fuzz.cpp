// Any recipe text: reading never fails, and every accepted block makes pictures of its
// size (kept small here so that each input stays quick).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/texture_synth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::vector<std::string> errors;
  const std::vector<TextureRecipe> recipes =
      ParseTextureRecipes(std::string(reinterpret_cast<const char*>(data), size), errors);
  for (TextureRecipe recipe : recipes) {
    recipe.size = std::min(recipe.size, 12);
    recipe.octaves = std::min(recipe.octaves, 3);
    for (int number : {recipe.first, recipe.last}) {
      const TextureImage image = SynthesiseTexture(recipe, number);
      if (image.texels.size() != static_cast<size_t>(recipe.size) * recipe.size) __builtin_trap();
      if (TextureFileName(recipe, number).empty()) __builtin_trap();
      TextureBmp(image);
    }
  }
  return 0;
}
