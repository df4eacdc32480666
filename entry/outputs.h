// The files a run is asked to write, held apart from the issue it reads.
#pragma once

#include <string>
#include <vector>

#include "entry/options.h"
#include "frontends/headless/keyscript.h"

// Whether one of the outputs asked for would write over one of the issue's
// files (or its archive), said on standard error when so: the recording, the
// trace, and each snapshot file of the script's snap: steps and of the run's
// end in the snapshot folder. The snapshot folder itself may be the issue's
// folder. Called before anything is shown or written.
bool OutputOverIssue(const Options& options, const std::vector<ScriptStep>& script);
