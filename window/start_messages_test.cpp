/*
 * Checks that StartMessages holds back Qt's messages while it lives, forgets those held before
 * Drop(), and passes on the rest when it ends. Record stands in for the handler Qt had before,
 * collecting "category: text" lines in received. The test installs Record first, so StartMessages
 * takes over from it and hands its messages back to it.
 */
#include "window/start_messages.h"

#include <string>
#include <vector>

#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

Q_LOGGING_CATEGORY(lcStartTest, "quorvane.start_test")

std::vector<std::string> received;

void Record(QtMsgType /*type*/, const QMessageLogContext& context,
            const QString& text) {
  // A message with no category gets an empty prefix, so the text still comes after ": ".
  received.push_back(std::string(context.category ? context.category : "") +
                     ": " + text.toStdString());
}

TEST(StartMessages, HoldsUntilItEndsAndForgetsWhenDropped) {
  received.clear();
  QtMessageHandler before = qInstallMessageHandler(Record);
  {
    StartMessages start_messages;
    qCWarning(lcStartTest, "xcb failed");
    start_messages.Drop();
    qCWarning(lcStartTest, "from the platform that started");
    // Both warnings are held while start_messages lives, so neither has reached Record yet.
    EXPECT_TRUE(received.empty());
  }
  // The destructor has given the handler back to Record, so this warning passes at once and lands
  // after the held one.
  qCWarning(lcStartTest, "later");
  qInstallMessageHandler(before);
  const std::vector<std::string> expected = {
      "quorvane.start_test: from the platform that started",
      "quorvane.start_test: later"};
  EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace quorvane
