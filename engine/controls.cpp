/*
 * Runs buttons, toggles, sliders and text fields on top of a shared pressed state. Pointer down
 * sets pressed_, and a release over the same control acts only if that press was still held;
 * sliders instead follow the pointer from the moment of the press. Value setters clean their
 * input, store it, then raise onValueChanged if the stored value changed, while the WithoutNotify
 * forms skip the event. Text is handled as UTF-8, so limits and Backspace work on whole
 * characters.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/input.h"
#include "engine/ui.h"

namespace engine {
namespace {
// Walks from the object itself up to the root. One enabled, non-interactable CanvasGroup anywhere
// on that path blocks the control, and disabled groups are ignored.
bool GroupsAllow(const Transform* from) {
    for (const Transform* t = from; t; t = t->parent())
        for (auto* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    // Continuation bytes look like 10xxxxxx, so counting the other bytes counts characters: "é" is
    // C3 A9 and counts as 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Drops the last whole UTF-8 character.
void PopUtf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Continuation bytes come off first, and the loop ends once the lead byte is gone.
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

void Selectable::OnAttached() { gameObject()->GetOrAddComponent<RectTransform>(); }

bool Selectable::IsInteractable() const { return interactable && GroupsAllow(transform()); }

Color Selectable::StateColor() const {
    // Disabled wins over pressed, since pressed_ can be set while the control is not interactable.
    if (!IsInteractable()) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    return colors.normalColor;
}

void Selectable::OnPointerDown(glm::vec2) { pressed_ = true; }
void Selectable::OnPointerUp(glm::vec2, bool) { pressed_ = false; }
// Without this, a control disabled in mid-press would come back still looking pressed.
void Selectable::OnDisable() { pressed_ = false; }
void Selectable::OnCloned(const CloneMap& map) {
    map.Remap(targetGraphic);
    // A press belongs to the original, so the copy starts released.
    pressed_ = false;
}

// Also callable from code, under the same checks as a tap; the result tells whether onClick was
// raised.
bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerUp(glm::vec2 p, bool stillOver) {
    // Read before the base call, which clears pressed_.
    bool wasPressed = pressed_;
    Selectable::OnPointerUp(p, stillOver);
    if (wasPressed && stillOver) Click();
}

void Toggle::SetIsOn(bool on) {
    // Setting the present state raises no event, so a listener that sets the same value again does
    // not loop.
    if (isOn_ == on) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (graphic) graphic->SetEnabled(on);
}

void Toggle::OnPointerUp(glm::vec2 p, bool stillOver) {
    bool wasPressed = pressed_;
    Selectable::OnPointerUp(p, stillOver);
    if (wasPressed && stillOver && isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    map.Remap(graphic);
}

float Slider::Clamped(float v) const {
    // The bounds may be given in reverse, but std::clamp needs lo <= hi.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would let NaN through, and NaN never equals value_, so SetValue would raise its
    // event every time.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    // Compared after cleaning: with wholeNumbers on and a value of 2, setting 2.3 rounds back to 2
    // and raises nothing.
    float c = Clamped(v);
    if (c == value_) return;
    value_ = c;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamped(v); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0.0f;
    return (value_ - minValue) / (maxValue - minValue);
}

// Works for reversed ranges too: from 10 to 0, t = 0.25 gives 7.5, and normalizedValue() turns
// that back into 0.25.
void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetFromScreenPoint(glm::vec2 p) {
    RectTransform* rt = gameObject()->rectTransform();
    Canvas* cv = rt ? rt->canvas() : nullptr;
    glm::vec2 local;
    if (!rt || !ScreenPointToLocalPointInRectangle(*rt, p, cv ? cv->eventCamera() : nullptr, local)) return;
    Rect r = rt->rect();
    float t = 0.0f;
    switch (direction) {
        // With r.x = -100 and width 200, local.x = -50 gives t = 0.25, or 0.75 for RightToLeft.
        case Direction::LeftToRight: t = (local.x - r.x) / r.width; break;
        case Direction::RightToLeft: t = 1.0f - (local.x - r.x) / r.width; break;
        case Direction::BottomToTop: t = (local.y - r.y) / r.height; break;
        case Direction::TopToBottom: t = 1.0f - (local.y - r.y) / r.height; break;
    }
    // A rectangle with zero width or height makes t infinite or NaN, and the value is then left
    // alone. Finite t beyond the ends is clamped by SetNormalizedValue.
    if (std::isfinite(t)) SetNormalizedValue(t);
}

void Slider::OnPointerDown(glm::vec2 p) {
    Selectable::OnPointerDown(p);
    if (IsInteractable()) SetFromScreenPoint(p);
}

void Slider::OnDrag(glm::vec2 p) {
    // pressed_ limits dragging to a press that began here and has not been ended by a release or
    // by OnDisable.
    if (pressed_ && IsInteractable()) SetFromScreenPoint(p);
}

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
}

// Builds the accepted text one character at a time, then trims it to the limit. Tests on `out`
// look at what was kept so far, so for DecimalNumber "a-1.2.3" becomes "-1.23": the minus is first
// among the kept characters and the second point is dropped.
std::string InputField::Filter(const std::string& t) const {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        bool ascii = c < 0x80;
        bool keep = true;
        switch (contentType) {
            case ContentType::IntegerNumber: keep = ascii && (std::isdigit(c) || (c == '-' && out.empty())); break;
            case ContentType::DecimalNumber:
                keep = ascii && (std::isdigit(c) || (c == '-' && out.empty()) ||
                                 (c == '.' && out.find('.') == std::string::npos));
                break;
            case ContentType::Alphanumeric: keep = ascii && std::isalnum(c); break;
            case ContentType::Name: keep = !ascii || std::isalpha(c) || c == ' ' || c == '\''; break;
            case ContentType::EmailAddress:
                keep = ascii && (std::isalnum(c) ||
                                 std::string_view("@._-+").find(static_cast<char>(c)) != std::string_view::npos);
                break;
            default: keep = c >= 0x20 || !ascii; break;  // no control characters
        }
        if (!ascii) {
            // Keep or drop a whole UTF-8 sequence.
            size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
            // append stops at the end of t, so a sequence cut short there does not read past it.
            if (keep) out.append(t, i, len);
            i += len - 1;
            continue;
        }
        if (keep) out.push_back(static_cast<char>(c));
    }
    // The limit counts characters, not bytes, and zero or less means no limit: "aéb" with limit 2
    // becomes "aé".
    if (characterLimit > 0)
        while (Utf8Length(out) > static_cast<size_t>(characterLimit)) PopUtf8(out);
    return out;
}

// Must follow each change of text_. A password shows one star per character, and the placeholder
// is enabled only while the text is empty.
void InputField::SyncText() {
    if (textComponent)
        textComponent->text = contentType == ContentType::Password ? std::string(Utf8Length(text_), '*') : text_;
    if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::SetText(const std::string& t) {
    std::string f = Filter(t);
    // Compares the filtered text, so typing a refused character changes nothing and raises no
    // event.
    if (f == text_) return;
    text_ = f;
    SyncText();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    text_ = Filter(t);
    SyncText();
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (!focused_) {
        UI::SetFocus(this);
        focused_ = true;
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the calls below, so a nested call returns at once and onEndEdit is raised
    // once per edit.
    focused_ = false;
    if (UI::focusedInputField() == this) UI::SetFocus(nullptr);
    // A copy, so listeners get the text as editing ended even if one of them calls SetText.
    std::string t = text_;
    onEndEdit.Invoke(t);
}

void InputField::OnPointerUp(glm::vec2 p, bool stillOver) {
    bool wasPressed = pressed_;
    Selectable::OnPointerUp(p, stillOver);
    if (wasPressed && stillOver) ActivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    if (!Input::inputString().empty()) SetText(text_ + Input::inputString());
    if (Input::GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
        // Edits a copy because SetText compares with text_; shortening text_ itself would look
        // like no change and skip the sync and the event.
        std::string t = text_;
        PopUtf8(t);
        SetText(t);
    }
    // Handled last, so onEndEdit includes anything typed in the same frame.
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Disabling a focused field ends its edit, so onEndEdit is raised here too.
    DeactivateInputField();
}

void InputField::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
    // Cleared directly, without DeactivateInputField, because the focus and its end event belong
    // to the original.
    focused_ = false;
}

}  // namespace engine
