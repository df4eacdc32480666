/*
 * Opens a library at the first request and keeps its handle or the reason for failure, so that
 * later calls look up at once or repeat that reason.
 */
#include "platform/latelib.h"

#include <dlfcn.h>

void* LateSymbol(LateLibrary* library, const char* symbol, std::string* error) {
  if (!library->tried) {
    library->tried = true;
    library->handle = dlopen(library->name, RTLD_NOW | RTLD_LOCAL);
    if (!library->handle) library->error = std::string(library->name) + " cannot be loaded: " + dlerror();
  }
  if (!library->handle) {
    *error = library->error;
    return nullptr;
  }
  void* address = dlsym(library->handle, symbol);
  if (!address) *error = std::string(library->name) + " has no " + symbol;
  return address;
}
