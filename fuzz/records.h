#pragma once
// Reads one text as every record of the game's protocols, the way the client's screens and
// the servers read what arrives; each record read is written again and must read back.
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json_record.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "webapi/records.h"

namespace sicbo::fuzz {

// Writing a record read from outside text and reading it again gives the same text.
template <class T>
void ReadWriteRecord(std::string_view text) {
    auto record = json::FromJson<T>(text);
    if (!record) return;
    std::string written = json::ToJson(*record);
    auto again = json::FromJson<T>(written);
    if (!again || json::ToJson(*again) != written) std::abort();
}

template <class... T>
void ReadWriteRecords(std::string_view text) {
    (ReadWriteRecord<T>(text), ...);
}

inline void ReadEveryResponseRecord(std::string_view text) {
    namespace R = ZuResponse;
    ReadWriteRecords<R::ZuServerBaseResponse, R::ZuServerResponse, R::ServerPlayer, R::Room, R::TableInfo,
                     R::PlayerJoined, R::TimeStamp, R::RoundBalance, R::LobbyInfo, R::SuccessMsgResponse,
                     R::PlayerSuccessMsgResponse, R::RoomInviteResponse, R::SicBoBet, R::SicBoClearBet, R::PlayerLeft,
                     R::PlayerConnected, R::SicBoChat, R::ClockUpdate, R::RoundStartedMark, R::DiceRolledMark, R::Echo,
                     R::LobbyRoomsFullInfo, R::LobbyRoomsActivePlayers, R::JoinRoomSuccess, R::JoinRoomInfo,
                     R::BotStatistics>(text);
}

inline void ReadEveryRequestRecord(std::string_view text) {
    namespace Q = ZuRequest;
    ReadWriteRecords<Q::SetPlayerInfo, Q::DynamicRequest, Q::JoinStaticRoom, Q::JoinPrivateRoom, Q::JoinTournment,
                     Q::SicBoBet, Q::SicBoClearBet, Q::SicBoClearAllBet, Q::CreatePrivateRoom, Q::KickFriend,
                     Q::InviteFriend>(text);
}

inline void ReadEveryWebRecord(std::string_view text) {
    namespace W = webapi;
    ReadWriteRecords<W::UserSession, W::Gift, W::FeedbackPayload, W::RegisterUserPayload, W::UserRegistrationHeader,
                     W::DashboardPayload, W::DashboardHeader, W::OtherPlayerHeader, W::GiftsPayload,
                     W::ReceivedGiftsHeader, W::FeedbackHeader, W::FacebookC, W::Facebookheader>(text);
}

}  // namespace sicbo::fuzz
