// Audio that opens in the background: nothing is lost or played late when the device comes.
#include "app/deferred_audio.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>
#include <thread>

namespace sp {
namespace {

struct Recorder : AudioBackend {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    int next = 100;
    int openChannel() override { return next++; }
    void closeChannel(int ch) override { log->push_back("close " + std::to_string(ch)); }
    void play(int ch, const std::string& clip, bool loop, bool mute, float) override {
        log->push_back("play " + std::to_string(ch) + " " + clip + (loop ? " loop" : "") +
                       (mute ? " muted" : ""));
    }
    void stop(int ch) override { log->push_back("stop " + std::to_string(ch)); }
    void setMute(int ch, bool m) override {
        log->push_back("mute " + std::to_string(ch) + (m ? " on" : " off"));
    }
    bool isPlaying(int) const override { return true; }
    void setVolume(int ch, float v) override {
        log->push_back("volume " + std::to_string(ch) + " " + std::to_string(v));
    }
};

// The opener waits until the test lets it finish, as a slow device would.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release() {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> l(m);
        // The predicate covers a release that comes before the wait, as well as a wake-up without
        // one.
        cv.wait(l, [this] { return open; });
    }
};

struct Lines {
    std::vector<std::string> errors, notes;
    DeferredAudio::Say error() {
        return [this](const std::string& l) { errors.push_back(l); };
    }
    DeferredAudio::Say note() {
        return [this](const std::string& l) { notes.push_back(l); };
    }
};

// Poll returns true when opening has ended, with or without a device. The loop has no time limit,
// so an opener that never returns hangs the test.
void untilOpen(DeferredAudio& a, Lines& lines) {
    while (!a.poll(lines.error(), lines.note())) std::this_thread::yield();
}

TEST(DeferredAudio, StateMovesOverWhenTheDeviceOpens) {
    std::vector<std::string> log;
    Gate gate;
    double t = 0;
    DeferredAudio a(
        [&](DeferredAudio::Say say, std::string&,
            const std::atomic<bool>&) -> std::unique_ptr<AudioBackend> {
            gate.wait();
            say("sound 'odd': unknown kind; it stays silent");
            return std::make_unique<Recorder>(&log);
        },
        [&] { return t; });
    a.start();
    Lines lines;
    int music = a.openChannel(), pop = a.openChannel(), late = a.openChannel(),
        gone = a.openChannel(), quiet = a.openChannel();
    a.play(music, "music", true, false, 1);
    a.play(late, "chime", false, false, 1);
    a.play(quiet, "tap", false, false, 1);
    a.stop(quiet);
    // The mute comes after the play, yet the backend gets it first, so the music does not sound
    // even briefly.
    a.setMute(music, true);
    a.play(gone, "boom", false, false, 1);
    a.closeChannel(gone);
    t = 0.5;
    a.play(pop, "pop", false, false, 1);
    // No backend exists yet, so DeferredAudio answers from what it has noted: played means true,
    // stopped means false.
    EXPECT_TRUE(a.isPlaying(pop));
    EXPECT_FALSE(a.isPlaying(quiet));
    // The gate is still shut, so poll must answer at once instead of waiting for the opener.
    EXPECT_FALSE(a.poll(lines.error(), lines.note()));
    EXPECT_TRUE(log.empty());

    gate.release();
    t = 0.6;
    untilOpen(a, lines);
    // Loops always, a one-shot of 0.1 s ago yes, one of 0.6 s ago no; the closed one never.
    EXPECT_EQ(log, (std::vector<std::string>{"mute 100 on", "play 100 music loop muted",
                                             "play 101 pop"}));
    EXPECT_EQ(lines.errors, std::vector<std::string>{"sound 'odd': unknown kind; it stays silent"});
    EXPECT_TRUE(lines.notes.empty());
    log.clear();
    // The chime was too old to replay, but its channel did move over as 102. The closed channel
    // got no backend number and the stopped one took 103, so the fresh one is 104.
    a.play(late, "chime", false, false, 1);
    int fresh = a.openChannel();
    a.play(fresh, "coin", false, false, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"play 102 chime", "play 104 coin"}));
}

