/*
 * Holds one uploader pointer it does not own and forwards each upload request to it, or logs that
 * nothing was sent while it is null.
 */
#include "single/session_upload.h"

#include "player/game_var.h"

namespace sicbo {
namespace {
UserSessionUploader* g_uploader = nullptr;
}

UserSessionUploader* CurrentUserSessionUploader() { return g_uploader; }

void SetUserSessionUploader(UserSessionUploader* uploader) { g_uploader = uploader; }

void UploadUserSession() {
    if (g_uploader) {
        g_uploader->UpdateUserSession();
    } else {
        GameVar::LogString("UpdateUserSession: no web API client registered; session not sent");
    }
}

}  // namespace sicbo
