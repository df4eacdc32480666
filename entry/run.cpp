// Running the program on a front-end, and the reset of every module.
#include "entry/run.h"

#include "app/app.h"
#include "app/article.h"
#include "console/console.h"
#include "gif/gif.h"
#include "render/snapshot.h"
#include "render/vgafont.h"
#include "screen/delay.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "screen/windows.h"

void ResetAll(const HardwareProfile& profile) {
  PcReset(profile);
  ResetDelay();
  ResetKeyboardState();
  ResetScreenState();
  ResetWindows();
  ResetConsole();
  ResetArticleViewer();
  ResetVgaFont();
  ResetSnapshots();
  ResetGifLoader();
}

int RunOn(FrontEnd& frontEnd, std::string* message) {
  // Attached before the reset, because PcReset sets the PC up on the front-end attached at that
  // moment.
  PcAttachFrontEnd(&frontEnd);
  ResetAll(frontEnd.Monochrome() ? ProfileMonochrome() : HardwareProfile());
  message->clear();
  // A normal return gives RunProgram's own status and leaves the message empty; an end from deeper
  // in the calls arrives as a PcExit and is turned into the same pair.
  try {
    return RunProgram();
  } catch (const PcExit& exit) {
    *message = exit.message;
    return exit.status;
  }
}
