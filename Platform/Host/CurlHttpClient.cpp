#include "Platform/Host/CurlHttpClient.h"

#include "Platform/Host/CurlLibrary.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace orvane::platform::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;
// While transfers run, the worker wakes at least this often even when curl has nothing due.
// With none, it sleeps until send() or the destructor wakes it: an idle client costs nothing.
constexpr int kPollCapMs = 1000;
constexpr int kIdleWaitMs = std::numeric_limits<int>::max();

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// RFC 9110 token characters: what a method or a header name may be made of.
bool isToken(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool isSafeHeaderValue(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos;
}

bool isAlwaysSecret(std::string_view name) {
  return equalsIgnoringAsciiCase(name, "Authorization") ||
         equalsIgnoringAsciiCase(name, "Proxy-Authorization") || equalsIgnoringAsciiCase(name, "Cookie");
}

bool hasHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const HttpHeader& h) { return equalsIgnoringAsciiCase(h.name, name); });
}

HttpError makeError(HttpError::Kind kind, std::string message) {
  return HttpError{kind, std::move(message)};
}

// 127.0.0.0/8, ::1 (also as an IPv4-mapped 127.x address) and the name "localhost".
bool isLoopbackHost(std::string_view host) {
  if (equalsIgnoringAsciiCase(host, "localhost")) return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    std::string inner(host.substr(1, host.size() - 2));
    in6_addr v6{};
    if (inet_pton(AF_INET6, inner.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) != 1) return false;
  return (ntohl(v4.s_addr) >> 24) == 127;
}

struct CurlUrlDeleter {
  const CurlLibrary* curl;
  void operator()(CURLU* u) const { curl->url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::optional<std::string> urlPart(const CurlLibrary& curl, CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl.url_get(u, part, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out(text);
  curl.free(text);
  return out;
}

// A URL that passed our rules, in curl's normalised spelling (which is what gets sent).
struct CheckedUrl {
  std::string url;
  std::string origin;  // scheme://host:port, host lower-cased, port always present
  bool loopback = false;
};

// Parses `url` (resolved against `base` when given, as a Location value is) and applies the
// rules: http or https only, plain http only to loopback hosts.
std::variant<CheckedUrl, HttpError> checkUrl(const CurlLibrary& curl, const std::string& url,
                                             const std::string* base) {
  UrlHandle handle(curl.url(), CurlUrlDeleter{&curl});
  if (!handle) return makeError(HttpError::Kind::Transport, "Out of memory");
  unsigned flags = 0;
  if (base != nullptr) {
    if (curl.url_set(handle.get(), CURLUPART_URL, base->c_str(), 0) != CURLUE_OK) {
      return makeError(HttpError::Kind::InvalidUrl, "Invalid base URL");
    }
    // Servers put raw spaces and UTF-8 in Location; encode them the way curl itself would.
    flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
  }
  if (url.find('\0') != std::string::npos)
    return makeError(HttpError::Kind::InvalidUrl, "Invalid URL: contains NUL");
  if (CURLUcode rc = curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), flags); rc != CURLUE_OK) {
    return makeError(HttpError::Kind::InvalidUrl, std::string("Invalid URL: ") + curl.url_strerror(rc));
  }
  auto scheme = urlPart(curl, handle.get(), CURLUPART_SCHEME);
  auto host = urlPart(curl, handle.get(), CURLUPART_HOST);
  auto port = urlPart(curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto normalised = urlPart(curl, handle.get(), CURLUPART_URL);
  if (!scheme || !host || host->empty() || !port || !normalised) {
    return makeError(HttpError::Kind::InvalidUrl, "Invalid URL: no host");
  }
  std::string lowerScheme = lowered(*scheme);
  if (lowerScheme != "http" && lowerScheme != "https") {
    return makeError(HttpError::Kind::InvalidUrl, "Unsupported URL scheme \"" + *scheme + "\"");
  }
  CheckedUrl checked;
  checked.loopback = isLoopbackHost(*host);
  if (lowerScheme == "http" && !checked.loopback) {
    return makeError(HttpError::Kind::InsecureUrl,
                     "Plain http is only allowed to loopback hosts, not \"" + *host + "\"; use https");
  }
  checked.url = std::move(*normalised);
  checked.origin = lowerScheme + "://" + lowered(*host) + ":" + *port;
  return checked;
}

}  // namespace

// Everything the worker thread owns: the multi handle and the transfers on it. Only the
// worker thread touches it, except wake(), which curl makes thread-safe.
class CurlHttpClient::Worker {
 public:
  // Without libcurl (null) every request fails at once, saying why.
  Worker(const CurlLibrary* curl, std::string loadError)
      : curl_(curl), loadError_(std::move(loadError)), multi_(curl != nullptr ? curl->multi_init() : nullptr) {}

