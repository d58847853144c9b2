#pragma once

namespace platform {

// Makes SIGTERM, SIGINT and SIGHUP end the program through its event loop:
// the signal handler only notes the signal, and the loop exits with status 0
// once the event it is handling has finished, so a file half moved to the
// trash is never left behind. A signal that arrives before the loop runs ends
// it as soon as it starts. Signals the program was started with ignored (nohup)
// stay ignored. Call once the application object exists; later calls change
// nothing. The old handling comes back when the application object goes.
// Should the system refuse the pipe this needs, a warning says so and the
// signals keep their default handling.
void EndOnTerminationSignals();

}  // namespace platform
