// The window front-end, in a module of its own that only a --window run
// loads (with SDL2 and what it pulls in).
#pragma once

#include <memory>
#include <string>

#include "frontends/window/window.h"
#include "platform/frontend.h"

// Opens the window through the module; null with the reason when it cannot.
std::unique_ptr<FrontEnd> OpenWindowModule(const WindowOptions& options, std::string* error);
