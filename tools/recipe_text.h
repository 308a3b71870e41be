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
