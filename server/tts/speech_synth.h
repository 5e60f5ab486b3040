#pragma once
// The dealer's phrases spoken by espeak-ng and encoded to MP3 by LAME. The two libraries stay
// inside speech_synth.cpp. espeak-ng keeps one global voice and buffer, so phrases are spoken
// one at a time (a lock inside); encoding runs outside it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sicbo::server::tts {

// Initialises espeak-ng once (its data files are the system's); false with the reason when it
// cannot. Synthesize calls it itself.
bool InitSpeech(std::string* error);

// The text (UTF-8, spoken as plain text: no markup, no phoneme codes) in the espeak-ng voice
// `voice` ("en-us", "vi", "id"), as MPEG audio (mono, 22050 Hz, constant bitrate, no tag).
// nullopt with the reason on failure.
std::optional<std::vector<uint8_t>> SynthesizeMp3(const std::string& voice, const std::string& text,
                                                  std::string* error);

}  // namespace sicbo::server::tts
