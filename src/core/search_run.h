#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/pump.h"
#include "core/row_sink.h"

namespace quillfen {

// The window's search options, each read at the moment the search needs it,
// so a box ticked while the search runs counts for the masks not yet taken.
struct SearchControls {
  std::function<bool()> customTicked;
  std::function<std::string()> customText;
  std::function<bool(std::size_t index)> maskTicked;  // 0..6 for cbx1..cbx7
  std::function<bool()> subdirTicked;
};

// Fills `sink` with the rows of every selected mask, in mask order (the
// custom items, then the ticked built-in masks), each mask's rows in walk
// order: the same rows that walking `startFolder` once per mask would give,
// from a single walk. `startFolder` ends with '/'.
void RunSearch(const std::string& startFolder, const SearchControls& controls, const RowSink& sink,
               const Pump& pump);

}  // namespace quillfen
