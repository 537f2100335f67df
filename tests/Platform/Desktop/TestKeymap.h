#pragma once

typedef struct _XDisplay Display;

namespace orvane::test {

// A keyboard layout for the length of a test: the server's keymap compiled from XKB symbols
// ("pc+us+de:2+ru:3+inet(evdev)": US, German and Russian as groups 1 to 3), then the plain US
// keymap and the first group again on destruction.
class TestKeymap {
 public:
  TestKeymap(Display* display, const char* symbols);
  ~TestKeymap();
  TestKeymap(const TestKeymap&) = delete;
  TestKeymap& operator=(const TestKeymap&) = delete;

  bool loaded() const { return loaded_; }
  // Switches to a group (0-based), as the user's layout switcher does.
  void lockGroup(unsigned group);

 private:
  Display* display_;
  bool loaded_ = false;
};

}  // namespace orvane::test
