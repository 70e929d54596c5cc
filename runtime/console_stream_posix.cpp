#include <iostream>

#include "runtime/console_stream.h"

namespace quorvane {

std::ostream& StandardOutput() { return std::cout; }

std::ostream& StandardError() { return std::cerr; }

}  // namespace quorvane
