#pragma once
// Where the single-player table sends the player's session when the player leaves. The web
// API client implements this and registers itself; until one is registered, leaving only
// logs that nothing was sent.
namespace sicbo {

class UserSessionUploader {
public:
    virtual ~UserSessionUploader() = default;
    // Sends the player's current figures to the web API (fire and forget).
    virtual void UpdateUserSession() = 0;
};

// The registered uploader, or nullptr.
UserSessionUploader* CurrentUserSessionUploader();
// Registers an uploader (nullptr unregisters). The caller keeps ownership and unregisters
// before it goes away.
void SetUserSessionUploader(UserSessionUploader* uploader);
// Uploads through the registered uploader, or logs that none is there.
void UploadUserSession();

}  // namespace sicbo
