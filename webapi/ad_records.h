#pragma once
// The house ads' bodies, shared by the web API that serves them and the game that shows
// them, with the bounds both sides hold them to.
//
//   GET  ads/7/{unit}        -> AdCreativeReply (payload.picture: "adpicture/7/{n}" under the same host)
//   POST adevent             <- AdEvent {"view", "event": "impression" | "completion" | "reward"}
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json_record.h"

namespace sicbo::webapi {

inline constexpr size_t kMaxAdPictureBytes = 512 * 1024;
inline constexpr int kMaxAdPictureSide = 2048;  // pixels, either way
inline constexpr size_t kMaxAdTitleChars = 48;
inline constexpr size_t kMaxAdLinkBytes = 256;
inline constexpr size_t kMaxAdUnitIdBytes = 64;
inline constexpr size_t kAdViewBytes = 64;  // hex digits of a view token
inline constexpr size_t kMaxAdReplyBytes = 4096;

// Unit ids are 1 to 64 of [A-Za-z0-9_-].
inline bool ValidAdUnitId(const std::string& id) {
    if (id.empty() || id.size() > kMaxAdUnitIdBytes) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    });
}

// A store page: http(s), at most kMaxAdLinkBytes, no blanks or control characters.
inline bool ValidAdLink(const std::string& link) {
    if (link.size() > kMaxAdLinkBytes) return false;
    if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) return false;
    return std::none_of(link.begin(), link.end(), [](unsigned char c) { return c <= ' ' || c == 127; });
}

struct AdEvent {
    std::string view, event;
};
SICBO_JSON_RECORD(AdEvent, view, event)

struct AdCreative {
    std::string unit, format, title, picture, store, view;
};
SICBO_JSON_RECORD(AdCreative, unit, format, title, picture, store, view)

struct AdCreativeReply {
    std::string message;
    AdCreative payload;
    bool success = false;
};
SICBO_JSON_RECORD(AdCreativeReply, message, payload, success)

}  // namespace sicbo::webapi
