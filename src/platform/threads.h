#pragma once
// Background threads that must not take a core from the frame.

namespace pindora {

// Lowers the calling thread's priority, so that on a machine with few cores
// the frame thread (and the rasteriser's threads) run first and this thread
// takes what time is left; it still runs whenever a core is free. Does
// nothing where threads cannot be given a priority of their own.
void lowerThisThreadsPriority();

}  // namespace pindora
