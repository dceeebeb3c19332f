#pragma once
// The one program object of the process. Set once at start-up, cleared at shut-down; every
// part calls the program object through it.
#include "ProgramIntf.h"

namespace zq {

extern Ref<IProgram> GlobalProgram;

} // namespace zq
