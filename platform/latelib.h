// Shared libraries of the system opened at their first use, not at the
// program's start: the PNG, font and compression libraries, which only
// snapshots and the window need, so that a run in the terminal never loads
// them.
#pragma once

#include <string>

struct LateLibrary {
  const char* name;    // the library's file name as the loader finds it ("libpng16.so.16")
  bool tried = false;  // the first use has tried to open it
  void* handle = nullptr;
  std::string error;  // why it could not be opened
};

// The symbol's address, opening the library at the first call; nullptr
// with the reason when the library or the symbol cannot be found.
void* LateSymbol(LateLibrary* library, const char* symbol, std::string* error);

// The function's address into *function, typed as the library's header
// declares it; false with the reason.
template <class F>
bool LateBind(LateLibrary* library, const char* symbol, F** function, std::string* error) {
  *function = reinterpret_cast<F*>(LateSymbol(library, symbol, error));
  return *function != nullptr;
}
