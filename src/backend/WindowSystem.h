#pragma once
// The desktop's window system for the life of the program: started before
// any window, stopped after the last one has gone.

#include <string>

namespace pindora {

class WindowSystem {
 public:
  WindowSystem() = default;
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // False with a one-line message when there is nothing to show a window on.
  bool start(std::string& error);

 private:
  bool started_ = false;
};

}  // namespace pindora
