#pragma once
// The feedback chat: the player writes a short message to the operator and sees the
// conversation so far (the player's messages and the operator's answers from the web API),
// newest first.
#include <cstddef>
#include <string>

#include "engine/routine.h"
#include "home/home_panel.h"

namespace engine {
class InputField;
class ScrollRect;
}  // namespace engine

namespace sicbo {

class HomeScreenFeedback : public HomePanel {
public:
    static inline HomeScreenFeedback* instance = nullptr;
    static constexpr const char* kEmpty = "Feedback cannot be empty!";
    static constexpr const char* kLength = "Messsage length must be in 10-50 characters inclduing spaces!";
    static constexpr const char* kSubmitted = "Message submitted. ";
    static constexpr const char* kNotSent = "Message not sent, please try again.";
    static constexpr const char* kPrompt = "Write You're feedback here";
    // The lengths sent, blanks counted (in characters).
    static constexpr size_t kMinLength = 11, kMaxLength = 54;

    engine::ScrollRect* scrollView = nullptr;
    engine::GameObject* TableObject = nullptr;  // one message row; its first child is the text
    engine::GameObject* emptyblock = nullptr;   // the spacer between rows
    engine::GameObject* RoomContainer = nullptr;
    engine::InputField* feedbackText = nullptr;
    engine::GameObject* toastPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Display() override;
    void Hide() override;
    void OnUIButtonClick(const std::string& btnName);
    engine::Routine GetChatMessage();
    void setChatMessages();
    engine::Routine SubmittingFeedbackProcess();

    // Whether a send is under way (a second press waits for it).
    bool sending() const { return sending_; }

private:
    void Toast(const std::string& text, float seconds);
    bool sending_ = false;
    int opening_ = 0;
};

}  // namespace sicbo
