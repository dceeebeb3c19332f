#pragma once

namespace zq {

// Keeps memory the program frees for its next use instead of handing it back to the system at
// once. Called first thing by the program (and by whatever measures it, so that both run alike).
void KeepFreedMemoryForReuse();

} // namespace zq
