// One read of the window manager's client list (X11ClientList::applications) on a private Xvfb
// whose root window lists 100, 10 000 or 65 536 top-level windows (eight per process, with their
// class, process id and minimised state), or 65 536 ids of windows that do not exist. A read
// happens at every change of the list or of the active window. The round trips of a read are
// counted by a relay in front of the server (one read more, outside the timed ones).
//
//   client_list_bench [--benchmark_filter=...]
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/X11ClientList.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "support/XvfbServer.h"
#include "support/desktop/RoundTripRelay.h"

// Xlib after Qt: its macros clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using orvane::platform::desktop::X11ClientList;
using orvane::platform::desktop::XEventPump;

struct Desktop {
  orvane::testing::XvfbServer server{"1280x800x24"};
  Display* client = XOpenDisplay(server.displayName().c_str());
  ~Desktop() { XCloseDisplay(client); }

  // Top-level windows as applications make them, listed as the window manager lists them.
  void listWindows(int count) {
    const Atom pid = XInternAtom(client, "_NET_WM_PID", False);
    const Atom state = XInternAtom(client, "_NET_WM_STATE", False);
    const long hidden = static_cast<long>(XInternAtom(client, "_NET_WM_STATE_HIDDEN", False));
    std::vector<long> windows;
    for (int i = 0; i < count; ++i) {
      const Window w = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
      const std::string name = "app" + std::to_string(i / 8);
      XClassHint hint{const_cast<char*>(name.c_str()), const_cast<char*>(name.c_str())};
      XSetClassHint(client, w, &hint);
      const long process = 100000 + i / 8;
      XChangeProperty(client, w, pid, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&process), 1);
      if (i % 3 == 0)
        XChangeProperty(client, w, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&hidden), 1);
      windows.push_back(static_cast<long>(w));
    }
    setList(windows);
  }

  // Ids of no window (another client's range, which no client holds).
  void listMissingWindows(int count) {
    std::vector<long> windows;
    for (int i = 0; i < count; ++i) windows.push_back(0x1f000000L + i);
    setList(windows);
  }

  void setList(const std::vector<long>& windows) {
    XChangeProperty(client, DefaultRootWindow(client), XInternAtom(client, "_NET_CLIENT_LIST", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(windows.data()),
                    static_cast<int>(windows.size()));
    XSync(client, False);
  }
};

void readClientList(benchmark::State& state, bool real) {
  const int count = static_cast<int>(state.range(0));
  Desktop desktop;
  if (real) {
    desktop.listWindows(count);
  } else {
    desktop.listMissingWindows(count);
  }
  orvane::platform::desktop::QtMainLoop loop;
  const auto connection = XEventPump::open(desktop.server.displayName());
  X11ClientList list(connection, loop);
  std::size_t applications = 0;
  for (auto _ : state) applications = list.applications().size();
  state.counters["applications"] = static_cast<double>(applications);

  orvane::testing::RoundTripRelay relay(desktop.server.displayName());
  const auto relayed = relay.displayName().empty() ? nullptr : XEventPump::open(relay.displayName());
  if (!relayed) {
    state.SkipWithError("the round-trip relay did not start");
    return;
  }
  X11ClientList counted(relayed, loop);
  const auto before = relay.roundTrips();
  counted.applications();
  state.counters["round_trips"] = static_cast<double>(relay.roundTrips() - before);
}

void BM_ClientListRead(benchmark::State& state) {
  readClientList(state, true);
}
void BM_ClientListReadOfMissingWindows(benchmark::State& state) {
  readClientList(state, false);
}

BENCHMARK(BM_ClientListRead)->Arg(100)->Arg(10000)->Arg(65536)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ClientListReadOfMissingWindows)->Arg(65536)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  // The connection's socket notifier needs Qt's event dispatcher.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
