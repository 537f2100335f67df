#include "Platform/Desktop/Linux/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>
#include <QStringList>

#include "Platform/Desktop/Linux/ServicesLog.h"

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

// A mail link keeps its addresses and, at most, one subject and one body: a mail program that
// honours "attach=" (or "cc=", "bcc=") would otherwise attach a file or add recipients the user
// never saw.
QUrl withoutMailHeaders(const QUrl& url) {
  if (url.scheme() != QLatin1String("mailto")) return url;
  QStringList kept;
  for (const char* name : {"subject", "body"}) {
    for (const QString& pair : url.query(QUrl::FullyEncoded).split(u'&')) {
      const qsizetype equals = pair.indexOf(u'=');
      const QString key = QUrl::fromPercentEncoding(pair.left(equals < 0 ? pair.size() : equals).toUtf8());
      if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        kept.append(QLatin1String(name) + (equals < 0 ? QString() : pair.mid(equals)));
        break;
      }
    }
  }
  QUrl out = url;
  out.setFragment(QString());
  out.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'), QUrl::StrictMode);
  return out;
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url) { return allowed(parse(url)); }

std::optional<std::string> UrlOpener::handedOn(const std::string& text) {
  const QUrl url = parse(text);
  if (!allowed(url)) return std::nullopt;
  const QByteArray encoded = withoutMailHeaders(url).toEncoded();
  // The desktop's opener takes an argument that starts with "-" as an option of its own; a link
  // that passed the scheme check starts with its scheme, but nothing else may ever get there.
  if (encoded.isEmpty() || encoded.startsWith('-')) return std::nullopt;
  return encoded.toStdString();
}

bool UrlOpener::open(const std::string& text) {
  const auto url = handedOn(text);
  if (!url) {
    const QUrl parsed = parse(text);
    // The scheme only: a link may carry more than the log should hold.
    qCInfo(servicesLog, "URL opener: a %s link is not opened",
           qPrintable(parsed.isValid() && !parsed.scheme().isEmpty() ? parsed.scheme() : "malformed"));
    return false;
  }
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(*url), QUrl::StrictMode));
}

}  // namespace orvane::platform::desktop
