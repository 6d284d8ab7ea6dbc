// Ends kxpeer cleanly on Ctrl-C, Ctrl-Break and the closing of its console:
// the console's handler thread posts a quit to the window thread, which then
// closes the channel itself, and the handler waits for that before the
// process is allowed to end. The window thread's loops end on WM_QUIT.
#pragma once

namespace kx {

// Installs the handler for the calling thread, which runs the message loop.
void QuitOnConsoleClose();

// Called by the window thread once the channel is closed.
void ConsoleQuitDone();

}  // namespace kx
