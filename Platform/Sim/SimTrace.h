#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::sim {

// An ordered record of the platform calls the simulated Mac received, so that tests can
// assert the orders that matter (colour settings restored before a baseline is read, old
// windows closed before new ones open, a video detached before its window closes).
//
// Vocabulary (ids in decimal, levels with three decimals, <win> is the window's identifier or
// "#<n>" for a window without one, n its creation number from 1):
//   gamma.restore                       restoreColorSyncSettings
//   gamma.get <id> cap=<capacity>       getTransfer (failed calls too)
//   gamma.set <id> n=<count>            setTransfer (failed calls too)
//   brightness.get <id>                 getBrightness
//   brightness.set <id> <level>         setBrightness, e.g. "brightness.set 3 0.950"
//   win.create [floater]                createWindow; "floater" for WindowKind::Floater
//   win.id <win>                        setIdentifier (with the new identifier)
//   win.frame <win>                     setFrame
//   win.front <win>                     makeKeyAndOrderFront
//   win.frontRegardless <win>           orderFrontRegardless
//   win.content <win>                   setContentView
//   win.close <win>                     close (every call, also a repeated one)
//   media.player                        makePlayer
//   media.observe                       observeStatus
//   media.unobserve                     removeStatusObserver
//   media.layer                         addPlayerLayer
//   alert.begin <id|none>               beginSheet, with the display of the host's screen
//   alert.end <id|none> <response>      a test answered the alert
//   workspace.open <url>                openUrl
//   workspace.launch <name>             the test launched an application
//   workspace.quit <name>               the test quit an application
//   loginItems.register, loginItems.unregister, loginItems.legacy <id> <true|false>
//   power.change                        the test reported a power-source change
//   power.lowPowerMode <on|off>         the test switched Low Power Mode
//   power.smartBattery.release          a smart-battery registry handle was released
//   screen.add <id|none>, screen.remove <id|none>, screen.frame <id|none>,
//   screen.rename <id|none>             arrangement changes made by the test
//   sim.lock, sim.unlock                the test locked or unlocked the screen
//   post <name>                         a post on the default centre, for names a test asked
//                                       SimMac::traceNotifications to follow
//   hotkey.register <code> mods=0x<m>, hotkey.unregister ..., hotkey.refused ...
//   key.press <code> mods=0x<m>, key.release ...   the test pressed or released keys
//   event.forward systemDefined subtype=<n> data1=0x<d>   the application's own handling of an event
//   statusItem.create, statusItem.click left|right, statusItem.menu attach|detach|open|close
//   menu.pick <path>, menu.slider <path>, menu.choose <path>   (path: titles joined by " > ")
//   layer.add                           a shape layer added to a view
class SimTrace {
 public:
  void record(std::string entry);
  std::vector<std::string> entries() const;
  void clear();

  // Called with every entry as it is recorded (on the recording thread, outside the trace's
  // lock), e.g. to print a running account; nullptr stops it. It must not record entries.
  void setListener(std::function<void(const std::string&)> listener);

  // The entries that start with the prefix, in order.
  std::vector<std::string> withPrefix(std::string_view prefix) const;
  // The index of the first entry at or after `from` that starts with the prefix.
  std::optional<std::size_t> find(std::string_view prefix, std::size_t from = 0) const;
  // True when entries starting with these prefixes occur in this order (others may lie
  // between them).
  bool inOrder(std::initializer_list<std::string_view> prefixes) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
  std::function<void(const std::string&)> listener_;
};

}  // namespace orvane::sim
