// Gate engine: parameter setters, the time model, the
// beat tables and millisecond-to-sample conversion.
#include "GateEngine.h"

#include <cmath>
#include <limits>

namespace Dsp
{

namespace
{
// Beats per note value (a beat is a quarter note),
// kept to four decimals as the note lists name them.
// clang-format off
constexpr float kNoteValueBeats[GateEngine::kNoteValues] = {
    0.0312f,  // "1/128"
    0.0417f,  // "1/96"
    0.0625f,  // "1/64"
    0.0833f,  // "1/48"
    0.0938f,  // "3/128"
    0.125f,   // "1/32"
    0.1667f,  // "1/24"
    0.1875f,  // "3/64"
    0.25f,    // "1/16"
    0.3333f,  // "1/12"
    0.375f,   // "3/32"
    0.5f,     // "1/8"
    0.6667f,  // "1/6"
    0.75f,    // "3/16"
    1.0f,     // "1/4"
    1.3333f,  // "1/3"
    1.5f,     // "3/8"
    2.0f,     // "1/2"
    2.6667f,  // "2/3"
    3.0f,     // "3/4"
    4.0f,     // "1/1"
};

constexpr float kNoteValueBeatsWithOff[GateEngine::kNoteValuesWithOff] = {
    -1.0f,    // "off"
    0.0625f,  // "1/64"
    0.0833f,  // "1/48"
    0.0938f,  // "3/128"
    0.125f,   // "1/32"
    0.1667f,  // "1/24"
    0.1875f,  // "3/64"
    0.25f,    // "1/16"
    0.3333f,  // "1/12"
    0.375f,   // "3/32"
    0.5f,     // "1/8"
    0.6667f,  // "1/6"
    0.75f,    // "3/16"
    1.0f,     // "1/4"
    1.3333f,  // "1/3"
    1.5f,     // "3/8"
    2.0f,     // "1/2"
    2.6667f,  // "2/3"
    3.0f,     // "3/4"
    4.0f,     // "1/1"
};

constexpr float kScrollNoteValueBeats[GateEngine::kScrollNoteValues] = {
    0.25f,    // "1/16"
    0.3333f,  // "1/12"
    0.375f,   // "3/32"
    0.5f,     // "1/8"
    0.6667f,  // "1/6"
    0.75f,    // "3/16"
    1.0f,     // "1/4"
    1.3333f,  // "1/3"
    1.5f,     // "3/8"
    2.0f,     // "1/2"
    2.6667f,  // "2/3"
    3.0f,     // "3/4"
    4.0f,     // "1/1"
    5.3333f,  // "4/3"
    6.0f,     // "3/2"
    8.0f,     // "2/1"
    10.6667f, // "8/3"
    12.0f,    // "3/1"
    16.0f,    // "4/1"
};
// clang-format on

template <int32_t N> float noteValue (const float (&table)[N], int32_t index, float tempo)
{
    index = index < 0 ? 0 : (index >= N ? N - 1 : index);
    const float beats = table[index];
    return beats > 0.0f ? beats * 60000.0f / tempo : 0.0f;
}

// A note index as the processor passes it (a float),
// truncated and kept inside a table of count entries.
int32_t toNoteIndex (float index, int32_t count)
{
    if (!(index >= 0.0f))
        return 0;
    if (index >= static_cast<float> (count - 1))
        return count - 1;
    return static_cast<int32_t> (index);
}

// Times arrive from outside: negative and NaN become 0, infinity the largest finite value.
float toTime (float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : value;
}

// Rounded sample count, truncated towards zero as in the conversion; 0 below, saturated above.
int32_t toSampleCount (float x)
{
    if (!(x > 0.0f))
        return 0;
    return x < 2147483648.0f ? static_cast<int32_t> (x) : std::numeric_limits<int32_t>::max();
}

int32_t saturatingAdd (int32_t a, int32_t b)
{
    const int64_t sum = static_cast<int64_t> (a) + static_cast<int64_t> (b);
    return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t> (sum);
}
} // namespace

float GateEngine::noteValueBeats (int32_t index, float tempo)
{
    return noteValue (kNoteValueBeats, index, tempo);
}

float GateEngine::noteValueBeatsWithOff (int32_t index, float tempo)
{
    return noteValue (kNoteValueBeatsWithOff, index, tempo);
}

float GateEngine::scrollNoteValueBeats (int32_t index, float tempo)
{
    return noteValue (kScrollNoteValueBeats, index, tempo);
}

int32_t GateEngine::timeToSamples (float ms) const
{
    return toSampleCount (ms * msToSeconds * sampleRate + 0.5f);
}

int32_t GateEngine::msToSamples (float ms) const
{
    return toSampleCount (ms * sampleRate * 0.001f + 0.5f);
}

int32_t GateEngine::lookaheadSamples() const
{
    // The delay the ring can really give: the prepared memory bounds it.
    const int32_t samples = msToSamples (lookaheadMs);
    return ringCapacity > 0 && samples > ringCapacity - 1 ? ringCapacity - 1 : samples;
}

// Update operations: recompute only when the effective time changed, unless forced.

void GateEngine::updateHoldOpen (bool force)
{
    const float e = holdOpenSync ? noteValueBeats (holdOpenNote, tempo) : holdOpenTime;
    if (e == holdOpenMs && !force)
        return;
    holdOpenMs = e;
    holdOpenSamples = timeToSamples (e);
}

void GateEngine::updateHoldClosed (bool force)
{
    const float e = holdClosedSync ? noteValueBeatsWithOff (holdClosedNote, tempo) : holdClosedTime;
    if (e == holdClosedMs && !force)
        return;
    holdClosedMs = e;
    holdClosedSamples = timeToSamples (e);
}

float GateEngine::effectiveForceRelMs() const
{
    return forceRelSync ? noteValueBeatsWithOff (forceRelNote, tempo) : forceRelTime;
}

void GateEngine::updateDelayAttack (bool force)
{
    const float e = delayAttSync ? noteValueBeatsWithOff (delayAttNote, tempo) : delayAttTime;
    if (e == delayAttMs && !force)
        return;
    delayAttMs = e;
    delayAttSamples = timeToSamples (e);
    // The force release counts on top of the delay, so its sum moved.
    forceRelMs = effectiveForceRelMs();
    forceRelSamples = saturatingAdd (timeToSamples (forceRelMs), delayAttSamples);
}

void GateEngine::updateForceRelease (bool force)
{
    const float f = effectiveForceRelMs();
    if (f == forceRelMs && !force)
        return;
    forceRelMs = f;
    forceRelSamples = saturatingAdd (timeToSamples (f), delayAttSamples);
}

void GateEngine::updateLookahead (bool fromTempo)
{
    float e = lookaheadSync ? noteValueBeatsWithOff (lookaheadNote, tempo) : lookaheadTime;
    e = e < kMaxLookaheadMs ? e : kMaxLookaheadMs;
    if (fromTempo && lookaheadSync)
    {
        // A tempo that keeps moving would re-arm the mute fade with every block: the delay
        // follows once a tempo has held for kTempoHoldMs (countTempoHold), and a newer one
        // starts the wait again.
        if (e == lookaheadMs)
            lookaheadPending = false;
        else if (!lookaheadPending || e != pendingLookaheadMs)
        {
            lookaheadPending = true;
            pendingLookaheadMs = e;
            tempoHoldRemaining = timeToSamples (kTempoHoldMs);
        }
        return;
    }
    lookaheadPending = false;
    applyLookahead (e);
}

void GateEngine::applyLookahead (float ms)
{
    if (ms == lookaheadMs)
        return;
    lookaheadMs = ms;
    armFade();
    latencyChanged = true;
}

void GateEngine::countTempoHold (int32_t n)
{
    if (!lookaheadPending)
        return;
    if (tempoHoldRemaining > 0)
    {
        tempoHoldRemaining -= n;
        return;
    }
    lookaheadPending = false;
    applyLookahead (pendingLookaheadMs);
}

void GateEngine::updateScroll()
{
    history.setSpan (scrollSync ? scrollNoteValueBeats (scrollNote, tempo) * 0.001f : scrollTime);
}

void GateEngine::updateTimes (bool force, bool fromTempo)
{
    updateAttack (force);
    updateRelease (force);
    updateHoldOpen (force);
    updateHoldClosed (force);
    updateDelayAttack (force);
    updateForceRelease (force);
    updateLookahead (fromTempo);
    updateScroll();
}

// Mode switches take effect at the bottom of the mute fade.

void GateEngine::setBypass (bool value)
{
    if (value == bypass)
        return;
    bypass = value;
    armFade();
}

void GateEngine::setMonitorTrigger (bool value)
{
    if (value == monitorTrigger)
        return;
    monitorTrigger = value;
    armFade();
}

void GateEngine::setSuppressClicks (bool value)
{
    if (value == suppressClicks)
        return;
    suppressClicks = value;
    armFade();
}

void GateEngine::setDuck (bool value)
{
    duck = value;
    history.setDuck (value);
}

// Gains and thresholds.

// A target that is not finite would leave the smoothed gain there for good, since the glide
// never snaps back from it; such a value is ignored.
void GateEngine::setOutputGain (float db)
{
    const float target = std::pow (dbBase, db / dbDivisor);
    if (!std::isfinite (target))
        return;
    outputGainTarget = target;
}

void GateEngine::setTriggerLevel (float db)
{
    // A zero target would also make the next history rescale divide by it.
    const float target = std::pow (10.0f, db * 0.05f);
    if (!std::isfinite (target) || !(target > 0.0f))
        return;
    const float previous = triggerGainTarget;
    triggerGainTarget = target;
    history.rescale (triggerGainTarget, previous);
}

void GateEngine::setAttackThreshold (float db)
{
    const float a = std::pow (dbBase, db / dbDivisor);
    attackThreshold = a;
    if (a < releaseThreshold)
        releaseThreshold = a;
}

void GateEngine::setReleaseThreshold (float db)
{
    const float a = std::pow (dbBase, db / dbDivisor);
    releaseThreshold = a;
    if (a > attackThreshold)
        attackThreshold = a;
}

void GateEngine::setLoCut (float hz, bool on)
{
    cutFilter.setLowCutTarget (hz, on);
}

void GateEngine::setHiCut (float hz, bool on)
{
    cutFilter.setHighCutTarget (hz, on);
}

void GateEngine::setBeatSkip (float probability)
{
    skipProbability = probability;
}

void GateEngine::setSkipPattern (int32_t pattern)
{
    skipPattern = pattern;
}

// Synchronisation switches, times and note values. All but the scroll's (and the force release
// time, which has its on switch) store their value and take their time afresh from the note value
// or the ms value, without forcing the coefficients.

namespace
{
template <bool GateEngine::*flag, void (GateEngine::*update) (bool)>
void setSyncSwitch (GateEngine& engine, bool value)
{
    engine.*flag = value;
    (engine.*update) (false);
}

// A time in ms, the same way.
template <float GateEngine::*time, void (GateEngine::*update) (bool)>
void setTimeValue (GateEngine& engine, float ms)
{
    engine.*time = toTime (ms);
    (engine.*update) (false);
}

// A note index into a list of count note values, the same way.
template <int32_t GateEngine::*note, int32_t count, void (GateEngine::*update) (bool)>
void setNoteValue (GateEngine& engine, float index)
{
    engine.*note = toNoteIndex (index, count);
    (engine.*update) (false);
}
} // namespace

// clang-format off
void GateEngine::setAttackSync (bool value)     { setSyncSwitch<&GateEngine::attackSync,     &GateEngine::updateAttack> (*this, value); }
void GateEngine::setReleaseSync (bool value)    { setSyncSwitch<&GateEngine::releaseSync,    &GateEngine::updateRelease> (*this, value); }
void GateEngine::setHoldOpenSync (bool value)   { setSyncSwitch<&GateEngine::holdOpenSync,   &GateEngine::updateHoldOpen> (*this, value); }
void GateEngine::setHoldClosedSync (bool value) { setSyncSwitch<&GateEngine::holdClosedSync, &GateEngine::updateHoldClosed> (*this, value); }
void GateEngine::setDelayAttSync (bool value)   { setSyncSwitch<&GateEngine::delayAttSync,   &GateEngine::updateDelayAttack> (*this, value); }
void GateEngine::setForceRelSync (bool value)   { setSyncSwitch<&GateEngine::forceRelSync,   &GateEngine::updateForceRelease> (*this, value); }
void GateEngine::setLookaheadSync (bool value)  { setSyncSwitch<&GateEngine::lookaheadSync,  &GateEngine::updateLookahead> (*this, value); }
// clang-format on

void GateEngine::setScrollSync (bool value)
{
    scrollSync = value;
    updateScroll();
}

// Times in ms (scroll in seconds).

// clang-format off
void GateEngine::setAttackTime (float ms)     { setTimeValue<&GateEngine::attackTime,     &GateEngine::updateAttack> (*this, ms); }
void GateEngine::setReleaseTime (float ms)    { setTimeValue<&GateEngine::releaseTime,    &GateEngine::updateRelease> (*this, ms); }
void GateEngine::setHoldOpenTime (float ms)   { setTimeValue<&GateEngine::holdOpenTime,   &GateEngine::updateHoldOpen> (*this, ms); }
void GateEngine::setHoldClosedTime (float ms) { setTimeValue<&GateEngine::holdClosedTime, &GateEngine::updateHoldClosed> (*this, ms); }
void GateEngine::setDelayAttTime (float ms)   { setTimeValue<&GateEngine::delayAttTime,   &GateEngine::updateDelayAttack> (*this, ms); }
void GateEngine::setLookaheadTime (float ms)  { setTimeValue<&GateEngine::lookaheadTime,  &GateEngine::updateLookahead> (*this, ms); }
// clang-format on

void GateEngine::setForceRelTime (float ms, float on)
{
    forceRelOn = on;
    forceRelTime = on == 0.0f ? 0.0f : toTime (ms);
    updateForceRelease (false);
}

void GateEngine::setScrollTime (float seconds)
{
    scrollTime = toTime (seconds);
    updateScroll();
}

// Note indices.

// clang-format off
void GateEngine::setAttackNotes (float index)     { setNoteValue<&GateEngine::attackNote,     kNoteValues,        &GateEngine::updateAttack> (*this, index); }
void GateEngine::setReleaseNotes (float index)    { setNoteValue<&GateEngine::releaseNote,    kNoteValues,        &GateEngine::updateRelease> (*this, index); }
void GateEngine::setHoldOpenNotes (float index)   { setNoteValue<&GateEngine::holdOpenNote,   kNoteValues,        &GateEngine::updateHoldOpen> (*this, index); }
void GateEngine::setHoldClosedNotes (float index) { setNoteValue<&GateEngine::holdClosedNote, kNoteValuesWithOff, &GateEngine::updateHoldClosed> (*this, index); }
void GateEngine::setDelayAttNotes (float index)   { setNoteValue<&GateEngine::delayAttNote,   kNoteValuesWithOff, &GateEngine::updateDelayAttack> (*this, index); }
void GateEngine::setForceRelNotes (float index)   { setNoteValue<&GateEngine::forceRelNote,   kNoteValuesWithOff, &GateEngine::updateForceRelease> (*this, index); }
void GateEngine::setLookaheadNotes (float index)  { setNoteValue<&GateEngine::lookaheadNote,  kNoteValuesWithOff, &GateEngine::updateLookahead> (*this, index); }
// clang-format on

void GateEngine::setScrollNotes (float index)
{
    scrollNote = toNoteIndex (index, kScrollNoteValues);
    updateScroll();
}

} // namespace Dsp
