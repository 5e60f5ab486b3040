#include "app/services.h"

#include "engine/object.h"
#include "shell/platform_services.h"
#include "single/session_upload.h"
#include "webapi/core_web_api.h"

namespace sicbo::app {
namespace {

// Starts the client's routines on the client itself, so they outlive the scene that asked.
class WebApiBridge final : public engine::Behaviour, public GuestRegistrationService, public UserSessionUploader {
public:
    void Awake() override {
        PlatformServices::SetGuestRegistration(this);
        SetUserSessionUploader(this);
    }
    void OnDestroy() override {
        PlatformServices::SetGuestRegistration(nullptr);
        SetUserSessionUploader(nullptr);
    }
    void RigsterUser() override {
        if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->RigsterUser());
    }
    void UpdateUserSession() override {
        if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
    }
};

}  // namespace

void CreatePersistentServices() {
    engine::GameObject* root = engine::GameObject::Create("CoreWebAPI");
    root->AddComponent<CoreWebAPI>();
    root->AddComponent<WebApiBridge>();
    engine::DontDestroyOnLoad(root);
}

}  // namespace sicbo::app
