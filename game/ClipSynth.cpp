/*
 * Computes mono samples for a clip from its name alone. make matches the name against whole names
 * and prefixes, sizes the buffer with silence, then writes samples itself or has tone and bell add
 * notes to it, so silence has to come first. An unknown name returns before the final clamp, with
 * the buffer emptied.
 */
#include "game/ClipSynth.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr float kTau = 6.2831853f;
// As a float, this makes i / kRate in tone keep its fraction; an integer rate would round the time
// down to whole seconds.
constexpr float kRate = ClipSynth::kRate;

// Each call of make starts a new one from the same seed, so a clip comes out the same every time.
// The state must not be zero: the shifts and xors would then keep it at zero for good.
struct Noise {
    uint32_t s = 0x1234567u;
    float next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
};

std::vector<float> silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.f); }

// Adds to what out already holds, so overlapping notes mix into chords. Samples past the end of
// out are dropped, and the buffer never grows.
void tone(std::vector<float>& out, float start, float length, float freq, float amp, float decay, bool square = false) {
    size_t a = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && a + i < out.size(); ++i) {
        float t = i / kRate;
        float w = std::sin(kTau * freq * t);
        if (square) w = w > 0 ? 0.6f : -0.6f;
        // Three factors: the decay, a 5 ms rise (t * 200 reaches 1 at 0.005 s) and a fall over the
        // last 20 ms, so a note neither starts nor stops with a click.
        float env = std::exp(-t * decay) * std::fmin(1.f, t * 200) * std::fmin(1.f, (length - t) * 50);
        out[a + i] += w * amp * env;
    }
}

// A bell: a few inharmonic partials dying away.
void bell(std::vector<float>& out, float start, float freq, float amp) {
    tone(out, start, 1.6f, freq, amp, 2.5f);
    tone(out, start, 1.2f, freq * 2.76f, amp * 0.35f, 4.f);
    tone(out, start, 0.8f, freq * 5.4f, amp * 0.15f, 6.f);
}
}  // namespace

bool ClipSynth::make(const std::string& name, std::vector<float>& out) {
    Noise noise;
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    if (name == "bus_engine") {
        // One second of a diesel's low rumble: whole cycles of 50 Hz and its harmonics.
        out = silence(1);
        float lp = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            float t = i / kRate;
            float v =
                0.5f * std::sin(kTau * 50 * t) + 0.3f * std::sin(kTau * 100 * t) + 0.15f * std::sin(kTau * 150 * t + 1);
            // Moves lp 5% of the way to each new noise value, which smooths off the high
            // frequencies; rain takes 30% and so keeps more hiss.
            lp += (noise.next() - lp) * 0.05f;
            out[i] = (v * (0.8f + 0.2f * std::sin(kTau * 10 * t)) + lp * 0.6f) * 0.5f;
        }
    } else if (name == "rain") {
        out = silence(2);
        float lp = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            lp += (noise.next() - lp) * 0.3f;
            // Rises from 0 to 1 over the first 0.05 s and falls again over the last, so the next
            // line takes the level from 70% to full and back.
            float fade = std::fmin(1.f, std::fmin(i, out.size() - i) / (0.05f * kRate));
            out[i] = lp * 0.35f * (0.7f + 0.3f * fade);
        }
    } else if (name == "bus_door") {
        out = silence(1.2f);
        float lp = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            float t = i / kRate;
            lp += (noise.next() - lp) * 0.5f;
            out[i] = lp * 0.5f * std::exp(-t * 2.5f) * std::fmin(1.f, t * 30);
        }
        tone(out, 0.9f, 0.2f, 90, 0.4f, 10);  // the leaf meeting its stop
    } else if (name == "horn") {
        out = silence(0.7f);
        tone(out, 0, 0.7f, 311, 0.35f, 0.5f, true);
        tone(out, 0, 0.7f, 392, 0.3f, 0.5f, true);
    } else if (name == "crash") {
        out = silence(1.3f);
        for (size_t i = 0; i < out.size(); ++i) {
            float t = i / kRate;
            out[i] = noise.next() * 0.8f * std::exp(-t * 4) + 0.6f * std::sin(kTau * 55 * t) * std::exp(-t * 6);
        }
    } else if (name == "click" || name == "button_click" || name == "button_press" || starts("click")) {
        out = silence(0.08f);
        tone(out, 0, 0.08f, 1800, 0.4f, 60);
    } else if (starts("signal_")) {
        // A traffic light's phase, each told by its own figure: red falls, amber is one beep,
        // green rises.
        out = silence(0.4f);
        if (name == "signal_red") {
            tone(out, 0, 0.14f, 587.3f, 0.3f, 12);
            tone(out, 0.16f, 0.2f, 440.f, 0.3f, 10);
        } else if (name == "signal_amber") {
            tone(out, 0, 0.18f, 659.3f, 0.3f, 10);
        } else {
            // Any signal_ name other than red and amber ends up here.
            tone(out, 0, 0.14f, 523.3f, 0.3f, 12);
            tone(out, 0.16f, 0.2f, 784.f, 0.3f, 10);
        }
    } else if (name == "level_complete") {
        out = silence(1.6f);
        const float notes[] = {523.3f, 659.3f, 784.f, 1046.5f};
        for (int i = 0; i < 4; ++i) tone(out, i * 0.15f, i == 3 ? 1.0f : 0.3f, notes[i], 0.3f, 3);
    } else if (name == "level_failed") {
        out = silence(1.6f);
        const float notes[] = {392.f, 370.f, 349.2f, 293.7f};
        for (int i = 0; i < 4; ++i) tone(out, i * 0.25f, i == 3 ? 0.9f : 0.3f, notes[i], 0.3f, 2, true);
    } else if (starts("station_")) {
        // Ding-dong before the announcement; each station a little different.
        int n = std::atoi(name.c_str() + 8);
        // Raises the bell by 0 to 4 semitones, repeating every five stations: station_7 gives 2,
        // about 741 Hz.
        float base = 660.f * std::pow(2.f, (n % 5) / 12.f);
        out = silence(2.2f);
        bell(out, 0, base, 0.35f);
        bell(out, 0.55f, base * 0.8f, 0.35f);
    } else if (name == "gameplay_music" || name == "menu_music" || starts("music")) {
        // Eight seconds of soft chords, a bar each, that loop.
        out = silence(8);
        const float roots[] = {261.6f, 220.f, 174.6f, 196.f};
        for (int bar = 0; bar < 4; ++bar)
            for (int k = 0; k < 3; ++k) {
                // Semitones 0, 4 and 7 above the root make a major chord: 261.6 Hz brings 329.6
                // and 392.
                float f = roots[bar] * std::pow(2.f, (k == 0 ? 0 : k == 1 ? 4 : 7) / 12.f);
                tone(out, bar * 2.f, 2.f, f, 0.07f, 1.2f);
            }
    } else {
        out.clear();
        return false;
    }
    // Summed notes have no limit of their own, so samples are held within -1 to 1 here.
    for (float& s : out) s = std::fmax(-1.f, std::fmin(1.f, s));
    return true;
}
