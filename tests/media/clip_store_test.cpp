// Clips made when a scene names them: in its order, a played one first, a few at a time,
// let go when the next scene does not name them, a broken one said once.
#include "media/clip_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace sp::sfx {
namespace {

// A maker that writes down what it made and how many it was making at once; "bad" fails,
// and each clip waits until the gate opens.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> made;
    int busy = 0, mostAtOnce = 0;
    std::atomic<bool> open{true};
    void waitBusy() {  // until a worker is on a clip
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (busy > 0) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ClipStore::Make make() {
        return [this](const std::string& name, std::vector<float>& out,
                      const std::atomic<bool>& cancel) -> std::string {
            {
                std::lock_guard<std::mutex> hold(lock);
                mostAtOnce = std::max(mostAtOnce, ++busy);
            }
            while (!open && !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> hold(lock);
            --busy;
            made.push_back(name);
            if (name == "bad") return "no such kind";
            out.assign(100, 0.5f);
            return "";
        };
    }
};

TEST(ClipStore, MakesWhatTheSceneNamesInItsOrderAFewAtATime) {
    Recorder r;
    std::vector<std::string> said;
    ClipStore store(
        r.make(), [&](const std::string& l) { said.push_back(l); }, 2);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("clip" + std::to_string(i));
    names.push_back("bad");
    store.want(names);
    store.waitIdle();
    EXPECT_EQ(store.held(), 12u);
    EXPECT_EQ(store.heldBytes(), 12u * 100 * sizeof(std::int16_t)) << "16-bit, not float";
    EXPECT_LE(r.mostAtOnce, 2) << "one clip per worker";
    Samples clip;
    ASSERT_EQ(store.get("clip3", clip), ClipStore::State::Ready);
    EXPECT_EQ((*clip)[0], 16384);
    // The broken one is said once and never tried again.
    EXPECT_EQ(store.get("bad", clip), ClipStore::State::Silent);
    store.want(names);
    store.waitIdle();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "sound 'bad': no such kind; it stays silent");
    EXPECT_EQ(std::count(r.made.begin(), r.made.end(), "bad"), 1);
    EXPECT_EQ(r.made.size(), 13u) << "what is held is not made again";
    // The next scene names two of them: the rest go.
    store.want({"clip1", "clip12"});
    EXPECT_EQ(store.held(), 1u);
    store.waitIdle();
    EXPECT_EQ(store.held(), 2u);
}

TEST(ClipStore, APlayedClipGoesAheadAndOneTheSceneDroppedIsNotKept) {
    Recorder r;
    r.open = false;
    ClipStore store(
        r.make(), [](const std::string&) {}, 1);
    store.want({"a", "b", "c", "d"});
    r.waitBusy();  // on "a"
    Samples clip;
    EXPECT_EQ(store.get("c", clip), ClipStore::State::Making);
    EXPECT_FALSE(clip);
    r.open = true;
    store.waitIdle();
    EXPECT_EQ(r.made, (std::vector<std::string>{"a", "c", "b", "d"}));
    // A scene left while its clip was being made: it is not kept.
    r.open = false;
    store.want({"e"});
    r.waitBusy();
    store.want({"a"});
    r.open = true;
    store.waitIdle();
    EXPECT_EQ(store.held(), 1u);
    EXPECT_EQ(store.get("e", clip), ClipStore::State::Making) << "asked again, made again";
}

TEST(ClipStore, ClosingDoesNotWaitForWhatIsBeingMade) {
    Recorder r;
    r.open = false;  // would never finish by itself: without the cancel this never ends
    {
        ClipStore store(
            r.make(), [](const std::string&) {}, 1);
        store.want({"a", "b", "c"});
        r.waitBusy();
    }
    EXPECT_EQ(r.made, std::vector<std::string>{"a"}) << "the queue is dropped, not made";
}

// The browser build's way: no workers, each clip made when asked for on the caller's
// thread, a played one first; a bad one said once.
TEST(ClipStore, WithoutWorkersMakeOneMakesTheNextOnTheCallersThread) {
    Recorder r;
    std::vector<std::string> said;
    ClipStore store(
        r.make(), [&](const std::string& l) { said.push_back(l); }, 0);
    store.want({"a", "bad", "c"});
    Samples clip;
    EXPECT_EQ(store.get("c", clip), ClipStore::State::Making);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(r.made.empty()) << "nothing is made behind the caller's back";
    EXPECT_TRUE(store.makeOne());
    EXPECT_EQ(store.get("c", clip), ClipStore::State::Ready) << "the played one first";
    while (store.makeOne()) {
    }
    EXPECT_EQ(r.made, (std::vector<std::string>{"c", "a", "bad"}));
    EXPECT_EQ(store.get("bad", clip), ClipStore::State::Silent);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_FALSE(store.makeOne());
    store.waitIdle();  // returns at once: nothing queued
}

// A clip whose file is still to come is silent and unsaid until the files come; then the
// wanted ones are made, and one whose file is missing for real is said as any broken clip.
TEST(ClipStore, AClipWaitingForItsFileIsMadeOnceTheFilesCame) {
    std::set<std::string> there{"a"};
    bool stillComing = true;
    std::vector<std::string> said;
    ClipStore store(
        [&](const std::string& name, std::vector<float>& out, const std::atomic<bool>&) {
            if (!there.count(name)) return std::string("cannot read " + name);
            out.assign(10, 0.5f);
            return std::string();
        },
        [&](const std::string& l) { said.push_back(l); }, 0,
        [&](const std::string& name) { return stillComing && name != "a"; });
    store.want({"a", "late", "gone", "dropped"});
    while (store.makeOne()) {
    }
    Samples clip;
    EXPECT_EQ(store.get("late", clip), ClipStore::State::Silent);
    EXPECT_TRUE(said.empty()) << "a file still to come is no fault";
    store.want({"a", "late", "gone"});
    EXPECT_FALSE(store.makeOne()) << "not tried again before the files came";

    there.insert("late");
    stillComing = false;
    store.retryLater();
    while (store.makeOne()) {
    }
    EXPECT_EQ(store.get("late", clip), ClipStore::State::Ready);
    EXPECT_EQ(store.get("dropped", clip), ClipStore::State::Making)
        << "one no scene wanted when the files came waits to be asked";
    while (store.makeOne()) {
    }
    EXPECT_EQ(store.get("gone", clip), ClipStore::State::Silent);
    EXPECT_EQ(said, (std::vector<std::string>{"sound 'gone': cannot read gone; it stays silent",
                                              "sound 'dropped': cannot read dropped; it stays silent"}));
}

}  // namespace
}  // namespace sp::sfx