  ~Worker() {
    cancelAll();
    if (multi_ != nullptr) curl_->multi_cleanup(multi_);
  }

  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Without a multi handle (curl could not allocate one) every request fails at once.
  bool usable() const { return multi_ != nullptr; }

  void wake() {
    if (multi_ != nullptr) curl_->multi_wakeup(multi_);
  }

  void begin(Pending pending) {
    auto transfer = std::make_unique<Transfer>();
    transfer->curl = curl_;
    transfer->completion = std::move(pending.completion);
    transfer->method = std::move(pending.request.method);
    transfer->headers = std::move(pending.request.headers);
    transfer->body = std::move(pending.request.body);
    transfer->limit = pending.request.timeout;
    transfer->maxResponseBytes = pending.request.maxResponseBytes;

    if (multi_ == nullptr) {
      return finish(std::move(transfer),
                    makeError(HttpError::Kind::Transport,
                              loadError_.empty() ? "HTTP client could not start"
                                                 : "HTTP client could not start: " + loadError_));
    }
    if (!isToken(transfer->method)) {
      return finish(std::move(transfer), makeError(HttpError::Kind::InvalidRequest, "Invalid HTTP method"));
    }
    for (const HttpHeader& header : transfer->headers) {
      if (!isToken(header.name) || !isSafeHeaderValue(header.value)) {
        return finish(std::move(transfer), makeError(HttpError::Kind::InvalidRequest,
                                                     "Invalid HTTP header \"" + header.name + "\""));
      }
    }
    auto checked = checkUrl(*curl_, pending.request.url, nullptr);
    if (auto* error = std::get_if<HttpError>(&checked)) return finish(std::move(transfer), std::move(*error));
    transfer->target = std::move(std::get<CheckedUrl>(checked));

    if (transfer->limit > Ticks::zero()) {
      transfer->deadline =
          SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(transfer->limit);
    }
    startHop(std::move(transfer));
  }

  // Runs curl and handles whatever finished, then waits for activity or a wake-up.
  void step() {
    int running = 0;
    curl_->multi_perform(multi_, &running);

    std::vector<std::pair<CURL*, CURLcode>> done;
    int queued = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) done.emplace_back(message->easy_handle, message->data.result);
    }
    for (auto [easy, code] : done) hopDone(easy, code);

