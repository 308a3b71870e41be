/*
 * Splits a recipe text into lines and words and passes them to two callbacks, remembering only
 * whether a block has opened, so the caller gives keys their meaning and notices where a block
 * ends.
 */
#include "tools/recipe_text.h"

void ReadRecipeText(const std::string& text, std::vector<std::string>& errors,
                    const std::function<void(const std::string& name)>& block,
                    const std::function<void(int line, const std::string& key, std::istringstream& words)>& entry) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  bool open = false;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    // Only the first word is tested, so "[a b]" counts as the key "[a".
    if (key.front() == '[' && key.back() == ']' && key.size() >= 2) {
      block(key.substr(1, key.size() - 2));
      open = true;
    } else if (!open) {
      errors.push_back("line " + std::to_string(lineNumber) + ": a key outside a block");
    } else {
      entry(lineNumber, key, words);
    }
  }
}
