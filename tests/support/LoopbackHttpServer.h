#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::testing {

// One request as the server read it off the wire.
struct RecordedRequest {
  std::string method;
  std::string target;                                        // path with query, as sent
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent, values trimmed
  std::string body;    // exactly as received (de-chunked if sent chunked)
  std::string head;    // the raw request line and header block, CRLFs included
  int connection = 0;  // which connection it came on, counted from 1 (shows keep-alive)

  // Case-insensitive lookup of the first header with this name.
  const std::string* header(std::string_view name) const;
  // Every value of headers with this name (case-insensitive), in order.
  std::vector<std::string> headerValues(std::string_view name) const;
  std::string path() const;   // target up to '?'
  std::string query() const;  // after '?', empty if none
};

// What the server does with one request.
struct ScriptedResponse {
  enum class Action {
    Answer,  // send the response below
    // Close the connection without answering. A client that sent the request on a reused
    // keep-alive connection may quietly retry it on a new one; answer the request before with
    // closeConnection when the test needs the drop to reach the client.
    Drop,
    Hang,  // never answer; the connection is released when the server stops
  };
  Action action = Action::Answer;
  int status = 200;
  std::string reason;  // empty: the usual phrase for the status
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Wait this long before answering (or dropping). Cut short when the server stops.
  std::chrono::milliseconds delay{0};
  // Add "Content-Length" unless `headers` has one (or the status has no body).
  bool addContentLength = true;
  // Answer with "Connection: close" and close the connection afterwards.
  bool closeConnection = false;
  // When set, these bytes are written verbatim instead of a composed response (malformed or
  // truncated replies); the connection is closed afterwards.
  std::optional<std::string> raw;

  static ScriptedResponse ok(std::string body = {});
  static ScriptedResponse withStatus(int status, std::string body = {});
  static ScriptedResponse redirect(int status, std::string location);
  static ScriptedResponse drop();
  static ScriptedResponse hang();

  ScriptedResponse& header(std::string name, std::string value);
  ScriptedResponse& after(std::chrono::milliseconds wait);
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests. Each request is
// recorded, then answered by the next queued response; when the queue is empty, by the
// handler; without a handler, with an empty 200. Connections are kept alive unless either
// side asks to close. Every connection has its own thread, so a delayed or hanging answer
// holds up nothing else.
class LoopbackHttpServer {
 public:
  using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

  LoopbackHttpServer();
  ~LoopbackHttpServer();

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // False when the socket could not be set up; baseUrl() is then empty.
  bool isRunning() const { return listenFd_ >= 0; }
  std::uint16_t port() const { return port_; }
  std::string baseUrl() const;                   // "http://127.0.0.1:PORT"
  std::string url(std::string_view path) const;  // baseUrl() + path

  void enqueue(ScriptedResponse response);
  void setHandler(Handler handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  // Waits (real time, bounded) until at least `count` requests have arrived.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

  // Stops accepting, releases hanging and delayed answers, closes every connection and joins
  // the threads. Idempotent; the destructor calls it.
  void stop();

 private:
  void acceptLoop();
  void serve(int fd, int connection);
  ScriptedResponse responseFor(const RecordedRequest& request);
  // Waits until the delay passed; false when the server stopped first.
  bool pause(std::chrono::milliseconds delay);

  int listenFd_ = -1;
  int wakeRead_ = -1;  // readable once the server stops: wakes every poll()
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<ScriptedResponse> queue_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;
  int connectionCount_ = 0;
  std::thread acceptor_;
};

}  // namespace orvane::testing
