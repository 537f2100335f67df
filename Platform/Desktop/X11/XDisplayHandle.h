#pragma once

#include <string>

struct _XDisplay;

namespace orvane::platform::desktop {

// Orvane's own Xlib connection to the X server (RandR gamma and outputs, selection owners).
// X protocol errors on it are trapped instead of ending the process: sync() reports whether a
// request since the last sync failed. Main thread only.
class XDisplayHandle {
 public:
  // $DISPLAY when the name is empty. isOpen() is false when the server cannot be reached.
  explicit XDisplayHandle(const std::string& displayName = {});
  ~XDisplayHandle();
  XDisplayHandle(const XDisplayHandle&) = delete;
  XDisplayHandle& operator=(const XDisplayHandle&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  _XDisplay* display() const { return display_; }
  unsigned long rootWindow() const;
  int defaultScreen() const;

  // Waits for the server to process every request sent; false when one of them failed since
  // the previous sync().
  bool sync();
  // Whether the RandR extension (1.2 or later, for outputs and CRTC gamma) is there.
  bool hasRandr() const { return randrMajor_ > 1 || (randrMajor_ == 1 && randrMinor_ >= 2); }

 private:
  _XDisplay* display_ = nullptr;
  int randrMajor_ = 0;
  int randrMinor_ = 0;
  unsigned long seenErrors_ = 0;
};

}  // namespace orvane::platform::desktop