// The page's way: no thread, the opening at the first frame, and the browser keeps the sound
// locked until the first touch anyway, so the cover's music and its first instruction are
// played however long they waited; what was stopped meanwhile is not.
TEST(DeferredAudio, OpenedHereItKeepsEveryOneShotStillPlaying) {
    std::vector<std::string> log;
    double t = 0;
    std::thread::id openedOn;
    DeferredAudio a(
        [&](DeferredAudio::Say, std::string&,
            const std::atomic<bool>&) -> std::unique_ptr<AudioBackend> {
            openedOn = std::this_thread::get_id();
            return std::make_unique<Recorder>(&log);
        },
        [&] { return t; }, std::numeric_limits<double>::infinity());
    int music = a.openChannel(), instruction = a.openChannel(), tap = a.openChannel();
    a.play(music, "music", true, false, 1);
    a.play(instruction, "say-welcome", false, false, 1);
    a.play(tap, "tap", false, false, 1);
    a.stop(tap);
    t = 30;
    a.startHere();
    EXPECT_EQ(openedOn, std::this_thread::get_id());
    Lines lines;
    EXPECT_TRUE(a.poll(lines.error(), lines.note())) << "open at once";
    EXPECT_EQ(log, (std::vector<std::string>{"play 100 music loop", "play 101 say-welcome"}));
}

TEST(DeferredAudio, NoDeviceIsSaidOnceAndTheGameGoesOnSilently) {
    DeferredAudio a([](DeferredAudio::Say, std::string& why,
                       const std::atomic<bool>&) -> std::unique_ptr<AudioBackend> {
        why = "no such device";
        return nullptr;
    });
    a.start();
    Lines lines;
    int ch = a.openChannel();
    a.play(ch, "pop", false, false, 1);
    untilOpen(a, lines);
    // A second wait ends at once and must not add a second note.
    untilOpen(a, lines);
    a.play(ch, "pop", false, false, 1);
    a.closeChannel(ch);
    EXPECT_EQ(lines.notes, std::vector<std::string>{
                               "no audio device (no such device); the game plays silently"});
    EXPECT_EQ(a.real(), nullptr);
}

// Closing the game while the clips are still being made does not wait for all of them.
TEST(DeferredAudio, ClosingCancelsTheOpening) {
    // It is read right after the inner block, so the destructor has to raise the cancel flag and
    // also wait for the opener to return.
    std::atomic<bool> sawCancel{false};
    {
        DeferredAudio a([&](DeferredAudio::Say, std::string& why,
                            const std::atomic<bool>& cancelled) -> std::unique_ptr<AudioBackend> {
            while (!cancelled) std::this_thread::yield();
            sawCancel = true;
            why = "closed";
            return nullptr;
        });
        a.start();
    }
    EXPECT_TRUE(sawCancel);
}

// The window starts the opening once its first frame is up; until then nothing opens, and a
// game closed before that closes at once.
TEST(DeferredAudio, NothingOpensBeforeStart) {
    std::atomic<int> opened{0};
    std::vector<std::string> log;
    auto open = [&](DeferredAudio::Say, std::string&,
                    const std::atomic<bool>&) -> std::unique_ptr<AudioBackend> {
        ++opened;
        return std::make_unique<Recorder>(&log);
    };
    { DeferredAudio never(open); }
    DeferredAudio a(open);
    Lines lines;
    int ch = a.openChannel();
    a.play(ch, "music", true, false, 1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(a.poll(lines.error(), lines.note()));
    EXPECT_EQ(opened, 0);
    a.start();
    // A repeated start must not run the opener again; the count below stays at 1.
    a.start();
    untilOpen(a, lines);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(log, std::vector<std::string>{"play 100 music loop"});
}

}  // namespace
}  // namespace sp
