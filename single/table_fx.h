#pragma once
// The single-player scene's one doorway to the shell's sounds, toasts, dialogs and dealer
// voice. Every call is safe when the shell object is missing from the scene (it then only
// logs), so a table built for a test without sound or pop-ups still plays.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace sicbo::table_fx {

void PlayClip(const std::string& clipName);
void StopClip(const std::string& clipName);
void PlayLoopSound(const std::string& clipName);

// A toast inside panel for the given seconds.
void ShowToast(const std::string& message, float seconds, engine::GameObject* panel);
// Two answers; the question stays until it is answered (a button or the back key). onNo also
// runs whenever the dialog goes away (after yes, or with the scene).
void ShowQuestionDialog(const std::string& message, std::function<void()> onYes, std::function<void()> onNo);
// One button that only closes it; the dialog closes itself after its usual time.
void ShowMessageDialog(const std::string& message);
// One button that only closes it; it stays until answered.
void ShowStayingDialog(const std::string& message);

// The dealer's voice as the table uses it. The shell's text-to-speech registers itself here;
// without it the table plays silently.
class DealerVoiceService {
public:
    virtual ~DealerVoiceService() = default;
    virtual void Speak() = 0;         // LocalPlayer::speechtxt
    virtual void Stop() = 0;          // silence, and end every fetch
    virtual void StopFetching() = 0;  // end every fetch
};
DealerVoiceService& DealerVoice();
// nullptr puts the silent stand-in back; the caller keeps the service alive meanwhile.
void SetDealerVoice(DealerVoiceService* service);

// Speaks LocalPlayer::speechtxt with the dealer's voice.
void StartDealerVoice();
// Silences the voice and ends every phrase still being fetched.
void StopDealerVoice();
// Ends the phrases still being fetched, letting one already playing finish.
void StopDealerVoiceRoutines();

}  // namespace sicbo::table_fx
