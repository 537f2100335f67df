/*
 * Runs a small HTTP/1.1 server on a loopback socket and answers each request from a script. The
 * constructor opens a stop pipe and a listening socket, then starts acceptLoop, which starts one
 * thread per connection running serve. serve reads each head and body through SocketReader,
 * records the request, takes an answer from responseFor, and writes it with writeAll. Every thread
 * shares mutex_, which guards the queue, the handler, the recorded requests, the connection
 * threads and stopping_. stop sets stopping_, notifies changed_ so that pause returns, and makes
 * the pipe readable so that every poll() returns.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace orvane::testing {

namespace {

// Limits the request head and each chunk-size or trailer line; until() gives up once it holds more
// than this without finding the delimiter.
constexpr std::size_t kMaxHeadBytes = 1 << 20;

// Changes only the letters A to Z, so the result does not depend on the locale.
char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// This is a substring search, so "gzip, chunked" counts as chunked and "keep-alive, Close" counts
// as close.
bool containsIgnoringAsciiCase(std::string_view haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [](char x, char y) { return asciiLower(x) == asciiLower(y); }) != haystack.end();
}

// Strips only spaces and tabs, never CR or LF.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Used only when the response has no reason of its own; an unlisted status such as 418 becomes
// "HTTP/1.1 418 Unknown".
const char* reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Unknown";
  }
}

// For these statuses serve sends neither the body nor an added Content-Length, even when the
// script sets a body.
bool statusHasNoBody(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Reads from one connection socket; every wait also watches the server's stop pipe.
class SocketReader {
 public:
  // buffer_ keeps the bytes read past a delimiter, so the body or the next keep-alive request
  // starts from them. The reader does not own either descriptor.
  SocketReader(int fd, int wake) : fd_(fd), wake_(wake) {}

  // Up to and including `delimiter`; nullopt on close, stop, or when `limit` is exceeded.
  std::optional<std::string> until(std::string_view delimiter, std::size_t limit) {
    for (;;) {
      if (auto at = buffer_.find(delimiter); at != std::string::npos) {
        std::string out = buffer_.substr(0, at + delimiter.size());
        buffer_.erase(0, at + delimiter.size());
        return out;
      }
      // The limit is checked only after a search fails, so the buffer can grow to the limit plus
      // one 16 KiB chunk before it gives up.
      if (buffer_.size() > limit || !fill()) return std::nullopt;
    }
  }

  // Returns exactly `count` bytes and leaves the rest buffered; a count of 0 returns an empty
  // string without reading.
  std::optional<std::string> exactly(std::size_t count) {
    while (buffer_.size() < count) {
      if (!fill()) return std::nullopt;
    }
    std::string out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return out;
  }

 private:
  bool fill() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      // A readable stop pipe ends the read even when data is also waiting. A socket that is only
      // hung up falls through, and recv then returns 0.
      if (ready < 0 || (fds[1].revents & POLLIN) != 0) return false;
      break;
    }
    char chunk[16384];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero means the peer closed, and negative means an error. Both end the read, and a partial
    // message stays unused in the buffer.
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int fd_;
  int wake_;
  std::string buffer_;
};

// The send never blocks, so stop() can always interrupt it. MSG_NOSIGNAL keeps a departed client
// from raising SIGPIPE. When the send would block, the loop waits until the socket is writable or
// the stop pipe is readable.
bool writeAll(int fd, int wake, std::string_view data) {
  while (!data.empty()) {
    ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if ((fds[1].revents & POLLIN) != 0) return false;
  }
  return true;
}

// The whole trimmed text must parse in `base`. In base 16, "1A" gives 26. An empty text, "12x",
// "-1" or a value that overflows size_t gives nullopt.
std::optional<std::size_t> parseSize(std::string_view text, int base) {
  text = trimmed(text);
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The request line and headers; false when they do not parse.
bool parseHead(std::string_view head, RecordedRequest& request) {
  // The head comes from until("\r\n\r\n"), so a CRLF is always found.
  auto lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  auto firstSpace = requestLine.find(' ');
  auto lastSpace = requestLine.rfind(' ');
  // The method runs up to the first space and the version follows the last one, so "GET /a b
  // HTTP/1.1" gives the target "/a b". The line needs two distinct spaces.
  if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return false;
  request.method = std::string(requestLine.substr(0, firstSpace));
  request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
  request.version = std::string(requestLine.substr(lastSpace + 1));

  std::string_view rest = head.substr(lineEnd + 2);
  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    // The blank line that closes the head ends the header loop.
    if (line.empty()) break;
    auto colon = line.find(':');
    // A line without a colon, or with an empty name, rejects the whole head. Duplicate names are
    // kept in order.
    if (colon == std::string_view::npos || colon == 0) return false;
    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                 std::string(trimmed(line.substr(colon + 1))));
  }
  return true;
}

// Reads a chunked body; trailers are read and ignored.
std::optional<std::string> readChunkedBody(SocketReader& reader) {
  std::string body;
  for (;;) {
    auto sizeLine = reader.until("\r\n", kMaxHeadBytes);
    if (!sizeLine) return std::nullopt;
    std::string_view text(*sizeLine);
    text.remove_suffix(2);
    // Chunk extensions after ';' are cut. For example, "1a;x=y" parses as 26.
    text = text.substr(0, text.find(';'));
    auto size = parseSize(text, 16);
    if (!size) return std::nullopt;
    if (*size == 0) break;
    // Reads the data together with its CRLF; only the first `size` bytes are kept, and the last
    // two go unchecked.
    auto data = reader.exactly(*size + 2);
    if (!data) return std::nullopt;
    body.append(*data, 0, *size);
  }
  for (;;) {
    auto trailer = reader.until("\r\n", kMaxHeadBytes);
    if (!trailer) return std::nullopt;
    // The first empty line after the zero-size chunk ends the trailers.
    if (*trailer == "\r\n") return body;
  }
}

}  // namespace

// The pointer points into `headers` and stays valid while the request is unchanged; it is nullptr
// when no header has the name.
const std::string* RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringAsciiCase(key, name)) return &value;
  }
  return nullptr;
}

std::vector<std::string> RecordedRequest::headerValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringAsciiCase(key, name)) values.push_back(value);
  }
  return values;
}

std::string RecordedRequest::path() const {
  return target.substr(0, target.find('?'));
}

// "/a?x=1" gives "x=1", and "/a?" gives an empty string.
std::string RecordedRequest::query() const {
  auto at = target.find('?');
  return at == std::string::npos ? std::string() : target.substr(at + 1);
}

ScriptedResponse ScriptedResponse::ok(std::string body) {
  return withStatus(200, std::move(body));
}

ScriptedResponse ScriptedResponse::withStatus(int status, std::string body) {
  ScriptedResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// The body is empty, so serve adds "Content-Length: 0" unless the headers carry their own.
ScriptedResponse ScriptedResponse::redirect(int status, std::string location) {
  ScriptedResponse response;
  response.status = status;
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

ScriptedResponse ScriptedResponse::drop() {
  ScriptedResponse response;
  response.action = Action::Drop;
  return response;
}

ScriptedResponse ScriptedResponse::hang() {
  ScriptedResponse response;
  response.action = Action::Hang;
  return response;
}

// Returns *this so calls chain, as in ok("x").header("A", "b").after(wait).
ScriptedResponse& ScriptedResponse::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

ScriptedResponse& ScriptedResponse::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

LoopbackHttpServer::LoopbackHttpServer() {
  int pipeFds[2];
  // If the pipe, the socket, bind, listen or getsockname fails, the constructor returns with
  // listenFd_ still -1. No acceptor thread starts, and isRunning() is false.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then writes the chosen port back into
  // `address`.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  port_ = ntohs(address.sin_port);
  // Started last, after listenFd_ and port_ are set, because the loop reads them.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

// stop() joins every thread before any descriptor is closed, so no thread still polls a closed
// descriptor.
LoopbackHttpServer::~LoopbackHttpServer() {
  stop();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

std::string LoopbackHttpServer::baseUrl() const {
  // When the server is not running, url(path) returns `path` alone.
  return isRunning() ? "http://127.0.0.1:" + std::to_string(port_) : std::string();
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return baseUrl() + std::string(path);
}

// Queued responses are used in FIFO order, one for each request, before the handler is consulted.
void LoopbackHttpServer::enqueue(ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(response));
}

void LoopbackHttpServer::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// Checks the count before waiting, so it returns true at once if enough requests have already
// arrived; it returns false on timeout. The count includes requests whose answers are still
// delayed or hanging.
bool LoopbackHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::stop() {
  {
    std::lock_guard lock(mutex_);
    // A second call finds stopping_ set and returns at once, which makes stop() idempotent.
    if (stopping_) return;
    stopping_ = true;
  }
  // Wakes every pause(), both delays and hangs, so each sees stopping_.
  changed_.notify_all();
  if (wakeWrite_ >= 0) {
    char byte = 1;
    // The pipe stays readable from now on, so every poll() in every thread returns.
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // The acceptor is joined before connections_ is taken, so no new connection thread can be added
  // after the swap.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

// Ends on the stop pipe or on a poll error other than EINTR; a failed accept is skipped.
void LoopbackHttpServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // A connection accepted after stop began is closed without being served.
    if (stopping_) {
      ::close(fd);
      return;
    }
    // Connections are numbered from 1 in the order they are accepted.
    int connection = ++connectionCount_;
    connections_.emplace_back([this, fd, connection] { serve(fd, connection); });
  }
}

// The handler is copied under the lock and called outside it. A slow handler therefore holds up no
// other connection, and a handler can call enqueue or setHandler without deadlock.
ScriptedResponse LoopbackHttpServer::responseFor(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      ScriptedResponse next = std::move(queue_.front());
      queue_.pop_front();
      return next;
    }
    handler = handler_;
  }
  return handler ? handler(request) : ScriptedResponse::ok();
}

// With the maximum delay, the call waits only for stop and returns false, which is how Hang works.
// Otherwise wait_for returns true when stopping_ becomes set, and pause returns false.
bool LoopbackHttpServer::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  if (delay == std::chrono::milliseconds::max()) {
    changed_.wait(lock, [&] { return stopping_; });
    return false;
  }
  return !changed_.wait_for(lock, delay, [&] { return stopping_; });
}

// Each loop pass handles one request on the connection; every break closes the socket.
void LoopbackHttpServer::serve(int fd, int connection) {
  SocketReader reader(fd, wakeRead_);
  for (;;) {
    auto head = reader.until("\r\n\r\n", kMaxHeadBytes);
    if (!head) break;
    RecordedRequest request;
    request.head = *head;
    request.connection = connection;
    if (!parseHead(*head, request)) {
      // A head that does not parse gets a 400 and is never recorded.
      writeAll(fd, wakeRead_, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      break;
    }
    const std::string* expect = request.header("Expect");
    // The interim answer goes out before the body is read, so a client waiting for it sends the
    // body.
    if (expect != nullptr && equalsIgnoringAsciiCase(*expect, "100-continue")) {
      if (!writeAll(fd, wakeRead_, "HTTP/1.1 100 Continue\r\n\r\n")) break;
    }
    const std::string* transferEncoding = request.header("Transfer-Encoding");
    const std::string* contentLength = request.header("Content-Length");
    // Chunked encoding takes precedence over Content-Length; with neither, the body stays empty.
    if (transferEncoding != nullptr && containsIgnoringAsciiCase(*transferEncoding, "chunked")) {
      auto body = readChunkedBody(reader);
      if (!body) break;
      request.body = std::move(*body);
    } else if (contentLength != nullptr) {
      auto size = parseSize(*contentLength, 10);
      if (!size) {
        writeAll(fd, wakeRead_, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
      }
      auto body = reader.exactly(*size);
      if (!body) break;
      request.body = std::move(*body);
    }

    const std::string* connectionHeader = request.header("Connection");
    // Only HTTP/1.1 without a "close" token keeps the connection; an HTTP/1.0 request gets one
    // answer and the connection closes.
    bool keepAlive = request.version == "HTTP/1.1" &&
                     !(connectionHeader != nullptr && containsIgnoringAsciiCase(*connectionHeader, "close"));
    {
      std::lock_guard lock(mutex_);
      // The request is recorded before any answer is chosen, so waitForRequests sees it even when
      // the answer is delayed, dropped or never sent.
      requests_.push_back(request);
    }
    changed_.notify_all();

    ScriptedResponse response = responseFor(request);
    // A delay cut short by stop closes the connection without an answer.
    if (response.delay.count() > 0 && !pause(response.delay)) break;
    if (response.action == ScriptedResponse::Action::Drop) break;
    if (response.action == ScriptedResponse::Action::Hang) {
      pause(std::chrono::milliseconds::max());
      break;
    }
    // Raw bytes always close the connection afterwards, whatever closeConnection says.
    if (response.raw) {
      writeAll(fd, wakeRead_, *response.raw);
      break;
    }

    // Compares the scripted header names case-insensitively, so added defaults never duplicate
    // them.
    auto has = [&](std::string_view name) {
      return std::any_of(response.headers.begin(), response.headers.end(),
                         [&](const auto& h) { return equalsIgnoringAsciiCase(h.first, name); });
    };
    const bool noBody = statusHasNoBody(response.status);
    std::string out =
        "HTTP/1.1 " + std::to_string(response.status) + " " +
        (response.reason.empty() ? std::string(reasonPhrase(response.status)) : response.reason) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // For example, ok("hi") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi".
    if (response.addContentLength && !noBody && !has("Content-Length") && !has("Transfer-Encoding")) {
      out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    if (response.closeConnection && !has("Connection")) out += "Connection: close\r\n";
    out += "\r\n";
    // A HEAD request gets the headers, including the body's Content-Length, but none of the body
    // bytes.
    if (!noBody && request.method != "HEAD") out += response.body;
    if (!writeAll(fd, wakeRead_, out)) break;
    if (response.closeConnection || !keepAlive) break;
  }
  ::close(fd);
}

}  // namespace orvane::testing
