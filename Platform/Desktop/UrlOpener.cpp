#include "Platform/Desktop/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "Platform/Desktop/ServicesLog.h"

namespace orvane::platform::desktop {

namespace {

QUrl parse(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

bool allowed(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return false;
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url) { return allowed(parse(url)); }

bool UrlOpener::open(const std::string& text) {
  const QUrl url = parse(text);
  if (!allowed(url)) {
    // The scheme only: a link may carry more than the log should hold.
    qCInfo(servicesLog, "URL opener: a %s link is not opened", qPrintable(url.isValid() ? url.scheme() : "malformed"));
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace orvane::platform::desktop
