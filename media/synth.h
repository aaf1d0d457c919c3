#pragma once
// Sounds from their descriptions in assets/sounds, synthesised at start-up: 44.1 kHz mono
// samples from -1 to 1. Nothing here touches SDL, so the synthesiser is tested on its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sp::sfx {

constexpr int kRate = 44100;
constexpr float kMaxSeconds = 60;
constexpr float kPeak = 0.891f;  // -1 dBFS: no synthesised clip goes louder

// "" when the description can be synthesised, else the reason.
std::string checkSound(const nlohmann::json& desc, const std::string& assetsDir = {});
// Fills out with the sound; returns "" or why not (out is then empty). A spoken line
// ({"kind": "speech", "file": "sounds/speech/x.wav"}) is read from assetsDir. Making one
// takes time in proportion to its length, bounded for any description; it stops soon
// once cancel turns true.
std::string synthesise(const nlohmann::json& desc, std::vector<float>& out,
                       const std::string& assetsDir = {},
                       const std::atomic<bool>* cancel = nullptr);
// Spoken lines are kept compressed (Ogg Vorbis); the front end's sound library decodes them
// into samples at kRate. Until one is set, a compressed file cannot be played.
using Decoder =
    std::function<std::string(const std::vector<std::uint8_t>& file, std::vector<float>& out)>;
void setDecoder(Decoder decode);
// Samples of a WAV file image, or of a compressed one through the decoder.
std::string readSpeechFile(const std::vector<std::uint8_t>& file, std::vector<float>& out);
// Samples of a 16-bit PCM WAV file image (mono, or channels mixed down), resampled to kRate.
std::string readWav(const std::vector<std::uint8_t>& file, std::vector<float>& out);
// Mono samples at `rate` as samples at kRate, by straight lines between neighbours.
std::vector<float> toGameRate(const std::vector<float>& in, double rate);
// A 16-bit mono WAV file image of the samples, as the mixer loads it.
std::vector<std::uint8_t> toWav(const std::vector<float>& samples);

// Frequency of a note name such as "C5", "F#4", "Bb3"; 0 when it is not one.
float noteFrequency(const std::string& name);

}  // namespace sp::sfx
