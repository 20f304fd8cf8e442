// Engine B: command loop, list rebuild and move choice.
#pragma once

namespace braskovel {
// The whole program: start-up, then the protocol loop on stdin / stdout.
// Returns the exit status.
int run();
}  // namespace braskovel
