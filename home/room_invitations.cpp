#include "home/room_invitations.h"

#include <algorithm>

#include "common/json_record.h"
#include "common/utf8.h"
#include "engine/time.h"
#include "net/server_response_handler.h"
#include "net/zu_response.h"
#include "player/game_var.h"

namespace sicbo {
namespace room_invitation {
namespace {

// More than any name or code needs: the rest is not even looked at.
constexpr size_t kMostBytesRead = 4096;

// The length of the UTF-8 sequence that starts at s[i], 0 when it is not a whole, valid one.
size_t SequenceAt(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || s.size() - i < len) return 0;
    return ValidUtf8(s.substr(i, len)) ? len : 0;
}

}  // namespace

std::string Plain(std::string_view text, size_t maxChars) {
    text = text.substr(0, std::min(text.size(), kMostBytesRead));
    // Markup first: whatever sits between '<' and the next '>' is a tag to the drawer, or could
    // become one; a lone bracket goes too.
    std::string untagged;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) i = close;
            continue;
        }
        if (text[i] != '>') untagged.push_back(text[i]);
    }
    std::string out;
    size_t chars = 0;
    bool cut = false, space = false;
    for (size_t i = 0; i < untagged.size();) {
        const size_t len = SequenceAt(untagged, i);
        if (len == 0) {  // not UTF-8: dropped
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(untagged[i]);
        if (len == 1 && (c < 0x20 || c == 0x7F || c == ' ')) {
            space = true;  // a line break or a tab reads as a space
            i += len;
            continue;
        }
        if (space && !out.empty()) {
            if (chars + 1 > maxChars) {
                cut = true;
                break;
            }
            out.push_back(' ');
            ++chars;
        }
        space = false;
        if (chars + 1 > maxChars) {
            cut = true;
            break;
        }
        out.append(untagged, i, len);
        ++chars;
        i += len;
    }
    if (cut) {
        // Room for the dots: back to maxChars - 3 characters.
        while (!out.empty() && Utf8Chars(out) + 3 > maxChars) {
            size_t start = out.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
            out.erase(start);
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "...";
    }
    return out;
}

std::optional<RoomInvitation> Read(const std::string& raw, std::string* why) {
    auto message = json::FromJson<ZuResponse::RoomInviteResponse>(raw);
    if (!message) {
        *why = "the message does not read";
        return std::nullopt;
    }
    RoomInvitation invitation;
    // A code is never cut: a shorter one would name another room.
    invitation.code = Plain(message->room_name, kMaxCodeChars + 1);
    if (invitation.code.empty()) {
        *why = "no room code";
        return std::nullopt;
    }
    if (Utf8Chars(invitation.code) > kMaxCodeChars) {
        *why = "a room code longer than " + std::to_string(kMaxCodeChars) + " characters";
        return std::nullopt;
    }
    invitation.sender = Plain(message->friend_name, kMaxNameChars);
    invitation.receivedAt = engine::Time::realtimeSinceStartup;
    return invitation;
}

}  // namespace room_invitation

void RoomInvitationInbox::Awake() { instance = this; }

void RoomInvitationInbox::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RoomInvitationInbox::Start() {
    ServerResponseHandler::SubscribeResponse1("invite_private_room",
                                              OnServerResponse::Bind(this, &RoomInvitationInbox::Receive));
}

void RoomInvitationInbox::Receive(const std::string& raw) {
    std::string why;
    auto invitation = room_invitation::Read(raw, &why);
    if (!invitation) {
        GameVar::LogString("invitation refused: " + why);
        return;
    }
    if (!seatedCode_.empty() && invitation->code == seatedCode_) {
        GameVar::LogString("invitation to the room the player sits in: dropped");
        return;
    }
    Hold(std::move(*invitation));
}

void RoomInvitationInbox::Hold(RoomInvitation invitation) {
    for (RoomInvitation& held : held_) {
        if (held.code == invitation.code) {
            held = std::move(invitation);
            return;
        }
    }
    if (held_.size() >= room_invitation::kMaxHeld) {
        // The front one may be on screen: the oldest behind it makes room.
        held_.erase(held_.size() > 1 ? held_.begin() + 1 : held_.begin());
        GameVar::LogString("invitations: too many held; the oldest waiting one dropped");
    }
    held_.push_back(std::move(invitation));
}

void RoomInvitationInbox::Prune() {
    const double now = engine::Time::realtimeSinceStartup;
    std::erase_if(held_, [now](const RoomInvitation& i) { return now - i.receivedAt > room_invitation::kKeepSeconds; });
}

void RoomInvitationInbox::Remove(const std::string& code) {
    std::erase_if(held_, [&code](const RoomInvitation& i) { return i.code == code; });
}

void RoomInvitationInbox::SeatedIn(const std::string& code) {
    seatedCode_ = code;
    if (!code.empty() && instance) instance->Remove(code);
}

}  // namespace sicbo
