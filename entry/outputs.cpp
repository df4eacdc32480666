/*
 * Collects the paths a run would write and checks them in turn against the issue's own file names
 * until the first clash, which alone is told on standard error.
 */
#include "entry/outputs.h"

#include <cstdio>

#include "app/app.h"
#include "frontends/headless/headless.h"
#include "platform/pc.h"
#include "render/snapshot.h"

namespace {

// Why writing path, asked for by what, would write over the issue, or "".
std::string OverIssue(const std::string& what, const std::string& path) {
  std::vector<const char*> names = IssueFileNames();
  std::string over = PcWriteOverIssue(path, names.data(), int(names.size()));
  if (over.empty()) return "";
  if (over == "the archive") return what + " " + path + " would write over the issue's archive";
  return what + " " + path + " would write over the issue's file " + over;
}

}  // namespace

bool OutputOverIssue(const Options& options, const std::vector<ScriptStep>& script) {
  std::string why;
  if (!options.record.empty()) why = OverIssue("the recording", options.record);
  if (why.empty() && !options.trace.empty()) why = OverIssue("the trace", options.trace);
  // The run's end takes a snapshot of its own, so this name is checked even when the script has no
  // snap: step.
  std::vector<std::string> snaps = {kExitSnapshot};
  for (const ScriptStep& step : script)
    for (const ScriptAction& a : step.actions)
      if (a.kind == ScriptAction::Snap) snaps.push_back(a.text);
  // One name can stand for several files, so the paths SnapshotFiles gives are tested one by one;
  // the first reason found is kept.
  if (options.mode == Options::Headless && !options.snapDir.empty())
    for (const std::string& name : snaps)
      for (const std::string& path : SnapshotFiles(options.snapDir, name))
        if (why.empty()) why = OverIssue("the snapshot " + name, path);
  if (!why.empty()) std::fprintf(stderr, "bcnews: %s\n", why.c_str());
  return !why.empty();
}
