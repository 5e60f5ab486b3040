/*
 * Turns a peer's address into the key it is counted under and keeps a number per key, so that a
 * cap applies to a subscriber and not to one spelling of an address.
 */
#include "server/game/address_caps.h"

#include <boost/asio/ip/address.hpp>

namespace sicbo::server::game {

std::string AddressKey(std::string_view address) {
    boost::system::error_code ec;
    auto parsed = boost::asio::ip::make_address(std::string(address), ec);
    if (ec) return std::string(address);
    if (parsed.is_v4()) return parsed.to_v4().to_string();
    auto v6 = parsed.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // 2001:db8:1:2::5 and 2001:db8:1:2::9 both end up as 2001:db8:1:2::/64.
    for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

bool PerAddressCount::Take(const std::string& key, int cap) {
    if (Full(key, cap)) return false;
    ++held_[key];
    return true;
}

void PerAddressCount::Release(const std::string& key) {
    auto it = held_.find(key);
    if (it == held_.end()) return;
    // A key at zero is dropped, so the map does not keep every address ever counted.
    if (--it->second <= 0) held_.erase(it);
}

int PerAddressCount::held(const std::string& key) const {
    auto it = held_.find(key);
    return it == held_.end() ? 0 : it->second;
}

}  // namespace sicbo::server::game
