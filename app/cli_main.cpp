#include "conversion/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/console_stream.h"

int main(int argc, char** argv) {
  return quorvane::ConsoleMain("quorvane-cli",
                               quorvane::CommandLineText(argc, argv),
                               quorvane::StandardOutput(),
                               quorvane::StandardError());
}
