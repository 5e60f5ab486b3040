#pragma once
// A friend's invitation to a private room, as the game server hands it over
// ("invite_private_room": the inviting admin's name and the room's code), and the inbox that
// keeps the invitations not yet answered across scenes: one that comes while the player sits at
// a table waits until the home screen is back (`HomeSceneInvitation` shows them).
//
// The message is outside text: the name and code are made plain (no markup the text drawer
// would read, no control characters) and bounded; an invitation without a code, or with a code
// longer than any room's, is refused whole. The inbox holds at most kMaxHeld: a newer one for a
// code already held takes its place; when full, the oldest one waiting behind the one on screen
// goes. Invitations older than kKeepSeconds are dropped unseen (rooms do not live that long
// unattended), and so is one for the private room the player sits in.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace sicbo {

struct RoomInvitation {
    std::string sender;  // plain, at most room_invitation::kMaxNameChars characters
    std::string code;    // plain, 1 to room_invitation::kMaxCodeChars characters
    double receivedAt = 0.0;
};

namespace room_invitation {

inline constexpr size_t kMaxNameChars = 24;
inline constexpr size_t kMaxCodeChars = 16;
inline constexpr size_t kMaxHeld = 3;
inline constexpr double kKeepSeconds = 600.0;

// `text` fit to show: markup tags and control characters taken out, bytes that are not UTF-8
// dropped, spaces trimmed and runs of them made one; longer than maxChars characters, it is cut
// and ends in "...".
std::string Plain(std::string_view text, size_t maxChars);
// The invitation a server message carries, or nothing with the reason in `why`.
std::optional<RoomInvitation> Read(const std::string& raw, std::string* why);

}  // namespace room_invitation

// Kept across scenes (one of the program's lasting services): it listens to
// "invite_private_room" in every scene.
class RoomInvitationInbox : public engine::Behaviour {
public:
    static inline RoomInvitationInbox* instance = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // A server message: read, checked and held (or refused with a log line).
    void Receive(const std::string& raw);
    // The oldest held invitation, or nullptr.
    const RoomInvitation* Front() const { return held_.empty() ? nullptr : &held_.front(); }
    size_t size() const { return held_.size(); }
    // Drops the ones older than kKeepSeconds.
    void Prune();
    void Remove(const std::string& code);
    void Clear() { held_.clear(); }

    // The player takes a seat in the private room `code` (empty: back home, seated nowhere).
    static void SeatedIn(const std::string& code);

private:
    void Hold(RoomInvitation invitation);
    std::deque<RoomInvitation> held_;
    static inline std::string seatedCode_;
};

}  // namespace sicbo
