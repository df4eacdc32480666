// The window front-end's entry when it is loaded as a module of its own, so
// that the program loads SDL2 and what it pulls in only for --window.
#include <string>

#include "frontends/window/window.h"

extern "C" FrontEnd* BcnewsOpenWindow(const WindowOptions* options, std::string* error) {
  return CreateWindowFrontEnd(*options, error).release();
}
