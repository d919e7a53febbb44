#pragma once
// Control lines armed on a request code: "when CODE LINE" runs LINE once, right after the
// interface has acted on the next request with that code and before its reply goes out. A wand
// moved, a key pressed or a reply dropped at that moment falls inside the program's command.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace sim {

class RequestHooks {
public:
    // Arms `line` on request `code`; lines armed on one code run one per request, in order.
    void arm(std::uint8_t code, std::string line) { armed_.emplace_back(code, std::move(line)); }
    // The line armed first on `code`, taken (none: nothing armed on it).
    std::optional<std::string> take(std::uint8_t code)
    {
        for (auto it = armed_.begin(); it != armed_.end(); ++it)
            if (it->first == code) {
                std::string line = std::move(it->second);
                armed_.erase(it);
                return line;
            }
        return std::nullopt;
    }
    void clear() { armed_.clear(); }

private:
    std::deque<std::pair<std::uint8_t, std::string>> armed_;
};

}  // namespace sim
