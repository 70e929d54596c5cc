#include "window/frm_main.h"

#include <stdexcept>
#include <utility>

#include <QByteArrayView>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QString>

#include "window/twips.h"

namespace quorvane {

namespace {

// Qt scales its pixels to the screen itself: its geometry is in pixels at
// 96 dots per inch.
constexpr int kQtDpi = 96;

}  // namespace

FrmMain::FrmMain(RunArguments arguments, QWidget* parent)
    : QWidget(parent), run_(std::move(arguments)) {
  setWindowTitle(QStringLiteral("Quorvane converter"));
  const TwipsRect& area = kClientAreaTwips;
  setGeometry(TwipsToPixels(area.left, kQtDpi), TwipsToPixels(area.top, kQtDpi),
              TwipsToPixels(area.width, kQtDpi),
              TwipsToPixels(area.height, kQtDpi));
  // Started from a file manager, nobody reads stderr: after a failure the
  // reason is shown on hover, also while another window is the active one.
  setAttribute(Qt::WA_AlwaysShowToolTips);
}

void FrmMain::ClearText() {
  lines_.clear();
  repaint();
}

void FrmMain::PrintLine(std::string_view line) {
  lines_.emplace_back(line);
  // No events are pumped during the scan, so an update() would only show
  // " Loading ..." once the listing has been read.
  repaint();
}

void FrmMain::PumpEvents() { QCoreApplication::processEvents(); }

void FrmMain::Unload() {
  run_.Unloading();
  if (!close()) throw std::runtime_error("cannot close the window");
}

void FrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!run_.Shown()) return;
  // Queued, so that the window is on the screen before the run holds the
  // thread; later shows (after a minimise, say) start nothing.
  QMetaObject::invokeMethod(this, &FrmMain::Activate, Qt::QueuedConnection);
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // A close before or during the run waits for its end.
  if (run_.MayClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void FrmMain::keyPressEvent(QKeyEvent* event) {
  if (!event->matches(QKeySequence::Copy)) {
    QWidget::keyPressEvent(event);
    return;
  }
  // As a message box copies itself: the lines, then the reason a failed run
  // gives only in its tooltip, which a keyboard cannot reach; one a line,
  // to paste into a search or a bug report.
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  if (!run_.error().empty()) text += run_.error() + '\n';
  QGuiApplication::clipboard()->setText(
      QString::fromLocal8Bit(QByteArrayView(text)));
}

void FrmMain::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  int top = 0;
  for (const std::string& line : lines_) {
    if (top >= height()) break;
    painter.drawText(0, top + metrics.ascent(),
                     QString::fromLocal8Bit(QByteArrayView(line)));
    top += metrics.lineSpacing();
  }
}

void FrmMain::Activate() {
  // A start queued again, or delivered at one of the run's own pumps, does
  // nothing.
  if (run_.state() != RunState::kWaiting) return;
  bool close_now = run_.Start(this);
  bool succeeded = run_.state() == RunState::kSucceeded;
  if (!succeeded) {
    const QString reason = QString::fromLocal8Bit(QByteArrayView(run_.error()));
    setToolTip(reason);
    setAccessibleDescription(reason);
  }
  emit RunEnded(succeeded);
  if (close_now) close();
}

}  // namespace quorvane
