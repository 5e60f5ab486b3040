#pragma once
// What each network address holds (connections, seats, private rooms), counted against the
// caps of the settings (GameServerSettings::perAddress).
#include <string>
#include <string_view>
#include <unordered_map>

namespace sicbo::server::game {

// The key a peer's address is counted under: an IPv4 address as written (also when it comes
// IPv4-mapped over IPv6), an IPv6 address by its first 64 bits, since one subscriber usually
// holds a whole /64. Text that is no address is its own key.
std::string AddressKey(std::string_view address);

// Counts per key. Not locked: the owner holds its own lock.
class PerAddressCount {
public:
    // Takes one more for key unless it already holds cap (cap 0: no cap).
    bool Take(const std::string& key, int cap);
    // True when key holds cap already (never with cap 0).
    bool Full(const std::string& key, int cap) const { return cap > 0 && held(key) >= cap; }
    void Release(const std::string& key);
    int held(const std::string& key) const;

private:
    std::unordered_map<std::string, int> held_;
};

}  // namespace sicbo::server::game
