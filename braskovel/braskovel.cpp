#include "braskovel/braskovel.h"

namespace braskovel {
int run() { return 0; }
}  // namespace braskovel
