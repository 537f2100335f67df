#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tallymere {

class TLMError;

// Success with a value, or failure with an error. Failures are values, never exceptions.
template <class T, class E = TLMError>
class Result {
  static_assert(!std::is_same_v<T, E>, "a result needs distinct value and error types");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

  bool operator==(const Result&) const = default;

 private:
  std::variant<T, E> state_;
};

// Success without a value, or failure with an error.
template <class E>
class Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose
  static Result success() { return Result(); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const { return *error_; }

  bool operator==(const Result&) const = default;

 private:
  std::optional<E> error_;
};

}  // namespace tallymere
