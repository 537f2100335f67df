#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Time.h"

namespace orvane::platform {

struct HttpHeader {
  std::string name;
  std::string value;
  // A header that carries a secret (a token, a key): never sent to another origin after a
  // redirect. Authorization, Proxy-Authorization and Cookie are treated as secret whatever
  // this flag says.
  bool secret = false;
};

// What a response body may hold unless the request says otherwise: plenty for an API's
// answer. A download that expects more sets its own maximum.
inline constexpr std::size_t kDefaultMaxResponseBytes = std::size_t{1} << 20;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  // The whole request, redirects included. Zero or negative: no limit.
  Ticks timeout = std::chrono::seconds(60);
  // The longest response body accepted; a longer one fails the request (ResponseTooLarge) as
  // soon as it is known, so that a hostile or broken server cannot fill the memory.
  std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
};

struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string body;
  std::string url;  // the final URL after redirects

  // Case-insensitive lookup of the first header with this name.
  const std::string* header(std::string_view name) const;
};

struct HttpError {
  enum class Kind {
    InvalidUrl,   // not a URL, or a scheme other than http(s)
    InsecureUrl,  // plain http to a host that is not loopback
    Timeout,
    Transport,  // connection refused or dropped, TLS failure, DNS...
    TooManyRedirects,
    InvalidRequest,  // a method or header that cannot go on the wire (e.g. contains CR/LF)
    ResponseTooLarge,  // the body would pass the request's maxResponseBytes
  };
  Kind kind = Kind::Transport;
  std::string message;
};

using HttpResult = std::variant<HttpResponse, HttpError>;
// Called exactly once, off the main thread; hop back with MainLoop::post.
using HttpCompletion = std::function<void(HttpResult)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void send(HttpRequest request, HttpCompletion completion) = 0;
};

// Every byte outside the unreserved characters of a URI (letters, digits, "-", ".", "_", "~")
// as "%" and two upper-case hex digits: safe as one path segment, a query value or a form field.
std::string percentEncoded(std::string_view bytes);

}  // namespace orvane::platform
