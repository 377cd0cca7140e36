/*
 * Drives the NetEase reader against a fake process, file system and clock. The fixture lays out a
 * pointer chain ending at a track id text, a position and a duration as doubles, and a playing
 * list file; the tests change these and call the reader again. A sample needs an identified build
 * and plausible memory. A track adds the playing list, a play state worked out from successive
 * positions, and a cover that arrives later through a channel. Counters in the port show which
 * work was repeated and which was answered from a cache.
 */
#include "media_control/netease_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <functional>
#include <map>

namespace vellora::media_control {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kPid = 4321;
constexpr std::string_view kExe = "C:\\Apps\\CloudMusic\\cloudmusic.exe";
constexpr std::string_view kDll = "C:\\Apps\\CloudMusic\\cloudmusic.dll";
constexpr std::string_view kAppData = "C:\\Users\\u\\AppData\\Local";
// The playing list is looked up below the local app data folder, so this path must begin with
// kAppData.
constexpr std::string_view kList =
    "C:\\Users\\u\\AppData\\Local\\NetEase\\CloudMusic\\webdata\\file\\playingList";
constexpr std::uint64_t kBase = 0x1000'0000;
constexpr std::uint64_t kIdRoot = 0x100;
constexpr std::uint64_t kPosition = 0x200;
constexpr std::uint64_t kDuration = 0x300;
constexpr std::uint64_t kTrackText = 0x2000'4000;  // where the chain ends

Sha256Digest digest_of(std::uint8_t fill) {
    Sha256Digest d{};
    d.fill(fill);
    return d;
}

// Sparse bytes of the client's address space.
struct FakeMemoryState {
    // An address missing from the map counts as unreadable, so erasing one byte makes a read
    // across it fail.
    std::map<std::uint64_t, std::uint8_t> bytes;
    // Runs before the bytes are looked up, so a hook can change memory between two reads of the
    // same sample.
    std::function<void(std::uint64_t address)> before_read;
    int reads = 0;

    void put(std::uint64_t address, std::span<const std::uint8_t> data) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            bytes[address + i] = data[i];
        }
    }
    // Stores the lowest byte first, the order the reader expects: 0x2000'1000 becomes 00 10 00 20
    // and four zero bytes.
    void put_u64(std::uint64_t address, std::uint64_t v) {
        std::array<std::uint8_t, 8> b{};
        for (auto& byte : b) {
            byte = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
        put(address, b);
    }
    void put_f64(std::uint64_t address, double v) {
        put_u64(address, std::bit_cast<std::uint64_t>(v));
    }
    // Writes all 16 bytes with zeros after the text, so a short id leaves nothing of a longer one
    // behind: "42" is two digits and fourteen zero bytes. The text may have at most 16 characters,
    // the size of the array.
    void put_id_text(std::string_view text) {
        std::array<std::uint8_t, 16> b{};
        std::copy(text.begin(), text.end(), b.begin());
        put(kTrackText, b);
    }
};

// Holds the shared state rather than a copy, so tests can change memory after the reader has
// opened the process.
class FakeMemory final : public ProcessMemory {
  public:
    explicit FakeMemory(std::shared_ptr<FakeMemoryState> state) : state_(std::move(state)) {}
    bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
        ++state_->reads;
        if (state_->before_read) {
            state_->before_read(address);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto it = state_->bytes.find(address + i);
            if (it == state_->bytes.end()) {
                // One missing byte fails the whole read, though out may already hold the bytes
                // before it.
                return false;
            }
            out[i] = it->second;
        }
        return true;
    }

  private:
    std::shared_ptr<FakeMemoryState> state_;
};

struct FakeFile {
    FileStamp stamp;
    std::string text;
};

// Keeps the sender so that a test decides when, and whether, the download answers.
struct CoverJob {
    std::string url;
    Sender<CoverResult> reply;
};

