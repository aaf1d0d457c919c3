// The mixer backend over SDL's dummy audio driver: channels per source, mute, bad clips.
#include "app/sdl/mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/media/front_fixture.h"

namespace sp::front {
namespace {

// Gives each test its own catalog, list of messages and mixer. A constructor cannot use ASSERT, so
// a failed open is only noted here, and each test begins by checking that there is a mixer before
// it uses the pointer.
class Mixer : public ::testing::Test {
  protected:
    Mixer() {
        // SDL reads the variable when audio starts, so it has to be set before the mixer is
        // opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        catalog.load(test::frontAssets());
        std::string why;
        mixer = MixerAudio::open(
            catalog, [this](const std::string& l) { said.push_back(l); }, why);
        EXPECT_TRUE(mixer) << why;
    }
    AssetCatalog catalog;
    // The mixer's callback writes here. Members are destroyed in reverse order, so the list,
    // declared first, outlives the mixer.
    std::vector<std::string> said;
    std::unique_ptr<MixerAudio> mixer;
};

TEST_F(Mixer, ClipsAreMadeWhenWantedAndABrokenOneIsSaidOnce) {
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->clips().held(), 0u) << "nothing is made before a scene names it";
    mixer->want({"loop", "beep", "broken"});
    // Waits until no clip is still being made; the counts below would otherwise depend on timing.
    mixer->clips().waitIdle();
    // Three were asked for, but the broken one is not held.
    EXPECT_EQ(mixer->clips().held(), 2u);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("sound 'broken': unknown kind 'kazoo'"), std::string::npos) << said[0];
    int ch = mixer->openChannel();
    mixer->play(ch, "broken", false, false, 1);
    EXPECT_FALSE(mixer->isPlaying(ch));
    mixer->play(ch, "nothing", false, false, 1);
    mixer->clips().waitIdle();
    mixer->poll();
    EXPECT_FALSE(mixer->isPlaying(ch));
    mixer->play(ch, "nothing", false, false, 1);
    EXPECT_FALSE(mixer->isPlaying(ch));
    // One message for "broken" and one for "nothing": playing either again adds no more.
    EXPECT_EQ(said.size(), 2u);
    // The next scene names one of them: the other is let go.
    mixer->want({"beep"});
    EXPECT_EQ(mixer->clips().held(), 1u);
}

TEST_F(Mixer, ALoopToldToPlayBeforeItsClipIsMadeStartsOnceItIs) {
    ASSERT_TRUE(mixer);
    int ch = mixer->openChannel();
    mixer->play(ch, "loop", true, false, 1);
    // The channel counts as playing from the call on, whether or not the clip is ready.
    EXPECT_TRUE(mixer->isPlaying(ch));
    mixer->clips().waitIdle();
    mixer->poll();
    EXPECT_TRUE(mixer->isPlaying(ch));
    // Nothing called want here: play alone had the clip made.
    EXPECT_EQ(mixer->clips().held(), 1u);
    mixer->stop(ch);
    EXPECT_FALSE(mixer->isPlaying(ch));
}

TEST_F(Mixer, EachSourceHasItsOwnChannel) {
    ASSERT_TRUE(mixer);
    int a = mixer->openChannel(), b = mixer->openChannel();
    EXPECT_NE(a, b);
    mixer->play(a, "beep", false, false, 1);
    mixer->play(b, "loop", true, false, 0.5f);
    EXPECT_TRUE(mixer->isPlaying(a));
    EXPECT_TRUE(mixer->isPlaying(b));
    mixer->stop(a);
    EXPECT_FALSE(mixer->isPlaying(a));
    EXPECT_TRUE(mixer->isPlaying(b)) << "stopping one source leaves the others";
    // Muted is unheard, not stopped: unmuting a loop carries on.
    mixer->setMute(b, true);
    EXPECT_TRUE(mixer->isPlaying(b));
    mixer->setMasterMute(true);
    EXPECT_TRUE(mixer->isPlaying(b));
    EXPECT_TRUE(mixer->masterMute());
    // A closed channel is given to the next source.
    mixer->closeChannel(a);
    EXPECT_FALSE(mixer->isPlaying(a));
    EXPECT_EQ(mixer->openChannel(), a);
    // Many sources: the mixer grows.
    int last = -1;
    for (int i = 0; i < 50; ++i) last = mixer->openChannel();
    mixer->play(last, "beep", false, false, 1);
    EXPECT_TRUE(mixer->isPlaying(last));
    // Channels that were never opened are no one's.
    mixer->play(9999, "beep", false, false, 1);
    EXPECT_FALSE(mixer->isPlaying(9999));
}

// Not a test of the fixture, whose constructor would open a mixer on the dummy driver first.
TEST(MixerOpen, NoDeviceSaysWhy) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AssetCatalog catalog;
    catalog.load(test::frontAssets());
    std::string why;
    auto m = MixerAudio::open(
        catalog, [](const std::string&) {}, why);
    // The variable belongs to the whole process, so it is put back before the checks for whatever
    // runs next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(m);
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace sp::front
