#pragma once

#include <memory>

namespace orvane::platform {

// An object's lifetime as seen by the callbacks it hands out: a deferred step, a menu action, a
// hot-key handler may run after its owner is gone, so it carries a Token and does nothing once
// the token says the owner has ended.
//
//   main_.post([this, alive = lifetime_.token()] { if (alive) step(); });
//
// The owner declares its Lifetime as its last member, so that the lifetime ends before any
// other member is destroyed; an owner whose own destructor body may still cause callbacks calls
// end() first thing in it. Main loop only: tokens may be copied and dropped anywhere, but are
// asked and ended on the main loop.
class Lifetime {
 public:
  class Token {
   public:
    // A token of no owner: never alive.
    Token() = default;

    bool alive() const { return flag_ && *flag_; }
    explicit operator bool() const { return alive(); }

   private:
    friend class Lifetime;
    explicit Token(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const bool> flag_;
  };

  Lifetime() = default;
  ~Lifetime() { end(); }
  // Tokens name this object: a copy or a move would leave them watching the wrong one.
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  Token token() const { return Token(flag_); }
  // Ends the lifetime now: every token, earlier or later, reports it gone from here on.
  void end() { *flag_ = false; }

 private:
  // Shared with the tokens, which may outlive this object.
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(true);
};

}  // namespace orvane::platform
