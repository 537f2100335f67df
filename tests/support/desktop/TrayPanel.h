#pragma once

#include <QColor>
#include <QProcess>

#include <memory>
#include <string>

#include "support/TemporaryFolder.h"

namespace orvane::test {
class PrivateBus;
}

namespace orvane::testing {

// A panel with a system tray on $DISPLAY, for the tray icon's tests, started with the fixture:
// trayer (an XEmbed tray and nothing else, tinted dark or light) or Xfce's panel (an XEmbed tray
// and a StatusNotifierItem host in one, in its default configuration, dark or light mode, with a
// home of its own, on the given session bus). Ready once its tray holds the selection and, for
// Xfce's, once its watcher says a host is there (nothing is waited for by the clock). Ended by
// its process id; Xfce's panel has the bus start helpers that outlive it (its settings daemon,
// the accessibility bus), which are ended by theirs.
class TrayPanel {
 public:
  enum class Kind { trayer, xfce };

  // `bus`: the session bus of Xfce's panel; unused for trayer. `program`: trayer's under another
  // name (the name a proxy's process has, say); empty: the panel's own.
  TrayPanel(Kind kind, bool dark, test::PrivateBus* bus = nullptr, const std::string& program = {});
  ~TrayPanel();
  TrayPanel(const TrayPanel&) = delete;
  TrayPanel& operator=(const TrayPanel&) = delete;

  // Running, its tray and (Xfce's) its host ready; what went wrong otherwise.
  bool ready() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  // What the panel is, for the tests' messages and pictures ("xfce-dark").
  std::string name() const;
  // The panel's colour around the tray's icons.
  QColor background() const;
  bool dark() const { return dark_; }
  Kind kind() const { return kind_; }

 private:
  void startXfce();

  Kind kind_;
  bool dark_;
  test::PrivateBus* bus_;
  TemporaryFolder home_;
  std::unique_ptr<QProcess> process_;
  std::string problem_;
};

}  // namespace orvane::testing
