/*
 * Plays effects and music through the sound manager singleton in a test scene and checks which
 * audio sources are sounding afterwards. The cases read the sources directly from scene objects,
 * while a log listener gathers the errors raised since the fixture was built. Clip lengths matter
 * to the timing: the waits are chosen longer than the limit that the clip test places on them.
 */
#include "game/SoundManager.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/log/Log.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

class SoundTest : public GameTest {
  protected:
    SoundTest() {
        // The callback captures this, so the destructor has to remove it by the returned id; left
        // registered, it would write into a dead fixture.
        listener =
            rt::Log::AddListener([this](const std::string& m, const std::string&, rt::LogType t) {
                if (t == rt::LogType::Error) errors.push_back(m);
            });
    }
    ~SoundTest() override { rt::Log::RemoveListener(listener); }

    int Playing() {
        int n = 0;
        // Looks at components of the manager's own object, so the music source, which sits on a
        // separate root object, is not counted.
        for (auto* s : SoundManager::Instance().SoundManagerObj()->GetComponents<rt::AudioSource>())
            if (s->isPlaying()) ++n;
        return n;
    }

    int listener = 0;
    std::vector<std::string> errors;
};

TEST_F(SoundTest, OverlappingSoundsGetSourcesOfTheirOwnWhichAreReusedOnceSilent) {
    SoundManager& sound = SoundManager::Instance();
    ASSERT_NE(sound.SoundManagerObj(), nullptr);
    EXPECT_EQ(sound.SoundManagerObj()->name(), "RedPacketSoundManager");
    // Two merges in one frame.
    for (int i = 0; i < 2; ++i) {
        sound.PlaySound(SoundManager::merge01, 0.2f);
        sound.PlaySound(SoundManager::merge02, 1.0f);
    }
    EXPECT_EQ(sound.SourceCount(), 4u);
    EXPECT_EQ(Playing(), 4);
    EXPECT_TRUE(errors.empty());
    // The clips are held under 1.5 s by the clip test, so 2 s silences the four sources.
    Seconds(2);
    EXPECT_EQ(Playing(), 0);
    sound.PlaySound(SoundManager::collisionGround, 1.0f);
    sound.PlaySound(SoundManager::merge01, 0.2f);
    EXPECT_EQ(sound.SourceCount(), 4u) << "silent sources are reused";
    EXPECT_EQ(Playing(), 2);
    // The last silent source is the one taken.
    auto sources = sound.SoundManagerObj()->GetComponents<rt::AudioSource>();
    // The first sound takes index 3; the second finds 3 busy and takes 2. Their volumes, 1.0 and
    // 0.2, tell which is which.
    EXPECT_TRUE(sources[3]->isPlaying());
    EXPECT_FLOAT_EQ(sources[3]->volume(), 1.0f);
    EXPECT_TRUE(sources[2]->isPlaying());
    EXPECT_FLOAT_EQ(sources[2]->volume(), 0.2f);
}

TEST_F(SoundTest, TheClipsAreShortAndLoadable) {
    for (const std::string& name :
         {SoundManager::collisionGround, SoundManager::merge01, SoundManager::merge02}) {
        auto clip = SoundManager::Instance().GetSound(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
        EXPECT_LT(clip->length(), 1.5f) << name;
    }
}

TEST_F(SoundTest, AMissingClipIsLoggedOnEveryRequestAndPlaysNothing) {
    SoundManager& sound = SoundManager::Instance();
    sound.PlaySound("noSuchSound", 1.0f);
    // A second request for the same name: one error from PlaySound plus one from here gives the
    // two expected.
    EXPECT_EQ(sound.GetSound("noSuchSound"), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "音频未找到noSuchSound");
    EXPECT_EQ(Playing(), 0);
}

TEST_F(SoundTest, MusicOperationsDoNothingBeforeMusicStarted) {
    SoundManager& sound = SoundManager::Instance();
    sound.PauseBGMusic();
    sound.UnPauseBGMuisc();
    sound.StopBGMusic();
    sound.PlayRandomBGMusic();  // no music clips: nothing
    EXPECT_EQ(scene().FindRoot("bgMusicSource"), nullptr);

    // With a single clip in the list the random choice is certain.
    sound.bgMusicAudioClips.push_back(sound.GetSound(SoundManager::merge02));
    sound.PlayRandomBGMusic();
    rt::SceneObject* music = scene().FindRoot("bgMusicSource");
    ASSERT_NE(music, nullptr);
    auto* source = music->GetComponent<rt::AudioSource>();
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    // Longer than two rounds of the clip, so a source that did not loop would be silent by now.
    Seconds(3);
    EXPECT_TRUE(source->isPlaying()) << "loops";
    sound.StopBGMusic();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace game_test
