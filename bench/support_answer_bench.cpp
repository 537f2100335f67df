// One large FAQ answer in the Support window: how long the GUI thread stalls when the section
// is shown, and how much memory it takes, for answers of 100 KB, 1 MB and 3.9 MB (the document
// cap is 4 MiB).
//
// "whole" is the path without bounds: the answer's Markdown converted on the GUI thread and all
// of its HTML laid out there. "cut" is the path the window takes: the conversion and the cut
// (SupportFetcher::shownSection) where the document is decoded, off the GUI thread (timed on its
// own), and only the cut HTML laid out on the GUI thread. The stall runs from handing the cell
// its text to the frame that shows it; the memory is the growth of the peak resident set of a
// fresh process per case. Each case runs in a child process on a private Xvfb, with Qt Quick's
// default renderer, or the one QT_QUICK_BACKEND names.
//
//   support_answer_bench [--repetitions N]
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Screens/MarkdownText.h"
#include "Orvane/Screens/StyledText.h"
#include "Orvane/Screens/SupportFetcher.h"
#include "Platform/Host/ResourcesFolder.h"
#include "support/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A support pages usual answer, then the sizes that stalled the window.
constexpr std::size_t kSizes[] = {2 * 1024, 100 * 1024, 1024 * 1024, 3900 * 1024};

// An answer of `bytes` as a support page might run on: sentences with a bold word, a code span
// and a link now and then, lines and paragraphs.
std::string answerOf(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "Orvane lifts the **extended range** of your display; see `the guide` at ";
    text += "[our site](https://example.org/guide/" + std::to_string(i) + "). ";
    text += i % 4 == 3 ? "\n\n" : "\n";
  }
  text.resize(bytes);
  return text;
}

long peakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One case in this process: prints "<stall ms> <off-thread ms> <peak growth KiB>".
int runCase(int argc, char** argv, std::size_t size, bool cut) {
  QGuiApplication app(argc, argv);
  const auto resources = orvane::platform::host::ResourcesFolder::locate();
  if (!resources) {
    std::fprintf(stderr, "support_answer_bench: %s\n", resources.problem.c_str());
    return 1;
  }
  QQmlEngine engine;
  QQmlComponent component(&engine);
  // The window's own cell, in a window of the Support window's detail column's width.
  component.setData(QByteArray("import QtQuick\nimport \"") +
                        QUrl::fromLocalFile(QString::fromStdString((resources.path / "qml").string())).toEncoded() +
                        "\"\nWindow { width: 640; height: 600; visible: true\n"
                        "  Flickable { anchors.fill: parent; contentHeight: cell.height\n"
                        "    FAQCell { id: cell; objectName: \"cell\"; x: 16; y: 16; width: 592 } } }\n",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    std::fprintf(stderr, "support_answer_bench: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  auto* cell = window->findChild<QQuickItem*>("cell");
  // Shown once, empty, so that the measured frame is the answer's alone.
  bool swapped = false;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; }, Qt::DirectConnection);
  const auto waitForFrame = [&] {
    swapped = false;
    window->update();
    while (!swapped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  };
  waitForFrame();

  const orvane::FAQSection section{1, "Section", {{1, "One long answer", answerOf(size)}}};
  const long before = peakKib();
  double offThread = 0;
  std::string html;
  if (cut) {
    const auto start = Clock::now();
    html = orvane::SupportFetcher::shownSection(section).items.front().html;
    offThread = millisecondsSince(start);
  }
  const auto start = Clock::now();
  if (!cut) html = orvane::toSafeHtml(orvane::markdownText(section.items.front().text));
  cell->setProperty("title", QString::fromStdString(section.items.front().title));
  cell->setProperty("html", QString::fromStdString(html));
  waitForFrame();
  const double stall = millisecondsSince(start);
  std::printf("%.1f %.1f %ld\n", stall, offThread, peakKib() - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string_view(argv[1]) == "--case") {
    return runCase(argc, argv, kSizes[std::strtoul(argv[2], nullptr, 10)], std::string_view(argv[3]) == "cut");
  }
  int repetitions = 3;
  if (argc >= 3 && std::string_view(argv[1]) == "--repetitions") repetitions = std::atoi(argv[2]);

  orvane::testing::XvfbServer server("1280x800x24", 260);
  ::setenv("DISPLAY", server.displayName().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QML_DISABLE_DISTANCEFIELD", "1", 1);
  // Qt wants a private runtime folder; a missing one only makes it complain on every start.
  char runtime[] = "/tmp/orvane-bench-runtime-XXXXXX";
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr && ::mkdtemp(runtime) != nullptr) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  const char* backend = std::getenv("QT_QUICK_BACKEND");
  std::printf("Support window, one FAQ answer (renderer: %s; median of %d fresh processes)\n",
              backend != nullptr && *backend != '\0' ? backend : "default, OpenGL", repetitions);
  std::printf("%-8s %-6s %14s %16s %18s\n", "answer", "path", "GUI stall ms", "off-thread ms", "peak growth MiB");
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    for (const char* path : {"whole", "cut"}) {
      std::vector<std::array<double, 3>> runs;
      for (int r = 0; r < repetitions; ++r) {
        std::string command = std::string("'") + argv[0] + "' --case " + std::to_string(i) + " " + path;
        FILE* child = ::popen(command.c_str(), "r");
        std::array<double, 3> figures{};
        const bool read = child != nullptr &&
                          std::fscanf(child, "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) == 3;
        const int status = child != nullptr ? ::pclose(child) : -1;
        if (!read || status != 0) {
          std::fprintf(stderr, "support_answer_bench: the case %zu %s failed\n", i, path);
          return 1;
        }
        runs.push_back(figures);
      }
      std::array<double, 3> median{};
      for (std::size_t f = 0; f < 3; ++f) {
        std::vector<double> values;
        for (const auto& run : runs) values.push_back(run[f]);
        std::sort(values.begin(), values.end());
        median[f] = values[values.size() / 2];
      }
      std::printf("%-8s %-6s %14.1f %16.1f %18.1f\n",
                  (std::to_string(kSizes[i] / 1024) + " KB").c_str(), path, median[0], median[1],
                  median[2] / 1024);
    }
  }
  std::printf("goal: a GUI stall under 100 ms on the cut path\n");
  if (std::string_view(runtime).find("XXXXXX") == std::string_view::npos) ::rmdir(runtime);
  return 0;
}
