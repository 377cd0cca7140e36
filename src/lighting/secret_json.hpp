#pragma once
// JSON that carries secrets (tokens, a login map): strings written straight into wiping
// buffers, and parse trees wiped once they have been read.

#include <string_view>

#include "base/json.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

// Appends `text` as a JSON string literal, quotes included, without a plain copy in between.
void append_json_string(SecretBuffer& out, std::string_view text);

// Overwrites every string, key and number text of a parse tree with zeros.
void wipe_json(json::Value& v) noexcept;

// Wipes a tree that carries secrets (a login map, a reply with tokens) when it goes out of
// scope, on every way out.
class WipeJsonOnExit {
  public:
    explicit WipeJsonOnExit(json::Value& v) noexcept : v_(v) {}
    ~WipeJsonOnExit() { wipe_json(v_); }
    WipeJsonOnExit(const WipeJsonOnExit&) = delete;
    WipeJsonOnExit& operator=(const WipeJsonOnExit&) = delete;

  private:
    json::Value& v_;
};

}  // namespace vellora::lighting
