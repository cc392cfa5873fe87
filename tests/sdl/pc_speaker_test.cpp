// The PC speaker's device: which names it takes, the breaks it keeps, and the tone it
// switches off on the ways out that a signal takes. The device is a plain file named by
// TONQUILL_SPEAKER_LOG, as these machines have no PC speaker.
#include "platform/sound/pc_speaker_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

struct Tone {
    int64_t micros;  // the event's own timestamp
    int32_t hz;
};

std::vector<Tone> Tones(const std::string& path) {
    const std::string bytes = testsupport::ScratchFolder::Contents(path);
    EXPECT_EQ(bytes.size() % sizeof(input_event), 0u) << "the device holds no whole number of events";
    std::vector<Tone> tones;
    for (std::size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
        input_event event{};
        std::memcpy(&event, bytes.data() + at, sizeof event);
        EXPECT_EQ(event.type, EV_SND);
        EXPECT_EQ(event.code, SND_TONE);
        tones.push_back({int64_t{event.input_event_sec} * 1'000'000 + event.input_event_usec, event.value});
    }
    return tones;
}

class PcSpeaker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.MakeFolder("pc-speaker"));
        device = scratch.Path("speaker.events");
        std::FILE* f = std::fopen(device.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    void TearDown() override {
        pcspeaker::ClosePcSpeaker();
        unsetenv("TONQUILL_SPEAKER");
        unsetenv("TONQUILL_SPEAKER_LOG");
        scratch.RemoveFolder();
    }

    // Opens what `name` names; what it wrote on stderr.
    std::string Open(const std::string& name, bool& opened) {
        setenv("TONQUILL_SPEAKER", name.c_str(), 1);
        ::testing::internal::CaptureStderr();
        opened = pcspeaker::OpenPcSpeaker(SpeakerSetting());
        return ::testing::internal::GetCapturedStderr();
    }
    // Opens the plain file `device` in the device's place.
    bool OpenLog() {
        setenv("TONQUILL_SPEAKER_LOG", device.c_str(), 1);
        return pcspeaker::OpenPcSpeaker(SpeakerSetting());
    }

    testsupport::ScratchFolder scratch;
    std::string device;
};

