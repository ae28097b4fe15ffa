// Ctrl+C, SIGTERM and SIGHUP ask the scan to stop: the handler only sets a flag, the frame loop
// reads it between frames and closes what is open (a recording in progress, the CSV) in the normal
// way.
#pragma once

namespace tarnwick::detect {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (a second signal of the same kind ends the
// program at once) and ignores SIGPIPE and SIGXFSZ so that a closed pipe or a file size limit is
// a write error, not a death.
void InstallStopSignals();

// True once SIGINT, SIGTERM or SIGHUP has arrived. Safe on any thread (FFmpeg's interrupt
// check asks it).
bool StopRequested();

// The number of the signal that asked to stop, 0 if none.
int StopSignalNumber();

}  // namespace tarnwick::detect
