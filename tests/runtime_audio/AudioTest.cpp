#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioComponents.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Template.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Appends the low `bytes` bytes of v, least significant first, whatever the host's own byte order.
// 44100 is 0xAC44, so in 4 bytes it becomes 44 AC 00 00.
void PutLE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// 16-bit mono PCM of silence.
void WriteWav(const fs::path& file, double seconds, int rate = 8000) {
    // The cast cuts to whole samples before doubling, so the size is always a multiple of the
    // 2-byte sample: 0.5 s at 8000 Hz is 4000 samples, 8000 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::string w = "RIFF";
    // The RIFF size leaves out the tag and the size field themselves: 44 header bytes less 8 is
    // 36, plus the samples.
    PutLE(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);  // PCM
    PutLE(w, 1, 2);  // mono
    PutLE(w, rate, 4);
    // Bytes per second, then bytes per sample frame; with one 16-bit channel a frame is 2 bytes,
    // so 8000 Hz gives 16000.
    PutLE(w, rate * 2, 4);
    PutLE(w, 2, 2);
    PutLE(w, 16, 2);
    w += "data";
    PutLE(w, dataBytes, 4);
    w.append(dataBytes, '\0');
    fs::create_directories(file.parent_path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(file, std::ios::binary) << w;
}

// Assets from a temporary folder with a few clips; the usual root comes back afterwards.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousRoot_ = rt::Assets::Root();
        WriteWav(dir_ / "Sounds" / "merge01.wav", 0.5);
        WriteWav(dir_ / "Sounds" / "long.wav", 2.0);
        rt::Assets::SetRoot(dir_.path());
    }
    // Runs before the fixture's members are destroyed, so the root has left dir_ by the time dir_
    // goes.
    void TearDown() override { rt::Assets::SetRoot(previousRoot_); }

    brimo::test::TempDir dir_;
    fs::path previousRoot_;
};

// A headless engine: 0.1 s a frame on the simulated clock, the silent back end.
class SilentAudioTest : public AudioTest {
  protected:
    // Members are built in this order, and the two below need the engine. All three exist before
    // SetUp moves the asset root, so clips are loaded in the test bodies and not here.
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    rt::AudioSystem& audio =
        engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
    rt::AudioSource* source = engine.scene().CreateObject("sound")->AddComponent<rt::AudioSource>();
};

TEST_F(SilentAudioTest, ClipsAreFoundByAssetPathAndCached) {
    EXPECT_STREQ(audio.backendName(), "silent");
    auto clip = rt::AudioClip::Load("Sounds/merge01");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Sounds/merge01");
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
    // Compares pointers, not contents: the second load must hand back the same clip object.
    EXPECT_EQ(rt::AudioClip::Load("Sounds/merge01"), clip) << "loaded once, shared";
    // A name with no file under the root and a name that points above the root both give null.
    EXPECT_EQ(rt::AudioClip::Load("Sounds/collisionGround"), nullptr);
    EXPECT_EQ(rt::AudioClip::Load("../outside"), nullptr);

    source->SetClip(nullptr);
    source->Play();  // nothing to play: no crash, nothing playing
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, IsPlayingLastsTheClipsLengthOnTheSimulatedClock) {
    source->SetClip(rt::AudioClip::Load("Sounds/merge01"));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(4);  // 0.4 s
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(2);  // 0.6 s
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    engine.RunFrames(2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    engine.RunFrames(10);
    source->Resume();
    EXPECT_TRUE(source->isPlaying()) << "a pause holds the rest of the clip";
    engine.RunFrames(2);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(2);
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    engine.RunFrames(30);
    EXPECT_TRUE(source->isPlaying()) << "a looping clip plays until stopped";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, OneShotsOccupyTheSourceAndEachSourceHasItsOwnChannel) {
    auto shortClip = rt::AudioClip::Load("Sounds/merge01");
    auto longClip = rt::AudioClip::Load("Sounds/long");
    source->SetClip(longClip);
    source->PlayOnce(shortClip, 0.2f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip(), longClip) << "a one-shot leaves the source's clip alone";
    auto* other = engine.scene().CreateObject("sound2")->AddComponent<rt::AudioSource>();
    other->PlayOnce(longClip);
    engine.RunFrames(6);
    EXPECT_FALSE(source->isPlaying()) << "the one-shot's own length counts";
    EXPECT_TRUE(other->isPlaying()) << "sources play side by side";

    other->object().SetActive(false);
    EXPECT_FALSE(other->isPlaying()) << "a disabled source falls silent";
}

TEST_F(AudioTest, TemplatesConfigureSources) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
    // Has to come before Clone, which skips component types that have no registration.
    rt::RegisterAudioComponents();
    auto tpl = rt::Template::Parse(
        R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/long", "volume": 0.5,
            "loop": true, "playOnCreate": true}]})",
        "Music");
    ASSERT_TRUE(tpl);
    auto* src = engine.scene().Clone(*tpl)->GetComponent<rt::AudioSource>();
    ASSERT_TRUE(src);
    ASSERT_TRUE(src->clip());
    EXPECT_EQ(src->clip()->name(), "Sounds/long");
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
    EXPECT_TRUE(src->loop());
    EXPECT_TRUE(src->isPlaying()) << "played when enabled";
}

TEST_F(AudioTest, DeviceBackEndFallsBackWithoutError) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    // Which back end Auto picks depends on the machine, so the test takes either name and checks
    // only what must hold for both. It runs no frames.
    auto& audio = engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Auto));
    const std::string backend = audio.backendName();
    EXPECT_TRUE(backend == "sdl_mixer" || backend == "silent") << backend;
    auto clip = rt::AudioClip::Load("Sounds/long");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 2.0f, 0.01f) << "the same length through the mixer";
    auto* src = engine.scene().CreateObject("sound")->AddComponent<rt::AudioSource>();
    src->SetClip(clip);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, WithoutAnAudioSystemSourcesStaySilent) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    auto clip = rt::AudioClip::Load("Sounds/merge01");
    ASSERT_TRUE(clip) << "a clip can still be looked up";
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
    auto* src = engine.scene().CreateObject("sound")->AddComponent<rt::AudioSource>();
    src->PlayOnce(clip);
    EXPECT_FALSE(src->isPlaying());
}

// The length is the last granule position divided by the sample rate: 66150 / 44100 = 1.5 s. No
// audio packets are needed, so the rest of the file is zero filler.
TEST(AudioClipInfoTest, ReadsOggVorbisLengthFromItsHeaders) {
    // First page with the identification header (44100 Hz), last page at granule 66150.
    std::string ogg = "OggS";
    ogg.append(24, '\0');
    ogg += "\x01vorbis";
    PutLE(ogg, 0, 4);       // version
    ogg.push_back('\x02');  // channels
    PutLE(ogg, 44100, 4);
    ogg.append(40, '\0');
    // After the page tag come a version byte and a flag byte, then the 8-byte granule position,
    // hence the two bytes of padding.
    ogg += "OggS";
    ogg.append(2, '\0');
    PutLE(ogg, 66150, 8);
    ogg.append(20, '\0');
    brimo::test::TempDir dir;
    std::ofstream(dir / "a.ogg", std::ios::binary) << ogg;
    auto clip = rt::AudioSystem::ReadClipInfo((dir / "a.ogg").string(), "a");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1.5f, 1e-4f);
    std::ofstream(dir / "b.wav", std::ios::binary) << "not audio";
    EXPECT_EQ(rt::AudioSystem::ReadClipInfo((dir / "b.wav").string(), "b"), nullptr);
}

}  // namespace