    // A wake-up that came before this call is kept by curl and ends the wait at once.
    curl_->multi_poll(multi_, nullptr, 0, active_.empty() ? kIdleWaitMs : kPollCapMs, nullptr);
  }

  void cancelAll() {
    while (!active_.empty()) {
      auto node = active_.extract(active_.begin());
      curl_->multi_remove_handle(multi_, node.key());
      finish(std::move(node.mapped()), cancelled());
    }
  }

  static HttpError cancelled() { return makeError(HttpError::Kind::Transport, "cancelled"); }

  static void deliver(HttpCompletion& completion, HttpResult result) {
    if (!completion) return;
    // The completion belongs to the caller; whatever it throws must not take the worker down.
    try {
      completion(std::move(result));
    } catch (...) {
    }
  }

 private:
  struct Transfer {
    const CurlLibrary* curl = nullptr;
    HttpCompletion completion;
    std::string method;
    std::vector<HttpHeader> headers;
    std::string body;
    Ticks limit{};
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
    bool responseTooLarge = false;  // the current hop's body passed maxResponseBytes
    std::optional<SteadyClock::time_point> deadline;
    int redirects = 0;
    CheckedUrl target;

    // The current hop.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    HttpResponse response;

    void releaseHop() {
      if (easy != nullptr) curl->easy_cleanup(easy);
      easy = nullptr;
      if (headerList != nullptr) curl->slist_free_all(headerList);
      headerList = nullptr;
    }
    ~Transfer() { releaseHop(); }
  };

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line: an interim (1xx) response's headers are not the final ones.
      response->headers.clear();
    } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // Obsolete line folding continues the previous header's value.
      if (!response->headers.empty()) {
        std::string& value = response->headers.back().second;
        value += ' ';
        value += trimmed(line);
      }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      response->headers.emplace_back(std::string(line.substr(0, colon)),
                                     std::string(trimmed(line.substr(colon + 1))));
    }
    return length;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (length > t->maxResponseBytes - t->response.body.size()) {
      // Anything other than the length handed in makes curl end the transfer.
      t->responseTooLarge = true;
      return 0;
    }
    t->response.body.append(data, length);
    return length;
  }

  void startHop(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    long timeoutMs = 0;
    if (t.deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*t.deadline - SteadyClock::now());
      if (left.count() <= 0) return finish(std::move(transfer), timedOut(t));
      timeoutMs = static_cast<long>(left.count());
    }
    t.response = HttpResponse{};
    t.responseTooLarge = false;
    t.errorBuffer.fill('\0');
    t.easy = curl_->easy_init();
    if (t.easy == nullptr)
      return finish(std::move(transfer), makeError(HttpError::Kind::Transport, "Out of memory"));

    CURL* e = t.easy;
    curl_->easy_setopt(e, CURLOPT_URL, t.target.url.c_str());
    curl_->easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&t));
    curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer.data());
    curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_->easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_->easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&t.response));
    curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_->easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    // A declared length past the maximum fails before any of the body arrives; the write
    // callback catches bodies of unknown length. (A HEAD answer declares the length of a body
    // it does not send.)
    if (t.method != "HEAD" && t.maxResponseBytes > 0) {
      curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(std::min<std::size_t>(
                           t.maxResponseBytes, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))));
    }
    // Loopback traffic never goes through a proxy from the environment.
    if (t.target.loopback) curl_->easy_setopt(e, CURLOPT_PROXY, "");

    // POST, PUT and PATCH always carry a body (Content-Length: 0 when empty); other
    // methods only when the caller gave one.
    const bool bodyMethod = t.method == "POST" || t.method == "PUT" || t.method == "PATCH";
    if (t.method == "HEAD") {
      curl_->easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (t.method == "GET" && t.body.empty()) {
      curl_->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      if (bodyMethod || !t.body.empty()) {
        curl_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_->easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
      }
      if (t.method != "POST") curl_->easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }

    bool listOk = true;
    auto append = [&](const std::string& line) {
      curl_slist* grown = curl_->slist_append(t.headerList, line.c_str());
      if (grown == nullptr)
        listOk = false;
      else
        t.headerList = grown;
    };
    for (const HttpHeader& header : t.headers) {
      // "Name;" is curl's spelling for a header with an empty value.
      append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // Empty values remove curl's own additions: no 100-continue round trip, no form
    // Content-Type on bodies the caller did not label.
    if (!hasHeader(t.headers, "Expect")) append("Expect:");
    if (!hasHeader(t.headers, "Content-Type")) append("Content-Type:");
    if (!listOk) return finish(std::move(transfer), makeError(HttpError::Kind::Transport, "Out of memory"));
    curl_->easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    if (CURLMcode rc = curl_->multi_add_handle(multi_, e); rc != CURLM_OK) {
      return finish(std::move(transfer), makeError(HttpError::Kind::Transport, curl_->multi_strerror(rc)));
    }
    active_.emplace(e, std::move(transfer));
  }

  void hopDone(CURL* easy, CURLcode code) {
    auto node = active_.extract(easy);
    if (node.empty()) return;
    curl_->multi_remove_handle(multi_, easy);
    std::unique_ptr<Transfer> transfer = std::move(node.mapped());
    Transfer& t = *transfer;

    if (code != CURLE_OK) {
      if (code == CURLE_OPERATION_TIMEDOUT) return finish(std::move(transfer), timedOut(t));
      if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && t.responseTooLarge)) {
        return finish(std::move(transfer),
                      makeError(HttpError::Kind::ResponseTooLarge,
                                "Response body larger than " + std::to_string(t.maxResponseBytes) + " bytes"));
      }
      std::string message =
          t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer.data()) : curl_->easy_strerror(code);
      // The URL passed our own checks already, so whatever curl reports here happened on
      // the wire (an unsupported-protocol code, for one, is what a non-HTTP reply gives).
      return finish(std::move(transfer), makeError(HttpError::Kind::Transport, std::move(message)));
    }

    long status = 0;
    curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    t.response.url = t.target.url;

    const std::string* location = t.response.header("Location");
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location == nullptr || location->empty()) {
      HttpResponse response = std::move(t.response);
      return finish(std::move(transfer), std::move(response));
    }

    if (++t.redirects > kMaxRedirects) {
      return finish(std::move(transfer),
                    makeError(HttpError::Kind::TooManyRedirects,
                              "Stopped after " + std::to_string(kMaxRedirects) + " redirects"));
    }
    auto checked = checkUrl(*curl_, *location, &t.target.url);
    if (auto* error = std::get_if<HttpError>(&checked)) {
      error->message = "Refused redirect: " + error->message;
      return finish(std::move(transfer), std::move(*error));
    }
    CheckedUrl next = std::move(std::get<CheckedUrl>(checked));

    // 303 always, and 301/302 for POST, continue as a GET without the body and the headers
    // that described it, as browsers do. 307 and 308 repeat the request unchanged.
    const bool becomesGet = (status == 303 && t.method != "GET" && t.method != "HEAD") ||
                            ((status == 301 || status == 302) && t.method == "POST");
    if (becomesGet) {
      t.method = "GET";
      t.body.clear();
      std::erase_if(t.headers, [](const HttpHeader& h) {
        for (std::string_view name : {"Content-Type", "Content-Length", "Content-Encoding",
                                      "Content-Language", "Content-Location", "Transfer-Encoding"}) {
          if (equalsIgnoringAsciiCase(h.name, name)) return true;
        }
        return false;
      });
    }
    if (next.origin != t.target.origin) {
      // Once dropped, a secret stays dropped, even if a later hop comes back to its origin.
      std::erase_if(t.headers, [](const HttpHeader& h) { return h.secret || isAlwaysSecret(h.name); });
    }
    t.target = std::move(next);
    t.releaseHop();
    startHop(std::move(transfer));
  }

  static HttpError timedOut(const Transfer& t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.limit).count();
    return makeError(HttpError::Kind::Timeout, "Timed out after " + std::to_string(ms) + " ms");
  }

  static void finish(std::unique_ptr<Transfer> transfer, HttpResult result) {
    transfer->releaseHop();
    HttpCompletion completion = std::move(transfer->completion);
    transfer.reset();
    deliver(completion, std::move(result));
  }

  const CurlLibrary* curl_;
  std::string loadError_;
  CURLM* multi_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
};

