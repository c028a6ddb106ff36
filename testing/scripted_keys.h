// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Keys from a fixed script, for tests of the code that reads keys.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/keys/keyboard.h"

class ScriptedKeys : public KeySource {
 public:
  // The key codes to hand out, in order; an extended key is written as 0 and its scan code.
  ScriptedKeys(std::initializer_list<uint8_t> codes) : codes_(codes) {}
  explicit ScriptedKeys(std::string_view codes) : codes_(codes.begin(), codes.end()) {}

  // The next code of the script; kInputEnded once the script is used up.
  Wait ReadKey(uint8_t& key, Status& failure) override {
    if (next_ >= codes_.size()) {
      failure = kInputEnded.About(kKeyInput);
      return Wait::kFailed;
    }
    key = codes_[next_++];
    return Wait::kDone;
  }
  // How many codes have not been read yet.
  size_t Remaining() const { return codes_.size() - next_; }

 private:
  std::vector<uint8_t> codes_;
  size_t next_ = 0;
};

// Every code `next` hands out (a KeySource's ReadKey, a KeyDecoder's Next) until it reports
// anything but a key; the failure's code goes to `end` (-1 when it was no failure).
inline std::vector<int> CodesUntilTheEnd(const std::function<Wait(uint8_t&, Status&)>& next,
                                         int& end) {
  std::vector<int> codes;
  uint8_t key;
  Status failure;
  Wait result;
  while ((result = next(key, failure)) == Wait::kDone) codes.push_back(key);
  end = result == Wait::kFailed ? failure.code() : -1;
  return codes;
}
