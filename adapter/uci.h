// The UCI side of the adapter.
#pragma once

#include <memory>

#include "adapter/engine.h"
#include "adapter/front.h"

namespace adapter {

std::unique_ptr<Front> make_uci_front(Engine& engine);

}  // namespace adapter
