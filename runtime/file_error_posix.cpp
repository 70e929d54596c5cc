#include <cstring>

#include "runtime/file_error.h"

namespace quorvane {

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace quorvane
