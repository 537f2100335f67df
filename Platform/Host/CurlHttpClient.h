#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Http.h"

namespace orvane::platform::host {

// HTTP over libcurl. One worker thread drives a curl multi handle; `send` only queues the
// request and wakes the worker, so it is cheap and safe from any thread. libcurl (loaded then,
// with its TLS library) and the worker start with the first request: a client that never sends
// costs no thread and no memory for them, and an idle worker sleeps until the next request.
//
// Completions run on the worker thread, exactly once per request. Redirects are followed
// here rather than by curl so that each hop is checked (scheme, loopback rule, secret
// headers). Destroying the client cancels what is still in flight: those requests complete
// with a Transport error "cancelled" before the destructor returns. A completion must not
// destroy the client that runs it.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void send(HttpRequest request, HttpCompletion completion) override;

 private:
  struct Pending {
    HttpRequest request;
    HttpCompletion completion;
  };
  class Worker;

  void start();
  void run();

  std::once_flag started_;
  std::mutex mutex_;
  std::condition_variable queued_;  // only waited on when curl could not start
  std::deque<Pending> pending_;
  bool stopping_ = false;
  std::unique_ptr<Worker> worker_;
  std::thread thread_;
};

}  // namespace orvane::platform::host
