/*
 * Creation always returns nullptr and puts the reason in error.
 */
#include "platform/terminal/terminal.h"

std::unique_ptr<FrontEnd> CreateTerminalFrontEnd(const TerminalOptions&, std::string* error) {
  *error = "the terminal front-end is not built yet";
  return nullptr;
}
