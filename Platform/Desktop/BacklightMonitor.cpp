#include "Platform/Desktop/BacklightMonitor.h"

#include <QFileSystemWatcher>
#include <QString>
#include <algorithm>
#include <charconv>
#include <vector>

#include "Platform/Desktop/ServicesLog.h"
#include "Platform/Desktop/UdevMonitor.h"
#include "Platform/TextFiles.h"

namespace orvane::platform::desktop {

namespace {

std::optional<long> readNumber(const std::filesystem::path& path) {
  const auto text = readSmallFile(path);
  if (!text) return std::nullopt;
  const std::string trimmed = trimmedAscii(*text);
  long value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

// Lower is better: the firmware interface drives the panel the way the desktop does.
int typeRank(const std::filesystem::path& device) {
  const std::string type = trimmedAscii(readSmallFile(device / "type").value_or(""));
  if (type == "firmware") return 0;
  if (type == "platform") return 1;
  if (type == "raw") return 2;
  return 3;
}

}  // namespace

BacklightMonitor::BacklightMonitor(MainLoop& main, std::filesystem::path sysRoot, Ticks pollInterval)
    : root_(std::move(sysRoot)), observers_(main) {
  const auto dev = device();
  if (!dev) {
    qCInfo(servicesLog, "backlight: none under %s/class/backlight; the built-in panel's brightness is not read",
           root_.c_str());
    return;
  }
  last_ = read();
  udev_ = std::make_unique<UdevMonitor>("backlight", [this] { check(); });
  watcher_ = std::make_unique<QFileSystemWatcher>();
  watcher_->addPaths({QString::fromStdString((*dev / "brightness").string()),
                      QString::fromStdString((*dev / "actual_brightness").string())});
  QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, [this](const QString& path) {
    // Files written by replacement drop out of the watch; take them back.
    if (!watcher_->files().contains(path)) watcher_->addPath(path);
    check();
  });
  poll_ = main.scheduleRepeating(pollInterval, RunLoopMode::Common, [this](Timer&) { check(); });
}

BacklightMonitor::~BacklightMonitor() {
  if (poll_) poll_->invalidate();
}

std::optional<std::filesystem::path> BacklightMonitor::device() const {
  std::error_code error;
  std::vector<std::filesystem::path> devices;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "class" / "backlight", error))
    devices.push_back(entry.path());
  if (devices.empty()) return std::nullopt;
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
    const int ra = typeRank(a), rb = typeRank(b);
    return ra != rb ? ra < rb : a.filename() < b.filename();
  });
  return devices.front();
}

std::optional<BacklightLevel> BacklightMonitor::read() const {
  const auto dev = device();
  if (!dev) return std::nullopt;
  const auto max = readNumber(*dev / "max_brightness");
  // actual_brightness is what the hardware shows; brightness what was last asked for.
  auto value = readNumber(*dev / "actual_brightness");
  if (!value) value = readNumber(*dev / "brightness");
  if (!max || !value || *max <= 0) return std::nullopt;
  return BacklightLevel{dev->filename().string(), std::clamp(*value, 0L, *max), *max};
}

Observation BacklightMonitor::observeChanges(std::function<void(const BacklightLevel&)> handler) {
  return observers_.add(std::move(handler));
}

void BacklightMonitor::check() {
  auto now = read();
  if (now == last_) return;
  last_ = now;
  if (now) observers_.notify(*now);
}

}  // namespace orvane::platform::desktop
