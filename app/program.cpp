#include "app/app.h"

int RunProgram() { return 0; }
