// GLDriverWarmUp: loads the system's GL driver on a thread while SDL starts, so that opening the
// window's GL context does not wait for it. Without an X display (or with another SDL video
// driver asked for) it does nothing.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

class GLDriverWarmUp {
 public:
  GLDriverWarmUp() = default;
  // Joins the thread (see finish).
  ~GLDriverWarmUp();
  GLDriverWarmUp(const GLDriverWarmUp&) = delete;
  GLDriverWarmUp& operator=(const GLDriverWarmUp&) = delete;

  // Starts the thread: a display connection of its own, whose first GL query loads the driver
  // (and its code generator). Once per object.
  void start();
  // The window's context exists, so the driver is held by it: the thread's connection closes,
  // on the thread. Returns at once.
  void release();
  // release(), then waits for the thread to end.
  void finish();

 private:
  void run();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool releasing_ = false;
};

}  // namespace engine
