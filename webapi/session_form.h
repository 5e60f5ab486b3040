#pragma once
// The profile as the web API carries it: the session the client uploads, and the account
// the server returns at a social sign-in, which replaces the device's profile.
#include <optional>
#include <string>

#include "webapi/records.h"

namespace sicbo::webapi {

// The whole profile of LocalPlayer in its wire form (numbers as decimal texts, flags as
// True/False, the level progress as float text, the social id as a number or 0).
UserSession SessionFromProfile();

// Copies the server's account into LocalPlayer. Every value is read first; when one does
// not parse, nothing is copied and the reason is returned (a half-copied profile would mix
// two accounts). nullopt on success.
std::optional<std::string> ApplyServerProfile(const RegisterUserPayload& account);

}  // namespace sicbo::webapi
