// The xboard (protocol 2, and protocol 1 front ends) side of the adapter.
#pragma once

#include <memory>

#include "adapter/engine.h"
#include "adapter/front.h"

namespace adapter {

std::unique_ptr<Front> make_xboard_front(Engine& engine);

}  // namespace adapter
