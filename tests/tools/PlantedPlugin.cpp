// A Qt plugin that leaves a mark when it is opened: its constructor runs as the loader opens the
// file, before Qt asks what the plugin is. The tests plant it where the program must never take
// its Qt Quick side from; the mark is the file $ORVANE_PLANTED_MARK names.
#include <QObject>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMark() {
  const char* mark = std::getenv("ORVANE_PLANTED_MARK");
  if (mark == nullptr) return;
  const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

class PlantedPlugin : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "com.quillmoss.orvane.tests.Planted")
};

#include "PlantedPlugin.moc"
