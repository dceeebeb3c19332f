#include "GlobalProgram.h"

namespace zq {

Ref<IProgram> GlobalProgram;

} // namespace zq
