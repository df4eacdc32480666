// The PickList dialog: a pop-up list with a scroll bar and OK and Cancel buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An array of strings that carries its own bounds: indices lower to
// lower + items.size() - 1.
struct BoundedStrings {
  int16_t lower = 0;
  std::vector<std::string> items;
  int16_t Upper() const { return int16_t(lower + int(items.size()) - 1); }
};

// choice receives the chosen index or -1; prompt may be cut and colour 0
// becomes 112, both written back.
void PickList(int16_t& choice, std::string& prompt, const BoundedStrings& items, int16_t& colour);
