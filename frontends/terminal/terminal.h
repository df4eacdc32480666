// The terminal front-end: the emulated PC in a real terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"
#include "render/display.h"

enum class TerminalColours { Auto, Sixteen, Cube256, TrueColour };

struct CastFile;

struct TerminalOptions {
  TerminalColours colours = TerminalColours::Auto;  // Auto: detected from the environment
  CastFile* cast = nullptr;  // an open recording that every byte written to the terminal goes to; none: nullptr
  Aspect aspect = Aspect::FourThree;  // the screen's shape where a terminal too small shows it as an image
};

// Whether the terminal that TERM names (null: unset) can place its cursor:
// not so for dumb.
bool TerminalAddressable(const char* term);

// Takes the terminal on standard input and output (raw input, the alternate
// screen, a hidden cursor); nullptr with a reason if it cannot.
std::unique_ptr<FrontEnd> CreateTerminalFrontEnd(const TerminalOptions& options, std::string* error);
