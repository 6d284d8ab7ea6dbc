// One step of the calling thread's message loop.
#pragma once

namespace kx {

// Retrieves and dispatches one message of the calling thread, if any; sent
// messages from other threads are delivered during the retrieval. False when
// nothing was queued.
bool PumpMessage();

}  // namespace kx
