// Running the program on a front-end: the one way the native program, the
// web page and the test fixtures start it, and the one list of every
// module's state that a run begins from.
#pragma once

#include <string>

#include "platform/frontend.h"
#include "platform/pc.h"

// Every module as at power-on: the emulated PC (with this profile, on the
// front-end attached now), the delay calibration, the keyboard, the text
// screen and its windows, the console, the article viewer, the font
// found for pictures, the snapshots' note and the archive's open members. A new module with state adds its reset here.
void ResetAll(const HardwareProfile& profile = HardwareProfile());

// Attaches the front-end, resets every module (the PC with the monochrome
// display where the front-end shows no colours) and runs the program until
// it ends. Returns its exit status; *message gets what its end said (empty
// when nothing). The front-end stays attached for the caller to close.
int RunOn(FrontEnd& frontEnd, std::string* message);