TEST_F(PcSpeaker, TakesOnlyAnEventDeviceThatSoundsTones) {
    const std::string fifo = scratch.Path("speaker.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = scratch.Path("dangling");
    ASSERT_EQ(symlink(scratch.Path("nowhere").c_str(), dangling.c_str()), 0);
    const std::string longName = scratch.Path(std::string(5000, 'n'));
    const struct {
        const char* what;
        std::string name;
        std::string shown;  // how the complaint names it
    } cases[] = {
        {"a plain file", device, device},
        {"/dev/null, a character device that sounds no tone", "/dev/null", "/dev/null"},
        {"a FIFO nobody reads", fifo, fifo},
        {"a directory", scratch.Folder().string(), scratch.Folder().string()},
        {"a dangling link", dangling, dangling},
        {"a missing path", scratch.Path("missing/speaker"), scratch.Path("missing/speaker")},
        {"a name of 5,000 bytes, cut at 200", longName, longName.substr(0, 200) + "..."},
        {"control characters, quoted", "/tmp/a\nb\x1b[2J", "'/tmp/a'$'\\n''b'$'\\033''[2J'"},
        {"pcspkr on a machine without one", "pcspkr", "/dev/input/by-path/platform-pcspkr-event-spkr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.name == "pcspkr" && access("/dev/input/by-path/platform-pcspkr-event-spkr", F_OK) == 0) continue;
        bool opened = true;
        // A FIFO nobody reads would hang here if it were opened to wait for a reader.
        const std::string said = Open(c.name, opened);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(pcspeaker::PcSpeakerOpen());
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        EXPECT_NE(said.find("PC speaker " + c.shown + ": "), std::string::npos) << said;
        EXPECT_NE(said.find("playing on the sound card instead"), std::string::npos) << said;
        pcspeaker::ClosePcSpeaker();
    }
    EXPECT_EQ(Tones(device).size(), 0u) << "a plain file named as the speaker is left as it was";
}

// The stand-in for tests is a plain file, nothing else, and only when named.
TEST_F(PcSpeaker, TheLogIsAPlainFile) {
    EXPECT_TRUE(OpenLog());
    pcspeaker::ClosePcSpeaker();
    setenv("TONQUILL_SPEAKER_LOG", "/dev/null", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pcspeaker::OpenPcSpeaker(SpeakerSetting()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("/dev/null: it is no plain file"), std::string::npos);
}

TEST_F(PcSpeaker, AFifoWithAReaderIsRefusedSoItsReaderCannotLeaveWithSigpipe) {
    const std::string fifo = scratch.Path("speaker.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    bool opened = true;
    const std::string said = Open(fifo, opened);
    close(reader);
    EXPECT_FALSE(opened);
    EXPECT_NE(said.find(fifo), std::string::npos) << said;
    pcspeaker::PcSpeakerTone(112);  // the reader is gone: a write to it would raise SIGPIPE
}

TEST_F(PcSpeaker, NothingNamedMeansTheSoundCardWithoutAWord) {
    bool opened = true;
    EXPECT_EQ(Open("", opened), "");
    EXPECT_FALSE(opened);
    unsetenv("TONQUILL_SPEAKER");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pcspeaker::OpenPcSpeaker(SpeakerSetting()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PcSpeaker, ATurnOnAfterAnOffWaitsUntilTheOffHasLastedThreeMilliseconds) {
    ASSERT_TRUE(OpenLog());
    // Restarts of a note, a silence said twice, and a change of pitch with no break.
    for (uint16_t hz : {112, 0, 112, 0, 0, 130, 147, 0, 112}) pcspeaker::PcSpeakerTone(hz);
    pcspeaker::ClosePcSpeaker();
    const std::vector<Tone> tones = Tones(device);
    ASSERT_EQ(tones.size(), 10u);
    int breaks = 0;
    for (std::size_t i = 1; i < tones.size(); ++i) {
        if (tones[i].hz == 0 || tones[i - 1].hz != 0) continue;
        std::size_t off = i - 1;
        while (off > 0 && tones[off - 1].hz == 0) --off;  // the break runs from its first off
        EXPECT_GE(tones[i].micros - tones[off].micros, 3000) << "the on at event " << i;
        ++breaks;
    }
    EXPECT_EQ(breaks, 3);
}

// What a signal leaves behind: the tone is off, and the signal then does what it did
// before the device was opened.
enum class Before { Default, Handler, Ignored };

constexpr int HandlerExit = 40;

void ExitFromHandler(int) { _exit(HandlerExit); }

[[noreturn]] void SoundThenRaise(const std::string& device, int signal, Before before) {
    prctl(PR_SET_DUMPABLE, 0);  // no core file for SIGQUIT and SIGABRT
    if (before == Before::Handler) ::signal(signal, ExitFromHandler);
    if (before == Before::Ignored) ::signal(signal, SIG_IGN);
    setenv("TONQUILL_SPEAKER_LOG", device.c_str(), 1);
    if (!pcspeaker::OpenPcSpeaker(SpeakerSetting())) _exit(2);
    pcspeaker::PcSpeakerTone(112);
    raise(signal);
    _exit(0);
}

TEST_F(PcSpeaker, EverySignalThatEndsTheProgramSwitchesTheToneOffFirst) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        std::fclose(std::fopen(device.c_str(), "wb"));
        EXPECT_EXIT(SoundThenRaise(device, signal, Before::Default), ::testing::KilledBySignal(signal), "");
        std::vector<Tone> tones = Tones(device);
        ASSERT_EQ(tones.size(), 2u);
        EXPECT_EQ(tones[0].hz, 112);
        EXPECT_EQ(tones[1].hz, 0);

        std::fclose(std::fopen(device.c_str(), "wb"));
        EXPECT_EXIT(SoundThenRaise(device, signal, Before::Handler), ::testing::ExitedWithCode(HandlerExit), "");
        tones = Tones(device);
        ASSERT_EQ(tones.size(), 2u) << "the handler that was there before runs after the tone is off";
        EXPECT_EQ(tones[1].hz, 0);

        // An ignored signal (nohup's SIGHUP) changes nothing: the program plays on.
        std::fclose(std::fopen(device.c_str(), "wb"));
        EXPECT_EXIT(SoundThenRaise(device, signal, Before::Ignored), ::testing::ExitedWithCode(0), "");
        tones = Tones(device);
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_EQ(tones[0].hz, 112);
    }
}

}  // namespace
