#pragma once

#include <memory>
#include <string>

class QProcess;

namespace orvane::test {

// A private X server for one test suite, on the first free display number.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  // Empty when Xvfb could not be started.
  const std::string& displayName() const { return displayName_; }

 private:
  std::unique_ptr<QProcess> process_;
  std::string displayName_;
};

}  // namespace orvane::test
