#ifndef QUORVANE_WINDOW_START_MESSAGES_H_
#define QUORVANE_WINDOW_START_MESSAGES_H_

namespace quorvane {

/// Holds back what Qt reports while it tries window platforms one after
/// another, so that those that fail before one starts say nothing unless
/// asked to. Fatal messages pass at once, with those held before them. One
/// at a time; Qt's message handler is taken for its lifetime.
class StartMessages {
 public:
  StartMessages();
  /// Passes on the messages still held and gives the handler back.
  ~StartMessages();

  StartMessages(const StartMessages&) = delete;
  StartMessages& operator=(const StartMessages&) = delete;

  /// Forgets the messages held so far.
  void Drop();
};

}  // namespace quorvane

#endif  // QUORVANE_WINDOW_START_MESSAGES_H_
