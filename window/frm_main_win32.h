#ifndef QUORVANE_WINDOW_FRM_MAIN_WIN32_H_
#define QUORVANE_WINDOW_FRM_MAIN_WIN32_H_

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_run.h"
#include "window/window_run.h"

struct IAccPropServices;

namespace quorvane {

/// The program's one window on Windows, on the platform's own window API.
/// Once it has first been shown it runs the conversion of its argument,
/// showing the run's lines; it closes itself after a successful run and stays,
/// with "Error" last, after a failed one, the failure's reason in a tooltip
/// and in its accessible description, for screen readers. Ctrl+C copies its
/// lines and that reason.
class FrmMain : public RunWindow {
 public:
  /// A window that will convert the listing `arguments` name, from the
  /// program's command line.
  explicit FrmMain(RunArguments arguments);
  ~FrmMain() override;
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  /// Creates the window and shows it as `show_command` asks (wWinMain's
  /// nCmdShow); the run starts from the message loop. False when the window
  /// cannot be created. The message loop ends once the window is gone.
  bool Show(HINSTANCE instance, int show_command);

  /// Drawing and closing for the run; see RunWindow. Lines are drawn at once,
  /// so a long scan shows where it is reading from.
  void ClearText() override;
  void PrintLine(std::string_view line) override;
  void PumpEvents() override;
  void Unload() override;

  /// The run's outcome: state, exit status, the failure's reason.
  const WindowRun& run() const { return run_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void Activate();
  void Paint();
  void UseDpi(UINT dpi);
  void ShowFailureTip();
  void DescribeFailure();
  void CopyToClipboard();
  void Redraw();

  WindowRun run_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<std::wstring> lines_;
  std::wstring tip_text_;
  IAccPropServices* accessibility_ = nullptr;  // set once it describes hwnd_
};

}  // namespace quorvane

#endif  // QUORVANE_WINDOW_FRM_MAIN_WIN32_H_
