// Whatever is typed into Text1, a tick neither crashes nor opens a file, and it makes at most one
// connection attempt, only to the host the URL names. Name lookups go to a recording stand-in that
// answers with the loopback listener, so no case ever needs DNS.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "ConnectLog.h"
#include "FaultServer.h"
#include "PollRig.h"

namespace vedodud::reliability {
namespace {

using namespace std::chrono_literals;
using Encoding = scripted::ScriptedCodePage::Encoding;

enum class Verdict { Reachable, Unreachable };

struct BadInput {
    std::string name;
    WString text;  // {port}, {port6} and {file} are filled in by the test
    Verdict verdict;
    std::string lookup = "";  // the one name the lookup must be asked for; empty: none
    Encoding codePage = Encoding::Utf8;
    friend void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }
};

WString Wide(const std::string& text) {
    return WString(text.begin(), text.end());
}

WString Fill(WString text, const std::map<WString, WString>& values) {
    for (const auto& [key, value] : values) {
        for (auto at = text.find(key); at != WString::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

std::vector<BadInput> BadInputs() {
    using R = Verdict;
    const WString megabyte(1 << 20, u'a');
    return {
        {"Empty", u"", R::Unreachable},
        {"Spaces", u"   ", R::Unreachable},
        {"SpacesAroundUrl", u"  http://127.0.0.1:{port}/  ", R::Unreachable},
        {"MegabyteOfText", megabyte, R::Unreachable},
        {"MegabytePath", u"http://127.0.0.1:{port}/" + megabyte, R::Unreachable},
        {"NulInHost", WString(u"http://127.0.0.1\0.invalid:{port}/", 33), R::Unreachable},
        {"NulAfterUrl", WString(u"http://127.0.0.1:{port}/\0", 25), R::Unreachable},
        {"ControlCharacters", u"http://127.0.0.1:{port}/\x01\x1b[2J", R::Unreachable},
        {"NewlineThenUrl", u"\nhttp://127.0.0.1:{port}/", R::Unreachable},
        {"LoneHighSurrogateInPath", u"http://127.0.0.1:{port}/\xD800", R::Reachable},
        {"LoneLowSurrogateInHost", u"http://\xDC00.invalid:{port}/", R::Unreachable},
        {"OutsideLatin1InPath", u"http://127.0.0.1:{port}/\u4E2D\u6587", R::Reachable, "", Encoding::Latin1},
        {"OutsideLatin1InHost", u"http://\u4E2D\u6587.invalid:{port}/", R::Unreachable, "", Encoding::Latin1},
        {"Latin1IdnHost", u"http://b\u00FCcher.invalid:{port}/", R::Reachable, "xn--bcher-kva.invalid",
         Encoding::Latin1},
        {"Latin1PercentEncodedIdnHost", u"http://b%C3%BCcher.invalid:{port}/", R::Reachable,
         "xn--bcher-kva.invalid", Encoding::Latin1},
        {"IdnHost", u"http://b\u00FCcher.invalid:{port}/", R::Reachable, "xn--bcher-kva.invalid"},
        {"IdnHostCjk", u"http://\u4E2D\u6587.invalid:{port}/", R::Reachable, "xn--fiq228c.invalid"},
        {"File", u"file://{file}", R::Unreachable},
        {"FileLocalhost", u"file://localhost{file}", R::Unreachable},
        {"FileWithPort", u"file://127.0.0.1:{port}{file}", R::Unreachable},
        {"Javascript", u"javascript:alert(document.cookie)", R::Unreachable},
        {"JavascriptWithSlashes", u"javascript://127.0.0.1:{port}/%0aalert(1)", R::Reachable},
        {"Data", u"data:text/html,<script>alert(1)</script>", R::Unreachable},
        {"UserInfo", u"http://user:pw@127.0.0.1:{port}/", R::Reachable},
        {"UserInfoLooksLikeHost", u"http://127.0.0.1:{port}@elsewhere.invalid:{port}/", R::Reachable,
         "elsewhere.invalid"},
        {"Port0", u"http://127.0.0.1:0/", R::Unreachable},
        {"Port65536", u"http://127.0.0.1:65536/", R::Unreachable},
        {"Port99999", u"http://127.0.0.1:99999/", R::Unreachable},
        {"NegativePort", u"http://127.0.0.1:-1/", R::Unreachable},
        {"Ipv6Bracketed", u"http://[::1]:{port6}/", R::Reachable},
        {"Ipv6Unbracketed", u"http://::1:{port6}/", R::Unreachable},
        {"Ipv6UnclosedBracket", u"http://[::1:{port6}/", R::Unreachable},
    };
}

// Notices any open of the files in one directory.
class OpenWatch {
public:
    OpenWatch()
        : dir_(std::filesystem::temp_directory_path() / ("vedodud-bad-input-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "secret";
        std::ofstream(file_) << "not for the probe\n";
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, dir_.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
        std::filesystem::remove_all(dir_);
    }
    bool valid() const { return fd_ >= 0; }
    std::string File() const { return file_.string(); }
    bool Opened() const {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    std::filesystem::path dir_, file_;
    int fd_ = -1;
};

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, NoCrashNoFileAtMostOneAttemptToTheNamedHost) {
    const BadInput& input = GetParam();
    FaultServer v4(ServerFault::None);
    FaultServer v6(ServerFault::None, AF_INET6);
    ASSERT_TRUE(v4.valid());
    if (input.text.find(u"{port6}") != WString::npos && !v6.valid()) GTEST_SKIP() << "no IPv6 loopback";
    OpenWatch watch;
    ASSERT_TRUE(watch.valid());
    struct Lookups {
        std::mutex mutex;
        std::vector<std::string> names;
    };
    auto lookups = std::make_shared<Lookups>();
    const std::uint16_t listener = v4.port();
    PollRig rig(1000ms, [lookups, listener](const std::string& host, std::uint16_t) {
        std::lock_guard lock(lookups->mutex);
        lookups->names.push_back(host);
        return *NumericHostAddress("127.0.0.1", listener);
    });
    rig.real().codePage.encoding = input.codePage;
    rig.screen().SetCheck(1);
    rig.screen().Type(Fill(input.text, {{u"{port}", Wide(std::to_string(v4.port()))},
                                        {u"{port6}", Wide(std::to_string(v6.port()))},
                                        {u"{file}", Wide(watch.File())}}));
    // Start-up work of the first probe (Qt's IDN tables, the resolver) is not what this test counts.
    const std::size_t descriptorsBefore = OpenDescriptors();

    ConnectRecording connects;
    EXPECT_LT(rig.Tick(), 2500ms);

    const bool reachable = input.verdict == Verdict::Reachable;
    EXPECT_EQ(rig.screen().Light(), reachable ? STATUS_ONLINE_COLOR : STATUS_OFFLINE_COLOR);
    EXPECT_EQ(rig.forms().messageBoxes.size(), reachable ? 0u : 1u);
    EXPECT_TRUE(rig.forms().fatalErrors.empty());
    EXPECT_FALSE(watch.Opened()) << "the probe opened a file";
    const auto attempts = connects.Attempts();
    EXPECT_EQ(attempts.size(), reachable ? 1u : 0u);
    for (const ConnectAttempt& attempt : attempts) {
        EXPECT_TRUE(attempt.address == "127.0.0.1" || attempt.address == "::1") << attempt.address;
        EXPECT_TRUE(attempt.port == v4.port() || attempt.port == v6.port()) << attempt.port;
    }
    // Counted once the probe's workers are done and the servers have closed every connection it made.
    EXPECT_TRUE(ProbesSettle(rig.real().internet));
    const int made = static_cast<int>(attempts.size());
    for (int i = 0; i < 250 && v4.Accepted() + v6.Accepted() < made; ++i) std::this_thread::sleep_for(20ms);
    // A worker thread may still be on its way out on a loaded machine; a leak stays, that does not.
    for (int i = 0; i < 100 && OpenDescriptors() != descriptorsBefore; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    std::lock_guard lock(lookups->mutex);
    EXPECT_EQ(lookups->names,
              input.lookup.empty() ? std::vector<std::string>{} : std::vector<std::string>{input.lookup});
}

INSTANTIATE_TEST_SUITE_P(Text1, BadInputTest, testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vedodud::reliability
