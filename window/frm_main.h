#ifndef QUORVANE_WINDOW_FRM_MAIN_H_
#define QUORVANE_WINDOW_FRM_MAIN_H_

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_run.h"
#include "window/window_run.h"

class QCloseEvent;
class QKeyEvent;
class QPaintEvent;
class QShowEvent;

namespace quorvane {

/// The program's one window. Once it has first been shown it runs the
/// conversion of its argument, showing the run's lines; it closes itself after
/// a successful run and stays, with "Error" last, after a failed one; then its
/// tooltip and accessible description hold what failed and why, and Ctrl+C
/// copies its lines and that reason.
class FrmMain : public QWidget, public RunWindow {
  Q_OBJECT

 public:
  /// How far the window's one run has got.
  using RunState = WindowRun::State;

  /// A window that will convert the listing `arguments` name, from the
  /// program's command line.
  explicit FrmMain(RunArguments arguments, QWidget* parent = nullptr);

  /// Drawing and closing for the run; see RunWindow. Lines are drawn at once,
  /// so a long scan shows where it is reading from.
  void ClearText() override;
  void PrintLine(std::string_view line) override;
  void PumpEvents() override;
  void Unload() override;

  /// The run: its state and fields, exit status, the failure's reason.
  const WindowRun& run() const { return run_; }
  /// The lines shown, top to bottom.
  const std::vector<std::string>& lines() const { return lines_; }

 signals:
  /// Emitted once, when the run has ended.
  void RunEnded(bool succeeded);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Activate();

  WindowRun run_;
  std::vector<std::string> lines_;
};

}  // namespace quorvane

#endif  // QUORVANE_WINDOW_FRM_MAIN_H_