class FakePort final : public NetEasePort {
  public:
    // The defaults describe a client that is identified at once: the dll lies in the same folder
    // as kExe, its digest is in the config, and 0x1000 bytes cover all the offsets.
    std::optional<std::vector<LoadedModule>> module_list =
        std::vector<LoadedModule>{{std::string(kDll), kBase, 0x1000}};
    std::map<std::string, Sha256Digest> digests{{std::string(kDll), digest_of(0xAB)}};
    bool can_open = true;
    std::shared_ptr<FakeMemoryState> memory = std::make_shared<FakeMemoryState>();
    std::optional<std::string> app_data = std::string(kAppData);
    std::map<std::string, FakeFile> files;
    std::vector<CoverJob> cover_jobs;
    int module_walks = 0;
    int opens = 0;
    int file_reads = 0;

    std::optional<std::vector<LoadedModule>> modules(std::uint32_t) override {
        ++module_walks;
        return module_list;
    }
    std::optional<Sha256Digest> file_sha256(std::string_view path) override {
        const auto it = digests.find(std::string(path));
        if (it == digests.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::unique_ptr<ProcessMemory> open_process(std::uint32_t) override {
        ++opens;
        if (!can_open) {
            return nullptr;
        }
        return std::make_unique<FakeMemory>(memory);
    }
    std::optional<std::string> local_app_data() override { return app_data; }
    std::optional<FileStamp> file_stamp(std::string_view path) override {
        const auto it = files.find(std::string(path));
        if (it == files.end()) {
            return std::nullopt;
        }
        return it->second.stamp;
    }
    std::optional<std::string> read_file(std::string_view path, std::uint64_t max_bytes) override {
        ++file_reads;
        const auto it = files.find(std::string(path));
        // A file above the limit is refused whole, not cut short.
        if (it == files.end() || it->second.text.size() > max_bytes) {
            return std::nullopt;
        }
        return it->second.text;
    }
    void start_cover_job(std::string url, Sender<CoverResult> reply) override {
        cover_jobs.push_back({std::move(url), std::move(reply)});
    }
};

// The first build does not match the fake dll, so the reader has to choose by digest. Taking that
// build's offsets instead would lead to addresses that hold no bytes.
NetEaseConfig config_with(bool ipc) {
    NetEaseConfig config;
    config.builds.push_back({sha256_hex(digest_of(0x11)), 0x10, 0x20, 0x8, false});
    config.builds.push_back({sha256_hex(digest_of(0xAB)), kPosition, kDuration, kIdRoot, ipc});
    return config;
}

SharedBytes bytes(std::initializer_list<std::uint8_t> b) {
    return std::make_shared<const std::vector<std::uint8_t>>(b);
}

class NetEaseReaderTest : public ::testing::Test {
  protected:
    NetEaseReaderTest() {
        auto& m = *port.memory;
        // Each step reads a pointer and adds the next offset: the root gives 0x2000'0000, +16
        // gives 0x2000'1000, +0 gives 0x2000'2000, +16 gives 0x2000'3000, and +104 gives the text
        // at 0x2000'4000.
        m.put_u64(kBase + kIdRoot, 0x2000'0000);
        m.put_u64(0x2000'0000 + 16, 0x2000'1000);
        m.put_u64(0x2000'1000, 0x2000'2000);
        m.put_u64(0x2000'2000 + 16, 0x2000'3000);
        m.put_u64(0x2000'3000 + 104, kTrackText);
        m.put_id_text("42");
        m.put_f64(kBase + kPosition, 10.0);
        m.put_f64(kBase + kDuration, 200.0);
        // The three tracks cover an id given as a number and as the text "+43", a missing artist
        // list and a missing album.
        write_list(1, R"({"list":[
            {"track":{"id":42,"name":"夜曲","artists":[{"name":"周杰伦"}],
                      "album":{"picUrl":"https://p1.music.126.net/42.jpg"}}},
            {"track":{"id":"+43","name":"晴天","album":{"picUrl":"https://p1.music.126.net/43.jpg"}}},
            {"track":{"id":44,"name":"无封面"}}
        ]})");
    }

    void write_list(std::int64_t last_write, std::string text) {
        // The size is taken before the text is moved into the file, since the stamp has to carry
        // it.
        const std::uint64_t size = text.size();
        port.files[std::string(kList)] = FakeFile{{last_write, size}, std::move(text)};
    }
    void play(std::string_view id, double position) {
        port.memory->put_id_text(id);
        port.memory->put_f64(kBase + kPosition, position);
    }
    NetEaseSample sample() { return read_netease_position(reader, kPid, kExe); }
    std::optional<NetEaseTrack> track(std::uint32_t pid = kPid) {
        return read_netease_track(reader, pid, kExe);
    }

    // The clock and the port stand before the reader because members are built in this order and
    // the reader's initializer uses both.
    ManualClock clock;
    FakePort port;
    NetEaseReader reader{config_with(true), port, clock};
};

TEST_F(NetEaseReaderTest, AnIdentifiedClientGivesSamplesAndItsIpcFlag) {
    // Until a build has been identified the flag is false, whatever the config says.
    EXPECT_FALSE(reader.ipc_capable());
    const auto s = sample();
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.track_id, 42u);
    EXPECT_DOUBLE_EQ(s.position, 10.0);
    EXPECT_TRUE(reader.ipc_capable());
    // Identified once: later samples only read memory.
    play("43", 11.0);
    EXPECT_EQ(sample().track_id, 43u);
    EXPECT_EQ(port.module_walks, 1);
    EXPECT_EQ(port.opens, 1);

    NetEaseReader other{config_with(false), port, clock};
    EXPECT_TRUE(read_netease_position(other, kPid, kExe).valid);
    EXPECT_FALSE(other.ipc_capable());
}

TEST_F(NetEaseReaderTest, AFailedIdentificationIsRetriedOnlyAfterTwentySeconds) {
    struct Case {
        const char* name;
        std::function<void(FakePort&)> break_it;
    };
    // Each case spoils one condition of identification. A size of kDuration + 7 is one byte short
    // of the 8-byte double at 0x300, while the mended size of 0x308 just holds it.
    const Case cases[] = {
        {"unknown build", [](FakePort& p) { p.digests[std::string(kDll)] = digest_of(0x22); }},
        {"unreadable file", [](FakePort& p) { p.digests.clear(); }},
        {"no module list", [](FakePort& p) { p.module_list.reset(); }},
        {"dll from another folder",
         [](FakePort& p) { p.module_list->front().path = "C:\\Other\\cloudmusic.dll"; }},
        {"module too small", [](FakePort& p) { p.module_list->front().size = kDuration + 7; }},
        {"process not opened", [](FakePort& p) { p.can_open = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePort port;
        port.memory = this->port.memory;
        ManualClock clock;
        NetEaseReader reader{config_with(true), port, clock};
        c.break_it(port);
        EXPECT_FALSE(read_netease_position(reader, kPid, kExe).valid);
        EXPECT_EQ(port.module_walks, 1);
        // 19,999 ms is still inside the pause, so the modules are not walked again; 1 ms more
        // reaches exactly 20,000 and the next attempt is made.
        clock.advance(19'999ms);
        EXPECT_FALSE(read_netease_position(reader, kPid, kExe).valid);
        EXPECT_EQ(port.module_walks, 1);
        EXPECT_FALSE(reader.ipc_capable());
        // Mended in the meantime: the next attempt after the pause succeeds.
        port.module_list = std::vector<LoadedModule>{{std::string(kDll), kBase, kDuration + 8}};
        port.digests[std::string(kDll)] = digest_of(0xAB);
        port.can_open = true;
        clock.advance(1ms);
        EXPECT_TRUE(read_netease_position(reader, kPid, kExe).valid);
        EXPECT_EQ(port.module_walks, 2);
    }
}

TEST_F(NetEaseReaderTest, AnotherProcessIsIdentifiedAtOnce) {
    port.digests.clear();
    EXPECT_FALSE(sample().valid);
    port.digests[std::string(kDll)] = digest_of(0xAB);
    EXPECT_FALSE(sample().valid);  // still waiting out the pause
    // The pause belongs to one process id, so a new id is tried without waiting. Id 0 is refused
    // before its modules are walked.
    EXPECT_TRUE(read_netease_position(reader, kPid + 1, kExe).valid);
    EXPECT_EQ(port.module_walks, 2);
    EXPECT_FALSE(read_netease_position(reader, 0, kExe).valid);
    EXPECT_EQ(port.module_walks, 2);
}

TEST_F(NetEaseReaderTest, ImplausibleMemoryMakesTheSampleInvalid) {
    struct Case {
        const char* name;
        std::function<void(FakeMemoryState&)> change;
    };
    // The pointer 2^64 - 51 would wrap round to 53 once the step of 104 is added. Sixteen digits
    // fill the id text and leave no zero byte to end it, and 200.26 lies further past the duration
    // of 200 than the reader lets pass.
    const Case cases[] = {
        {"null root pointer", [](FakeMemoryState& m) { m.put_u64(kBase + kIdRoot, 0); }},
        {"pointer below 65,537",
         [](FakeMemoryState& m) {
             // Readable, but below the lowest address the client can use.
             m.put_u64(0x2000'1000, 0x10000 - 16);
             // 0x10000 - 16 plus the step of 16 lands here, where the chain goes on as usual, so
             // only a check on the pointer itself can stop it.
             m.put_u64(0x10000, 0x2000'3000);
         }},
        {"pointer that overflows",
         [](FakeMemoryState& m) { m.put_u64(0x2000'2000 + 16, ~std::uint64_t{0} - 50); }},
        {"unreadable id text", [](FakeMemoryState& m) { m.bytes.erase(kTrackText + 15); }},
        {"sixteen digits", [](FakeMemoryState& m) { m.put_id_text("1234567890123456"); }},
        {"id 0", [](FakeMemoryState& m) { m.put_id_text("0"); }},
        {"position unreadable", [](FakeMemoryState& m) { m.bytes.erase(kBase + kPosition + 7); }},
        {"position past the end", [](FakeMemoryState& m) { m.put_f64(kBase + kPosition, 200.26); }},
        {"NaN duration",
         [](FakeMemoryState& m) {
             m.put_f64(kBase + kDuration, std::numeric_limits<double>::quiet_NaN());
         }},
        {"zero duration", [](FakeMemoryState& m) { m.put_f64(kBase + kDuration, 0); }},
        {"id changes between reads",
         [](FakeMemoryState& m) {
             // The hook counts from its installation, so n reaches 2 at the second id read of the
             // next sample: the first read saw 42 and the second sees 43, so the sample cannot be
             // assigned to either track.
             m.before_read = [&m, n = 0](std::uint64_t address) mutable {
                 if (address == kTrackText && ++n == 2) {
                     m.put_id_text("43");
                 }
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh port with its own copy of the bytes keeps the damage of one case out of the
        // next.
        FakePort port;
        *port.memory = *this->port.memory;
        ManualClock clock;
        NetEaseReader reader{config_with(true), port, clock};
        // A valid sample comes first, so the failure that follows is due to the change and not to
        // identification.
        ASSERT_TRUE(read_netease_position(reader, kPid, kExe).valid);
        c.change(*port.memory);
        EXPECT_FALSE(read_netease_position(reader, kPid, kExe).valid);
        port.memory->before_read = nullptr;
    }
}

TEST_F(NetEaseReaderTest, TheTrackComesFromThePlayingListParsedOnlyWhenItChanges) {
    const auto first = track();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->title, "夜曲");
    EXPECT_EQ(first->artists, "周杰伦");
    EXPECT_EQ(first->track_id, 42u);
    EXPECT_EQ(first->playing, PlaybackState::unknown);
    EXPECT_EQ(port.file_reads, 1);

    play("+43", 0);  // not digits first: no sample
    EXPECT_FALSE(track().has_value());
    play("43", 0);
    const auto second = track();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->title, "晴天");
    EXPECT_EQ(second->artists, "");
    EXPECT_EQ(port.file_reads, 1);  // same last-write time: the parsed list is reused

    write_list(2, R"({"list":[{"track":{"id":45,"name":"新歌"}}]})");
    play("45", 0);
    ASSERT_TRUE(track().has_value());
    EXPECT_EQ(port.file_reads, 2);

    // A damaged or oversized file leaves the parsed list as it was.
    write_list(3, "{\"list\":[");
    play("46", 0);
    EXPECT_FALSE(track().has_value());
    // The size in the stamp is one over the limit, so the file is turned away before it is read:
    // file_reads stays at 3, the third being the damaged list.
    port.files[std::string(kList)].stamp = {4, kMaxPlayingListBytes + 1};
    EXPECT_FALSE(track().has_value());
    EXPECT_EQ(port.file_reads, 3);
    write_list(2, "ignored: the stamp matches the parsed list");
    play("45", 0);
    ASSERT_TRUE(track().has_value());  // cached track
    play("42", 0);
    EXPECT_FALSE(track().has_value());  // the stamp-2 list has no 42, and was not reread
    EXPECT_EQ(port.file_reads, 3);
}

TEST_F(NetEaseReaderTest, NoTrackWithoutAUsablePlayingListFolder) {
    // No folder, an empty one and a relative one: none gives an absolute path, and the list is not
    // read at all.
    for (const auto& app_data : {std::optional<std::string>{}, std::optional<std::string>{""},
                                 std::optional<std::string>{"relative\\folder"}}) {
        FakePort port;
        port.memory = this->port.memory;
        port.files = this->port.files;
        port.app_data = app_data;
        ManualClock clock;
        NetEaseReader reader{config_with(true), port, clock};
        EXPECT_FALSE(read_netease_track(reader, kPid, kExe).has_value());
        EXPECT_EQ(port.file_reads, 0);
    }
}

TEST_F(NetEaseReaderTest, ThePlayingStateFollowsThePositionAndSticksToTheCachedTrack) {
    // The first call sets the reference at 10.0. After 100 ms it is too early to judge; after 200
    // ms the position 10.02 has moved only 0.02 s, which counts as standing still.
    ASSERT_EQ(track()->playing, PlaybackState::unknown);
    clock.advance(100ms);
    play("42", 10.5);
    EXPECT_EQ(track()->playing, PlaybackState::unknown);  // too soon; the reference stays
    clock.advance(100ms);
    play("42", 10.02);
    EXPECT_EQ(track()->playing, PlaybackState::paused);  // 0.2 s after the reference
    clock.advance(250ms);
    // From 10.02 to 10.07 in 250 ms is about 0.05 s, far less than the time that passed, yet
    // enough to count as playing.
    play("42", 10.07);
    EXPECT_EQ(track()->playing, PlaybackState::playing);
    clock.advance(50ms);
    EXPECT_EQ(track()->playing, PlaybackState::playing);  // unknown now: the cached state
    // Another track starts a new reference.
    clock.advance(1s);
    play("43", 0);
    EXPECT_EQ(track()->playing, PlaybackState::unknown);
}

TEST_F(NetEaseReaderTest, TheCoverIsFetchedOnceAndKeptForItsTrack) {
    // The first lookup returns the track at once and starts the job; the cover joins in a later
    // call.
    ASSERT_TRUE(track().has_value());
    ASSERT_EQ(port.cover_jobs.size(), 1u);
    EXPECT_EQ(port.cover_jobs[0].url, "https://p1.music.126.net/42.jpg");
    EXPECT_FALSE(track()->cover);  // still downloading
    ASSERT_TRUE(port.cover_jobs[0].reply.send(bytes({1, 2, 3})));
    const auto with_cover = track();
    ASSERT_TRUE(with_cover->cover);
    EXPECT_EQ(*with_cover->cover, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(port.cover_jobs.size(), 1u);
    EXPECT_TRUE(track()->cover);
    EXPECT_EQ(port.cover_jobs.size(), 1u);
}

TEST_F(NetEaseReaderTest, AFailedCoverIsNotFetchedAgain) {
    // A job can end without a picture in two ways, an empty answer or a sender that is gone. Both
    // must settle the matter for this track, or each later poll would start another download.
    const std::function<void(Sender<CoverResult>&)> endings[] = {
        [](Sender<CoverResult>& s) { EXPECT_TRUE(s.send(nullptr)); },
        [](Sender<CoverResult>& s) { s.reset(); },  // the job ended without answering
    };
    for (const auto& end : endings) {
        FakePort port;
        port.memory = this->port.memory;
        port.files = this->port.files;
        ManualClock clock;
        NetEaseReader reader{config_with(true), port, clock};
        ASSERT_TRUE(read_netease_track(reader, kPid, kExe).has_value());
        ASSERT_EQ(port.cover_jobs.size(), 1u);
        end(port.cover_jobs[0].reply);
        for (int i = 0; i < 3; ++i) {
            const auto t = read_netease_track(reader, kPid, kExe);
            ASSERT_TRUE(t.has_value());
            EXPECT_FALSE(t->cover);
        }
        EXPECT_EQ(port.cover_jobs.size(), 1u);
    }
}

TEST_F(NetEaseReaderTest, ACoverThatArrivesAfterTheTrackChangedIsDropped) {
    ASSERT_TRUE(track().has_value());
    // While the job for 42 is out no second one starts, although 43 has its own picture. The late
    // answer makes room for the next job and is thrown away, or 43 would show the cover of 42.
    play("43", 0);
    ASSERT_EQ(track()->title, "晴天");
    EXPECT_EQ(port.cover_jobs.size(), 1u);  // the first job is still out
    ASSERT_TRUE(port.cover_jobs[0].reply.send(bytes({4, 2})));
    const auto after = track();
    EXPECT_FALSE(after->cover);
    ASSERT_EQ(port.cover_jobs.size(), 2u);
    EXPECT_EQ(port.cover_jobs[1].url, "https://p1.music.126.net/43.jpg");
    ASSERT_TRUE(port.cover_jobs[1].reply.send(bytes({4, 3})));
    EXPECT_EQ(*track()->cover, (std::vector<std::uint8_t>{4, 3}));

    // A track without a picture starts nothing.
    play("44", 0);
    EXPECT_EQ(track()->title, "无封面");
    EXPECT_EQ(port.cover_jobs.size(), 2u);
}

TEST_F(NetEaseReaderTest, AnotherProcessForgetsTheTrackTheCoverJobAndTheReference) {
    ASSERT_TRUE(track().has_value());
    ASSERT_EQ(port.cover_jobs.size(), 1u);
    clock.advance(300ms);
    play("42", 10.5);
    ASSERT_EQ(track()->playing, PlaybackState::playing);

    clock.advance(300ms);
    // Against the old reference, 0.5 s in 300 ms would read as playing, so the unknown below shows
    // that the reference was dropped.
    play("42", 11.0);
    const auto fresh = track(kPid + 1);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->playing, PlaybackState::unknown);  // no reference any more
    // The reader let go of its receiver, so a late answer for the old process has nowhere to go.
    EXPECT_FALSE(port.cover_jobs[0].reply.receiver_alive());
    EXPECT_EQ(port.module_walks, 2);
    EXPECT_EQ(port.file_reads, 1);  // the parsed list stays
    // The track was looked up again, so its picture is fetched for the new process.
    ASSERT_EQ(port.cover_jobs.size(), 2u);
    EXPECT_EQ(port.cover_jobs[1].url, "https://p1.music.126.net/42.jpg");
}

TEST_F(NetEaseReaderTest, AnIdUnknownToThePlayingListKeepsTheCachedTrackForLater) {
    ASSERT_TRUE(track().has_value());
    // A failed lookup returns nothing but does not clear the cache, so going back to 42 needs no
    // second cover job.
    play("99", 0);
    EXPECT_FALSE(track().has_value());
    play("42", 0);
    const auto back = track();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->title, "夜曲");
    EXPECT_EQ(port.cover_jobs.size(), 1u);
}

}  // namespace
}  // namespace vellora::media_control
