#include "window/start_messages.h"

#include <string>
#include <vector>

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

namespace quorvane {

namespace {

// The context's strings are copied: Qt's live only for the call.
struct HeldMessage {
  QtMsgType type;
  std::string file;
  int line;
  std::string function;
  std::string category;
  QString text;
};

QtMessageHandler previous_handler = nullptr;
std::vector<HeldMessage> held;

const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

void PassOn() {
  for (const HeldMessage& message : held) {
    QMessageLogContext context(OrNull(message.file), message.line,
                               OrNull(message.function),
                               OrNull(message.category));
    previous_handler(message.type, context, message.text);
  }
  held.clear();
}

void Hold(QtMsgType type, const QMessageLogContext& context,
          const QString& text) {
  if (type == QtFatalMsg) {
    PassOn();
    previous_handler(type, context, text);
    return;
  }
  held.push_back({type, context.file ? context.file : "", context.line,
                  context.function ? context.function : "",
                  context.category ? context.category : "", text});
}

}  // namespace

StartMessages::StartMessages() {
  held.clear();
  previous_handler = qInstallMessageHandler(Hold);
}

StartMessages::~StartMessages() {
  qInstallMessageHandler(previous_handler);
  PassOn();
}

void StartMessages::Drop() { held.clear(); }

}  // namespace quorvane
