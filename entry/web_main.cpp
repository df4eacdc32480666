// The web page's entry: runs the program on the issue in a folder of the
// page's file system (the bundled sample at first, or the issue the page was
// given, the reader's own files once opened), each time the page asks.
#include <emscripten.h>

#include <memory>
#include <string>

#include "entry/run.h"
#include "platform/archivebounds.h"
#include "platform/pc.h"
#include "render/vgafont.h"
#include "frontends/web/web.h"
#include "frontends/web/webkeys.h"

namespace {

constexpr char kGlyphTable[] = "/vga.glyphs";  // embedded by the build
constexpr int kUsageStatus = 2;                // the issue's folder cannot be read

EM_JS(void, WebKeyCodesAre, (const char* codes), { Module.bcnewsKeyCodes(UTF8ToString(codes)); });
EM_JS(void, WebArchiveBoundsAre, (int members, double unpacked, double member, double archive),
      { Module.bcnewsArchiveBounds(members, unpacked, member, archive); });
EM_JS(void, WebReady, (), { Module.bcnewsReady(); });
EM_JS(void, WebEnded, (int status, const char* message), { Module.bcnewsEnded(status, UTF8ToString(message)); });

VgaFont gFont;
std::unique_ptr<FrontEnd> gFrontEnd;

}  // namespace

// Runs the program on the issue in this folder until it ends; the page then
// says so and may call again.
extern "C" EMSCRIPTEN_KEEPALIVE void BcnewsRun(const char* folder) {
  int status = 0;
  std::string message;
  if (!PcOpenIssue(folder, &message)) {
    WebEnded(kUsageStatus, message.c_str());
    return;
  }
  status = RunOn(*gFrontEnd, &message);
  gFrontEnd->Present();  // the screen as the program left it
  PcAttachFrontEnd(nullptr);
  WebEnded(status, message.c_str());
}

int main() {
  std::string error;
  if (!LoadGlyphTable(kGlyphTable, &gFont, &error)) {
    WebEnded(1, ("the page is damaged: " + error).c_str());
    return 1;
  }
  WebKeyCodesAre(WebKeyCodes().c_str());
  // The page holds a zip it opens to the bounds of the program's own archives.
  WebArchiveBoundsAre(kMostMembers, double(kMostUnpacked), double(kLargestMember), double(kLargestArchive));
  gFrontEnd = CreateWebFrontEnd(gFont);
  WebReady();  // the page runs the sample, or the issue it was given, once this returns
  return 0;
}