CurlHttpClient::CurlHttpClient() = default;

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (!thread_.joinable()) return;  // never sent anything
  queued_.notify_one();
  worker_->wake();
  thread_.join();
  worker_.reset();
}

void CurlHttpClient::start() {
  std::string error;
  const CurlLibrary* curl = CurlLibrary::load(error);
  worker_ = std::make_unique<Worker>(curl, std::move(error));
  thread_ = std::thread([this] { run(); });
}

void CurlHttpClient::send(HttpRequest request, HttpCompletion completion) {
  std::call_once(started_, [this] { start(); });
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(Pending{std::move(request), std::move(completion)});
  }
  queued_.notify_one();
  worker_->wake();
}

void CurlHttpClient::run() {
  for (;;) {
    std::deque<Pending> batch;
    bool stop = false;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
      stop = stopping_;
    }
    if (stop) {
      for (Pending& p : batch) Worker::deliver(p.completion, Worker::cancelled());
      break;
    }
    for (Pending& p : batch) worker_->begin(std::move(p));
    if (worker_->usable()) {
      worker_->step();
    } else {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
    }
  }
  worker_->cancelAll();
  // A cancelled request's completion may send again; those are cancelled as well.
  for (;;) {
    std::deque<Pending> batch;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) break;
      batch.swap(pending_);
    }
    for (Pending& p : batch) Worker::deliver(p.completion, Worker::cancelled());
  }
}

}  // namespace orvane::platform::host
