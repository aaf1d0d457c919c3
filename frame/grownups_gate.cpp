#include "frame/grownups_gate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "frame/frame_common.h"
#include "frame/grownups.h"
#include "frame/page_texts.h"

namespace sp {

namespace {

// The wall time the gate stays locked until, in the store, so that a restart does not
// undo the lock.
constexpr const char* kLockedUntil = "gate-locked-until";
// The wrong answers since the last lock or right answer, kept too: a restart between
// guesses would otherwise give three more.
constexpr const char* kWrongAnswers = "gate-wrong";
// Seconds between the spoken words of the sum.
constexpr double kSayGap = 0.9;
// Set by openAtStart, taken by the next gate that starts.
bool openedAtStart = false;

std::string dots(int n, const std::string& dot) {
    std::string s;
    for (int i = 0; i < n; ++i) s += dot;
    return s;
}

}  // namespace

void grownupsGateScript::describe(ClassInfo<grownupsGateScript>& c) {
    using T = grownupsGateScript;
    c.field(SP_MEMBER(T, key))
        .field(SP_MEMBER(T, ring))
        .field(SP_MEMBER(T, gatePanel))
        .field(SP_MEMBER(T, sumText))
        .field(SP_MEMBER(T, dotsText))
        .field(SP_MEMBER(T, answerText))
        .field(SP_MEMBER(T, lockText))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, sayCall))
        .field(SP_MEMBER(T, sayQuestion))
        .field(SP_MEMBER(T, sayPlus))
        .field(SP_MEMBER(T, sayNumbers))
        .field(SP_MEMBER(T, wrongSound))
        .field(SP_MEMBER(T, holdSeconds))
        .field(SP_MEMBER(T, triesBeforeLock))
        .field(SP_MEMBER(T, lockSeconds))
        .field(SP_MEMBER(T, dot))
        .field("a", &T::a_)
        .field("b", &T::b_)
        .method(SP_MEMBER(T, padDigit))
        .method(SP_MEMBER(T, closeGate))
        .method(SP_MEMBER(T, speakSum));
}

void grownupsGateScript::sceneStart() {
    if (!audioS) audioS = ownComponent<AudioSource>(*this, "audioS");
    wrong_ = grownups::number(kWrongAnswers, 0, 0, triesBeforeLock);
    gatePanel->setActive(false);
    ring->setFill(0);
    if (sayNumbers.size() != 10) {
        log("grownupsGateScript: sayNumbers holds " + std::to_string(sayNumbers.size()) +
            " clips, expected 10 (0 to 9)");
    }
    if (std::exchange(openedAtStart, false)) openGate();
}

void grownupsGateScript::openAtStart() { openedAtStart = true; }

bool grownupsGateScript::isLocked() const {
    const double until = std::atof(prefs().getSetting(kLockedUntil, "0").c_str());
    const double left = until - engine().wallClock();
    // A clock put back never makes the lock longer than it was set for (the second more
    // is the rounding of the time stored).
    return left > 0 && left <= lockSeconds + 1;
}

void grownupsGateScript::frameTick() {
    if (!gatePanel->activeInHierarchy()) {
        trackHold();
        return;
    }
    if (input().backKeyDown()) return closeGate();
    const bool locked = isLocked();
    showLocked(locked);
    if (wasLocked_ && !locked) newSum();  // the minute is over: a new sum
    wasLocked_ = locked;
    for (int d = 0; d <= 9; ++d) {
        const std::string k = std::to_string(d);
        if (input().keyDown(k) || input().keyDown("keypad " + k)) padDigit(d);
    }
    if (input().keyDown("backspace")) {
        entry_.clear();
        showEntry();
    }
    // Each part once the one before has ended (and never sooner than the gap), so a long
    // question is not cut off by the number after it.
    const bool speaking =
        audioS && audioS->channel >= 0 && engine().audio().isPlaying(audioS->channel);
    if (!toSay_.empty() && engine().realTime() >= nextSayAt_ && !speaking) {
        if (audioS && !toSay_.front().empty()) playClip(audioS, toSay_.front());
        toSay_.erase(toSay_.begin());
        nextSayAt_ = engine().realTime() + kSayGap;
    }
}

// One finger (or the mouse) pressed on the key and kept there, or the G key held.
void grownupsGateScript::trackHold() {
    const Input& in = input();
    // A missing key is a broken scene, never "the pointer is over nothing".
    const GameObject& onlyKey = *key;
    const bool onKey = engine().uiObjectAt(in.pointerPosition()) == &onlyKey;
    if (in.pointerPressedThisFrame()) pressedOnKey_ = onKey && in.touchCount() == 1;
    if (!in.pointerHeld() || !onKey || in.touchCount() != 1) pressedOnKey_ = false;
    if (pressedOnKey_ || in.key("g"))
        held_ += engine().unscaledDeltaTime();
    else
        held_ = 0;
    ring->setFill(float(held_ / holdSeconds));
    if (held_ >= holdSeconds) openGate();
}

