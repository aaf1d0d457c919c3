#pragma once
// The texts the grown-ups' gate and area show, from the catalogue of the language being
// played (assets/lang/CODE/texts.po), drawn in that language's script.
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace sp {

using TextValues = std::vector<std::pair<std::string, std::string>>;

// The named text with each "{key}" replaced by its value. A name the catalogue lacks is
// said on the console and shown as itself, so the gap is seen.
std::string pageText(const std::string& name, const TextValues& values = {});

// Shows that text on a UI text, in the language's script.
void showPageText(const UITextRef& t, const std::string& name, const TextValues& values = {});

}  // namespace sp
