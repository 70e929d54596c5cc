#ifndef QUORVANE_RUNTIME_PARENT_CONSOLE_H_
#define QUORVANE_RUNTIME_PARENT_CONSOLE_H_

namespace quorvane {

/// Windows only: lets a GUI program print on the console it was started from.
/// Such a program starts without standard handles unless its output was
/// redirected; each missing one is made to write to the console of the parent
/// process, if it has one. Returns false when standard output still goes
/// nowhere.
bool UseParentConsole();

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_PARENT_CONSOLE_H_
