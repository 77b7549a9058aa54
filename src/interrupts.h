#pragma once

// Catches SIGINT, SIGTERM and SIGHUP so that a run can stop cleanly instead
// of dying with a temporary file left behind: a read or write under way then
// returns EINTR, and the run asks interrupted() before going on.
void catch_interrupts();

// The signal number caught, or 0.
int interrupted();
