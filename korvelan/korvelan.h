// Engine A: command loop, move choice and position bookkeeping.
#pragma once

namespace korvelan {
// The whole program: start-up, then the protocol loop on stdin / stdout.
// Returns the exit status.
int run();
}  // namespace korvelan
