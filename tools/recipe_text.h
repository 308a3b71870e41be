// The text form every generator's recipes share: blocks that start with "[name]" and hold
// "key values" lines, '#' starting a comment.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Calls `block` with the name of each block as it starts and `entry` with each key line
// inside one (its line number, its key, the rest of its words); a key line before the
// first block is reported in `errors` ("line N: a key outside a block") and skipped.
void ReadRecipeText(const std::string& text, std::vector<std::string>& errors,
                    const std::function<void(const std::string& name)>& block,
                    const std::function<void(int line, const std::string& key, std::istringstream& words)>& entry);

// What one key line of a recipe came to.
enum class RecipeKey { kRead, kBadValue, kUnknown };

// The recipes of a text, one per block. Each block's recipe comes from `start` (given the
// block's name); its key lines go to `key`, which may report a fault of its own through
// `fail` (and then returns kRead); at the block's end `finish` completes the recipe and
// says what is wrong with it (empty when nothing). A block with a faulty line or a
// problem is reported in `errors` and left out.
template <typename Recipe>
std::vector<Recipe> ReadRecipeBlocks(
    const std::string& text, std::vector<std::string>& errors,
    const std::function<Recipe(const std::string& name)>& start,
    const std::function<RecipeKey(Recipe& recipe, int line, const std::string& key, std::istringstream& words,
                                  const std::function<void(const std::string& why)>& fail)>& key,
    const std::function<std::string(Recipe& recipe)>& finish) {
  std::vector<Recipe> recipes;
  Recipe current{};
  std::string name;
  bool open = false, broken = false;
  auto close = [&]() {
    if (!open) return;
    const std::string problem = finish(current);
    if (!problem.empty()) errors.push_back("[" + name + "]: " + problem);
    if (problem.empty() && !broken) recipes.push_back(current);
    open = broken = false;
  };
  auto block = [&](const std::string& blockName) {
    close();
    name = blockName;
    current = start(blockName);
    open = true;
  };
  ReadRecipeText(text, errors, block, [&](int lineNumber, const std::string& k, std::istringstream& words) {
    auto fail = [&](const std::string& why) {
      errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
      broken = true;
    };
    switch (key(current, lineNumber, k, words, fail)) {
      case RecipeKey::kRead:
        break;
      case RecipeKey::kBadValue:
        fail("bad value for '" + k + "'");
        break;
      case RecipeKey::kUnknown:
        fail("unknown key '" + k + "'");
        break;
    }
  });
  close();
  return recipes;
}