void grownupsGateScript::openGate() {
    held_ = 0;
    pressedOnKey_ = false;
    ring->setFill(0);
    gatePanel->setActive(true);
    // Wrong answers count on across closing and opening again: three guesses lock it
    // however many times the gate is opened for them.
    wasLocked_ = isLocked();
    newSum();
    if (wasLocked_) hushLocked();
}

void grownupsGateScript::closeGate() {
    gatePanel->setActive(false);
    toSay_.clear();
    entry_.clear();
}

void grownupsGateScript::newSum() {
    // Both one digit, the answer two: 1 + 9 up to 9 + 9.
    a_ = randomRange(1, 10);
    b_ = randomRange(10 - a_, 10);
    entry_.clear();
    sumText->text = std::to_string(a_) + " + " + std::to_string(b_) + " = ?";
    dotsText->text = dots(a_, dot) + "  +  " + dots(b_, dot);
    showEntry();
    speakSum();
}

void grownupsGateScript::speakSum() {
    toSay_ = spokenSum();
    nextSayAt_ = engine().realTime();
}

// The catalogue's "gate-sum-spoken" orders the parts as the language says a sum ("seven
// plus five, what does it make?" puts the question last). A pattern that is not one is
// said once and the sum is spoken in the English order, so the gate stays usable.
std::vector<AudioClip> grownupsGateScript::spokenSum() const {
    auto number = [&](int n) {
        return size_t(n) < sayNumbers.size() ? sayNumbers[size_t(n)] : AudioClip{};
    };
    const std::vector<std::pair<std::string, AudioClip>> parts = {{"{call}", sayCall},
                                                                  {"{question}", sayQuestion},
                                                                  {"{a}", number(a_)},
                                                                  {"{plus}", sayPlus},
                                                                  {"{b}", number(b_)}};
    const std::string pattern = pageText("gate-sum-spoken");
    std::vector<AudioClip> out;
    std::string wrong;
    std::map<std::string, int> seen;
    size_t at = 0;
    while (at < pattern.size() && wrong.empty()) {
        if (pattern[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = pattern.find(' ', at);
        const std::string token = pattern.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? pattern.size() : end;
        auto part =
            std::find_if(parts.begin(), parts.end(), [&](auto& p) { return p.first == token; });
        if (part == parts.end()) {
            wrong = "'" + token + "' is none of {call} {question} {a} {plus} {b}";
            break;
        }
        ++seen[token];
        out.push_back(part->second);
    }
    if (wrong.empty() && (seen["{a}"] != 1 || seen["{plus}"] != 1 || seen["{b}"] != 1))
        wrong = "it wants {a}, {plus} and {b} once each";
    if (wrong.empty()) return out;
    engine().console().error("lang/" + engine().assets().language() +
                             "/texts.po: 'gate-sum-spoken': " + wrong);
    return {sayCall, sayQuestion, number(a_), sayPlus, number(b_)};
}

void grownupsGateScript::padDigit(int digit) {
    if (!gatePanel->activeInHierarchy() || isLocked() || digit < 0 || digit > 9) return;
    entry_ += char('0' + digit);
    showEntry();
    if (entry_.size() < 2) return;
    if (std::atoi(entry_.c_str()) == a_ + b_) {
        setWrong(0);
        log(kOpenedLine);
        closeGate();
        sp::loadScene(grownups::kAreaScene);
        return;
    }
    if (audioS && !wrongSound.empty()) playClip(audioS, wrongSound);
    setWrong(wrong_ + 1);
    if (wrong_ >= triesBeforeLock) {
        setWrong(0);
        prefs().setSetting(kLockedUntil,
                           std::to_string(std::llround(engine().wallClock() + lockSeconds)));
        wasLocked_ = true;
        newSum();
        hushLocked();
        return;
    }
    newSum();
}

void grownupsGateScript::setWrong(int count) {
    wrong_ = count;
    prefs().setSetting(kWrongAnswers, std::to_string(count));
}

// While locked the pad takes nothing: its sum is neither shown nor spoken, so the lock's
// line stands alone where the answer goes.
void grownupsGateScript::hushLocked() {
    toSay_.clear();
    showLocked(true);
}

void grownupsGateScript::showLocked(bool locked) {
    lockText->setActive(locked);
    for (const UITextRef* t : {&sumText, &dotsText, &answerText}) t->obj->setActive(!locked);
}

void grownupsGateScript::showEntry() {
    std::string shown;
    for (size_t i = 0; i < 2; ++i)
        shown += std::string(i ? " " : "") + (i < entry_.size() ? entry_[i] : '_');
    answerText->text = shown;
}

}  // namespace sp
